/*
 * Creates a thread object through the New Items dialogs, saves it as a unit of the open program
 * and debugs it to two stops in that unit. The first stop is at the line that names the thread,
 * the second at the routine's end, where the system's own thread list must show the name. The unit
 * has to be saved before the build and before its lines are looked up, since both breakpoints are
 * placed by the text of the file.
 */
#include <filesystem>

#include "base/Files.h"
#include "controls/FilterEdit.h"
#include "drossel/engine/Debugger.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

struct ThreadObjectDebugging : PascalProjects {
    /// The names under which the system lists the threads of the running program.
    static TStrings ThreadNamesOf(const std::string& program) {
        namespace fs = std::filesystem;
        // Matches processes by their exe link, so program must be the full path of the executable.
        // Entries without a readable link give an empty path and are passed over. Each comm file
        // ends in a line break, which Trim removes: "Worker\n" becomes "Worker".
        TStrings names;
        std::error_code error;
        for (const auto& process : fs::directory_iterator("/proc", error))
            if (fs::read_symlink(process.path() / "exe", error) == program)
                for (const auto& task : fs::directory_iterator(process.path() / "task", error))
                    names.push_back(Trim(ReadFile((task.path() / "comm").string())));
        return names;
    }
};

TEST_F(ThreadObjectDebugging, AProgramThatStartsANewThreadObjectStopsInItsExecute) {
    const std::string body = "with TWorker.Create(False) do\n  begin\n    WaitFor;\n    Free;\n  end;";
    Run({"-NS", WriteProgram("threads/App.spr", body, "cthreads, Classes")}, [&] {
        ExpectDialog("New Items", [](QWidget&) {
            Fill("Filter", "Thread Object");
            Get<TFilterEdit>("Filter").Flush();
            Click("OKButton");
        });
        ExpectDialog("New Thread Object", [](QWidget&) {
            Fill("NewClassName", "TWorker");
            Click("cbNamedThread");
            Fill("leThreadName", "Worker");
            Click("OKButton");
        });
        Menu("FileNewOtherItem");
        const std::string unit = Path("threads/Worker.pas");
        ExpectFileDialog({unit});
        Menu("FileSaveItem");

        const TStrings lines = SplitLines(ReadFile(unit));
        const int line =
            static_cast<int>(std::ranges::find(lines, "  NameThreadForDebugging('Worker');") - lines.begin()) + 1;
        // A missing line makes find return the end, which gives one more than the number of lines:
        // 21 for a file of 20.
        ASSERT_LE(line, static_cast<int>(lines.size()));
        ASSERT_TRUE(Compile()) << BuildMessages();
        tavrin::DebugMgr->ToggleBreakpoint(unit, line);
        auto* debugger = drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
        ASSERT_TRUE(debugger);
        Call("debugger.Run", [&] { debugger->Run(); });
        WaitFor([&] { return debugger->GetProcessState() == TOTAProcessState::Stopped; });
        const auto where = debugger->GetCurrentSourceLocation();
        EXPECT_EQ(ExtractFileName(where.FileName), "Worker.pas");
        EXPECT_EQ(where.Line, line);

        // Past the naming, the system lists the thread under its name, as the debugger shows it.
        const int last = static_cast<int>(std::ranges::find(lines, "end;") - lines.begin()) + 1;
        tavrin::DebugMgr->ToggleBreakpoint(unit, last);
        Call("debugger.Run", [&] { debugger->Run(); });
        // The program was already stopped before this Run, so the state alone could pass too
        // early; the line tells the second stop from the first.
        WaitFor([&] {
            return debugger->GetProcessState() == TOTAProcessState::Stopped &&
                   debugger->GetCurrentSourceLocation().Line == last;
        });
        EXPECT_THAT(ThreadNamesOf(Project().GetTargetName()), testing::Contains("Worker"));
        Call("debugger.Reset", [&] { debugger->Reset(); });
        WaitFor([&] { return debugger->ProcessList().Items().empty(); });
        // The new unit changed the project, which was not saved, so closing asks about it.
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

}  // namespace
