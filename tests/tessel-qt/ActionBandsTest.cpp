/*
 * Compiles and runs small programs that build action managers, tool bars, menus and popup bars,
 * and compares what they print with an expected text. Each source is a shared prelude followed by
 * the test's own declarations and main block; Run joins the two and gives back the output. The
 * output is compared as one string, so the order and spacing of every Write in a program matter,
 * and the expected texts end without a final line break.
 */
#include "tests/tessel-qt/TesselProgram.h"

namespace ormic {
namespace {

using namespace testing;

/// Programs with action bands, compiled against the installed units and run offscreen.
class TesselActionBands : public TesselProgram {
protected:
    // The body continues the prelude's declarations, so it may open with type or var and has to
    // bring its own main block with the closing "end.".
    std::string Run(std::string_view body) { return RunProgram(std::string(Prelude) + std::string(body)); }

    // Stops just before the main block. TControlAccess is a descendant declared only for casting,
    // so that Click can call HandleEvent on any control and deliver a click without a mouse.
    // Executed prints the name of the action that ran; Listed prints category and class with a
    // trailing space and no line break. Events is only declared here: each body creates it before
    // handing out its methods.
    static constexpr std::string_view Prelude = R"(program Program1;
uses Classes, SysUtils, TesselQt, Controls, Forms, StdCtrls, ActnList, ActnMan, ActnCtrls, ActnMenus, ActnPopup,
  StdActns, ListActns, CustomizeDlg;
type
  TControlAccess = class(TControl);
  TEvents = class
    procedure Executed(Sender: TObject);
    procedure Listed(const Category: string; ActionClass: TBasicActionClass; Info: Pointer);
  end;
var
  Events: TEvents;
procedure TEvents.Executed(Sender: TObject);
begin
  WriteLn('action ', TComponent(Sender).Name);
end;
procedure TEvents.Listed(const Category: string; ActionClass: TBasicActionClass; Info: Pointer);
begin
  Write(Category, ':', ActionClass.ClassName, ' ');
end;
procedure Click(Control: TControl);
var
  Event: TTqEvent;
begin
  Event := Default(TTqEvent);
  Event.Kind := TQ_EV_CLICK;
  Event.Result := 1;
  TControlAccess(Control).HandleEvent(Event);
end;
)";
};

TEST_F(TesselActionBands, AToolBarShowsItsItemsInOrderAndAClickRunsTheAction) {
    // The items are added as Open, Save, and moving item 0 to index 1 gives Save, Open. The form
    // is then written to a stream and freed before the copy is read, so what follows "read" comes
    // from streamed state alone. Events are connected on the copy after reading. The order of
    // items and that of actions are separate: the manager's action 0 is still Open1 while the
    // bar's item 0 is Save1.
    const std::string output = Run(R"(
type
  TForm1 = class(TForm)
  published
    ActionManager1: TActionManager;
    ActionToolBar1: TActionToolBar;
    Open1: TAction;
    Save1: TAction;
  end;
var
  Form, Copy: TForm1;
  Stream: TMemoryStream;
  Bar: TActionBarItem;
  I: Integer;
begin
  Application.Initialize;
  Events := TEvents.Create;
  RegisterClasses([TForm1]);
  Form := TForm1.CreateNew(Application);
  Form.ActionManager1 := TActionManager.Create(Form);
  Form.ActionManager1.Name := 'ActionManager1';
  Form.ActionToolBar1 := TActionToolBar.Create(Form);
  Form.ActionToolBar1.Name := 'ActionToolBar1';
  Form.ActionToolBar1.Parent := Form;
  Form.Open1 := TAction.Create(Form);
  Form.Open1.Name := 'Open1';
  Form.Open1.Caption := '&Open';
  Form.Open1.ActionList := Form.ActionManager1;
  Form.Save1 := TAction.Create(Form);
  Form.Save1.Name := 'Save1';
  Form.Save1.Caption := '&Save';
  Form.Save1.ActionList := Form.ActionManager1;
  Bar := Form.ActionManager1.ActionBars.Add;
  Bar.ActionBar := Form.ActionToolBar1;
  Bar.Items.Add.Action := Form.Open1;
  Bar.Items.Add.Action := Form.Save1;
  { Moved as the designer's Ctrl+Right does. }
  Bar.Items[0].Index := 1;
  Form.Save1.Index := 1;
  WriteLn('shown ', Form.ActionToolBar1.ItemControlCount, ' ', Form.ActionToolBar1.ItemControls[0].Caption, ' ',
    Form.ActionToolBar1.ItemControls[1].Caption);

  Stream := TMemoryStream.Create;
  Stream.WriteComponent(Form);
  Stream.Position := 0;
  Form.Free;
  Copy := TForm1.CreateNew(Application);
  Stream.ReadComponent(Copy);
  Copy.Open1.OnExecute := Events.Executed;
  Copy.Save1.OnExecute := Events.Executed;
  WriteLn('read ', Copy.ActionManager1.ActionCount, ' ', Copy.ActionManager1[0].Name, ' ',
    Copy.ActionToolBar1.ActionManager = Copy.ActionManager1, ' ', Copy.ActionToolBar1.ItemControlCount);
  for I := 0 to Copy.ActionToolBar1.ItemControlCount - 1 do
    Click(Copy.ActionToolBar1.ItemControls[I]);
  WriteLn('used ', Copy.ActionManager1.ActionBars[0].Items[1].UsageCount);
  { An action freed leaves its item without one. }
  Copy.Save1.Free;
  WriteLn('dropped ', Copy.ActionManager1.ActionBars[0].Items[0].Action = nil, ' ',
    Copy.ActionToolBar1.ItemControlCount);
end.
)");
    // The item controls give their captions without the ampersand. Clicking them in bar order runs
    // Save1, then Open1, so item 1, which is Open1, has been used once. Freeing Save1 clears the
    // Action of item 0 but keeps the item, hence still two controls.
    EXPECT_EQ(output,
              "shown 2 Save Open\n"
              "read 2 Open1 TRUE 2\n"
              "action Save1\n"
              "action Open1\n"
              "used 1\n"
              "dropped TRUE 2");
}

TEST_F(TesselActionBands, StylesStandardActionsAndMenus) {
    // Style names are matched whatever their case and answered in their registered spelling, so
    // 'xp style' reads back as XP Style. An unknown name raises an exception and leaves the style
    // as it was, and an empty name leaves no style object. Three actions join the manager, with
    // the categories File, Edit and none; the one without a category is reported through HasEmpty
    // rather than in the list.
    const std::string output = Run(R"(
var
  Manager: TActionManager;
  Menu: TActionMainMenuBar;
  Popup: TPopupActionBar;
  Form: TForm;
  FileItem: TActionClientItem;
  Categories: TStringList;
  HasEmpty: Boolean;
begin
  Application.Initialize;
  Events := TEvents.Create;
  EnumRegisteredActions(Events.Listed, nil);
  WriteLn;
  Form := TForm.CreateNew(Application);
  Manager := TActionManager.Create(Form);
  Manager.Style := 'xp style';
  WriteLn('style ', Manager.Style, ' ', Manager.StyleObject.ColorMapClass.ClassName);
  try
    Manager.Style := 'Plain';
  except
    on E: Exception do WriteLn(E.Message);
  end;
  WriteLn('kept ', Manager.Style);
  Manager.Style := '';
  WriteLn('none ', Manager.StyleObject = nil);
  Popup := TPopupActionBar.Create(Form);
  Popup.Style := 'Twilight';
  WriteLn('popup ', Popup.Style);

  Menu := TActionMainMenuBar.Create(Form);
  Menu.Parent := Form;
  with Manager.ActionBars.Add do
  begin
    ActionBar := Menu;
    FileItem := Items.Add;
    FileItem.Caption := '&File';
    FileItem.Items.Add.Action := TFileExit.Create(Form);
    TFileExit(FileItem.Items[0].Action).ActionList := Manager;
    TFileExit(FileItem.Items[0].Action).Category := 'File';
  end;
  WriteLn('menu ', Menu.ItemControlCount, ' ', Menu.ItemControls[0].ClassName, ' ', Menu.ItemControls[0].Caption,
    ' ', FileItem.Items[0].Caption);
  with TAction.Create(Form) do
  begin
    Category := 'Edit';
    ActionList := Manager;
  end;
  TAction.Create(Form).ActionList := Manager;
  Categories := ActionCategories(Manager, HasEmpty);
  WriteLn('categories ', Categories.CommaText, ' ', HasEmpty);
end.
)");
    // The first line ends in a space because Listed writes one after each class. The menu bar
    // counts only its top level, so Exit inside File adds nothing to the 1. "E&xit" keeps its
    // ampersand because it is read from the item, whereas "File" is read from the control.
    // Categories come out sorted, although File was added first.
    EXPECT_EQ(output,
              "Edit:TEditCut Edit:TEditCopy Edit:TEditPaste Edit:TEditSelectAll Edit:TEditUndo "
              "Edit:TEditDelete Search:TSearchFind Search:TSearchFindNext File:TFileOpen File:TFileSaveAs "
              "File:TFileExit Help:THelpContents Window:TWindowClose Window:TWindowMinimizeAll \n"
              "style XP Style TXPColorMap\n"
              "Plain is not a valid action bar style\n"
              "kept XP Style\n"
              "none TRUE\n"
              "popup Twilight\n"
              "menu 1 TCustomMenuButton File E&xit\n"
              "categories Edit,File TRUE");
}

}  // namespace
}  // namespace ormic
