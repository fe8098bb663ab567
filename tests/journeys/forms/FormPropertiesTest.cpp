#include <QCheckBox>
#include <QPlainTextEdit>

#include "base/forms/FormStreams.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tests/journeys/forms/WindowedPrograms.h"
#include "tests/journeys/inspector/Hovering.h"
#include "ui/Actions.h"
#include "ui/QtText.h"

namespace {

/// A window with a text box, a label and a button whose handler copies the box's text into the label.
constexpr char FormText[] = R"(object Form1: TForm1
  Caption = 'Namer'
  ClientWidth = 300
  ClientHeight = 140
  object Edit1: TEdit
    Left = 16
    Top = 16
    Width = 200
    Height = 24
    Text = 'typed here'
  end
  object Label1: TLabel
    Left = 16
    Top = 50
    Caption = 'Name:'
  end
  object Button1: TButton
    Left = 16
    Top = 80
    Width = 120
    Height = 32
    Caption = 'Copy'
    OnClick = Button1Click
  end
end
)";
constexpr int CopyX = 76, CopyY = 96;

constexpr char UnitText[] = R"(unit Unit1;

interface

uses
  Classes, SysUtils, Controls, Forms, StdCtrls;

type
  TForm1 = class(TForm)
    Edit1: TEdit;
    Label1: TLabel;
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
  end;

var
  Form1: TForm1;

implementation

{$R *.sfm}

procedure TForm1.Button1Click(Sender: TObject);
begin
  Label1.Caption := Edit1.Text;
end;

end.
)";

constexpr char ProgramText[] = R"(program Namer;

uses
  Forms, Unit1;

begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  Application.Run;
end.
)";

struct FormProperties : WindowedPrograms {
    FormProperties() {
        Write("Namer/Unit1.pas", UnitText);
        Write("Namer/Unit1.sfm", ObjectTextToResource(FormText));
        Program = Write("Namer/Namer.spr", ProgramText);
    }
    std::string Program;
};

// The controls' properties are read by methods that gdb does not know: Evaluate calls them, a watch does where its
// side effects are allowed, and a hint shows what they answered at this stop without calling anything. The class
// functions read without a call.
TEST_F(FormProperties, StoppedInAButtonsHandlerEvaluateAWatchAndAHintShowTheControlsProperties) {
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        const std::string unit = Path("Namer/Unit1.pas");
        OpenAt(unit, "Label1.Caption := Edit1.Text");
        Press("F5");
        Press("F9");
        const std::string window = AwaitWindow("Namer");
        Desktop.Click(window, CopyX, CopyY);
        WaitFor(Stopped);
        ASSERT_EQ(CurrentLine(), LineOf(unit, "Label1.Caption := Edit1.Text"));
        const auto title = [] { return FromQt(MainWindow().windowTitle()); };
        EXPECT_THAT(title(), testing::EndsWith("[Stopped]"));
        // Come to the front where the program stopped, the editor shows a value where the mouse rests, unclicked.
        // (A property read by a method shows once Evaluate or a watch has called it: a hint calls nothing.) Its
        // fields are spelled as the class library declares them once the IDE has read those names.
        WaitFor([] { return sarvik::ClassLibraryDeclaredNames()->Ready(); });
        EXPECT_THAT(Hovering::RestOn(*FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor"),
                                     ReadFile(unit), "Label1.Caption := Edit1.Text", "Label1"),
                    testing::AllOf(testing::StartsWith("Label1 = ("), testing::HasSubstr("FCaption: 'Name:'")));

        Menu("RunEvalModItem");
        WaitFor([] { return Get<QWidget>("Expression").isEnabled(); });
        const auto result = [] { return FromQt(Get<QPlainTextEdit>("ResultLine").toPlainText()); };
        // The object that sent the click names its class, though the handler declares it a TObject.
        for (const auto& [expr, value] :
             {std::pair("Edit1.Text", "'typed here'"), std::pair("Button1.Caption", "'Copy'"),
              std::pair("Edit1.MaxLength", "0"), std::pair("Sender.ClassName", "'TButton'"),
              std::pair("ClassName", "'TForm1'"), std::pair("Sender.ClassParent.ClassName", "'TCustomButton'")}) {
            const std::string before = result();
            Fill("Expression", expr);
            ASSERT_TRUE(Get<TAction>("EvalAction").Execute());
            // While the compiled declarations of the control's class are still being read the answer says so, and
            // the window evaluates it again by itself once they have been.
            WaitFor([&] {
                return result() != before && !ContainsStr(result(), "are still being read; evaluate it again");
            });
            EXPECT_EQ(result(), value) << expr;
        }

        // A watch whose side effects are allowed; Watch Properties offers what the debugger can do.
        Menu("DebugWatchesCommand");
        bool repeatAndDigits = false;
        ExpectDialog("Watch Properties", [&](QWidget&) {
            repeatAndDigits = Get<QWidget>("edRepeatCount").isVisible() && Get<QWidget>("edDigits").isVisible();
            Fill("edExpression", "Label1.Caption");
            Get<QCheckBox>("cbAllowSideEffects").setChecked(true);
            Click("OKButton");
        });
        Get<tavrin::TWatchWindow>("WatchWindow").LocalMenu()->Update();
        ASSERT_TRUE(Get<TAction>("AddWatchItem").Execute());
        WaitForDialogs();
        EXPECT_TRUE(repeatAndDigits);
        auto& watches = Get<tavrin::TWatchWindow>("WatchWindow").Tree();
        WaitFor([&] {
            if (watches.RootNodeCount() != 1)
                return false;
            const std::string value = watches.OnGetText(*watches.Child(nullptr, 0), 1);
            // Likewise for the watch, once the window takes changes.
            if (ContainsStr(value, "are still being read; evaluate it again")) {
                Get<tavrin::TWatchWindow>("WatchWindow").LocalMenu()->Update();
                for (const char* item : {"DisableAllWatches", "EnableAllWatches"})
                    if (!Get<TAction>(item).isEnabled() || !Get<TAction>(item).Execute())
                        break;
            }
            return value == "'Name:'";
        });

        auto& editor = *FindComponent<tavrin::TEditControl>(&tavrin::GetTopEditWindow(), "Editor");
        const std::string source = ReadFile(unit);
        EXPECT_EQ(Hovering::HoverOver(editor, source, "Label1.Caption := Edit1.Text", "Text"),
                  "Edit1.Text = 'typed here'");
        EXPECT_EQ(Hovering::HoverOver(editor, source, "Label1.Caption := Edit1.Text", "Caption"),
                  "Label1.Caption = 'Name:'");

        // Once the program has run on for longer than a step takes, the execution point is gone.
        const auto executionPoint = [&] {
            return (tavrin::FindEditBuffer(unit)->GetEkView().Editor->LineFlags(
                        LineOf(unit, "Label1.Caption := Edit1.Text")) &
                    tavrin::lfExecutionPoint) != 0;
        };
        EXPECT_TRUE(executionPoint());
        Press("F9");
        WaitFor(Running);
        WaitFor([&] { return !executionPoint(); });
        EXPECT_THAT(title(), testing::EndsWith("[Running]"));
        Menu("RunResetItem");
        WaitFor(Ended);
        EXPECT_THAT(title(), testing::Not(testing::HasSubstr("[Running]")));
    });
}

// A click whose handler writes into a field of an object that was never made stops at that line, and the notice says
// what happened: an access violation, where it struck and which address it wrote.
TEST_F(FormProperties, AHandlerThatWritesThroughANilObjectStopsThereAndTellsTheAccessViolation) {
    std::string unit = UnitText;
    const std::string_view copy = "  Label1.Caption := Edit1.Text;", globals = "var\n  Form1: TForm1;\n";
    unit.replace(unit.find(copy), copy.size(), "  Box.Count := Length(Edit1.Text);");
    unit.replace(unit.find(globals), globals.size(),
                 "  TBox = class\n    Count: Integer;\n  end;\n\nvar\n  Form1: TForm1;\n  Box: TBox;\n");
    const std::string unitFile = Write("Namer/Unit1.pas", unit);
    Run({"-NS", Program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        Press("F9");
        const std::string window = AwaitWindow("Namer");
        std::string told;
        ExpectDialog("MessageDialog", [&](QWidget&) {
            told = Text(&Get("Message"));
            Click("OKButton");
        });
        Desktop.Click(window, CopyX, CopyY);
        WaitForDialogs();
        WaitFor(Stopped);
        EXPECT_THAT(told, testing::MatchesRegex("Project Namer faulted with message: 'Access violation at address "
                                                "\\$[0-9A-F]{8,16}: write of address \\$00000008'\\. Process "
                                                "Stopped\\. Use Step or Run to continue\\."));
        EXPECT_EQ(CurrentLine(), LineOf(unitFile, "Box.Count :="));
        Menu("RunResetItem");
        WaitFor(Ended);
    });
}

}  // namespace
