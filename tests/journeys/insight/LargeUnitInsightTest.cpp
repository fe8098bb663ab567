#include <QTimer>

#include <chrono>

#include "base/Format.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Sanitized.h"

namespace {

using testing::IsSupersetOf;

/// A user in a unit far larger than any that the IDE parses in the background, of more than 16 MB.
class LargeUnitInsight : public PascalProjects, protected CompletionWindows {
protected:
    LargeUnitInsight() { LimitRunsTo(300); }

    static TCustomEditControl& Editor() { return *FindComponent<TCustomEditControl>(&GetTopEditWindow(), "Editor"); }
};

/// Ctrl+Space there has the unit read behind: the window goes on serving events meanwhile, and the list comes once
/// the unit has been read.
TEST_F(LargeUnitInsight, TheListComesOnceTheUnitIsReadAndTheWindowStaysLiveMeanwhile) {
    std::string source =
        "unit Large;\n\ninterface\n\ntype\n  TShape = class\n    procedure Move(DX, DY: Integer);\n"
        "    procedure Paint;\n  end;\n\nimplementation\n\n";
    for (int routine = 0; source.size() <= (size_t{16} << 20) + 4'096; ++routine)
        source += Format("procedure Step%d(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n", routine);
    source += "procedure TShape.Move(DX, DY: Integer);\nbegin\nend;\n\nprocedure TShape.Paint;\nbegin\nend;\n\n";
    source += "procedure Run(S: TShape);\nbegin\n  S.\nend;\n\nend.\n";
    const int line = int(std::ranges::count(source, '\n')) - 3;
    if (Sanitized)
        GTEST_SKIP() << "A unit above the size that the background parser reads is too slow for the sanitized build";
    const std::string file = Write("Large.pas", source);
    Tolerate("LoadingDialog");
    Run({"-NS", file}, [&] {
        WaitFor([] { return FindTopEditView() != nullptr; });
        Editor().Navigation().GotoLine(line);
        Press("End");
        // The longest that the main thread went without serving a timer while the list was being waited for.
        auto last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration longest{};
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, now - last);
            last = now;
        });
        ticks.start(10);
        Ref<tavrin::ICustomProject> project;
        Ref<pellam::IPascalCompiler> compiler;
        pellam::GetPascalCompiler(file, project, compiler);
        ASSERT_TRUE(compiler);
        bool read = false;
        const auto heard = compiler->Browser().SourceRead.Add([&] { read = true; });
        Press("Ctrl+Space");
        // Escape while the unit is read drops the list, which then does not come once the read ends; Ctrl+Space has
        // it at once after.
        const auto reading = [] { return Editor().Status()->TempText() == "Reading the unit for code completion..."; };
        WaitFor(reading);
        Press("Escape");
        EXPECT_FALSE(reading()) << "the status bar still says that the list waits";
        WaitUntil([&] { return read; }, std::chrono::seconds(RunLimitSeconds));
        compiler->Browser().SourceRead.Remove(heard);
        Settle();
        EXPECT_FALSE(ListShown()) << "the list dropped with Escape came once the unit was read";
        Press("Ctrl+Space");
        EXPECT_FALSE(reading()) << "the unit was read again for the next list";
        WaitFor(ListShown);
        ticks.stop();
        EXPECT_THAT(Rows(), IsSupersetOf({"Move", "Paint"}));
        EXPECT_LT(std::chrono::duration<double>(longest).count(), 0.5) << "the window held while the unit was read";
        Press("Escape");

        // After an edit of the declarations the unit is read again whole, and the list comes as before.
        Editor().Navigation().GotoLine(8);
        Press("End");
        Type(" ");
        Editor().Navigation().GotoLine(line);
        Press("End");
        Press("Ctrl+Space");
        WaitFor(ListShown);
        EXPECT_THAT(Rows(), IsSupersetOf({"Move", "Paint"}));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
