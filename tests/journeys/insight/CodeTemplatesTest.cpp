#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor/templates/TemplateService.h"
#include "tests/journeys/editor-window/EditWindows.h"

namespace {

/// A user who fills in live templates in a Pascal unit.
class CodeTemplates : public EditorWindow {
protected:
    static TEkView& Page() { return *Editor().EkView(); }
    static std::string Line(int line) { return GetLineText(Page(), line); }
    static std::string Selected() { return BlockIsMarked(Page()) ? WriteBlockToString(Page()) : ""; }
    static bool Filling() { return IsFillingCodeTemplate(Editor()); }
};

constexpr std::string_view Unit = "unit Unit1;\n\ninterface\n\nimplementation\n\nprocedure Main;\nbegin\n  for\nend;\n\nend.\n";

TEST_F(CodeTemplates, ForAndTabThenTheVariableAndTheBounds) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        Editor().GotoLine(9);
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
        EXPECT_EQ(Editor().CaretY(), 11);

        // Ctrl+J lists what fits the word; the user picks one.
        Editor().GotoLine(12);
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
        EXPECT_EQ(Line(13), "WriteLn('Hello');");
        EXPECT_EQ(Selected(), "'Hello'");
        Press("Enter");
        EXPECT_FALSE(Filling());
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
