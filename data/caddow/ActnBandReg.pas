{ The action bands in the design library: it links the class library's action-band units, so that the designer can
  make their components, registers the standard actions that only the designer offers, and gives the bars their
  designer: what they ask of it goes to the IDE's form designer through the design bridge. }
unit ActnBandReg;

interface

procedure Register;

implementation

uses
  Classes, SysUtils, ActnList, ActnMan, ActnCtrls, ActnMenus, ActnPopup, StdActns, ListActns, CustomizeDlg,
  DesignBridge;

type
  { Asks the IDE for each operation: the request names it ('ActionBar.SetSelection'), its lines the components
    ('Form1.ActionToolBar1') and items (their bar's reference, a colon and the item's index) it concerns. }
  TBridgedActionBarDesigner = class(TInterfacedObject, IActionBarDesigner)
  public
    function CreateAction(AnActionClass: TContainedActionClass): TContainedAction;
    procedure EditAction(Action: TContainedAction);
    procedure Modified(ActionBar: TCustomActionBar);
    procedure SetActiveMenu(Menu: TCustomActionBar);
    procedure SetItemSelection(const Items: array of TPersistent);
    procedure SetSelection(APersistent: TPersistent);
  end;

{ A component by its reference; an item by its bar's and its path: its index among the bar's items, then in each
  item's items ('Form1.ActionMainMenuBar1:0.2'); empty for anything else. }
function Reference(Item: TPersistent): string;
var
  Parent: TActionClient;
  Path: string;
begin
  Result := '';
  if Item is TComponent then
    Result := DesignReference(TComponent(Item))
  else if Item is TActionClientItem then
  begin
    Path := IntToStr(TActionClientItem(Item).Index);
    Parent := TActionClientItem(Item).ParentItem;
    while Parent is TActionClientItem do
    begin
      Path := IntToStr(Parent.Index) + '.' + Path;
      Parent := TActionClientItem(Parent).ParentItem;
    end;
    if (Parent is TActionBarItem) and (TActionBarItem(Parent).ActionBar <> nil) then
      Result := DesignReference(TActionBarItem(Parent).ActionBar) + ':' + Path;
  end;
end;

function TBridgedActionBarDesigner.CreateAction(AnActionClass: TContainedActionClass): TContainedAction;
var
  Made: TComponent;
begin
  Result := nil;
  if AnActionClass = nil then
    Exit;
  Made := FindDesignReference(AskDesigner('ActionBar.CreateAction'#10 + AnActionClass.ClassName));
  if Made is TContainedAction then
    Result := TContainedAction(Made);
end;

procedure TBridgedActionBarDesigner.EditAction(Action: TContainedAction);
begin
  if Action <> nil then
    AskDesigner('ActionBar.EditAction'#10 + Reference(Action));
end;

procedure TBridgedActionBarDesigner.Modified(ActionBar: TCustomActionBar);
begin
  AskDesigner('ActionBar.Modified'#10 + Reference(ActionBar));
end;

procedure TBridgedActionBarDesigner.SetActiveMenu(Menu: TCustomActionBar);
begin
  { A bar that goes tells nil: the designer forgets it on its own when the component goes. }
  if Menu <> nil then
    AskDesigner('ActionBar.SetActiveMenu'#10 + Reference(Menu));
end;

procedure TBridgedActionBarDesigner.SetItemSelection(const Items: array of TPersistent);
var
  Request: string;
  I: Integer;
begin
  Request := 'ActionBar.SetItemSelection';
  for I := 0 to High(Items) do
    Request := Request + #10 + Reference(Items[I]);
  AskDesigner(Request);
end;

procedure TBridgedActionBarDesigner.SetSelection(APersistent: TPersistent);
begin
  AskDesigner('ActionBar.SetSelection'#10 + Reference(APersistent));
end;

procedure Register;
begin
  ActionBarDesigner := TBridgedActionBarDesigner.Create;
  { The designer's palette page is the IDE's to give: here they are only described. }
  RegisterNoIcon([TActionManager, TActionMainMenuBar, TPopupActionBar, TActionToolBar, TXPColorMap,
    TStandardColorMap, TTwilightColorMap, TCustomizeDlg]);
  RegisterNoIcon([TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo, TEditDelete, TSearchFind,
    TSearchFindNext, TFileOpen, TFileSaveAs, TFileExit, THelpContents, TWindowClose, TWindowMinimizeAll,
    TCustomizeActionBars, TStaticListAction, TVirtualListAction]);
  RegisterActions('Tools', [TCustomizeActionBars], nil);
  RegisterActions('List', [TStaticListAction, TVirtualListAction], nil);
end;

finalization
  ActionBarDesigner := nil;
end.
