#include "tests/journeys/forms/WindowedPrograms.h"

namespace {

/// A form whose keys go to its default and cancel buttons, its own handlers first, and the accelerators of its label
/// and button; a modal question answers Return and Escape. Each notes what it saw in a file beside the program.
constexpr char ProgramTextHead[] = R"(program Keys;

uses
  Classes, SysUtils, TesselTypes, Controls, Forms, StdCtrls;

type
  TKeysForm = class(TForm)
    NameEdit: TEdit;
    MemoLabel: TLabel;
    Memo: TMemo;
    OkButton, CancelButton, GoButton, AskButton: TButton;
    procedure FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
    procedure FormKeyPress(Sender: TObject; var Key: Char);
    procedure NameEditKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
    procedure MemoEnter(Sender: TObject);
    procedure OkButtonClick(Sender: TObject);
    procedure CancelButtonClick(Sender: TObject);
    procedure GoButtonClick(Sender: TObject);
    procedure AskButtonClick(Sender: TObject);
  public
    constructor Create(AOwner: TComponent); override;
  end;

var
  KeysForm: TKeysForm;

)";
constexpr char ProgramTextRest[] = R"(
function AddButton(Form: TForm; const Caption: string; Left: Integer; Handler: TNotifyEvent): TButton;
begin
  Result := TButton.Create(Form);
  Result.Caption := Caption;
  Result.SetBounds(Left, 100, 70, 30);
  Result.OnClick := Handler;
  Result.Parent := Form;
end;

constructor TKeysForm.Create(AOwner: TComponent);
begin
  inherited CreateNew(AOwner);
  Caption := 'Keys';
  KeyPreview := True;
  OnKeyDown := FormKeyDown;
  OnKeyPress := FormKeyPress;
  NameEdit := TEdit.Create(Self);
  NameEdit.SetBounds(10, 10, 150, 24);
  NameEdit.OnKeyDown := NameEditKeyDown;
  NameEdit.Parent := Self;
  MemoLabel := TLabel.Create(Self);
  MemoLabel.Caption := '&Memo';
  MemoLabel.SetBounds(170, 10, 60, 20);
  MemoLabel.Parent := Self;
  Memo := TMemo.Create(Self);
  Memo.SetBounds(10, 40, 300, 50);
  Memo.OnEnter := MemoEnter;
  Memo.Parent := Self;
  MemoLabel.FocusControl := Memo;
  OkButton := AddButton(Self, 'OK', 10, OkButtonClick);
  OkButton.Default := True;
  CancelButton := AddButton(Self, 'Cancel', 90, CancelButtonClick);
  CancelButton.Cancel := True;
  GoButton := AddButton(Self, '&Go', 170, GoButtonClick);
  AskButton := AddButton(Self, '&Ask', 250, AskButtonClick);
  ActiveControl := NameEdit;
  ClientWidth := 330;
  ClientHeight := 140;
end;

procedure TKeysForm.FormKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_F2 then
  begin
    Note('form took F2');
    Key := 0;
  end;
end;

procedure TKeysForm.FormKeyPress(Sender: TObject; var Key: Char);
begin
  if Key = 'x' then
    Key := #0;
end;

procedure TKeysForm.NameEditKeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  if Key = VK_F2 then
    Note('edit saw F2');
end;

procedure TKeysForm.MemoEnter(Sender: TObject);
begin
  Note('memo entered');
end;

procedure TKeysForm.OkButtonClick(Sender: TObject);
begin
  Note('ok ' + NameEdit.Text);
end;

procedure TKeysForm.CancelButtonClick(Sender: TObject);
begin
  Note('cancel');
end;

procedure TKeysForm.GoButtonClick(Sender: TObject);
begin
  Note('go ' + IntToStr(Memo.Lines.Count));
end;

procedure TKeysForm.AskButtonClick(Sender: TObject);
var
  Question: TForm;
  Yes, No: TButton;
begin
  Question := TForm.CreateNew(nil);
  try
    Question.Caption := 'Question';
    Question.ClientWidth := 200;
    Question.ClientHeight := 140;
    Yes := AddButton(Question, 'Yes', 10, nil);
    Yes.ModalResult := mrYes;
    Yes.Default := True;
    No := AddButton(Question, 'No', 90, nil);
    No.ModalResult := mrNo;
    No.Cancel := True;
    Note('asked ' + IntToStr(Question.ShowModal));
  finally
    Question.Free;
  end;
end;

begin
  Application.Initialize;
  Application.CreateForm(TKeysForm, KeysForm);
  Application.Run;
  Note('ended');
end.
)";
const std::string ProgramText = ProgramTextHead + std::string(PascalNote) + ProgramTextRest;

using FormKeys = WindowedPrograms;

TEST_F(FormKeys, ReturnAndEscapeRunTheDefaultAndCancelButtonsTheFormSeesKeysFirstAndAcceleratorsFocusAndClick) {
    const std::string program = Write("Keys/Keys.spr", ProgramText);
    Run({"-NS", program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunNoDebugItem");
        const std::string window = AwaitWindow("Keys");

        // The form takes F2 and "x" before the edit sees them; Return in the edit is the default button's.
        Desktop.Press(window, "F2 x y Return");
        WaitFor([] { return Noted("ok y"); });
        Desktop.Press(window, "Escape");
        WaitFor([] { return Noted("cancel"); });

        // The label's accelerator focuses the memo, which keeps Return for itself; the button's own one clicks it.
        Desktop.Press(window, "alt+m");
        WaitFor([] { return Noted("memo entered"); });
        Desktop.Press(window, "a Return b alt+g");
        WaitFor([] { return Noted("go 2"); });

        // A modal form ends with the result of the button that Return or Escape runs.
        Desktop.Press(window, "alt+a");
        Desktop.Press(AwaitWindow("Question"), "Return");
        WaitFor([] { return Noted("asked 6"); });
        Desktop.Press(window, "alt+a");
        Desktop.Press(AwaitWindow("Question"), "Escape");
        WaitFor([] { return Noted("asked 7"); });

        Desktop.Close(window);
        WaitFor([] { return Noted("ended"); });
        // The memo gets the focus back each time the question has gone.
        EXPECT_EQ(Events(), "form took F2\nok y\ncancel\nmemo entered\ngo 2\nasked 6\nmemo entered\nasked 7\n"
                            "memo entered\nended\n");
    });
}

}  // namespace
