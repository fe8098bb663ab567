{ The palette pages of Tessel's own components, registered in the design library as a design package's are. }
unit TesselReg;

interface

procedure Register;

implementation

uses
  Classes, Controls, Forms, Menus, StdCtrls, ExtCtrls, Buttons, ComCtrls, Grids, Dialogs, ActnList, ImgList,
  GestureMgr, GestureCtrls, TouchKeyboard;

procedure Register;
begin
  RegisterComponents('Standard', [TMainMenu, TPopupMenu, TLabel, TEdit, TMemo, TButton, TCheckBox, TRadioButton,
    TListBox, TComboBox, TScrollBar, TGroupBox, TRadioGroup, TPanel, TActionList]);
  RegisterComponents('Additional', [TBitBtn, TSpeedButton, TStringGrid, TImage, TShape, TBevel, TScrollBox,
    TSplitter]);
  RegisterComponents('Common Controls', [TPageControl, TImageList, TTrackBar, TProgressBar, TUpDown, TTreeView,
    TListView, TStatusBar, TToolBar]);
  RegisterComponents('System', [TTimer, TPaintBox]);
  RegisterComponents('Dialogs', [TOpenDialog, TSaveDialog, TColorDialog, TFontDialog]);
  { The last are made from no palette item, but are what a component of one's own is most often derived from. }
  RegisterNoIcon([TTabSheet, TToolButton, TMenuItem, TAction, TComponent, TControl, TWinControl, TCustomControl,
    TGraphicControl]);
end;

end.
