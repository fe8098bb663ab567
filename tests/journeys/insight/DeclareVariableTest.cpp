#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/templates/TemplateService.h"
#include "tests/journeys/editor-window/EditWindows.h"

namespace {

/// A user whose loop template names a variable that the routine does not have yet.
class DeclareVariable : public EditorWindow {
protected:
    static std::string Text() { return Editor().CurEditView()->GetEditBuffer()->GetText(); }

    /// Expands the "for" at the end of the line into its loop template, names the loop's variable Index and accepts.
    static void AcceptForLoopAt(int line) {
        Editor().Navigation().GotoLine(line);
        Press("End");
        Press("Tab");
        Type("Index");
        Press("Enter");
        WaitFor([] { return !IsFillingCodeTemplate(Editor()); });
    }
};

constexpr std::string_view Unit =
    "unit Unit1;\n\ninterface\n\nimplementation\n\nprocedure Main;\nbegin\n  for\nend;\n\nend.\n";

TEST_F(DeclareVariable, AcceptingTheForTemplateDeclaresItsVariable) {
    Run({"-NS", Write("Unit1.pas", Unit)}, [&] {
        AcceptForLoopAt(9);
        WaitFor([] {
            return Text().find("procedure Main;\nvar\n  Index: Integer;\nbegin\n  for Index := 0 to") !=
                   std::string::npos;
        });
        // One undo takes the declaration back, and leaves the loop.
        Press("Ctrl+Z");
        WaitFor([] { return Text().find("var\n") == std::string::npos; });
        EXPECT_NE(Text().find("  for Index := 0 to"), std::string::npos) << Text();
        ExpectMessage("Save changes", "NoButton");
    });
}

constexpr std::string_view Program = "program Shades;\n\ntype\n  TShade = (Light, Dark);\n\nvar\n  Shade: TShade;\n\n"
                                     "begin\n  for\nend.\n";

TEST_F(DeclareVariable, InAProgramsMainBlockTheVariableIsAGlobalOne) {
    Run({"-NS", Write("Shades.lpr", Program)}, [&] {
        AcceptForLoopAt(10);
        WaitFor([] {
            return Text().find("var\n  Shade: TShade;\n  Index: Integer;\n\nbegin\n  for Index := 0 to") !=
                   std::string::npos;
        });
        // One undo takes the declaration back, and leaves the loop.
        Press("Ctrl+Z");
        WaitFor([] { return Text().find("Index: Integer") == std::string::npos; });
        EXPECT_NE(Text().find("var\n  Shade: TShade;\n\nbegin\n  for Index := 0 to"), std::string::npos) << Text();
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
