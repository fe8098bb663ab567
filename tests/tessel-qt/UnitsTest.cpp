#include "tests/compiler/Workshop.h"

namespace ormic {
namespace {

using namespace testing;

/// A program with a form, compiled by the IDE's compiler layer against the installed units, and run offscreen.
class TesselUnits : public Workshop {
protected:
    std::string Run(std::string_view source) {
        Write("Program1.spr", source);
        const auto result = Compile("Program1.spr", "-FUunits -Facthreads");
        if (!result)
            return "not compiled:\n" + Join(Messages, "\n");
        const auto run = RunProcess({{result->ExeFileName}});
        return Trim(run.Output) + (run.ExitCode == 0 ? "" : Format("\nexit code %d", run.ExitCode));
    }
};

TEST_F(TesselUnits, AFormWithAButtonRunsItsHandlersThroughTheGuard) {
    // OnShow raises once: the application's handler gets it, and the program goes on. A worker thread clicks the
    // button through Synchronize; the handler closes the main form, which ends the program.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Graphics, Controls, Forms, StdCtrls;
type
  TForm1 = class(TForm)
    Button1: TButton;
    Edit1: TEdit;
    procedure Button1Click(Sender: TObject);
    procedure Edit1Change(Sender: TObject);
    procedure FormShow(Sender: TObject);
    procedure FormClose(Sender: TObject; var Action: TCloseAction);
    procedure Failed(Sender: TObject; E: Exception);
    procedure ClickIt;
  public
    constructor Create(AOwner: TComponent); override;
  end;
  TClicker = class(TThread)
  protected
    procedure Execute; override;
  end;
var
  Form1: TForm1;
  Shown: Integer = 0;
constructor TForm1.Create(AOwner: TComponent);
begin
  inherited CreateNew(AOwner);
  Caption := 'Form1';
  OnShow := FormShow;
  OnClose := FormClose;
  Button1 := TButton.Create(Self);
  Button1.Name := 'Button1';
  Button1.Caption := 'Click me';
  Button1.Parent := Self;
  Button1.OnClick := Button1Click;
  Edit1 := TEdit.Create(Self);
  Edit1.Parent := Self;
  Edit1.OnChange := Edit1Change;
end;
procedure TForm1.FormShow(Sender: TObject);
begin
  Inc(Shown);
  if Shown = 1 then
    raise Exception.Create('Boom');
end;
procedure TForm1.Failed(Sender: TObject; E: Exception);
begin
  WriteLn('handled ', E.Message, ' from ', Sender.ClassName);
end;
procedure TForm1.Edit1Change(Sender: TObject);
begin
  WriteLn('changed ', Edit1.Text);
end;
procedure TForm1.Button1Click(Sender: TObject);
begin
  Button1.Caption := 'Clicked';
  WriteLn('clicked ', Button1.Caption);
  Edit1.Text := 'Grüße';
  Close;
end;
procedure TForm1.FormClose(Sender: TObject; var Action: TCloseAction);
begin
  WriteLn('closing');
end;
procedure TForm1.ClickIt;
begin
  Button1.Click;
end;
procedure TClicker.Execute;
begin
  Synchronize(Form1.ClickIt);
end;
var
  Clicker: TClicker;
begin
  Application.Initialize;
  Application.Title := 'Clicker';
  Application.CreateForm(TForm1, Form1);
  Application.OnException := Form1.Failed;
  WriteLn('main ', Application.MainForm = Form1, ' ', Application.Title, ' ', Screen.FormCount);
  WriteLn('classes ', FindClass('TButton').ClassName, ' ', FindClass('TForm').ClassName, ' ', ColorToString(clRed),
    ' ', ColorToString(StringToColor('clBtnFace')) , ' ', DefaultSystemCodePage);
  Clicker := TClicker.Create(False);
  Application.Run;
  Clicker.WaitFor;
  Clicker.Free;
  WriteLn('done');
end.
)");
    EXPECT_EQ(output, "main TRUE Clicker 1\n"
                      "classes TButton TForm clRed clBtnFace 65001\n"
                      "handled Boom from TForm1\n"
                      "clicked Clicked\n"
                      "changed Grüße\n"
                      "closing\n"
                      "done");
}

}  // namespace
}  // namespace ormic
