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
  { The designer's palette page is the IDE's to give: here they are only described. }
  RegisterNoIcon([TActionManager, TActionMainMenuBar, TPopupActionBar, TActionToolBar, TXPColorMap,
    TStandardColorMap, TTwilightColorMap, TCustomizeDlg]);
  RegisterNoIcon([TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo, TEditDelete, TSearchFind,
    TSearchFindNext, TFileOpen, TFileSaveAs, TFileExit, THelpContents, TWindowClose, TWindowMinimizeAll,
    TCustomizeActionBars, TStaticListAction, TVirtualListAction]);
  RegisterActions('Tools', [TCustomizeActionBars], nil);
  RegisterActions('List', [TStaticListAction, TVirtualListAction], nil);
end;

end.
