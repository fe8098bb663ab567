#include "tests/tessel-qt/TesselProgram.h"

namespace ormic {
namespace {

using namespace testing;

class TesselReferences : public TesselProgram {};

TEST_F(TesselReferences, WhatAComponentNamesIsClearedWhenThatComponentGoes) {
    // Each reference points at a component of another owner as well as at one of its own, so that both ways of
    // hearing of the removal are taken: the owner's notification and the one asked for.
    const std::string output = RunProgram(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, Menus, StdCtrls, ComCtrls, ImgList;
var
  Form: TForm;
  Elsewhere: TComponent;
  Menu: TMainMenu;
  Item: TMenuItem;
  Popup: TPopupMenu;
  Images: TImageList;
  Edit: TEdit;
  Title: TLabel;
  Spin: TUpDown;
procedure Report(const What: string; Cleared: Boolean);
begin
  WriteLn(What, ' ', Cleared);
end;
procedure ShowsABar;
begin
  Application.ProcessMessages;
  WriteLn('client ', Form.ClientHeight, ' bar ', Form.Height > Form.ClientHeight);
end;
begin
  Application.Initialize;
  Form := TForm.CreateNew(Application);
  Elsewhere := TComponent.Create(nil);
  Form.ClientHeight := 120;
  Form.Show;

  { The form's own menu bar, deleted while the window shows it: the bar leaves the window, the client keeps its size. }
  Menu := TMainMenu.Create(Form);
  Item := TMenuItem.Create(Form);
  Item.Caption := '&File';
  Menu.Items.Add(Item);
  Form.Menu := Menu;
  ShowsABar;
  Menu.Free;
  Report('own menu', Form.Menu = nil);
  ShowsABar;
  Menu := TMainMenu.Create(Elsewhere);
  Form.Menu := Menu;
  Menu.Free;
  Report('other menu', Form.Menu = nil);
  ShowsABar;

  Edit := TEdit.Create(Elsewhere);
  Edit.Parent := Form;
  Form.ActiveControl := Edit;
  Title := TLabel.Create(Form);
  Title.Parent := Form;
  Title.FocusControl := Edit;
  Spin := TUpDown.Create(Form);
  Spin.Parent := Form;
  Spin.Associate := Edit;
  Edit.Free;
  Report('active control', Form.ActiveControl = nil);
  Report('focus control', Title.FocusControl = nil);
  Report('associate', Spin.Associate = nil);

  Popup := TPopupMenu.Create(Elsewhere);
  Title.PopupMenu := Popup;
  Images := TImageList.Create(Elsewhere);
  Popup.Images := Images;
  Images.Free;
  Report('images', Popup.Images = nil);
  Edit := TEdit.Create(Elsewhere);
  Popup.PopupComponent := Edit;
  Edit.Free;
  Report('popup component', Popup.PopupComponent = nil);
  Popup.Free;
  Report('popup menu', Title.PopupMenu = nil);
  Elsewhere.Free;
  Form.Free;
  WriteLn('done');
end.
)");
    EXPECT_EQ(output, "client 120 bar TRUE\n"
                      "own menu TRUE\n"
                      "client 120 bar FALSE\n"
                      "other menu TRUE\n"
                      "client 120 bar FALSE\n"
                      "active control TRUE\n"
                      "focus control TRUE\n"
                      "associate TRUE\n"
                      "images TRUE\n"
                      "popup component TRUE\n"
                      "popup menu TRUE\n"
                      "done");
}

TEST_F(TesselReferences, ComponentsThatListenOnTheirOwnHearOfEachComponentTheirFormLoses) {
    // Components of a package's own hear of a going component from its owner, as the runtime library tells them,
    // without asking for it: a control's, a plain component's, and one owned by a panel, which passes it on. The
    // panel loses its own untold once, and must not tell the one it lost then.
    const std::string output = RunProgram(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, StdCtrls, ExtCtrls;
type
  TListener = class(TComponent)
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    Heard: Integer;
  end;
  TListeningButton = class(TButton)
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    Heard: Integer;
  end;
{ Counts the components that go, but for the listener itself. }
procedure CountGoing(Listener, AComponent: TComponent; Operation: TOperation; var Heard: Integer);
begin
  if (Operation = opRemove) and (AComponent <> Listener) then
    Inc(Heard);
end;
procedure TListener.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  CountGoing(Self, AComponent, Operation, Heard);
end;
procedure TListeningButton.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  CountGoing(Self, AComponent, Operation, Heard);
end;
var
  Form: TForm;
  Panel: TPanel;
  Listener, Inner: TListener;
  Button: TListeningButton;
  Buttons: array[0..9] of TButton;
  I: Integer;
begin
  Application.Initialize;
  Form := TForm.CreateNew(Application);
  Listener := TListener.Create(Form);
  Button := TListeningButton.Create(Form);
  Button.Parent := Form;
  Panel := TPanel.Create(Form);
  Panel.Parent := Form;
  for I := 0 to High(Buttons) do
  begin
    Buttons[I] := TButton.Create(Form);
    Buttons[I].Parent := Form;
  end;
  Inner := TListener.Create(Panel);
  for I := 0 to 4 do
    Buttons[I].Free;
  WriteLn('listener ', Listener.Heard, ' button ', Button.Heard, ' inner ', Inner.Heard);
  Panel.DestroyComponents;
  Inner := TListener.Create(Panel);
  Buttons[5].Free;
  WriteLn('listener ', Listener.Heard, ' button ', Button.Heard, ' inner ', Inner.Heard);
  Form.Free;
  WriteLn('done');
end.
)");
    EXPECT_EQ(output, "listener 5 button 5 inner 5\n"
                      "listener 6 button 6 inner 1\n"
                      "done");
}

TEST_F(TesselReferences, AFormFreedWithManyComponentsThatReferToEachOtherAndToItEndsSound) {
    // What a form owns goes first to last: the ones named as its menu and active control, and a control whose popup
    // menu and watcher come after it, each tell the form or the others of their going while the form is being freed,
    // and none is told of again once gone; a watcher of another owner hears of the button it named.
    const std::string output = RunProgram(R"(program Program1;
uses Classes, SysUtils, Controls, Forms, Menus, StdCtrls, ExtCtrls;
type
  TWatcher = class(TComponent)
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    Target: TComponent;
    Heard: Integer;
  end;
procedure TWatcher.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = Target) then
  begin
    Target := nil;
    Inc(Heard);
  end;
end;
var
  Form: TForm;
  Edit: TEdit;
  Button: TButton;
  Popup: TPopupMenu;
  Panel: TPanel;
  Inner, Outer: TWatcher;
  I: Integer;
begin
  Application.Initialize;
  Form := TForm.CreateNew(Application);
  Form.Menu := TMainMenu.Create(Form);
  Edit := TEdit.Create(Form);
  Edit.Parent := Form;
  Form.ActiveControl := Edit;
  Button := TButton.Create(Form);
  Panel := TPanel.Create(Form);
  Panel.Parent := Form;
  Button.Parent := Panel;
  for I := 1 to 2000 do
    TButton.Create(Form).Parent := Panel;
  Popup := TPopupMenu.Create(Form);
  Button.PopupMenu := Popup;
  Inner := TWatcher.Create(Form);
  Inner.Target := Form.Menu;
  Form.Menu.FreeNotification(Inner);
  Outer := TWatcher.Create(nil);
  Outer.Target := Button;
  Button.FreeNotification(Outer);
  Form.Free;
  WriteLn('outer ', Outer.Heard, ' ', Outer.Target = nil);
  Outer.Free;
  WriteLn('done');
end.
)");
    EXPECT_EQ(output, "outer 1 TRUE\n"
                      "done");
}

}  // namespace
}  // namespace ormic
