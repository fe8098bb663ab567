/*
 * Compiles small Pascal programs, runs them and compares what they print with an expected text, so
 * the form and control units are checked from the side of a program that uses them. Each test
 * holds its program as a raw string and passes it to Run; the prints sit inside event handlers as
 * well as in the main block, so their order in the output shows when a handler ran. Tests that
 * need a form file first write Unit1.sfm, converted from its text form, and Unit1.pas, because the
 * program names Unit1 in its uses clause and must find both when it is compiled. After that the
 * C++ side sees just the output, except for one test that also reads back a file the program
 * saved.
 */
#include "base/forms/FormStreams.h"
#include "tests/support/Undo.h"
#include "tests/tessel-qt/TesselProgram.h"

namespace ormic {
namespace {

using namespace testing;

/// A program with a form, compiled by the IDE's compiler layer against the installed units, and run offscreen.
class TesselUnits : public TesselProgram {
protected:
    // The returned text comes without the line break of the program's last WriteLn, so expected
    // texts end without one: a program that finishes with WriteLn('done') is compared with a text
    // that ends in "done".
    std::string Run(std::string_view source) { return RunProgram(source); }
    /// Unit1, the unit of the form in Unit1.sfm, with the form's fields, over these units.
    void WriteFormUnit(std::string_view units, std::string_view fields) {
        // Both arguments go into the source as they stand. The units are a comma-separated list
        // without a semicolon and must include Forms, for TForm, and the unit of each field's
        // type; the fields must be whole lines with their line break, since "  end;" follows
        // directly. The class gets no methods, so a form file used with it can name no event
        // handlers. The unit declares Form1, which the program passes to CreateForm without
        // declaring it again.
        Write("Unit1.pas", Concat({"unit Unit1;\ninterface\nuses ", units, ";\ntype\n  TForm1 = class(TForm)\n", fields,
                                   "  end;\nvar\n  Form1: TForm1;\nimplementation\n{$R *.sfm}\nend.\n"}));
    }
};

// The form overrides Create to call CreateNew, so no form file is looked for. Failed is assigned
// after CreateForm, when Form1 exists, but before Run, whose showing of the form raises the
// exception. The worker is started before Run as well; its Synchronize waits until the main thread
// takes the call, so the click is handled on the main thread. Shown limits the exception to the
// first OnShow.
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
    // The order is the point. Button1Click prints "clicked" with the caption it has just set, then
    // setting Edit1.Text runs Edit1Change before the assignment returns, and Close runs FormClose
    // last. "done" proves that Run returned and that WaitFor did not hang. 65001 is the code page
    // number of UTF-8, which the umlauts in these outputs rely on.
    EXPECT_EQ(output, "main TRUE Clicker 1\n"
                      "classes TButton TForm clRed clBtnFace 65001\n"
                      "handled Boom from TForm1\n"
                      "clicked Clicked\n"
                      "changed Grüße\n"
                      "closing\n"
                      "done");
}


// Walks through the controls one after another, each block printing one line, so a failure shows
// in the line of the control at fault. Nothing closes the form, so it is the timer that ends
// Application.Run: Ticked calls Terminate on the third tick, and "ticks 3" also says that no
// further tick arrived afterwards.
TEST_F(TesselUnits, StandardControlsShowWhatTheProgramSetsAndKeepTheirRules) {
    // Event properties take methods of an object, not plain procedures, which is why the handlers
    // live in TEvents. Place sets the parent and returns the same control, so that creating,
    // placing and casting fit in one expression. The speed buttons skip it because their parent is
    // the panel: buttons of one GroupIndex exclude each other within a parent.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Types, Graphics, Controls, Forms, Menus, StdCtrls, ExtCtrls, Buttons;
type
  TEvents = class
    Clicks, Ticks: Integer;
    procedure Clicked(Sender: TObject);
    procedure Ticked(Sender: TObject);
    procedure Chosen(Sender: TObject);
    procedure Painted(Sender: TObject);
  end;
var
  Events: TEvents;
  Form: TForm;
  Memo: TMemo;
  List: TListBox;
  Combo: TComboBox;
  Check: TCheckBox;
  Radio1, Radio2: TRadioButton;
  Bar: TScrollBar;
  Caption: TLabel;
  Group: TRadioGroup;
  Panel: TPanel;
  Speed1, Speed2: TSpeedButton;
  Bit: TBitBtn;
  Menu: TMainMenu;
  FileItem, QuitItem: TMenuItem;
  Bitmap: TBitmap;
  Box: TPaintBox;
  Timer: TTimer;
  Width: Integer;
procedure TEvents.Clicked(Sender: TObject);
begin
  Inc(Clicks);
end;
procedure TEvents.Chosen(Sender: TObject);
begin
  WriteLn('menu ', TMenuItem(Sender).Caption);
end;
procedure TEvents.Painted(Sender: TObject);
begin
  Box.Canvas.Brush.Color := clYellow;
  Box.Canvas.FillRect(Rect(0, 0, 10, 10));
  WriteLn('painted');
end;
procedure TEvents.Ticked(Sender: TObject);
begin
  Inc(Ticks);
  if Ticks = 3 then
    Application.Terminate;
end;
function Place(Control: TControl): TControl;
begin
  Control.Parent := Form;
  Result := Control;
end;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Form := TForm.CreateNew(Application);
  Form.SetBounds(0, 0, 400, 300);

  Memo := TMemo(Place(TMemo.Create(Form)));
  Memo.Lines.Add('one');
  Memo.Lines.Add('zwei ü');
  WriteLn('memo ', Memo.Lines.Count, ' ', Memo.Lines[1], ' ', Memo.Text = 'one' + LineEnding + 'zwei ü');

  List := TListBox(Place(TListBox.Create(Form)));
  List.Sorted := True;
  List.Items.Add('b'); List.Items.Add('c'); List.Items.Add('a');
  List.ItemIndex := 1;
  Write('list ', List.Items.CommaText, ' ', List.Items[List.ItemIndex]);
  try
    List.ItemIndex := 5;
  except
    on E: EListError do Write(' refused');
  end;
  WriteLn(' ', List.ItemIndex);

  Combo := TComboBox(Place(TComboBox.Create(Form)));
  Combo.Name := 'Combo1';
  Combo.Items.Add('x'); Combo.Items.Add('y');
  Combo.Text := 'typed';
  Write('combo ', Combo.Text);
  Combo.Style := csDropDownList;
  Combo.ItemIndex := 1;
  Write(' ', Combo.Items.Count, ' ', Combo.Text);
  Combo.Text := 'x';
  WriteLn(' ', Combo.ItemIndex, ' ', Combo.Parent = Form);

  Check := TCheckBox(Place(TCheckBox.Create(Form)));
  Check.OnClick := Events.Clicked;
  Check.Checked := True;
  Check.Checked := True;
  Radio1 := TRadioButton(Place(TRadioButton.Create(Form)));
  Radio2 := TRadioButton(Place(TRadioButton.Create(Form)));
  Radio1.Checked := True;
  Radio2.Checked := True;
  WriteLn('checks ', Check.Checked, ' ', Events.Clicks, ' ', Radio1.Checked, ' ', Radio2.Checked);

  Bar := TScrollBar(Place(TScrollBar.Create(Form)));
  Bar.Max := 10;
  Bar.Position := 50;
  Write('bar ', Bar.Position);
  Bar.Min := 20;
  WriteLn(' ', Bar.Max, ' ', Bar.Position);

  Caption := TLabel(Place(TLabel.Create(Form)));
  Caption.Caption := 'A';
  Width := Caption.Width;
  Caption.Caption := 'A caption much longer than one letter';
  WriteLn('label ', Caption.Width > Width);

  Group := TRadioGroup(Place(TRadioGroup.Create(Form)));
  Group.Items.CommaText := 'a,b,c';
  Group.ItemIndex := 2;
  WriteLn('group ', Group.Buttons.Count, ' ', TRadioButton(Group.Buttons[2]).Checked, ' ',
    TRadioButton(Group.Buttons[0]).Checked);

  Panel := TPanel(Place(TPanel.Create(Form)));
  Panel.Align := alTop;
  Speed1 := TSpeedButton.Create(Form);
  Speed1.Parent := Panel;
  Speed2 := TSpeedButton.Create(Form);
  Speed2.Parent := Panel;
  Speed1.GroupIndex := 1;
  Speed2.GroupIndex := 1;
  Speed1.Click;
  Write('speed ', Speed1.Down, ' ', Speed2.Down);
  Speed2.Click;
  Write(' ', Speed1.Down, ' ', Speed2.Down);
  Speed2.Click;
  WriteLn(' ', Speed2.Down, ' ', Panel.Width = Form.ClientWidth, ' ', Panel.Top);

  Bit := TBitBtn(Place(TBitBtn.Create(Form)));
  Bit.Kind := bkOK;
  WriteLn('bitbtn ', Bit.Caption, ' ', Bit.ModalResult = mrOk);

  Menu := TMainMenu.Create(Form);
  FileItem := TMenuItem.Create(Form);
  FileItem.Caption := '&File';
  QuitItem := TMenuItem.Create(Form);
  QuitItem.Caption := '&Quit';
  QuitItem.OnClick := Events.Chosen;
  Menu.Items.Add(FileItem);
  FileItem.Add(QuitItem);
  Form.Menu := Menu;
  QuitItem.Click;

  Bitmap := TBitmap.Create;
  Bitmap.SetSize(10, 10);
  Bitmap.Canvas.Brush.Color := clRed;
  Bitmap.Canvas.FillRect(Rect(0, 0, 10, 10));
  Bitmap.Canvas.Pen.Color := clBlue;
  Bitmap.Canvas.MoveTo(0, 5);
  Bitmap.Canvas.LineTo(10, 5);
  WriteLn('bitmap ', ColorToString(Bitmap.Pixel(1, 1)), ' ', ColorToString(Bitmap.Pixel(3, 5)));
  Bitmap.Free;

  Box := TPaintBox(Place(TPaintBox.Create(Form)));
  Box.OnPaint := Events.Painted;
  Form.Show;
  Box.Repaint;

  Timer := TTimer.Create(Form);
  Timer.Interval := 5;
  Timer.OnTimer := Events.Ticked;
  Application.Run;
  WriteLn('ticks ', Events.Ticks);
  Form.Free;
  Events.Free;
end.
)");
    // The list sorts b, c, a into a,b,c, so index 1 is b, and index 5 raises EListError without
    // moving the selection. Choosing 'x' as Text of the drop-down list selects entry 0. Setting
    // Checked to True twice gives one click, since the second changes nothing. The bar limits 50
    // to its Max of 10; then a Min of 20 pushes both Max and Position up to 20. A second click on
    // Speed2 leaves it down. Pixel (3, 5) lies on the blue line, (1, 1) on the red fill.
    EXPECT_EQ(output, "memo 2 zwei ü TRUE\n"
                      "list a,b,c b refused 1\n"
                      "combo typed 2 y 0 TRUE\n"
                      "checks TRUE 1 FALSE TRUE\n"
                      "bar 10 20 20\n"
                      "label TRUE\n"
                      "group 3 TRUE FALSE\n"
                      "speed TRUE FALSE FALSE TRUE TRUE TRUE 0\n"
                      "bitbtn &OK TRUE\n"
                      "menu &Quit\n"
                      "bitmap clRed clBlue\n"
                      "painted\n"
                      "ticks 3");
}

/// On two screens, a form placed by its Position opens on the screen of the form that it opens from, centred on that
/// form or that screen, and within that screen's area.
TEST_F(TesselUnits, AFormPlacedByItsPositionOpensWithinTheScreenOfTheFormItOpensFrom) {
    // Beside the folder, whose name the platform's arguments would not take as it stands.
    const std::string layout = Temporary / "screens.json";
    // The screens lie side by side: Left covers x from 0 to 1400, Right from 1400 to 3200. Right
    // is also 100 taller, so a form at a bottom edge of 1000 can only have been fitted to Right.
    // The positions expected below are all in these joint coordinates.
    WriteFile(layout, R"({"screens": [{"name": "Left", "x": 0, "y": 0, "width": 1400, "height": 900},
        {"name": "Right", "x": 1400, "y": 0, "width": 1800, "height": 1000}]})");
    // Must be set before Run and stay in scope until it returns: the program inherits the
    // environment when it is started, and Qt chooses its platform plugin from this variable once,
    // as the application is created.
    const TScopedProcessEnvironmentVariable screens("QT_QPA_PLATFORM", "offscreen:configfile=" + layout);
    // Placed hides the form again before it returns, so the next call is a new opening with a new
    // placement. It gives the distance from the exact middle of Main, where 0,0 means centred, and
    // the right and bottom edges, which show whether the form was pushed back into the screen.
    // Main is moved between the calls, while Owned keeps its size of 300 by 200.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Forms;
type
  TMainForm = class(TForm)
  public
    constructor Create(AOwner: TComponent); override;
  end;
var
  Main: TMainForm;
  Owned: TForm;
constructor TMainForm.Create(AOwner: TComponent);
begin
  inherited CreateNew(AOwner);
end;
function Placed: string;
begin
  Owned.Position := poOwnerFormCenter;
  Owned.Show;
  { Off the owner's middle, and where its right and bottom edges lie. }
  Result := Format('%d,%d %d,%d', [Owned.Left - Main.Left - (Main.Width - Owned.Width) div 2,
    Owned.Top - Main.Top - (Main.Height - Owned.Height) div 2, Owned.Left + Owned.Width, Owned.Top + Owned.Height]);
  Owned.Hide;
end;
begin
  Application.Initialize;
  Application.CreateForm(TMainForm, Main);
  Owned := TForm.CreateNew(Main);
  Owned.SetBounds(0, 0, 300, 200);
  Main.SetBounds(1500, 100, 400, 300);
  Main.Show;
  WriteLn('on the owner: ', Placed);
  Main.Left := 3000;
  WriteLn('at the right edge: ', Placed);
  Main.Left := 2000;
  Main.Top := 850;
  WriteLn('at the bottom: ', Placed);
  Owned.Position := poScreenCenter;
  Owned.Show;
  WriteLn('centred: ', Owned.Left, ',', Owned.Top);
end.
)");
    // First case: Main is 400 by 300 at 1500,100, so Owned goes to 1550,150 and ends at 1850,350.
    // With Main at 3000 the middle would end at 3350, beyond the screen's 3200, so the form is
    // moved left, and the vertical offset stays 0. With Main's top at 850 it would end at 1100 and
    // is moved up to 1000. The pattern leaves the size of the shift open and fixes the edge.
    // Centred on Right: 1400 + (1800 - 300) / 2 = 2150 and (1000 - 200) / 2 = 400.
    EXPECT_THAT(output, MatchesRegex("on the owner: 0,0 1850,350\n"
                                     "at the right edge: [0-9-]+,0 3200,[0-9]+\n"
                                     "at the bottom: 0,[0-9-]+ [0-9]+,1000\n"
                                     "centred: 2150,400"));
}

/// A control made in code has its class's own size, not the size of a new window; those that show their name take
/// it as caption or text until they are given one of their own.
TEST_F(TesselUnits, ControlsMadeInCodeHaveTheirClassesSizeAndShowTheirName) {
    // Caption and Color are protected in TControl; TControlAccess, declared in this program, makes
    // them reachable through a cast for whatever control is passed in. Place sets the parent first
    // and the name second, then prints size and caption. The label does not go through it because
    // its width depends on the font of the machine, so it is checked against bounds rather than an
    // exact number. Colour adds a "+" when the control follows its parent's colour.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls, ComCtrls, Grids, Graphics;
type
  TControlAccess = class(TControl);
var
  Form: TForm;
  Named: TLabel;
  Button: TButton;
procedure Place(Control: TControl; const AName: string);
begin
  Control.Parent := Form;
  if AName <> '' then
    Control.Name := AName;
  WriteLn(Control.ClassName, ' ', Control.Width, 'x', Control.Height, ' "', TControlAccess(Control).Caption, '"');
end;
function Colour(AClass: TControlClass): string;
var
  Control: TControl;
begin
  Control := AClass.Create(Form);
  Control.Parent := Form;
  Result := ColorToString(TControlAccess(Control).Color) + BoolToStr(TControlAccess(Control).ParentColor, '+', '');
end;
begin
  Application.Initialize;
  Form := TForm.CreateNew(nil);
  Button := TButton.Create(Form);
  Place(Button, 'Button1');
  Place(TCheckBox.Create(Form), 'CheckBox1');
  Place(TRadioButton.Create(Form), 'RadioButton1');
  Place(TGroupBox.Create(Form), 'GroupBox1');
  Place(TPanel.Create(Form), 'Panel1');
  Place(TEdit.Create(Form), 'Edit1');
  Place(TListBox.Create(Form), 'ListBox1');
  Place(TMemo.Create(Form), '');
  Place(TStringGrid.Create(Form), '');
  Place(TPageControl.Create(Form), '');
  Place(TProgressBar.Create(Form), '');
  Named := TLabel.Create(Form);
  Named.Parent := Form;
  Named.Name := 'Label1';
  WriteLn('label ', Named.Caption, ' ', (Named.Width > 0) and (Named.Width < 65));
  { A new name follows while the caption is still the old one. }
  Button.Name := 'OkButton';
  Write(Button.Caption);
  Button.Caption := 'Go';
  Button.Name := 'GoButton';
  WriteLn(' ', Button.Caption);
  { Controls that hold text are white, whatever colour the form has. }
  Form.Color := clRed;
  WriteLn('colours ', Colour(TEdit), ' ', Colour(TMemo), ' ', Colour(TListBox), ' ', Colour(TComboBox), ' ',
    Colour(TPanel), ' ', Colour(TCheckBox));
  Form.Free;
end.
)");
    // The list box has a name and still shows "", since it has no caption to take it. Renaming
    // Button1 to OkButton changes the caption because the caption still equalled the old name;
    // after Caption was set to 'Go' the link is broken, and the name GoButton leaves it alone. The
    // colour controls are created after the form turned red: the four that hold text stay clWindow
    // without "+", while the panel and the check box report clRed+.
    EXPECT_EQ(output, "TButton 75x25 \"Button1\"\n"
                      "TCheckBox 97x17 \"CheckBox1\"\n"
                      "TRadioButton 97x17 \"RadioButton1\"\n"
                      "TGroupBox 185x105 \"GroupBox1\"\n"
                      "TPanel 185x41 \"Panel1\"\n"
                      "TEdit 121x23 \"Edit1\"\n"
                      "TListBox 121x97 \"\"\n"
                      "TMemo 185x89 \"\"\n"
                      "TStringGrid 320x120 \"\"\n"
                      "TPageControl 289x193 \"\"\n"
                      "TProgressBar 150x17 \"\"\n"
                      "label Label1 TRUE\n"
                      "OkButton Go\n"
                      "colours clWindow clWindow clWindow clWindow clRed+ clRed+");
}


// The expected lines follow from limits and wrapping. The track bar cuts 99 down to its maximum of
// 10. The progress bar does not stop at its end but starts over: 95 and one step of 10 pass 100
// and arrive at 5. The up-down control writes its position 7 into the associated edit. A grid with
// one column can have no fixed column, so setting ColCount to 1 brings FixedCols down to 0.
TEST_F(TesselUnits, CommonControlsAndGridsKeepTheirPagesRangesAndCells) {
    // Sheet adds a page by assigning PageControl, and the first page added becomes the active one.
    // Moving Sheet3 to index 0 reorders the pages to Three, One, Two and keeps Three active. In
    // the refused case Edit is assigned before its Parent setter raises, so the variable holds a
    // usable control, which then goes on the form and serves the up-down control further on.
    // Switching SimplePanel on and off must not lose the two status panels; after the first is
    // deleted, 'Col 2' is left.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, StdCtrls, ComCtrls, Grids;
type
  TEvents = class
    procedure PageChanged(Sender: TObject);
  end;
var
  Form: TForm;
  Pages: TPageControl;
  Sheet1, Sheet2, Sheet3: TTabSheet;
  Track: TTrackBar;
  Progress: TProgressBar;
  UpDown: TUpDown;
  Edit: TEdit;
  Status: TStatusBar;
  Tools: TToolBar;
  Tool1, Tool2: TToolButton;
  Grid: TStringGrid;
  Events: TEvents;
procedure TEvents.PageChanged(Sender: TObject);
begin
  Write(' changed to ', Pages.ActivePage.Caption);
end;
function Sheet(const Caption: string): TTabSheet;
begin
  Result := TTabSheet.Create(Form);
  Result.Caption := Caption;
  Result.PageControl := Pages;
end;
begin
  Application.Initialize;
  Form := TForm.CreateNew(Application);
  Events := TEvents.Create;
  Pages := TPageControl.Create(Form);
  Pages.Parent := Form;
  Sheet1 := Sheet('One');
  Sheet2 := Sheet('Two');
  Sheet3 := Sheet('Three');
  Pages.OnChange := Events.PageChanged;
  Write('pages ', Pages.PageCount, ' ', Pages.ActivePage.Caption);
  Pages.ActivePage := Sheet3;
  Sheet3.PageIndex := 0;
  WriteLn(' ', Pages.Pages[0].Caption, ' ', Pages.Pages[1].Caption, ' ', Pages.Pages[2].Caption, ' ', Sheet3.PageIndex,
    ' ', Pages.ActivePage.Caption);
  try
    Edit := TEdit.Create(Form);
    Edit.Parent := Pages;
  except
    on E: EInvalidOperation do WriteLn('refused ', E.Message);
  end;
  Edit.Parent := Form;

  Track := TTrackBar.Create(Form);
  Track.Parent := Form;
  Track.Position := 99;
  Progress := TProgressBar.Create(Form);
  Progress.Parent := Form;
  Progress.Position := 95;
  Progress.StepIt;
  UpDown := TUpDown.Create(Form);
  UpDown.Parent := Form;
  UpDown.Associate := Edit;
  UpDown.Position := 7;
  WriteLn('ranges ', Track.Position, ' ', Progress.Position, ' ', Edit.Text);

  Status := TStatusBar.Create(Form);
  Status.Parent := Form;
  Status.SimpleText := 'Grüße';
  Status.Panels.Add.Text := 'Ln 1';
  Status.Panels.Add.Text := 'Col 2';
  Status.SimplePanel := True;
  Status.SimplePanel := False;
  Status.Panels.Delete(0);
  WriteLn('status ', Status.SimpleText, ' ', Status.Align = alBottom, ' ', Status.Panels.Count, ' ',
    Status.Panels[0].Text);

  Tools := TToolBar.Create(Form);
  Tools.Parent := Form;
  Tool1 := TToolButton.Create(Form);
  Tool1.Style := tbsCheck;
  Tool1.Grouped := True;
  Tool1.Parent := Tools;
  Tool2 := TToolButton.Create(Form);
  Tool2.Style := tbsCheck;
  Tool2.Grouped := True;
  Tool2.Parent := Tools;
  Tool1.Click;
  Tool2.Click;
  Tool2.Click;
  WriteLn('tools ', Tool1.Down, ' ', Tool2.Down);

  Grid := TStringGrid.Create(Form);
  Grid.Parent := Form;
  Grid.ColCount := 3;
  Grid.RowCount := 2;
  Grid.Cells[2, 1] := 'ß';
  Write('grid ', Grid.Cells[2, 1], ' [', Grid.Cells[0, 0], ']');
  try
    Grid.Cells[3, 0] := 'x';
  except
    on E: EInvalidOperation do Write(' ', E.Message);
  end;
  Grid.ColCount := 1;
  WriteLn(' ', Grid.FixedCols);
  Form.Free;
  Events.Free;
end.
)");
    // Only the user's choice of a tab is a change; the program's own are not.
    EXPECT_EQ(output, "pages 3 One Three One Two 0 Three\n"
                      "refused Only tab sheets go on a page control, not a TEdit\n"
                      "ranges 10 5 7\n"
                      "status Grüße TRUE 1 Col 2\n"
                      "tools FALSE TRUE\n"
                      "grid ß [] Grid index out of range (3, 0) 0");
}


// An execution passes through the list first: if ListExecute sets Handled, the action's own
// OnExecute is not called. ActionComponent tells the handler which control started the action, so
// one Save method prints TButton for the first click and TMenuItem for the second.
TEST_F(TesselUnits, AnActionDrivesTheButtonsAndMenuItemsThatShowIt) {
    // Button and item get no caption or enabled state of their own; whatever they print was taken
    // from SaveAction, at the time it was assigned or when it changed later. The button sits in a
    // scroll box instead of directly on the form, so the link does not depend on the form being
    // the parent.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, Menus, StdCtrls, ActnList;
type
  TEvents = class
    Intercept: Boolean;
    procedure Save(Sender: TObject);
    procedure ListExecute(Action: TBasicAction; var Handled: Boolean);
  end;
var
  Form: TForm;
  Actions: TActionList;
  SaveAction: TAction;
  Button: TButton;
  Item: TMenuItem;
  Box: TScrollBox;
  Events: TEvents;
procedure TEvents.Save(Sender: TObject);
begin
  WriteLn('save from ', TBasicAction(Sender).ActionComponent.ClassName);
end;
procedure TEvents.ListExecute(Action: TBasicAction; var Handled: Boolean);
begin
  Handled := Intercept;
  if Handled then
    WriteLn('list took ', Action.Name);
end;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Form := TForm.CreateNew(Application);
  Actions := TActionList.Create(Form);
  Actions.OnExecute := Events.ListExecute;
  SaveAction := TAction.Create(Form);
  SaveAction.Name := 'SaveAction';
  SaveAction.ActionList := Actions;
  SaveAction.Caption := '&Save';
  SaveAction.OnExecute := Events.Save;
  Box := TScrollBox.Create(Form);
  Box.Parent := Form;
  Button := TButton.Create(Form);
  Button.Parent := Box;
  Button.Action := SaveAction;
  Item := TMenuItem.Create(Form);
  Item.Action := SaveAction;
  WriteLn('shown ', Button.Caption, ' ', Item.Caption, ' ', Actions.ActionCount);
  Button.Click;
  Item.Click;
  Events.Intercept := True;
  Button.Click;
  Events.Intercept := False;
  SaveAction.Enabled := False;
  SaveAction.Caption := 'Save &as';
  WriteLn('disabled ', Button.Enabled, ' ', Item.Enabled, ' ', Button.Caption);
  Button.Click;
  SaveAction.Free;
  WriteLn('gone ', Button.Action = nil, ' ', Item.Action = nil, ' ', Actions.ActionCount);
  Button.Click;
  Form.Free;
  Events.Free;
end.
)");
    // Five clicks on the button or item lead to three lines. Two reach Save and one is taken by
    // the list; the click on the disabled button prints nothing, and neither does the one after
    // SaveAction was freed. Freeing the action has to clear Action in both controls and remove it
    // from the list, otherwise that last click would go through a pointer to a freed object.
    EXPECT_EQ(output, "shown &Save &Save 1\n"
                      "save from TButton\n"
                      "save from TMenuItem\n"
                      "list took SaveAction\n"
                      "disabled FALSE FALSE Save &as\n"
                      "gone TRUE TRUE 0");
}


// Pictures are brought to the list's size as they are added: the 64 by 32 source comes back as 16
// by 16, and its last pixel (15, 15) is still red, so the copy fills the whole square.
TEST_F(TesselUnits, ImageListsHoldScaledCopiesForTheMenusThatShowThem) {
    // GetBitmap writes into a bitmap that the caller has created and goes on owning. Asking for
    // index 1 when the list holds one picture raises EListError.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Types, Graphics, Forms, Menus, ImgList;
var
  Images: TImageList;
  Source, Copy: TBitmap;
  Menu: TPopupMenu;
  Item: TMenuItem;
begin
  Application.Initialize;
  Images := TImageList.Create(nil);
  Source := TBitmap.Create;
  Source.SetSize(64, 32);
  Source.Canvas.Brush.Color := clRed;
  Source.Canvas.FillRect(Rect(0, 0, 64, 32));
  Images.Add(Source, nil);
  Source.Canvas.FillRect(Rect(0, 0, 64, 32));
  Copy := TBitmap.Create;
  Images.GetBitmap(0, Copy);
  Write('list ', Images.Count, ' ', Copy.Width, 'x', Copy.Height, ' ', ColorToString(Copy.Pixel(15, 15)));
  try
    Images.GetBitmap(1, Copy);
  except
    on E: EListError do Write(' ', E.Message);
  end;
  Menu := TPopupMenu.Create(nil);
  Item := TMenuItem.Create(Menu);
  Item.ImageIndex := 0;
  Menu.Images := Images;
  Menu.Items.Add(Item);
  Images.Width := 24;
  WriteLn(' ', Images.Count);
  Images.Free;
  Item.ImageIndex := 3;
  WriteLn('menu ', Menu.Images = nil);
  Menu.Free;
  Copy.Free;
  Source.Free;
end.
)");
    // The 0 is the count after Width was set to 24: changing the size empties the list, as its
    // pictures have the old one. The list is then freed before the menu that shows it. Menu.Images
    // must turn nil by itself, since the assignment to Item.ImageIndex right after would otherwise
    // look up a picture in a freed list.
    EXPECT_EQ(output, "list 1 16x16 clRed Image index out of bounds (1) 0\n"
                      "menu TRUE");
}


// The exact grey depends on the desktop's style, so Report sorts colours by their channels instead
// of comparing values: red must lead green by more than 64, and grey means that neighbouring
// channels differ by less than 16.
TEST_F(TesselUnits, AnImageListDrawsADisabledPictureInTheDesktopsGrey) {
    // A TColor keeps red in its lowest byte, then green, then blue, hence the shifts by 0, 8 and
    // 16. The target is 40 wide: the enabled picture covers 0 to 15, the disabled one 20 to 35.
    // Pixel 8 and pixel 28 are therefore the same spot of each picture, and pixel 38 lies beyond
    // both.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Types, Graphics, Forms, ImgList;
var
  Images: TImageList;
  Source, Target: TBitmap;
procedure Report(const What: string; Color: TColor);
var
  R, G, B: Integer;
begin
  R := Color and $FF;
  G := (Color shr 8) and $FF;
  B := (Color shr 16) and $FF;
  WriteLn(What, ' red ', R > G + 64, ' grey ', (Abs(R - G) < 16) and (Abs(G - B) < 16));
end;
begin
  Application.Initialize;
  Images := TImageList.Create(nil);
  Source := TBitmap.Create;
  Source.SetSize(16, 16);
  Source.Canvas.Brush.Color := clRed;
  Source.Canvas.FillRect(Rect(0, 0, 16, 16));
  Images.Add(Source, nil);
  Target := TBitmap.Create;
  Target.SetSize(40, 16);
  Target.Canvas.Brush.Color := clWhite;
  Target.Canvas.FillRect(Rect(0, 0, 40, 16));
  Images.Draw(Target.Canvas, 0, 0, 0);
  Images.Draw(Target.Canvas, 20, 0, 0, False);
  Report('enabled', Target.Pixel(8, 8));
  Report('disabled', Target.Pixel(28, 8));
  Report('beside', Target.Pixel(38, 8));
end.
)");
    // Pure red has channels 255, 0, 0, so it is red and not grey. White has three equal channels
    // and therefore counts as grey in this test, which is why "beside" reads TRUE: the background
    // next to the disabled picture was not touched.
    EXPECT_EQ(output, "enabled red TRUE grey FALSE\n"
                      "disabled red FALSE grey TRUE\n"
                      "beside red FALSE grey TRUE");
}


// Items numbers the nodes depth first, each branch straight after its parent. Add takes a sibling
// and appends at that sibling's level, so Add(Fruit, 'Veg') makes a root node; Insert places the
// new node before the one given, AddChildFirst before the other children.
TEST_F(TesselUnits, TreeViewsKeepTheirNodesInOrderAtEveryLevel) {
    // Pear was added first but has Index 1, since Äpfel was put before it; Index counts among
    // siblings, unlike the position in Items. Expand(True) opens the whole branch, so Apple is
    // expanded too. Fruit.Delete takes Äpfel, Core and Pear with it and leaves Nuts and Veg; from
    // then on the variables Fruit, Apple and Pear point to freed nodes and must not be used.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, ComCtrls;
type
  TEvents = class
    procedure Changed(Sender: TObject; Node: TTreeNode);
  end;
var
  Form: TForm;
  Tree: TTreeView;
  Fruit, Apple, Pear, Veg: TTreeNode;
  Events: TEvents;
  I: Integer;
procedure TEvents.Changed(Sender: TObject; Node: TTreeNode);
begin
  Write(' changed');
end;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Form := TForm.CreateNew(Application);
  Tree := TTreeView.Create(Form);
  Tree.Parent := Form;
  Tree.OnChange := Events.Changed;
  Fruit := Tree.Items.Add(nil, 'Fruit');
  Pear := Tree.Items.AddChild(Fruit, 'Pear');
  Apple := Tree.Items.AddChildFirst(Fruit, 'Äpfel');
  Tree.Items.AddChild(Apple, 'Core');
  Veg := Tree.Items.Add(Fruit, 'Veg');
  Tree.Items.Insert(Veg, 'Nuts');
  Write('nodes');
  for I := 0 to Tree.Items.Count - 1 do
    Write(' ', Tree.Items[I].Level, Tree.Items[I].Text);
  WriteLn(' ', Pear.Index, ' ', Apple.Parent = Fruit);
  Tree.Selected := Pear;
  Write('selected ', Tree.Selected.Text, ' ', Pear.Selected);
  Fruit.Expand(True);
  WriteLn(' ', Fruit.Expanded, ' ', Apple.Expanded);
  Fruit.Delete;
  Write('left ', Tree.Items.Count, ' ', Tree.Items.GetFirstNode.Text, ' ', Tree.Selected = nil);
  Tree.Items.Clear;
  WriteLn(' ', Tree.Items.Count);
  Form.Free;
  Events.Free;
end.
)");
    // Selecting from the program is a change; deleting the selected node's branch is not.
    EXPECT_EQ(output, "nodes 0Fruit 1Äpfel 2Core 1Pear 0Nuts 0Veg 1 TRUE\n"
                      " changedselected Pear TRUE TRUE TRUE\n"
                      "left 2 Nuts TRUE 0");
}


// The Caption of an item fills the first column and SubItems[0] the second. The item is filled
// while there is one column, and the second is added later: the texts must be kept until a column
// shows them, and a text without any column must do no harm.
TEST_F(TesselUnits, ListViewsShowSubItemsInTheirColumns) {
    // Inserting at 0 moves Item to index 1, and Item.Index follows because it is the position at
    // the time of asking. The handler runs inside the assignment to Selected, so its text stands
    // before the ItemIndex that is printed next.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, ComCtrls;
type
  TEvents = class
    procedure Selected(Sender: TObject; Item: TListItem; Selected: Boolean);
  end;
var
  Form: TForm;
  List: TListView;
  Item: TListItem;
  Events: TEvents;
procedure TEvents.Selected(Sender: TObject; Item: TListItem; Selected: Boolean);
begin
  Write(' selected ', Item.Caption);
end;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Form := TForm.CreateNew(Application);
  List := TListView.Create(Form);
  List.Parent := Form;
  List.ViewStyle := vsReport;
  List.OnSelectItem := Events.Selected;
  List.Columns.Add.Caption := 'Name';
  Item := List.Items.Add;
  Item.Caption := 'Grüße';
  Item.SubItems.Add('10 kB');
  Item.SubItems.Add('no column');
  List.Items.Insert(0).Caption := 'First';
  List.Columns.Add.Caption := 'Size';
  Write('rows ', List.Items.Count, ' ', List.Items[1].Caption, ' ', List.Items[1].SubItems[0], ' ', Item.Index);
  List.Selected := Item;
  WriteLn(' ', List.ItemIndex, ' ', Item.Selected);
  List.Items.Delete(0);
  Write('left ', List.Items.Count, ' ', List.Items[0].Caption);
  try
    List.Items[3].Caption := 'x';
  except
    on E: EListError do Write(' ', E.Message);
  end;
  List.Items.Clear;
  WriteLn(' ', List.Items.Count, ' ', List.Selected = nil, ' ', List.Columns.Count);
  Form.Free;
  Events.Free;
end.
)");
    // After the first row is deleted, index 3 is out of range and raises EListError. Clearing the
    // items while one is selected prints no further " selected", and Selected becomes nil; the two
    // columns belong to the view, not to the items, and stay.
    EXPECT_EQ(output, "rows 2 Grüße 10 kB 1 selected Grüße 1 TRUE\n"
                      "left 1 Grüße List index out of bounds (3) 0 TRUE 2");
}


// Reading a form connects by name: each object goes into the published field of the same name, and
// each event to the published method that the file names. A class section without a visibility
// keyword is published for components, so the fields and handlers at the top of TForm1 are found.
TEST_F(TesselUnits, AFormReadsItsControlsAndHandlersFromItsFormFile) {
    // Label1 is nested in Panel1, which makes the panel its parent, yet the field for it is in the
    // form class like the others. Panel1 gives no width, since alBottom takes the width from the
    // form's client area.
    Write("Unit1.sfm", ObjectTextToResource(R"(object Form1: TForm1
  Caption = 'Form1'
  ClientWidth = 300
  OnCreate = FormCreate
  object Button1: TButton
    Left = 8
    Top = 16
    Caption = 'Go'
    OnClick = Button1Click
  end
  object Panel1: TPanel
    Align = alBottom
    Height = 30
    Color = clBtnFace
    object Label1: TLabel
      Caption = 'Inside'
    end
  end
end
)"));
    // FormCreate prints values from the whole file, including the nested label, so OnCreate may
    // run only after every object has been read, although it is listed before them. Button1Click
    // checks the alignment: the panel's top plus its height must meet the bottom of the client
    // area.
    Write("Unit1.pas", R"(unit Unit1;
interface
uses Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls;
type
  TForm1 = class(TForm)
    Button1: TButton;
    Panel1: TPanel;
    Label1: TLabel;
    procedure FormCreate(Sender: TObject);
    procedure Button1Click(Sender: TObject);
  end;
var
  Form1: TForm1;
implementation
{$R *.sfm}
procedure TForm1.FormCreate(Sender: TObject);
begin
  WriteLn('created ', Button1.Caption, ' ', Button1.Left, ',', Button1.Top, ' ', Label1.Parent = Panel1);
end;
procedure TForm1.Button1Click(Sender: TObject);
begin
  WriteLn('clicked ', Caption, ' ', ClientWidth, ' ', Panel1.Width, ' ', Panel1.Top + Panel1.Height = ClientHeight);
  Application.Terminate;
end;
end.
)");
    // The click comes before Run, and its handler calls Terminate. Run must notice that the
    // program has already been told to end and return at once; nothing else here would end it.
    const std::string output = Run(R"(program Program1;
uses Forms, Unit1;
begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  Form1.Button1.Click;
  Application.Run;
end.
)");
    EXPECT_EQ(output, "created Go 8,16 TRUE\n"
                      "clicked Form1 300 300 TRUE");
}


// The unit compiles although its form file names a property that buttons do not have: property
// names are looked up when the form is read. The error is therefore raised by CreateForm, where
// the program can catch it.
TEST_F(TesselUnits, AFormFileThatDoesNotFitItsClassSaysWhereAtStart) {
    Write("Unit1.sfm", ObjectTextToResource(R"(object Form1: TForm1
  object Button1: TButton
    Captoin = 'Go'
  end
end
)"));
    Write("Unit1.pas", R"(unit Unit1;
interface
uses Classes, Forms, StdCtrls;
type
  TForm1 = class(TForm)
    Button1: TButton;
  end;
implementation
{$R *.sfm}
end.
)");
    // The variable Form1 is declared in the program because this Unit1 declares none.
    const std::string output = Run(R"(program Program1;
uses SysUtils, Forms, Unit1;
var
  Form1: TForm1;
begin
  Application.Initialize;
  try
    Application.CreateForm(TForm1, Form1);
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
end.
)");
    // The position counts bytes of the binary form. Signature 4, 'TForm1' 7, 'Form1' 6 and the end
    // of the form's empty property list 1 make 18; 'TButton' and 'Button1' take 8 each, up to 34;
    // the property name takes 8, up to 42, and the value 'Go' with its type and length 4, up to
    // 46. Three closing bytes make 49. A change to how names or strings are stored changes these
    // numbers.
    EXPECT_EQ(output, "EFilerError: The form data of TForm1 cannot be read (at byte 46 of 49): "
                      "Error reading Button1.Captoin: Unknown property: \"Captoin\"");
}


// No code calls the action's update; OnUpdate has to be raised by the application when it has
// nothing else to do. An action starts enabled, so the FALSE at the first tick proves that an
// update ran before it, while Ticks was still 0.
TEST_F(TesselUnits, ActionsFollowTheProgramWheneverItIsIdle) {
    // Update enables the action from the second tick on, but the button is looked at again only at
    // the fourth. That leaves idle time in between for the update to run and reach the button, so
    // the result does not hang on whether an update falls between two particular ticks.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls, ActnList;
type
  TEvents = class
    Ticks, Updates: Integer;
    procedure Update(Sender: TObject);
    procedure Tick(Sender: TObject);
  end;
var
  Form: TForm;
  Action: TAction;
  Button: TButton;
  Events: TEvents;
  Timer: TTimer;
procedure TEvents.Update(Sender: TObject);
begin
  Inc(Updates);
  TAction(Sender).Enabled := Ticks >= 2;
end;
procedure TEvents.Tick(Sender: TObject);
begin
  Inc(Ticks);
  if Ticks in [1, 4] then
    Write(Button.Enabled, ' ');
  if Ticks = 4 then
  begin
    WriteLn(Updates > 0);
    Application.Terminate;
  end;
end;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Form := TForm.CreateNew(Application);
  Action := TAction.Create(Form);
  Action.Caption := 'Go';
  Action.OnUpdate := Events.Update;
  Button := TButton.Create(Form);
  Button.Parent := Form;
  Button.Action := Action;
  Timer := TTimer.Create(Form);
  Timer.Interval := 5;
  Timer.OnTimer := Events.Tick;
  Application.Run;
  Form.Free;
  Events.Free;
end.
)");
    EXPECT_EQ(output, "FALSE TRUE TRUE");
}


// ShowModal does not return until the form ends, so the clicks must come from a timer that runs
// inside its loop. A click sets the form's ModalResult to that of the button, and OnCloseQuery may
// still refuse it.
TEST_F(TesselUnits, AModalFormEndsWithTheModalResultOfItsButton) {
    // At the first tick Closing sees Ticks = 1 and refuses, so the form has to stay open and drop
    // the result it was given. At the second tick it agrees. The condition in Tick stops further
    // clicks, so a form that failed to close would hang here rather than pass.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls;
type
  TEvents = class
    Ticks: Integer;
    procedure Tick(Sender: TObject);
    procedure Closing(Sender: TObject; var CanClose: Boolean);
  end;
var
  Dialog: TForm;
  Ok: TButton;
  Timer: TTimer;
  Events: TEvents;
  Result: Integer;
procedure TEvents.Tick(Sender: TObject);
begin
  Inc(Ticks);
  { The first click is refused by OnCloseQuery; the second ends the form. }
  if Ticks <= 2 then
    Ok.Click;
end;
procedure TEvents.Closing(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := Ticks > 1;
  WriteLn('asked ', CanClose);
end;
begin
  Application.Initialize;
  Events := TEvents.Create;
  Dialog := TForm.CreateNew(Application);
  Dialog.OnCloseQuery := Events.Closing;
  Ok := TButton.Create(Dialog);
  Ok.Parent := Dialog;
  Ok.ModalResult := mrOk;
  Timer := TTimer.Create(Dialog);
  Timer.Interval := 5;
  Timer.OnTimer := Events.Tick;
  Result := Dialog.ShowModal;
  WriteLn('result ', Result = mrOk, ' ', Dialog.Visible, ' ', Events.Ticks);
  Dialog.Free;
  Events.Free;
end.
)");
    // The last line says that ShowModal returned the button's mrOk, that the form is hidden but
    // not freed, as the program still reads Visible and frees it itself, and that two ticks were
    // enough.
    EXPECT_EQ(output, "asked FALSE\n"
                      "asked TRUE\n"
                      "result TRUE FALSE 2");
}

// The client height is the room below the menu bar, so adding the bar must make the window taller
// instead of taking the height from the client. ProcessMessages is called after Show and after the
// last change, so that pending resize events are handled before the sizes are read.
TEST_F(TesselUnits, AWindowWithAMenuBarKeepsTheClientSizeItIsGiven) {
    // The bar is added above the client, before the window is shown and after; the width stays what it was.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, Menus;
var
  Form: TForm;
  Menu: TMainMenu;
  Item: TMenuItem;
procedure Report;
begin
  WriteLn(Form.ClientWidth, ' ', Form.Width, ' ', Form.ClientHeight, ' ', Form.Height > Form.ClientHeight);
end;
begin
  Application.Initialize;
  Form := TForm.CreateNew(Application);
  Form.ClientWidth := 352;
  Form.ClientHeight := 120;
  Menu := TMainMenu.Create(Form);
  Item := TMenuItem.Create(Form);
  Item.Caption := '&File';
  Menu.Items.Add(Item);
  Form.Menu := Menu;
  Report;
  Form.ClientHeight := 156;
  Report;
  Form.Show;
  Application.ProcessMessages;
  Form.ClientHeight := 90;
  Application.ProcessMessages;
  Report;
end.
)");
    // Each line gives client width, window width, client height and whether the window is taller
    // than its client. 120 was set before the menu was attached and must survive it; 156 is set
    // with the bar in place but the window hidden, 90 with the window shown.
    EXPECT_EQ(output, "352 352 120 TRUE\n352 352 156 TRUE\n352 352 90 TRUE");
}

// Names are compared without regard to case among the components of one owner. A component's own
// name is no obstacle to itself, so First may go from 'Go' to 'gO', while Second is refused 'GO'.
TEST_F(TesselUnits, AFormKnowsTheNamesOfWhatItOwnsThroughRenamesAndRemovals) {
    // Each later step gives the name 'Go' free in another way and then takes it again: by renaming
    // First to 'Stop', by freeing Second, and by setting First's name to empty. If the owner kept
    // an outdated entry after any of these, the next Rename would be refused.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, StdCtrls;
var
  Form: TForm;
  First, Second: TButton;
procedure Rename(Target: TComponent; const NewName: string);
begin
  try
    Target.Name := NewName;
    WriteLn('named ', Target.Name);
  except
    on E: EComponentError do
      WriteLn('refused ', E.Message);
  end;
end;
begin
  Application.Initialize;
  Form := TForm.CreateNew(Application);
  First := TButton.Create(Form);
  Second := TButton.Create(Form);
  Rename(First, 'Go');
  Rename(Second, 'GO');
  Rename(First, 'gO');
  Rename(First, 'Stop');
  Rename(Second, 'Go');
  Second.Free;
  Rename(First, 'Go');
  First.Name := '';
  Second := TButton.Create(Form);
  Rename(Second, 'Go');
  WriteLn(Form.FindComponent('go') = Second);
end.
)");
    // The message repeats the name as it was asked for, "GO", not as the other component has it.
    // In the end the name belongs to the second button made, and FindComponent finds it through
    // 'go'.
    EXPECT_EQ(output, "named Go\n"
                      "refused Duplicate name: A component named \"GO\" already exists\n"
                      "named gO\n"
                      "named Stop\n"
                      "named Go\n"
                      "named Go\n"
                      "named Go\n"
                      "TRUE");
}

/// A container that goes takes each of its controls with it once, first to last, also one freed meanwhile by
/// another of them, whether the container is freed alone or with the form that owns them all.
TEST_F(TesselUnits, AContainerFreesEachOfItsControlsOnceFirstToLast) {
    // Partner is created without an owner, so two things could free it: the button that refers to
    // it and the panel that is its parent. The button goes first, and its destructor frees Partner
    // while the panel is still working through its controls, so Partner has to leave the panel's
    // list at once or it would be freed again. The nested Add uses Result, the panel that
    // FilledPanel is building.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls;
type
  TNoisyLabel = class(TLabel)
  public
    destructor Destroy; override;
  end;
  { Frees a control of its own, placed beside it. }
  TOwningButton = class(TButton)
  public
    Partner: TNoisyLabel;
    destructor Destroy; override;
  end;
destructor TNoisyLabel.Destroy;
begin
  WriteLn('label ', Name, ' goes');
  inherited Destroy;
end;
destructor TOwningButton.Destroy;
begin
  WriteLn('button ', Name, ' goes');
  Partner.Free;
  inherited Destroy;
end;
var
  Form: TForm;
function FilledPanel(const Suffix: string): TPanel;
var
  Button: TOwningButton;
  procedure Add(Control: TControl; const Name: string);
  begin
    Control.Name := Name + Suffix;
    Control.Parent := Result;
  end;
begin
  Result := TPanel.Create(Form);
  Result.Parent := Form;
  Add(TNoisyLabel.Create(Form), 'First');
  Button := TOwningButton.Create(Form);
  Add(Button, 'Button');
  Button.Partner := TNoisyLabel.Create(nil);
  Add(Button.Partner, 'Partner');
  Add(TNoisyLabel.Create(Form), 'Last');
end;
begin
  Application.Initialize;
  Form := TForm.CreateNew(Application);
  FilledPanel('1').Free;
  WriteLn(Form.ComponentCount, ' ', Form.ControlCount);
  FilledPanel('2');
  Form.Free;
  WriteLn('done');
end.
)");
    // "0 0" shows that freeing the panel also took its controls off the form that owned them. The
    // second panel goes with the form, which is both its parent and the owner of all but the
    // partner label, and the order must be the same as before: a label placed last goes last,
    // although its owner could have freed it earlier.
    EXPECT_EQ(output,
              "label First1 goes\nbutton Button1 goes\nlabel Partner1 goes\nlabel Last1 goes\n0 0\n"
              "label First2 goes\nbutton Button2 goes\nlabel Partner2 goes\nlabel Last2 goes\ndone");
}

// Checked is a view of State with two values: it is true for cbChecked alone, so a grayed box
// reads as not checked.
TEST_F(TesselUnits, ACheckBoxKeepsItsGrayedStateFromTheProgramAndItsFormFile) {
    Write("Unit1.sfm", ObjectTextToResource(R"(object Form1: TForm1
  object CheckBox1: TCheckBox
    AllowGrayed = True
    State = cbGrayed
  end
end
)"));
    // The second argument is a whole field line with its indent and line break, as WriteFormUnit
    // puts it straight into the class.
    WriteFormUnit("Classes, SysUtils, Controls, Forms, StdCtrls", "    CheckBox1: TCheckBox;\n");
    const std::string output = Run(R"(program Program1;
uses TypInfo, Forms, StdCtrls, Unit1;
function Describe(Box: TCheckBox): string;
begin
  Result := GetEnumName(TypeInfo(TCheckBoxState), Ord(Box.State));
  if Box.Checked then
    Result := Result + ' checked';
end;
begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  WriteLn(Describe(Form1.CheckBox1), ' ', Form1.CheckBox1.AllowGrayed);
  Form1.CheckBox1.Checked := True;
  WriteLn(Describe(Form1.CheckBox1));
  Form1.CheckBox1.State := cbGrayed;
  WriteLn(Describe(Form1.CheckBox1));
  Form1.CheckBox1.Checked := False;
  WriteLn(Describe(Form1.CheckBox1));
end.
)");
    // The last step is the subtle one. The box is grayed, so Checked already reads False, and
    // setting it to False must still lead to cbUnchecked. A setter that returned early because
    // Checked had not changed would leave the box gray.
    EXPECT_EQ(output, "cbGrayed TRUE\ncbChecked checked\ncbGrayed\ncbUnchecked");
}

/// A form file may give a position before the range it lies in: the position holds once the range has been read.
TEST_F(TesselUnits, ARangeControlKeepsThePositionItsFormFileGivesBeforeItsRange) {
    // Properties are read in the order of the file. Progress1 gets its 150 while Max is still the
    // default of 100, so limiting it at once would give 100 and lose the value for good. Track1
    // and Progress2 have positions that lie outside even their final range, 3 below 5 and 500
    // above 200.
    Write("Unit1.sfm", ObjectTextToResource(R"(object Form1: TForm1
  object Progress1: TProgressBar
    Position = 150
    Max = 200
  end
  object Track1: TTrackBar
    Position = 3
    Min = 5
    Max = 20
  end
  object Progress2: TProgressBar
    Position = 500
    Max = 200
  end
end
)"));
    WriteFormUnit("Classes, SysUtils, Controls, Forms, ComCtrls",
                  "    Progress1, Progress2: TProgressBar;\n    Track1: TTrackBar;\n");
    const std::string output = Run(R"(program Program1;
uses Forms, ComCtrls, Unit1;
begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  WriteLn(Form1.Progress1.Position, ' ', Form1.Track1.Position, ' ', Form1.Progress2.Position);
end.
)");
    // 150 is kept as it fits the range of 200 that was read later. The other two are limited once
    // the range is known, 3 to the minimum 5 and 500 to the maximum 200, so holding a position
    // back does not mean skipping the check.
    EXPECT_EQ(output, "150 5 200");
}

// Widths are compared between labels and not with fixed numbers, since the font differs between
// machines. Plain is the measure for a caption 'Name' without any mark.
TEST_F(TesselUnits, ALabelTakesTheRoomOfItsCaptionWithTheAcceleratorMarksGone) {
    // "&" marks the accelerator and "&&" is one "&"; without accelerators the caption shows as it stands, from the
    // program or from the form file.
    Write("Unit1.sfm", ObjectTextToResource(R"(object Form1: TForm1
  object Plain: TLabel
    Caption = 'Name'
  end
  object Marked: TLabel
    Caption = '&Name'
  end
  object Literal: TLabel
    Caption = '&Name'
    ShowAccelChar = False
  end
end
)"));
    WriteFormUnit("Classes, SysUtils, Controls, Forms, StdCtrls", "    Plain, Marked, Literal: TLabel;\n");
    // The two orders of setting are both covered: the form file gives Literal its caption before
    // ShowAccelChar, while Single gets ShowAccelChar first. Either way the label must measure what
    // it shows, and switching ShowAccelChar back on has to measure again without a new caption.
    const std::string output = Run(R"(program Program1;
uses Forms, StdCtrls, Unit1;
var
  Doubled, Single: TLabel;
begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  with Form1 do
  begin
    WriteLn(Marked.Width = Plain.Width, ' ', Literal.Width > Plain.Width, ' ', Literal.ShowAccelChar);
    Literal.ShowAccelChar := True;
    WriteLn(Literal.Width = Plain.Width);
    Doubled := TLabel.Create(Form1);
    Doubled.Parent := Form1;
    Doubled.Caption := 'A && B';
    Single := TLabel.Create(Form1);
    Single.Parent := Form1;
    Single.ShowAccelChar := False;
    Single.Caption := 'A & B';
    WriteLn(Doubled.Width = Single.Width, ' ', Doubled.Width > 0);
    { A larger font makes a larger label, a smaller one a smaller label again. }
    Plain.Font.Size := Plain.Font.Size * 3;
    WriteLn(Plain.Width > 2 * Marked.Width, ' ', Plain.Height > 2 * Marked.Height);
    Plain.Font.Size := Marked.Font.Size;
    WriteLn(Plain.Width = Marked.Width, ' ', Plain.Height = Marked.Height);
  end;
end.
)");
    // Line by line: '&Name' is as wide as 'Name' with accelerators and wider without them; Literal
    // shrinks once they are on; 'A && B' with accelerators equals 'A & B' without. For the font,
    // Marked keeps its size and serves as the measure: three times the size must give more than
    // twice the width and height, and going back must give exactly the old ones.
    EXPECT_EQ(output, "TRUE TRUE FALSE\nTRUE\nTRUE TRUE\nTRUE TRUE\nTRUE TRUE");
}

// The data takes both ways of storage: pictures and tree nodes as binary blocks, list items as a
// collection with their sub-items as strings. Report prints the copy, never the original, so a
// value that was not written or not read shows up as its default.
TEST_F(TesselUnits, ImageListsTreeNodesAndListItemsKeepWhatTheyHoldInTheFormFile) {
    // The form is saved, read back into a new form, and its file goes through the text form unchanged.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Types, Graphics, Controls, Forms, ComCtrls, ImgList;
var
  Form, Copy: TForm;
  Images: TImageList;
  Tree: TTreeView;
  List: TListView;
  Picture: TBitmap;
  Stream: TMemoryStream;
  Node: TTreeNode;
  Item: TListItem;
  I: Integer;
procedure Report(Root: TForm);
var
  I: Integer;
begin
  with TImageList(Root.FindComponent('Images')) do
  begin
    Write('images ', Count, ' ', Width, 'x', Height);
    for I := 0 to Count - 1 do
    begin
      GetBitmap(I, Picture);
      Write(' ', ColorToString(Picture.Pixel(2, 2)));
    end;
    WriteLn;
  end;
  with TTreeView(Root.FindComponent('Tree')).Items do
    for I := 0 to Count - 1 do
      WriteLn(StringOfChar(' ', Item[I].Level), Item[I].Text, ' ', Item[I].ImageIndex, ' ', Item[I].SelectedIndex);
  with TListView(Root.FindComponent('List')).Items do
    for I := 0 to Count - 1 do
      WriteLn(Item[I].Caption, ' ', Item[I].ImageIndex, ' [', Item[I].SubItems.CommaText, ']');
end;
begin
  Application.Initialize;
  Form := TForm.CreateNew(nil);
  Form.Name := 'Form1';
  Images := TImageList.Create(Form);
  Images.Name := 'Images';
  Images.Width := 8;
  Images.Height := 8;
  Picture := TBitmap.Create;
  Picture.SetSize(8, 8);
  Picture.Canvas.Brush.Color := clRed;
  Picture.Canvas.FillRect(Rect(0, 0, 8, 8));
  Images.Add(Picture, nil);
  Picture.Canvas.Brush.Color := clBlue;
  Picture.Canvas.FillRect(Rect(0, 0, 8, 8));
  Images.Add(Picture, nil);
  Tree := TTreeView.Create(Form);
  Tree.Name := 'Tree';
  Tree.Parent := Form;
  Node := Tree.Items.Add(nil, 'Größe');
  Node.ImageIndex := 1;
  Tree.Items.AddChild(Node, 'leaf').SelectedIndex := 0;
  Tree.Items.AddChild(Tree.Items.AddChild(Node, ''), 'deep');
  Tree.Items.Add(nil, 'two');
  List := TListView.Create(Form);
  List.Name := 'List';
  List.Parent := Form;
  Item := List.Items.Add;
  Item.Caption := 'a';
  Item.ImageIndex := 0;
  Item.SubItems.Add('b');
  Item.SubItems.Add('c d');
  List.Items.Add.Caption := 'é';
  Stream := TMemoryStream.Create;
  Stream.WriteComponent(Form);
  Stream.SaveToFile(ExtractFilePath(ParamStr(0)) + 'saved.sfm');
  Stream.Position := 0;
  Copy := TForm.CreateNew(nil);
  Stream.ReadComponent(Copy);
  Report(Copy);
  { Empty, they store nothing. }
  for I := Copy.ComponentCount - 1 downto 0 do
    if Copy.Components[I] is TImageList then
      TImageList(Copy.Components[I]).Clear;
  TTreeView(Copy.FindComponent('Tree')).Items.Clear;
  TListView(Copy.FindComponent('List')).Items.Clear;
  Stream.Clear;
  Stream.WriteComponent(Copy);
  Stream.Position := 0;
  with TStringStream.Create('') do
  begin
    CopyFrom(Stream, Stream.Size);
    WriteLn('empty ', Pos('Data', DataString) + Pos('Bitmap', DataString) + Pos('Items', DataString));
    Free;
  end;
end.
)");
    // The nodes are indented by level and followed by ImageIndex and SelectedIndex, where -1 means
    // none was set. The line with just two numbers is the node with the empty text: one space for
    // its level and one before the number. 'c d' is quoted because CommaText quotes entries with
    // spaces. "empty 0" is a sum of three positions, which is 0 only if none of the three names
    // occurs in the stream.
    EXPECT_EQ(output, "images 2 8x8 clRed clBlue\n"
                      "Größe 1 -1\n"
                      " leaf -1 0\n"
                      "  -1 -1\n"
                      "  deep -1 -1\n"
                      "two -1 -1\n"
                      "a 0 [b,\"c d\"]\n"
                      "é -1 []\n"
                      "empty 0");
    // The program saves beside its own executable, and the test looks for the file in its folder.
    // This has to be an assertion that stops the test, as the rest makes no sense without the
    // file.
    ASSERT_TRUE(FileExists(Path("saved.sfm")));
    const std::string saved = ReadFile(Path("saved.sfm"));
    const std::string text = ObjectBinaryToText(saved);
    // Guards against a comparison that passes for the wrong reason: the round trip below would
    // also succeed if one of these properties had been left out of the file altogether.
    for (const char* stored : {"Bitmap = {", "Items.Data = {", "Items = <", "SubItems.Strings = ("})
        EXPECT_THAT(text, HasSubstr(stored));
    // Compared byte by byte: turning the file into text and back must lose nothing, neither in the
    // binary blocks nor in the umlauts and the empty text.
    EXPECT_EQ(ObjectTextToBinary(text), saved);
}

// Each message starts with the component and the property that was being read, then gives the
// reason from the control itself. Bad data must end in an exception that the program can print,
// not in a crash or a half-filled control that goes unnoticed.
TEST_F(TesselUnits, DamagedPicturesNodesAndItemsInAFormFileSayWhatIsWrong) {
    // Load turns the text into the binary form first, which succeeds for all five, as the text is
    // well formed; the fault is found when the component reads its property. The exception is
    // handled inside Load, so form and streams are freed on either path and the next case runs.
    // 'read' would be printed for data that was accepted.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Forms, ComCtrls, ImgList;
procedure Load(const Text: string);
var
  Source, Binary: TStringStream;
  Form: TForm;
begin
  Source := TStringStream.Create(Text);
  Binary := TStringStream.Create('');
  Form := TForm.CreateNew(nil);
  try
    ObjectTextToBinary(Source, Binary);
    Binary.Position := 0;
    Binary.ReadComponent(Form);
    WriteLn('read');
  except
    on E: Exception do WriteLn(E.Message);
  end;
  Form.Free;
  Binary.Free;
  Source.Free;
end;
begin
  Application.Initialize;
  Load('object Form1: TForm object Tree: TTreeView Items.Data = {0100000000000000} end end');
  Load('object Form1: TForm object Tree: TTreeView Items.Data = {01000000FFFFFFFFFFFFFFFF40000000} end end');
  Load('object Form1: TForm object Images: TImageList Bitmap = {0100000004000000DEADBEEF} end end');
  Load('object Form1: TForm object Images: TImageList Bitmap = {0100000000000000} end end');
  Load('object Form1: TForm object List: TListView Items = 3 end end');
end.
)");
    // Five loads give five messages and no "read". The tree tells data that stops early from data
    // that contradicts itself, and the image list tells an unreadable picture from an empty one.
    // In the last case a plain number stands where a collection is needed, so the kind of value is
    // checked before anything is read from it.
    EXPECT_EQ(output, "Error reading Tree.Items.Data: The nodes of the tree view end too soon\n"
                      "Error reading Tree.Items.Data: The nodes of the tree view are damaged\n"
                      "Error reading Images.Bitmap: The image cannot be read: it is of no known format, or damaged\n"
                      "Error reading Images.Bitmap: A picture of the image list is empty\n"
                      "Error reading List.Items: The items of a list view are stored as a collection");
}

TEST_F(TesselUnits, AStringGridKeepsItsCellsInItsFormFile) {
    // Cells starts with the number of filled cells and then gives column, row and text for each: 3
    // cells, with 'Name' at (0, 0), 'Größe' at (2, 0) and 'x' at (1, 1). Empty cells are not
    // listed.
    Write("Unit1.sfm", ObjectTextToResource(R"(object Form1: TForm1
  object Grid1: TStringGrid
    ColCount = 3
    RowCount = 2
    Cells = (
      3
      0
      0
      'Name'
      2
      0
      'Größe'
      1
      1
      'x')
  end
end
)"));
    WriteFormUnit("Classes, SysUtils, Controls, Forms, Grids", "    Grid1: TStringGrid;\n");
    // The grid is written on its own and read into one created with no owner, which takes its
    // column and row counts from the stream. For the last check the stream's bytes are copied into
    // a string and searched for the property name, which the binary form holds as plain
    // characters.
    const std::string output = Run(R"(program Program1;
uses Classes, SysUtils, Forms, Grids, Unit1;
var
  Stream: TMemoryStream;
  Copy: TStringGrid;
  Bytes: RawByteString;
procedure Report(Grid: TStringGrid);
var
  C, R: Integer;
begin
  for R := 0 to Grid.RowCount - 1 do
    for C := 0 to Grid.ColCount - 1 do
      Write('[', Grid.Cells[C, R], ']');
  WriteLn;
end;
begin
  Application.Initialize;
  Application.CreateForm(TForm1, Form1);
  Report(Form1.Grid1);
  Form1.Grid1.Cells[1, 1] := '';
  Form1.Grid1.Cells[0, 1] := 'y';
  Stream := TMemoryStream.Create;
  Stream.WriteComponent(Form1.Grid1);
  Stream.Position := 0;
  Copy := TStringGrid.Create(nil);
  Stream.ReadComponent(Copy);
  Report(Copy);
  Copy.Cells[0, 0] := '';
  Copy.Cells[2, 0] := '';
  Copy.Cells[0, 1] := '';
  Stream.Clear;
  Stream.WriteComponent(Copy);
  SetString(Bytes, PAnsiChar(Stream.Memory), Stream.Size);
  WriteLn('empty grid stores cells ', Pos('Cells', Bytes) > 0);
end.
)");
    // Report goes row by row, three cells each. In the second line 'x' is gone and 'y' stands at
    // (0, 1): a cell set back to an empty text is dropped from what is stored. Once the remaining
    // three are emptied too, the property is left out as a whole instead of being written with a
    // count of 0.
    EXPECT_EQ(output, "[Name][][Größe][][x][]\n"
                      "[Name][][Größe][y][][]\n"
                      "empty grid stores cells FALSE");
}

}  // namespace
}  // namespace ormic
