#include "base/Format.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tests/journeys/editor-window/EditWindows.h"

namespace {

constexpr std::string_view Unit = R"(unit Shapes;

interface

type
  TShape = class
  public
    procedure Draw; virtual;
  end;

  TCircle = class(TShape)
  public
    procedure Draw; override;
  end;

implementation

procedure TShape.Draw;
begin
end;

end.
)";

/// A user who declares members in a class and lets the editor write the rest.
class ClassCompletion : public EditorWindow {
protected:
    ClassCompletion() { Write("Shapes.pas", Unit); }

    static std::string Text() { return Editor().CurEditView()->GetEditBuffer()->GetText(); }
    static Ref<IOTAEditView> View() { return Service<IOTAEditorServices>()->GetTopView(); }
    static std::string CaretLineText() { return Editor().Lines().Get(View()->GetCursorPos().Line - 1); }
    static void GoTo(int line, int column) {
        View()->SetCursorPos({column, line});
        Editor().setFocus();
        Settle();
    }
};

TEST_F(ClassCompletion, CompletesTheClassAtTheCaretAndGoesBetweenDeclarationAndBody) {
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Shapes.pas")});
        Menu("FileOpenItem");
        WaitFor([] { return Text().find("TCircle") != std::string::npos; });

        // A property is typed below the method, and the class completed.
        GoTo(13, 30);
        Press("End");
        Type("\nproperty Name: string read FName write SetName;");
        Press("Shift+Ctrl+C");
        WaitFor([] { return Text().find("procedure TCircle.SetName") != std::string::npos; });
        const std::string completed = Text();
        EXPECT_NE(
            completed.find("  private\n    FName: string;\n    procedure SetName(const Value: string);\n  public"),
            std::string::npos)
            << completed;
        EXPECT_NE(completed.find("{ TCircle }\n\nprocedure TCircle.Draw;\nbegin\n  inherited;\n\nend;\n\n"
                                 "procedure TCircle.SetName(const Value: string);\nbegin\n  FName := Value;\nend;"),
                  std::string::npos)
            << completed;
        // The caret is in the first new body, after the inherited call, ready for a statement: a block indent in,
        // with no blanks written for it. It goes there once the completed text has been read.
        WaitFor([] { return Editor().Lines().Get(View()->GetCursorPos().Line - 2) == "  inherited;"; });
        EXPECT_EQ(View()->GetCursorPos().Col, 3);
        EXPECT_EQ(CaretLineText(), "");
        Screenshot("class-completion");

        // From the declaration to the body, and back.
        const int declarationLine =
            1 + static_cast<int>(std::ranges::count(
                    std::string_view(completed).substr(0, completed.find("procedure Draw; override")), '\n'));
        GoTo(declarationLine, 8);
        Press("Shift+Ctrl+Down");
        WaitFor([] { return Editor().Lines().Get(View()->GetCursorPos().Line - 2) == "  inherited;"; });
        // On the body's empty line, as Class Completion left it, where the first statement goes.
        EXPECT_EQ(View()->GetCursorPos().Col, 3);
        EXPECT_EQ(CaretLineText(), "");
        // From body to body, and back.
        Press("Ctrl+Alt+Down");
        WaitFor([] {
            return Editor().Lines().Get(View()->GetCursorPos().Line - 3) ==
                   "procedure TCircle.SetName(const Value: string);";
        });
        Press("Ctrl+Alt+Up");
        WaitFor([] { return Editor().Lines().Get(View()->GetCursorPos().Line - 2) == "  inherited;"; });
        Press("Shift+Ctrl+Up");
        WaitFor([&] { return View()->GetCursorPos().Line == declarationLine; });
        EXPECT_EQ(CaretLineText(), "    procedure Draw; override;");

        // One undo takes back all that the completion wrote, and nothing that was typed before it.
        Press("Ctrl+Z");
        WaitFor([] { return Text().find("TCircle.SetName") == std::string::npos; });
        EXPECT_EQ(Text(),
                  ReplaceStr(std::string(Unit), "procedure Draw; override;\n",
                             "procedure Draw; override;\n    property Name: string read FName write SetName;\n"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(ClassCompletion, CompletesAClassWhileOneOfItsMethodsHasAHalfTypedLocal) {
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Shapes.pas")});
        Menu("FileOpenItem");
        WaitFor([] { return Text().find("TCircle") != std::string::npos; });

        // A local of TShape.Draw is being typed when the user goes up to the class and completes it.
        GoTo(18, 22);
        Press("End");
        Type("\nvar\n  Count: ");
        GoTo(8, 20);
        Press("End");
        Type("\nproperty Name: string read FName write SetName;");
        Press("Shift+Ctrl+C");
        WaitFor([] { return Text().find("procedure TShape.SetName") != std::string::npos; });
        const std::string completed = Text();
        EXPECT_NE(completed.find("    FName: string;\n    procedure SetName(const Value: string);"), std::string::npos)
            << completed;
        EXPECT_NE(completed.find("procedure TShape.Draw;\nvar\n  Count:\nbegin\nend;"), std::string::npos)
            << completed;
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A unit of some 76,000 lines, of classes that all look alike: TItem0, TItem1 and so on.
std::string LargeUnit() {
    std::string types, code;
    for (int i = 0; i < 4'000; ++i) {
        types += Format(
            "  TItem%0:d = class(TObject)\n  private\n    FName: string;\n"
            "    procedure SetName(const Value: string);\n  public\n"
            "    property Name: string read FName write SetName;\n  end;\n\n",
            i);
        code += Format(
            "procedure TItem%0:d.SetName(const Value: string);\nbegin\n  if FName <> Value then\n"
            "    FName := Value;\nend;\n\nfunction Twice%0:d(Value: Integer): Integer;\nbegin\n"
            "  Result := Value * 2;\nend;\n\n",
            i);
    }
    return "unit Large;\n\ninterface\n\ntype\n" + types + "implementation\n\n" + code + "end.\n";
}

/// The line, counted from 1, on which the text first holds the piece.
int LineOf(std::string_view text, std::string_view piece) {
    return 1 + static_cast<int>(std::ranges::count(text.substr(0, text.find(piece)), '\n'));
}

TEST_F(ClassCompletion, InALargeUnitTheCommandsGoOnFromTheParseOfTheTextAsItIsNow) {
    Write("Large.pas", LargeUnit());
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Large.pas")});
        Menu("FileOpenItem");
        WaitFor([] { return Text().find("TItem3999") != std::string::npos; });

        // A method declared and the class completed at once, before the pause in typing has let the unit be read.
        GoTo(LineOf(Text(), "  TItem1500 = class") + 3, 44);
        Press("End");
        Type("\nprocedure Added;");
        Press("Shift+Ctrl+C");
        WaitFor([] { return Text().find("procedure TItem1500.Added;\nbegin\n\nend;") != std::string::npos; });
        // The caret goes to the new body, found in the parse of the completed text.
        WaitFor([] { return View()->GetCursorPos().Line == LineOf(Text(), "procedure TItem1500.Added;") + 2; });
        EXPECT_EQ(View()->GetCursorPos().Col, 3);

        // From a declaration to its body, right after a change of the text.
        GoTo(LineOf(Text(), "  TItem2000 = class") + 3, 10);
        Press("End");
        Type(" ");
        Press("Home");
        Press("Shift+Ctrl+Down");
        // The caret goes to the body's first statement.
        const int body = LineOf(Text(), "procedure TItem2000.SetName(const Value: string);");
        WaitFor([&] { return View()->GetCursorPos().Line == body + 2; });
        EXPECT_EQ(CaretLineText(), "  if FName <> Value then");
        ExpectMessage("Save changes", "NoButton");
    });
    // The commands parsed nothing on the main thread: what holds it longest is the opening of the unit.
    RecordProperty("longest_stall_ms", Format("%.1f", LongestStall()));
    RecordProperty("longest_stall_step", LongestStallStep());
}

TEST_F(ClassCompletion, ACommandThatTheUserTypedPastWhileTheUnitWasReadIsDroppedWithAWord) {
    Write("Large.pas", LargeUnit());
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Large.pas")});
        Menu("FileOpenItem");
        WaitFor([] { return Text().find("TItem3999") != std::string::npos; });
        const auto said = [] { return Top().StatusBar().SimpleText(); };

        // The class is completed and the user types on at once, before the unit has been read: nothing is written
        // into the class that the caret named, and the status bar says why.
        GoTo(LineOf(Text(), "  TItem1500 = class") + 3, 44);
        Press("End");
        Type("\nprocedure Added;");
        Press("Shift+Ctrl+C");
        Type(" // later");
        WaitFor(
            [&] { return said() == "Class Completion was not done: the text changed while the unit was being read"; });
        EXPECT_EQ(Text().find("TItem1500.Added"), std::string::npos);
        EXPECT_EQ(CaretLineText(), "    procedure Added; // later");

        // The same for going from a declaration to its body: the caret stays where the user typed.
        GoTo(LineOf(Text(), "  TItem2000 = class") + 3, 10);
        Press("End");
        Type(" ");
        Press("Home Shift+Ctrl+Down");
        Type("{ }");
        WaitFor([&] { return said() == "The caret stayed: the text changed while the unit was being read"; });
        EXPECT_EQ(CaretLineText(), "    { }procedure SetName(const Value: string); ");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
