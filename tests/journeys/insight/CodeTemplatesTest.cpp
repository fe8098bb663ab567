#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/editor/templates/TemplateService.h"
#include "tavrin/workbench/search/IDEInsightForm.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "tests/journeys/insight/HeldCompiler.h"

namespace {

/// A user who fills in live templates in a Pascal unit.
class CodeTemplates : public EditorWindow {
protected:
    static TEkView& Page() { return *Editor().EkView(); }
    static std::string Line(int line) { return GetLineText(Page(), line); }
    static std::string Selected() { return BlockIsMarked(Page()) ? WriteBlockToString(Page()) : ""; }
    static bool Filling() { return IsFillingCodeTemplate(Editor()); }

    /// The case template started where Colors writes its case.
    void StartCaseOnColors() {
        Editor().Navigation().GotoLine(14);
        Press("End");
        Press("Tab");
    }
    /// The labels after Red, and the case's end.
    static void ExpectTheOtherLabels() {
        EXPECT_EQ(Line(16), "    Green: ;");
        EXPECT_EQ(Line(17), "    Blue: ;");
        EXPECT_EQ(Line(18), "  end;");
    }
};

constexpr std::string_view Unit = "unit Unit1;\n\ninterface\n\nimplementation\n\nprocedure Main;\nbegin\n  for\nend;\n\nend.\n";

TEST_F(CodeTemplates, ForAndTabThenTheVariableAndTheBounds) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        Editor().Navigation().GotoLine(9);
        Press("End");
        Press("Tab");
        EXPECT_EQ(Line(9), "  for I := 0 to List.Count - 1 do");
        EXPECT_EQ(Selected(), "I");
        Type("Index");
        Press("Tab");
        EXPECT_EQ(Selected(), "0");
        Type("1");
        Press("Tab");
        EXPECT_EQ(Selected(), "List.Count - 1");
        Press("Esc");
        EXPECT_FALSE(Filling());
        EXPECT_EQ(Line(9), "  for Index := 1 to List.Count - 1 do");
        EXPECT_EQ(Editor().PageState().CaretY(), 11);

        // Ctrl+J lists what fits the word; the user picks one.
        Editor().Navigation().GotoLine(12);
        Press("End");
        Press("Enter");
        Press("Ctrl+J");
        QPointer<QMenu> list;
        WaitFor([&] { return (list = Editor().findChild<QMenu*>("CodeTemplateList")) && list->isVisible(); });
        list->setActiveAction(list->findChild<QAction*>("writeln"));
        QTest::keyClick(list, Qt::Key_Return);
        Settle();
        // The list goes once it has been answered.
        EXPECT_FALSE(list);
        // It goes where the caret is, indented as the line before.
        EXPECT_EQ(Line(13), "  WriteLn('Hello');");
        EXPECT_EQ(Selected(), "'Hello'");
        Press("Enter");
        EXPECT_FALSE(Filling());

        // The first that fits is chosen already: Enter takes it.
        Press("End");
        Press("Enter");
        Type("for");
        Press("Ctrl+J");
        WaitFor([&] { return (list = Editor().findChild<QMenu*>("CodeTemplateList")) && list->isVisible(); });
        QTest::keyClick(list, Qt::Key_Return);
        Settle();
        EXPECT_FALSE(list);
        EXPECT_THAT(Editor().PageState().LineText(), testing::HasSubstr("for I := 0 to List.Count - 1 do"));
        Press("Esc");
        ExpectMessage("Save changes", "NoButton");
    });
}

// Undo after a template takes the template back whole and leaves the word it was asked for, with nothing selected
// that was not selected before.
TEST_F(CodeTemplates, UndoAfterATemplateLeavesTheWordAsItWas) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        Editor().Navigation().GotoLine(9);
        for (const bool leftFirst : {true, false}) {
            SCOPED_TRACE(leftFirst ? "after Esc" : "while filling it in");
            Press("End");
            Press("Tab");
            ASSERT_EQ(Line(9), "  for I := 0 to List.Count - 1 do");
            if (leftFirst)
                Press("Esc");
            Press("Ctrl+Z");
            EXPECT_FALSE(Filling());
            EXPECT_EQ(Line(9), "  for");
            EXPECT_EQ(Line(10), "end;");
            EXPECT_EQ(Selected(), "");
            EXPECT_EQ(Editor().PageState().CaretY(), 9);
            EXPECT_EQ(Editor().PageState().CaretX(), 6) << "the caret stands after the word, where it was";
        }
    });
}

// What the user types while Ctrl+J's list shows goes on the line and narrows the list to the templates that the word
// begins; Backspace widens it again, Enter takes the first that fits, and a word that no template begins closes it.
TEST_F(CodeTemplates, TypingWhileTheListShowsNarrowsItToTheTemplatesThatTheWordBegins) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        const auto shown = [] {
            auto* list = Editor().findChild<QMenu*>("CodeTemplateList");
            return list && list->isVisible() ? list : nullptr;
        };
        const auto rows = [&] {
            std::vector<std::string> names;
            if (QMenu* list = shown())
                for (const QAction* action : list->actions())
                    names.push_back(action->objectName().toStdString());
            return names;
        };
        Editor().Navigation().GotoLine(9);
        Press("End");
        Press("Enter");
        // The new line is indented as the one before it.
        const std::string indent = "  ";
        Press("Ctrl+J");
        WaitFor(shown);
        Type("tr");
        EXPECT_EQ(Line(10), indent + "tr");
        EXPECT_THAT(rows(), testing::ElementsAre("trye", "tryf"));
        Type("yf");
        EXPECT_THAT(rows(), testing::ElementsAre("tryf"));
        Press("Backspace");
        EXPECT_EQ(Line(10), indent + "try");
        EXPECT_THAT(rows(), testing::ElementsAre("trye", "tryf"));
        Type("f");
        Press("Enter");
        EXPECT_FALSE(shown());
        EXPECT_EQ(Line(10), indent + "Obj := TObject.Create;");
        EXPECT_EQ(Selected(), "Obj");
        Press("Esc");

        Press("End");
        Press("Enter");
        Press("Ctrl+J");
        WaitFor(shown);
        Type("xy");
        EXPECT_FALSE(shown());
        EXPECT_THAT(Editor().PageState().LineText(), testing::MatchesRegex(" *xy"));
        ExpectMessage("Save changes", "NoButton");
    });
}

// Asked for on the editor's last lines, where the list has no room below, it opens above the caret's line, so that
// the line stays in sight and what the user types on it can be read.
TEST_F(CodeTemplates, TheListAskedForNearTheScreensBottomOpensAboveTheCaretsLine) {
    std::string body;
    for (int line = 0; line < 80; ++line)
        body += "  WriteLn;\n";
    Run({"-NS", Write("Long.pas", "unit Long;\n\ninterface\n\nimplementation\n\nprocedure Main;\nbegin\n" + body +
                                      "  \nend;\n\nend.\n")},
        [&] {
            // The user's window stands low on the screen, its editor's last lines near the screen's bottom.
            QWidget& window = *Editor().window();
            window.move(window.x(), window.screen()->availableGeometry().bottom() - window.frameGeometry().height() +
                                        window.height() / 3);
            Settle();
            Press("Ctrl+End");
            Press("Up Up End");
            Press("Ctrl+J");
            QPointer<QMenu> list;
            WaitFor([&] { return (list = Editor().findChild<QMenu*>("CodeTemplateList")) && list->isVisible(); });
            const QRect caret = Editor().Geometry().CaretRect();
            const QRect line(Editor().viewport()->mapToGlobal(QPoint(0, caret.top())),
                             QSize(Editor().viewport()->width(), caret.height()));
            // Below the line the screen has no room for the whole list.
            ASSERT_GT(line.bottom() + list->height(), list->screen()->availableGeometry().bottom());
            EXPECT_FALSE(list->geometry().intersects(line));
            EXPECT_EQ(list->geometry().bottom() + 1, line.top());
            // Near the caret, not at the screen's top.
            EXPECT_GE(list->geometry().left(), line.left());
            list->close();
            Settle();
        });
}

TEST_F(CodeTemplates, TheIDESearchOffersTheTemplatesOfTheUnitAndExpandsTheChosenOne) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        Editor().Navigation().GotoLine(9);
        Press("End");
        Press("Enter");
        ExpectDialog("VID Odudova", [&](QWidget& dialog) {
            auto& form = dynamic_cast<tavrin::TIDEInsightForm&>(dialog);
            const auto chosen = [&form] {
                TVirtualNode* node = form.DrawTree().FirstSelected();
                return node ? form.DrawTree().OnGetText(*node, 0) : std::string();
            };
            Type("repeat");
            form.FilterEdit().Flush();
            // The row shows the template's name with its description.
            ASSERT_EQ(chosen(), "repeat (repeat loop)");
            Press("Enter");
        });
        Press("Ctrl+.");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(Line(10), "  repeat");
        EXPECT_EQ(Line(12), "  until True;");
        EXPECT_TRUE(Filling());
        EXPECT_EQ(Selected(), "True");
        Press("Esc");
        EXPECT_FALSE(Filling());
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A routine whose parameter is named twice.
constexpr std::string_view Names = "unit Names;\n\ninterface\n\nimplementation\n\nprocedure Main(Name: string);\nbegin\n"
                                   "  Name := Name;\nend;\n\nend.\n";

// A sync edit of another unit's names that the user left and took back leaves nothing behind for the next template.
TEST_F(CodeTemplates, ATemplateAfterASyncEditThatWasTakenBackFillsItsPlaces) {
    Run({"-NS", Write("Names.pas", Names), Write("Unit1.pas", Unit)}, [&] {
        const auto showUnit = [](std::string_view heading) {
            for (int tab = 0; Line(1) != heading; ++tab) {
                ASSERT_LT(tab, 2);
                ClickTab(tab);
            }
        };
        showUnit("unit Names;");
        WaitFor([] { return Editor().hasFocus(); });
        Editor().Navigation().GotoLine(7);
        Press("Home");
        Press("Shift+Down Shift+Down Shift+Down");
        Press("Ctrl+Shift+J");
        EXPECT_EQ(Selected(), "Name");
        Type("Title");
        EXPECT_EQ(Line(9), "  Title := Title;");
        Press("Esc");
        Press("Ctrl+Z");
        EXPECT_EQ(Line(9), "  Name := Name;");

        showUnit("unit Unit1;");
        WaitFor([] { return Editor().hasFocus(); });
        Editor().Navigation().GotoLine(9);
        Press("End");
        Press("Tab");
        EXPECT_TRUE(Filling());
        EXPECT_EQ(Selected(), "I");
        Type("J");
        EXPECT_EQ(Line(9), "  for J := 0 to List.Count - 1 do");
        Press("Tab");
        EXPECT_EQ(Selected(), "0");
        Type("1");
        EXPECT_EQ(Line(9), "  for J := 1 to List.Count - 1 do");
        Press("Esc");
        EXPECT_FALSE(Filling());
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A unit that is about to write a case on a variable of an enumeration.
constexpr std::string_view Colors =
    "unit Colors;\n\ninterface\n\ntype\n  TColor = (Red, Green, Blue);\n\nimplementation\n\n"
    "procedure Paint;\nvar\n  C: TColor;\nbegin\n  case\nend;\n\nend.\n";

TEST_F(CodeTemplates, CaseOnAnEnumerationGetsALabelForEachValueOnLeaving) {
    Run({"-NS", Write("Colors.pas", Colors)}, [&] {
        StartCaseOnColors();
        EXPECT_EQ(Selected(), "Value");
        Type("C");
        Press("Enter");
        Settle();
        EXPECT_FALSE(Filling());
        EXPECT_EQ(Line(14), "  case C of");
        EXPECT_EQ(Line(15), "    Red: ;");
        ExpectTheOtherLabels();
        ExpectMessage("Save changes", "NoButton");
    });
}

/// The labels asked for while a build holds the compiler go in once it lets go: typing goes on meanwhile.
TEST_F(CodeTemplates, CaseLabelsAskedWhileABuildHoldsTheCompilerComeOnceItLetsGo) {
    Run({"-NS", Write("Colors.pas", Colors)}, [&] {
        StartCaseOnColors();
        Type("C");
        THeldCompiler build;
        Press("Enter");
        Settle();
        EXPECT_FALSE(Filling());
        EXPECT_EQ(Line(14), "  case C of");
        EXPECT_EQ(Line(15), "    ");
        build.LetGo();
        WaitFor([] { return Line(15) == "    Red: ;"; });
        ExpectTheOtherLabels();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
