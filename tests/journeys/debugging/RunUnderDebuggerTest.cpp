#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "base/Files.h"
#include "drossel/engine/Process.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using Debugging = PascalProjects;

drossel::TDebugger& CurrentDebugger() {
    auto* debugger = drossel::EngineDebugger(tavrin::DebugMgr->GetCurrentDebugger());
    if (!debugger)
        throw Exception("The native debugger is not the current one");
    return *debugger;
}

/// The names of the programs that this process started and that still run.
TStrings Children() {
    TStrings names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || !FileExists(entry.path().string() + "/stat"))
            continue;
        std::string stat;
        try {
            stat = ReadFile(entry.path().string() + "/stat");
        } catch (const Exception&) {
            continue;  // It ended while we looked.
        }
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state != 'Z')
            names.push_back(stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
    }
    return names;
}

int CurrentLine() {
    return CurrentDebugger().GetCurrentSourceLocation().Line;
}

TEST_F(Debugging, ABreakpointStopsTheProgramAndStepsMoveOn) {
    const std::string program = WriteProgram("steps/Steps.spr", "  Writeln('one');\n  Writeln('two');\n  Writeln('three');");
    Run({"-NS", program}, [&] {
        ASSERT_TRUE(Compile()) << BuildMessages();
        const TStrings lines = SplitLines(ReadFile(program));
        const int first = static_cast<int>(std::ranges::find(lines, "  Writeln('two');") - lines.begin()) + 1;
        tavrin::DebugMgr->ToggleBreakpoint(program, first);
        drossel::TDebugger& debugger = CurrentDebugger();
        debugger.Run();
        WaitFor([&] { return debugger.GetProcessState() == TOTAProcessState::Stopped; });
        EXPECT_EQ(CurrentLine(), first);
        std::vector<std::string> log;
        for (const auto& line : tavrin::DebugMgr->LogStringList())
            log.push_back(line.Text);
        EXPECT_THAT(log, Contains(HasSubstr("Process Start:")));
        EXPECT_THAT(log, Contains(HasSubstr("Source Breakpoint at ")));

        debugger.StepOver();
        WaitFor([&]() -> bool {
            return debugger.GetProcessState() == TOTAProcessState::Stopped && CurrentLine() == first + 1;
        });

        debugger.Reset();
        WaitFor([&] { return debugger.Processes().empty(); });
        WaitFor([&] { return Children().empty(); });
    });
}

}  // namespace
