/*
 * Runs a small Pascal program in the IDE and drives its window as a user would, to show that a
 * timer, a worker thread, an open dialog and an action's shortcut reach their handlers. The
 * program's source is held as text, written to disk, compiled and started without the debugger.
 * Its handlers append lines to events.txt through Note, and the test polls that file with Noted
 * after a step, so a later input is not sent before the earlier one has taken effect. At the end
 * the whole file is compared, which also fixes the order of the events.
 */
#include "tests/journeys/forms/WindowedPrograms.h"

namespace {

/// A program whose form a worker thread, a timer, a menu item and an open dialog act on. Each notes what it saw in a
/// file beside the program; the worker's result also shows in the window's title.
constexpr char ProgramTextHead[] = R"(program Tasks;

uses
  Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls, Menus, Dialogs, ActnList;

type
  TTasksForm = class(TForm)
    StartButton: TButton;
    ResultLabel: TLabel;
    Timer: TTimer;
    MainMenu: TMainMenu;
    FileItem, OpenItem: TMenuItem;
    OpenDialog: TOpenDialog;
    Actions: TActionList;
    ResetAction: TAction;
    ResetButton: TButton;
    procedure StartButtonClick(Sender: TObject);
    procedure ResetActionExecute(Sender: TObject);
    procedure TimerTimer(Sender: TObject);
    procedure OpenItemClick(Sender: TObject);
  private
    FTicks: Integer;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TWorker = class(TThread)
  private
    FSum: Integer;
    procedure ShowSum;
  protected
    procedure Execute; override;
  end;

var
  TasksForm: TTasksForm;
  Worker: TWorker;

)";
// The timer switches itself off at its third tick, so "ticked 3" is noted once and no later tick
// can disturb the order of events. Worker stays nil until Start is clicked, which is why the main
// block tests it before waiting for the thread and freeing it.
constexpr char ProgramTextRest[] = R"(
procedure TWorker.Execute;
var
  I: Integer;
begin
  for I := 1 to 100 do
    Inc(FSum, I);
  Synchronize(ShowSum);
end;

procedure TWorker.ShowSum;
begin
  TasksForm.ResultLabel.Caption := Format('Sum %d', [FSum]);
  TasksForm.Caption := TasksForm.ResultLabel.Caption;
  Note('worker ' + TasksForm.ResultLabel.Caption + ' on the main thread ' +
    BoolToStr(GetCurrentThreadId = MainThreadID, True));
end;

constructor TTasksForm.Create(AOwner: TComponent);
begin
  inherited CreateNew(AOwner);
  Caption := 'Tasks';
  StartButton := TButton.Create(Self);
  StartButton.Caption := 'Start';
  StartButton.SetBounds(16, 16, 120, 32);
  StartButton.OnClick := StartButtonClick;
  StartButton.Parent := Self;
  ResultLabel := TLabel.Create(Self);
  ResultLabel.SetBounds(16, 64, 200, 20);
  ResultLabel.Parent := Self;
  OpenDialog := TOpenDialog.Create(Self);
  OpenDialog.Title := 'Open a Number';
  Actions := TActionList.Create(Self);
  ResetAction := TAction.Create(Self);
  ResetAction.Caption := '&Reset';
  ResetAction.ShortCut := ShortCut(Ord('R'), [ssCtrl]);
  ResetAction.OnExecute := ResetActionExecute;
  ResetAction.ActionList := Actions;
  ResetButton := TButton.Create(Self);
  ResetButton.SetBounds(150, 16, 120, 32);
  ResetButton.Action := ResetAction;
  ResetButton.Parent := Self;
  MainMenu := TMainMenu.Create(Self);
  FileItem := TMenuItem.Create(Self);
  FileItem.Caption := '&File';
  OpenItem := TMenuItem.Create(Self);
  OpenItem.Caption := '&Open...';
  OpenItem.OnClick := OpenItemClick;
  FileItem.Add(OpenItem);
  MainMenu.Items.Add(FileItem);
  Menu := MainMenu;
  ClientWidth := 300;
  ClientHeight := 100;
  Timer := TTimer.Create(Self);
  Timer.Interval := 20;
  Timer.OnTimer := TimerTimer;
end;

procedure TTasksForm.StartButtonClick(Sender: TObject);
begin
  Worker := TWorker.Create(False);
end;

procedure TTasksForm.ResetActionExecute(Sender: TObject);
begin
  Note('reset by ' + Sender.ClassName);
end;

procedure TTasksForm.TimerTimer(Sender: TObject);
begin
  Inc(FTicks);
  if FTicks = 3 then
  begin
    Timer.Enabled := False;
    Note('ticked 3');
  end;
end;

procedure TTasksForm.OpenItemClick(Sender: TObject);
begin
  if OpenDialog.Execute then
    Note('opened ' + OpenDialog.FileName)
  else
    Note('not opened');
end;

begin
  Application.Initialize;
  Application.CreateForm(TTasksForm, TasksForm);
  Application.Run;
  if Worker <> nil then
  begin
    Worker.WaitFor;
    Worker.Free;
  end;
  Note('ended');
end.
)";
// Note goes between the two halves because Pascal needs a procedure declared before the methods
// that call it, yet after the uses clause that brings in SysUtils. The std::string in the middle
// is what makes the joining possible, since two character arrays cannot be added.
const std::string ProgramText = ProgramTextHead + std::string(PascalNote) + ProgramTextRest;
// Must equal the ClientHeight that the form's constructor sets, since the click on Start is worked
// out from it.
constexpr int ClientHeight = 100;

using ProgramEvents = WindowedPrograms;

TEST_F(ProgramEvents, ATimerTicksAWorkerShowsItsResultThroughSynchronizeAMenuItemOpensAFileAndAShortCutRuns) {
    const std::string program = Write("Tasks/Tasks.spr", ProgramText);
    const std::string chosen = Write("Tasks/number.txt", "42\n");
    Run({"-NS", program}, [&] {
        OnTheDesktop();
        ASSERT_TRUE(Compile()) << BuildMessages();
        Menu("RunRunNoDebugItem");
        const std::string window = AwaitWindow("Tasks");
        WaitFor([] { return Noted("ticked 3"); });

        // The form's coordinates start below the menu bar, the window's at its top, so the
        // difference in height is added. Start spans 16 to 136 across and 16 to 48 down, its
        // middle being 76, 32; in a window 122 high the bar takes 22 and the click lands at 76,
        // 54.
        const int bar = Desktop.Size(window).second - ClientHeight;
        Desktop.Click(window, 76, 32 + bar);
        // The numbers from 1 to 100 add up to 5050, and ShowSum puts that in the title. The window
        // goes on being addressed by the string found under its old title.
        AwaitWindow("Sum 5050");
        EXPECT_TRUE(Noted("worker Sum 5050 on the main thread True"));

        Desktop.Press(window, "alt+f");
        Desktop.Press(window, "o");
        const std::string dialog = AwaitWindow("Open a Number");
        // Selects whatever the name box already holds, so that the typed path replaces it instead
        // of being added to it.
        Desktop.Press(dialog, "ctrl+a");
        Desktop.Type(dialog, chosen);
        Desktop.Press(dialog, "Return");
        WaitFor([&] { return Noted("opened " + chosen); });

        // The shortcut of an action that only a button shows.
        Desktop.Press(window, "ctrl+r");
        // The handler's Sender is the action itself; had the button been the sender, the line
        // would read "reset by TButton".
        WaitFor([] { return Noted("reset by TAction"); });

        Desktop.Close(window);
        // The program notes this after its message loop has returned and the worker has been
        // freed, so the events are complete when they are compared.
        WaitFor([] { return Noted("ended"); });
        EXPECT_EQ(Events(), "ticked 3\nworker Sum 5050 on the main thread True\nopened " + chosen +
                                "\nreset by TAction\nended\n");
    });
}

}  // namespace
