#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "tests/journeys/insight/CompletionWindows.h"
#include "tests/tavrin/insight/FakeInsight.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// A user in a unit of a language that a plug-in completes.
class CodeCompletion : public EditorWindow, protected CompletionWindows {
protected:
    static std::string Text() {
        const TTextStore& text = Editor().EkView()->Editor->Text();
        return text.Bytes(0, text.Size());
    }

    /// Registers the language as a plug-in would, for the length of the steps.
    static void WithLanguage(const std::function<void(TFakeInsightManager&)>& steps) {
        const Ref<IOTACodeInsightServices> services = Service<IOTACodeInsightServices>();
        ASSERT_TRUE(services);
        const auto language = New<TFakeInsightManager>(*services);
        // A language of its own files: Pascal's are the Pascal personality's.
        language->Extension = ".fake";
        language->Symbols = {{"Sorted", "Boolean", "property"}, {"Add", "(const S: string): Integer"},
                             {"Count", "Integer", "property"}, {"Sort", "", "procedure"}};
        language->Overloads = {"const Format: string\nconst Args: array of const"};
        language->TextBeforeCaret = [] {
            return Editor().PageState().LineText().substr(0, Editor().PageState().CharXIndex());
        };
        const int slot = services->AddCodeInsightManager(language);
        steps(*language);
        services->RemoveCodeInsightManager(slot);
    }
};

TEST_F(CodeCompletion, TheUserCompletesAMemberAndFillsInACall) {
    Run({"-NS", Write("Unit1.fake", "begin\n  \nend.\n")}, [&] {
        WithLanguage([](TFakeInsightManager&) {
            Editor().Navigation().GotoLine(2);
            Press("End");
            Type("L.");
            WaitFor(ListShown);
            EXPECT_TRUE(Editor().hasFocus());
            EXPECT_THAT(Rows(), ElementsAre("Sorted", "Add", "Count", "Sort"));
            Type("so");
            EXPECT_THAT(Rows(), ElementsAre("Sorted", "Sort"));
            Screenshot("completion-list");
            Press("Enter");
            EXPECT_FALSE(ListShown());
            EXPECT_THAT(Text(), HasSubstr("  L.Sorted\n"));

            Type(" := Format(");
            WaitFor(HintsShown);
            EXPECT_EQ(Manager().TokenWindow()->ItemIndex(), 0);
            Type("'%d', ");
            EXPECT_EQ(Manager().TokenWindow()->ItemIndex(), 1);
            Screenshot("parameter-hints");
            Press("Escape");
            EXPECT_FALSE(HintsShown());
            EXPECT_THAT(Text(), HasSubstr("  L.Sorted := Format('%d', \n"));

            Press("Ctrl+Space");
            EXPECT_TRUE(ListShown());
            Press("Escape");
            EXPECT_FALSE(ListShown());
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A user types on past a call's closing parenthesis and into a member's list faster than the hints look again: the
/// hints of the call that the caret has left go while the list shows, and are not left behind it once it closes.
TEST_F(CodeCompletion, TheHintsOfACallLeftForAMembersListGoWhileTheListShows) {
    Run({"-NS", Write("Unit1.fake", "begin\n  \nend.\n")}, [&] {
        WithLanguage([](TFakeInsightManager&) {
            Editor().Navigation().GotoLine(2);
            Press("End");
            Type("Format(");
            WaitFor(HintsShown);
            // The keys come within one step, which serves no timer: the hints cannot look again before the dot.
            Call("typing past the call and a dot", [] {
                QTest::keyClicks(&Editor(), "'%d', 1);");
                QTest::keyClick(&Editor(), Qt::Key_Return);
                QTest::keyClicks(&Editor(), "L.");
                ProcessPostedCalls();
            });
            WaitFor(ListShown);
            WaitFor([] { return !Manager().InvokePending(); });
            EXPECT_FALSE(HintsShown());
            Press("Escape");
            EXPECT_FALSE(ListShown());
            EXPECT_FALSE(HintsShown());
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A user whose window stands on a second screen, with the caret on the editor's line at the very bottom of that
/// screen: the list and the hints of a call open above the line, on that screen and within it.
TEST_F(CodeCompletion, TheListAndHintsOnTheLastLineOfASecondScreenOpenAboveItOnThatScreen) {
    UseScreens(R"({"name": "Left", "x": 0, "y": 0, "width": 1400, "height": 900},
                  {"name": "Right", "x": 1400, "y": 0, "width": 1400, "height": 900})");
    Run({"-NS", Write("Unit1.fake", "begin\n  \nend.\n")}, [&] {
        WithLanguage([](TFakeInsightManager&) {
            ASSERT_EQ(QGuiApplication::screens().size(), 2);
            const QRect room = QGuiApplication::screens().at(1)->availableGeometry();
            const auto caretLine = [] {
                const QRect caret = Editor().Geometry().CaretRect();
                return QRect(Editor().viewport()->mapToGlobal(QPoint(0, caret.top())),
                             QSize(Editor().viewport()->width() / 2, caret.height()));
            };
            const auto shown = [](const QRect& r) {
                return Format("%dx%d at %d,%d", r.width(), r.height(), r.x(), r.y());
            };
            Editor().Navigation().GotoLine(2);
            Press("End");
            QWidget& window = *Editor().window();
            window.move(room.left() + 100, window.y() + room.bottom() - caretLine().bottom());
            WaitFor([&] { return caretLine().bottom() == room.bottom(); });

            Press("Ctrl+Space");
            WaitFor(ListShown);
            const QRect list = Manager().Viewer()->geometry();
            EXPECT_TRUE(room.contains(list)) << shown(list) << " off " << shown(room);
            EXPECT_EQ(list.bottom() + 1, caretLine().top());
            EXPECT_GE(list.left(), caretLine().left());
            Press("Escape");

            Type("Format(");
            WaitFor(HintsShown);
            const QRect hints = Manager().TokenWindow()->geometry();
            EXPECT_TRUE(room.contains(hints)) << shown(hints) << " off " << shown(room);
            EXPECT_LT(hints.bottom(), caretLine().top());
            EXPECT_GE(hints.left(), caretLine().left());
            Press("Escape");
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A user who knows what comes after a dot or a parenthesis asks for it at once, faster than the delay that a typed one
/// waits: the command opens it then, and the typed key's list or hints never come after it.
TEST_F(CodeCompletion, AskingRightAfterADotOrAParenthesisOpensTheListOrHintsAtOnceAndOnce) {
    Run({"-NS", Write("Unit1.fake", "begin\n  \nend.\n")}, [&] {
        WithLanguage([](TFakeInsightManager&) {
            auto& delay = tavrin::EnvironmentOptions().CodeCompleteDelay;
            const int delayWas = delay.Value();
            Editor().Navigation().GotoLine(2);
            Press("End");
            // The keys come one after the other within a step, which serves what they post but no timer: the delay
            // cannot run out before the command comes, however busy the machine.
            const auto typedThenAsked = [&](const char* typed, QKeyCombination asked) {
                // A list reads the settings anew, as they were stored.
                delay.Set(4);
                QTest::keyClicks(&Editor(), typed);
                ProcessPostedCalls();
                ASSERT_TRUE(Manager().InvokePending());
                QTest::keyClick(&Editor(), asked.key(), asked.keyboardModifiers());
                ProcessPostedCalls();
                EXPECT_FALSE(Manager().InvokePending());
            };
            Call("typing a dot and pressing Ctrl+Space at once", [&] {
                typedThenAsked("L.", Qt::ControlModifier | Qt::Key_Space);
                EXPECT_TRUE(ListShown());
            });
            EXPECT_THAT(Rows(), ElementsAre("Sorted", "Add", "Count", "Sort"));
            Press("Escape");
            EXPECT_FALSE(ListShown());
            EXPECT_FALSE(Manager().InvokePending());
            EXPECT_EQ(Manager().Editor(), nullptr);

            Type("Sort;");
            Call("typing a parenthesis and pressing Ctrl+Shift+Space at once", [&] {
                typedThenAsked(" Format(", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Space);
                EXPECT_TRUE(HintsShown());
            });
            Press("Escape");
            EXPECT_FALSE(HintsShown());
            EXPECT_FALSE(Manager().InvokePending());
            EXPECT_EQ(Manager().Editor(), nullptr);

            // Ctrl+J's templates take the place of the dot's list too.
            Call("typing a dot and pressing Ctrl+J at once", [&] {
                typedThenAsked(");L.", Qt::ControlModifier | Qt::Key_J);
                EXPECT_FALSE(ListShown());
            });
            EXPECT_FALSE(ListShown());
            EXPECT_EQ(Manager().Editor(), nullptr);
            EXPECT_THAT(Text(), HasSubstr("  L.Sort; Format();L.\n"));
            delay.Set(delayWas);
        });
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
