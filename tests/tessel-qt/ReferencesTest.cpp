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

}  // namespace
}  // namespace ormic
