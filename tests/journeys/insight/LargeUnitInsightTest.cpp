#include <QCursor>
#include <QTimer>

#include <chrono>

#include "base/Format.h"
#include "pellam/personality/compiler/PasNativeCompilerAdapter.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorPageState.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Sanitized.h"

namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

/// A user in a unit far larger than any that the IDE parses in the background, of more than 16 MB.
class LargeUnitInsight : public PascalProjects, protected CompletionWindows {
protected:
    LargeUnitInsight() { LimitRunsTo(300); }

    static TCustomEditControl& Editor() { return *FindComponent<TCustomEditControl>(&GetTopEditWindow(), "Editor"); }

    /// A unit just over 16 MB whose last routine uses a class of its own: a member to list after `S.`, a call, and a
    /// method's name to go to or rest the mouse on.
    static std::string LargeSource() {
        std::string source =
            "unit Large;\n\ninterface\n\ntype\n  TShape = class\n    procedure Move(DX, DY: Integer);\n"
            "    procedure Paint;\n  end;\n\nimplementation\n\n";
        for (int routine = 0; source.size() <= (size_t{16} << 20) + 4'096; ++routine)
            source += Format("procedure Step%d(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n", routine);
        source += "procedure TShape.Move(DX, DY: Integer);\nbegin\nend;\n\nprocedure TShape.Paint;\nbegin\nend;\n\n";
        return source + "procedure Run(S: TShape);\nbegin\n  Step0(1);\n  S.Paint;\n  S.\nend;\n\nend.\n";
    }
    /// The line of `S.` in it, counted from 1.
    static int MemberLine(const std::string& source) { return int(std::ranges::count(source, '\n')) - 3; }
    static pellam::TSymbolBrowser& Browser(const std::string& file) {
        Ref<tavrin::ICustomProject> project;
        Ref<pellam::IPascalCompiler> compiler;
        pellam::GetPascalCompiler(file, project, compiler);
        EXPECT_TRUE(compiler);
        return compiler->Browser();
    }
    /// Writes the unit as "Large.pas", starts the IDE on it and does what `opened` does once its view is shown; skipped
    /// in the sanitized build.
    void RunOnLargeUnit(const std::string& source, const std::function<void(const std::string& file)>& opened) {
        if (Sanitized)
            GTEST_SKIP()
                << "A unit above the size that the background parser reads is too slow for the sanitized build";
        const std::string file = Write("Large.pas", source);
        Tolerate("LoadingDialog");
        Run({"-NS", file}, [&] {
            WaitFor([] { return FindTopEditView() != nullptr; });
            opened(file);
        });
    }
};

/// Ctrl+Space there has the unit read behind: the window goes on serving events meanwhile, and the list comes once
/// the unit has been read.
TEST_F(LargeUnitInsight, TheListComesOnceTheUnitIsReadAndTheWindowStaysLiveMeanwhile) {
    const std::string source = LargeSource();
    const int line = MemberLine(source);
    RunOnLargeUnit(source, [&](const std::string& file) {
        Editor().Navigation().GotoLine(line);
        Press("End");
        // The window serves its events while the unit is read: a timer fires once the status bar has said that the
        // unit is being read and before the read has ended, which a window held by the read would serve only after.
        const auto reading = [] { return Editor().Status()->TempText() == "Reading the unit for code completion..."; };
        pellam::TSymbolBrowser& browser = Browser(file);
        bool begun = false, read = false;
        int ticksWhileRead = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            begun = begun || reading();
            ticksWhileRead += begun && !read;
        });
        ticks.start(10);
        const auto heard = browser.SourceRead.Add([&] { read = true; });
        Press("Ctrl+Space");
        // Escape while the unit is read drops the list, which then does not come once the read ends; Ctrl+Space has
        // it at once after.
        WaitFor(reading);
        begun = true;
        Press("Escape");
        EXPECT_FALSE(reading()) << "the status bar still says that the list waits";
        WaitUntil([&] { return read; }, std::chrono::seconds(RunLimitSeconds));
        browser.SourceRead.Remove(heard);
        Settle();
        EXPECT_FALSE(ListShown()) << "the list dropped with Escape came once the unit was read";
        Press("Ctrl+Space");
        EXPECT_FALSE(reading()) << "the unit was read again for the next list";
        WaitFor(ListShown);
        ticks.stop();
        EXPECT_THAT(Rows(), IsSupersetOf({"Move", "Paint"}));
        EXPECT_GT(ticksWhileRead, 0) << "the window held while the unit was read";
        Press("Escape");

        // After an edit of the declarations the unit is read again whole, as it now stands: the method declared
        // just now is listed beside the others. That read takes as long as the first, which on a loaded machine is
        // near a minute, and is waited for as long.
        Editor().Navigation().GotoLine(8);
        Press("End");
        Type(" procedure Grow;");
        Editor().Navigation().GotoLine(line);
        Press("End");
        Press("Ctrl+Space");
        WaitUntil(ListShown, std::chrono::seconds(RunLimitSeconds));
        EXPECT_THAT(Rows(), IsSupersetOf({"Move", "Paint", "Grow"}));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// View|Help Insight asked on a name while the unit is read behind shows the name's page once it has been read, and
/// meanwhile the status bar does not say that nothing is known of the name.
TEST_F(LargeUnitInsight, HelpInsightAskedWhileTheUnitIsReadShowsOnceItHasBeen) {
    const std::string source = LargeSource();
    const int member = MemberLine(source);
    RunOnLargeUnit(source, [&](const std::string& file) {
        pellam::TSymbolBrowser& browser = Browser(file);
        // The unit is read again whole, as a new session's first question has it.
        browser.SetSourceReader({});
        Editor().Navigation().GotoLine(member - 1);
        Press("End");
        Press("Left");
        Press("Left");
        Menu("ViewHelpInsight");
        EXPECT_TRUE(browser.ReadsSource());
        EXPECT_NE(Editor().Status()->TempText(), "Help Insight knows nothing of the name at the cursor");
        EXPECT_FALSE(HelpInsightShown());
        tavrin::THelpInsightWindow* help = nullptr;
        WaitUntil([&] { return (help = HelpInsightShown()) != nullptr; }, std::chrono::seconds(RunLimitSeconds));
        EXPECT_THAT(help->Browser().Page(), HasSubstr("Paint"));
        EXPECT_THAT(help->Browser().Page(), HasSubstr("Large.pas"));
        Press("Escape");
    });
}

/// A declaration deleted from the unit is no longer listed once it is read again, though it was deleted in another
/// view of the unit than the one that asks.
TEST_F(LargeUnitInsight, ADeletedDeclarationIsNoLongerListed) {
    const std::string source = LargeSource();
    const int line = MemberLine(source);
    RunOnLargeUnit(source, [&](const std::string&) {
        const auto listAfterTheDot = [line] {
            Editor().Navigation().GotoLine(line);
            Press("End");
            Press("Ctrl+Space");
            WaitUntil(ListShown, std::chrono::seconds(RunLimitSeconds));
            auto rows = Rows();
            Press("Escape");
            return rows;
        };
        EXPECT_THAT(listAfterTheDot(), IsSupersetOf({"Move", "Paint"}));
        // `Move` goes from the class in a second window's view of the unit; its line stays, blank.
        TEditWindow& first = GetTopEditWindow();
        TEditWindow* second = OpenNewEditWindow();
        ASSERT_TRUE(second);
        Settle();
        ASSERT_EQ(&GetTopEditWindow(), second);
        Editor().Navigation().GotoLine(7);
        Press("End");
        Press("Shift+Home");
        Press("Shift+Home");
        Press("Delete");
        ASSERT_EQ(Editor().PageState().CaretY(), 7);
        // The list is asked for in the first window's view.
        first.ActivateForm(false);
        Settle();
        ASSERT_EQ(&GetTopEditWindow(), &first);
        const auto rows = listAfterTheDot();
        EXPECT_THAT(rows, Contains("Paint"));
        EXPECT_THAT(rows, Not(Contains("Move"))) << "the deleted method is still listed";
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A unit opened from a file over 16 MB and cut below that size is read as it now stands, and behind, as it was
/// before the cut: no parse of its own holds a model of it to start from.
TEST_F(LargeUnitInsight, AUnitCutBelowTheSizeIsReadAsItNowStands) {
    const std::string source = LargeSource();
    // Counted here: over the run, the test's own work on a source this large would hold the IDE's main thread.
    const int member = MemberLine(source);
    RunOnLargeUnit(source, [&](const std::string&) {
        // Some thousand lines of routines go.
        Editor().Navigation().GotoLine(12);
        Press("Home");
        for (int page = 0; page < 30; ++page)
            Press("Shift+PgDown");
        const int cut = Editor().PageState().CaretY() - 12;
        Press("Delete");
        const auto offsetOfLine = [&](int wanted) {
            size_t at = 0;
            for (int each = 1; each < wanted; ++each)
                at = source.find('\n', at) + 1;
            return at;
        };
        Aside([&] {
            EXPECT_LT(source.size() - (offsetOfLine(12 + cut) - offsetOfLine(12)),
                      size_t(tavrin::MaxBackgroundParseSize));
        });
        Editor().Navigation().GotoLine(8);
        Press("End");
        Type(" procedure Grow;");
        Editor().Navigation().GotoLine(member - cut);
        Press("End");
        Press("Ctrl+Space");
        EXPECT_EQ(Editor().Status()->TempText(), "Reading the unit for code completion...")
            << "the unit was read while the window waited";
        WaitUntil(ListShown, std::chrono::seconds(RunLimitSeconds));
        EXPECT_THAT(Rows(), IsSupersetOf({"Move", "Paint", "Grow"}));
        Press("Escape");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// Escape while the unit is read drops whatever waits for it, each question as the list: none comes once the read
/// ends, and asked again each comes at once.
TEST_F(LargeUnitInsight, EscapeDropsEachQuestionThatWaitsForTheUnit) {
    const std::string source = LargeSource();
    const int member = MemberLine(source);
    // Where each question is asked: after the dot, inside the call's brackets, on the method's name.
    const auto atMember = [member] {
        Editor().Navigation().GotoLine(member);
        Press("End");
    };
    const auto inCall = [member] {
        Editor().Navigation().GotoLine(member - 2);
        Press("End");
        for (int key = 0; key < 3; ++key)
            Press("Left");
    };
    const auto onPaint = [member] {
        Editor().Navigation().GotoLine(member - 1);
        Press("End");
        Press("Left");
        Press("Left");
    };
    const auto hover = [member] {
        QWidget* area = Editor().viewport();
        const QPoint point(Editor().Geometry().XFromCol(6), Editor().Geometry().LineRect(member - 1).center().y());
        QCursor::setPos(area->mapToGlobal(point));
        tessel::ActivateHint(area, point);
    };
    const auto wentToDeclaration = [member] { return Editor().PageState().CaretY() != member - 1; };
    const struct {
        const char* question;
        std::function<void()> place, ask;
        std::function<bool()> came;
    } questions[] = {
        {"the list", atMember, [] { Press("Ctrl+Space"); }, ListShown},
        {"a call's hints", inCall, [] { Press("Ctrl+Shift+Space"); }, HintsShown},
        {"the declaration", onPaint, [] { Press("Alt+Up"); }, wentToDeclaration},
        {"the hint", onPaint, hover, [] { return ShownHint().find("Paint") != std::string::npos; }},
    };
    RunOnLargeUnit(source, [&](const std::string& file) {
        pellam::TSymbolBrowser& browser = Browser(file);
        bool read = false;
        const auto heard = browser.SourceRead.Add([&] { read = true; });
        for (const auto& [question, place, ask, came] : questions) {
            SCOPED_TRACE(question);
            // Each question has the whole unit read again, as a new session's first would.
            browser.SetSourceReader({});
            place();
            read = false;
            ask();
            // A hint is asked for once the mouse has rested a moment.
            WaitFor([&] { return browser.ReadsSource(); });
            Press("Escape");
            ASSERT_FALSE(read) << "the unit was read before Escape could drop the question";
            WaitUntil([&] { return read; }, std::chrono::seconds(RunLimitSeconds));
            Settle();
            EXPECT_FALSE(came()) << "the question dropped with Escape came once the unit was read";
            tessel::CancelHint();
            place();
            ask();
            WaitFor(came);
            Press("Escape");
            tessel::CancelHint();
        }
        browser.SourceRead.Remove(heard);
    });
}

}  // namespace
