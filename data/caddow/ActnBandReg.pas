{ The action bands in the design library: it links the class library's action-band units, so that the designer can
  make their components, and registers the standard actions that only the designer offers. }
unit ActnBandReg;

interface

procedure Register;

implementation

uses
  Classes, ActnList, ActnMan, ActnCtrls, ActnMenus, ActnPopup, StdActns, ListActns, CustomizeDlg;

procedure Register;
begin
  RegisterClasses([TActionManager, TActionMainMenuBar, TPopupActionBar, TActionToolBar, TXPColorMap,
    TStandardColorMap, TTwilightColorMap, TCustomizeDlg]);
  RegisterActions('Tools', [TCustomizeActionBars], nil);
  RegisterActions('List', [TStaticListAction, TVirtualListAction], nil);
end;

end.
