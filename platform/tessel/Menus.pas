{ Main menus, popup menus and their items. }
unit Menus;

interface

uses
  Tessel, TesselQt, TesselTypes, Classes, SysUtils, Types, Graphics, ImgList;

type
  TMenu = class;
  EMenuError = class(Exception);

  { A menu entry; with items of its own it opens a submenu. A caption of '-' makes a separator. }
  TMenuItem = class(TComponent)
  private
    FHandle: TTqHandle;
    FItems: TList;
    FParent: TMenuItem;
    FMenu: TMenu;
    FCaption: string;
    FChecked, FEnabled, FVisible, FRadioItem, FAutoCheck, FDefault: Boolean;
    FGroupIndex: Byte;
    FShortCut: TShortCut;
    FHint: string;
    FImageIndex: Integer;
    FTag: PtrInt;
    FOnClick: TNotifyEvent;
    FActionLink: TBasicActionLink;
    function GetAction: TBasicAction;
    procedure SetAction(Value: TBasicAction);
    procedure ActionChange(Sender: TObject);
    function GetItem(Index: Integer): TMenuItem;
    function GetCount: Integer;
    function GetMenuIndex: Integer;
    procedure SetMenuIndex(Value: Integer);
    procedure SetCaption(const Value: string);
    procedure SetChecked(Value: Boolean);
    procedure SetEnabled(Value: Boolean);
    procedure SetVisible(Value: Boolean);
    procedure SetShortCut(Value: TShortCut);
    procedure SetRadioItem(Value: Boolean);
    procedure SetAutoCheck(Value: Boolean);
    procedure SetImageIndex(Value: Integer);
    { Shows the image of ImageIndex from the menu's image list, or none; the items below it too. }
    procedure UpdateImage;
    procedure UpdateKind;
    procedure Attach(Item: TMenuItem; Index: Integer);
  protected
    { The bridge's item carries the component's name, by which tests find it. }
    procedure SetName(const NewName: TComponentName); override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
    procedure SetParentComponent(Value: TComponent); override;
    procedure ReadState(Reader: TReader); override;
    procedure SetChildOrder(Child: TComponent; Order: Integer); override;
    { The bridge's object that items go into: the menu's for its root item, else this item's. }
    function ContainerHandle: TTqHandle;
  public
    function GetParentComponent: TComponent; override;
    function HasParent: Boolean; override;
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Click; virtual;
    procedure Add(Item: TMenuItem);
    procedure Insert(Index: Integer; Item: TMenuItem);
    procedure Delete(Index: Integer);
    procedure Remove(Item: TMenuItem);
    procedure Clear;
    function IndexOf(Item: TMenuItem): Integer;
    function Find(const ACaption: string): TMenuItem;
    function IsLine: Boolean;
    function GetParentMenu: TMenu;
    property Count: Integer read GetCount;
    property Items[Index: Integer]: TMenuItem read GetItem; default;
    property MenuIndex: Integer read GetMenuIndex write SetMenuIndex;
    property Parent: TMenuItem read FParent;
    property Handle: TTqHandle read FHandle;
  published
    { The item shows its action's caption, hint, shortcut and states, and a click runs it. }
    property Action: TBasicAction read GetAction write SetAction;
    property AutoCheck: Boolean read FAutoCheck write SetAutoCheck default False;
    property Caption: string read FCaption write SetCaption;
    property Checked: Boolean read FChecked write SetChecked default False;
    property Default: Boolean read FDefault write FDefault default False;
    property Enabled: Boolean read FEnabled write SetEnabled default True;
    property GroupIndex: Byte read FGroupIndex write FGroupIndex default 0;
    property Hint: string read FHint write FHint;
    { The picture of the item, from its menu's Images. }
    property ImageIndex: Integer read FImageIndex write SetImageIndex default -1;
    property RadioItem: Boolean read FRadioItem write SetRadioItem default False;
    property ShortCut: TShortCut read FShortCut write SetShortCut default 0;
    property Tag: PtrInt read FTag write FTag default 0;
    property Visible: Boolean read FVisible write SetVisible default True;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
  end;

  { The items of a menu bar or a popup menu, under one root item that shows nothing itself. }
  TMenu = class(TComponent)
  private
    FItems: TMenuItem;
    FHandle: TTqHandle;
    FImages: TCustomImageList;
    procedure SetImages(Value: TCustomImageList);
    procedure ImagesChanged(Sender: TObject);
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    class function MenuKind: Int32; virtual; abstract;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
    procedure SetChildOrder(Child: TComponent; Order: Integer); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function FindItem(const ACaption: string): TMenuItem;
    property Handle: TTqHandle read FHandle;
  published
    property Images: TCustomImageList read FImages write SetImages;
    property Items: TMenuItem read FItems;
  end;

  { The bar above a form's client area: the form shows it through its Menu property. }
  TMainMenu = class(TMenu)
  protected
    class function MenuKind: Int32; override;
  end;

  TPopupAlignment = (paLeft, paRight, paCenter);

  { A menu shown on a right click on its controls (their PopupMenu), or by Popup. }
  TPopupMenu = class(TMenu)
  private
    FPopupComponent: TComponent;
    FAlignment: TPopupAlignment;
    FAutoPopup: Boolean;
    FOnPopup: TNotifyEvent;
    procedure SetPopupComponent(Value: TComponent);
  protected
    class function MenuKind: Int32; override;
    procedure DoPopup(Sender: TObject); virtual;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    constructor Create(AOwner: TComponent); override;
    procedure Popup(X, Y: Integer); virtual;
    { The control the menu was shown for last; nil once that control is gone. }
    property PopupComponent: TComponent read FPopupComponent write SetPopupComponent;
  published
    property Alignment: TPopupAlignment read FAlignment write FAlignment default paLeft;
    property AutoPopup: Boolean read FAutoPopup write FAutoPopup default True;
    property OnPopup: TNotifyEvent read FOnPopup write FOnPopup;
  end;

function ShortCut(Key: Word; Shift: TShiftState): TShortCut;
procedure ShortCutToKey(ShortCut: TShortCut; var Key: Word; var Shift: TShiftState);
function ShortCutToText(ShortCut: TShortCut): string;
function TextToShortCut(const Text: string): TShortCut;
{ The caption without its '&' marks; '&&' is one '&'. }
function StripHotkey(const Text: string): string;

implementation

uses
  ActnList;

procedure MenuEvent(Context: Pointer; Sender: TTqHandle; Event: PTqEvent); cdecl;
begin
  try
    if TObject(Context) is TMenuItem then
    begin
      if (Event^.Kind = TQ_EV_CLICK) and not (csDestroying in TMenuItem(Context).ComponentState) then
        TMenuItem(Context).Click;
    end
    else if TObject(Context) is TPopupMenu then
      if Event^.Kind = TQ_EV_POPUP then
        TPopupMenu(Context).DoPopup(TPopupMenu(Context));
  except
    HandleCallbackException(TObject(Context));
  end;
end;

{ TMenuItem }

constructor TMenuItem.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FItems := TList.Create;
  FEnabled := True;
  FVisible := True;
  FImageIndex := -1;
  StartBridge;
  Check(tq_menu_create(TQ_MENUITEM, FHandle));
  Check(tq_set_handler(FHandle, @MenuEvent, Self));
end;

destructor TMenuItem.Destroy;
begin
  FreeAndNil(FActionLink);
  if FHandle <> 0 then
    tq_set_handler(FHandle, nil, nil);
  while FItems.Count > 0 do
    TMenuItem(FItems.Last).Free;
  if FParent <> nil then
    FParent.Remove(Self);
  FItems.Free;
  if FHandle <> 0 then
    tq_destroy(FHandle);
  inherited Destroy;
end;

function TMenuItem.ContainerHandle: TTqHandle;
begin
  if (FParent = nil) and (FMenu <> nil) then
    Result := FMenu.FHandle
  else
    Result := FHandle;
end;

procedure TMenuItem.SetName(const NewName: TComponentName);
begin
  inherited SetName(NewName);
  Check(tq_set_name(FHandle, TextPtr(Name), Length(Name)));
end;

function TMenuItem.GetAction: TBasicAction;
begin
  if FActionLink <> nil then
    Result := FActionLink.Action
  else
    Result := nil;
end;

procedure TMenuItem.SetAction(Value: TBasicAction);
begin
  if Value = nil then
  begin
    FreeAndNil(FActionLink);
    Exit;
  end;
  if FActionLink = nil then
  begin
    FActionLink := TBasicActionLink.Create(Self);
    FActionLink.OnChange := ActionChange;
  end;
  FActionLink.Action := Value;
  ActionChange(Value);
end;

procedure TMenuItem.ActionChange(Sender: TObject);
var
  Action: TCustomAction;
begin
  if not (Sender is TCustomAction) then
    Exit;
  Action := TCustomAction(Sender);
  Caption := Action.Caption;
  Hint := Action.Hint;
  ShortCut := Action.ShortCut;
  Enabled := Action.Enabled;
  Visible := Action.Visible;
  Checked := Action.Checked;
end;

procedure TMenuItem.Click;
var
  I: Integer;
  Sibling: TMenuItem;
begin
  if not FEnabled then
    Exit;
  if FAutoCheck then
  begin
    if FRadioItem then
      Checked := True
    else
      Checked := not FChecked;
  end;
  if Assigned(FOnClick) then
    FOnClick(Self)
  else if (FActionLink <> nil) and (FActionLink.Action <> nil) then
    FActionLink.Execute(Self);
  if FRadioItem and FChecked and (FParent <> nil) then
    for I := 0 to FParent.Count - 1 do
    begin
      Sibling := FParent[I];
      if (Sibling <> Self) and Sibling.FRadioItem and (Sibling.FGroupIndex = FGroupIndex) then
        Sibling.Checked := False;
    end;
end;

function TMenuItem.GetItem(Index: Integer): TMenuItem;
begin
  if (Index < 0) or (Index >= FItems.Count) then
    raise EMenuError.CreateFmt('Menu index out of range (%d)', [Index]);
  Result := TMenuItem(FItems[Index]);
end;

function TMenuItem.GetCount: Integer;
begin
  Result := FItems.Count;
end;

procedure TMenuItem.Attach(Item: TMenuItem; Index: Integer);
begin
  if Item.FParent <> nil then
    raise EMenuError.Create('The menu item is inserted twice');
  if (Index < 0) or (Index > FItems.Count) then
    raise EMenuError.CreateFmt('Menu index out of range (%d)', [Index]);
  FItems.Insert(Index, Item);
  Item.FParent := Self;
  Check(tq_menu_insert(ContainerHandle, Item.FHandle, Index));
  Item.UpdateImage;
end;

procedure TMenuItem.Add(Item: TMenuItem);
begin
  Attach(Item, FItems.Count);
end;

procedure TMenuItem.Insert(Index: Integer; Item: TMenuItem);
begin
  Attach(Item, Index);
end;

procedure TMenuItem.Delete(Index: Integer);
begin
  Remove(GetItem(Index));
end;

procedure TMenuItem.Remove(Item: TMenuItem);
begin
  if FItems.Remove(Item) < 0 then
    raise EMenuError.Create('The item is not in this menu');
  Item.FParent := nil;
  tq_menu_remove(ContainerHandle, Item.FHandle);
end;

procedure TMenuItem.Clear;
begin
  while FItems.Count > 0 do
    TMenuItem(FItems.Last).Free;
end;

function TMenuItem.IndexOf(Item: TMenuItem): Integer;
begin
  Result := FItems.IndexOf(Item);
end;

function TMenuItem.Find(const ACaption: string): TMenuItem;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if SameText(StripHotkey(Items[I].Caption), StripHotkey(ACaption)) then
      Exit(Items[I]);
  Result := nil;
end;

function TMenuItem.IsLine: Boolean;
begin
  Result := FCaption = '-';
end;

function TMenuItem.GetParentMenu: TMenu;
var
  Item: TMenuItem;
begin
  Item := Self;
  while Item.FParent <> nil do
    Item := Item.FParent;
  Result := Item.FMenu;
end;

function TMenuItem.GetMenuIndex: Integer;
begin
  if FParent = nil then
    Result := -1
  else
    Result := FParent.IndexOf(Self);
end;

procedure TMenuItem.SetMenuIndex(Value: Integer);
var
  Owner: TMenuItem;
begin
  Owner := FParent;
  if (Owner = nil) or (Value = MenuIndex) then
    Exit;
  if Value >= Owner.Count then
    Value := Owner.Count - 1;
  if Value < 0 then
    Value := 0;
  Owner.Remove(Self);
  Owner.Insert(Value, Self);
end;

procedure TMenuItem.SetCaption(const Value: string);
begin
  FCaption := Value;
  Check(tq_set_text(FHandle, TextPtr(Value), Length(Value)));
end;

procedure TMenuItem.SetImageIndex(Value: Integer);
begin
  FImageIndex := Value;
  UpdateImage;
end;

procedure TMenuItem.UpdateImage;
var
  Menu: TMenu;
  I: Integer;
begin
  Menu := GetParentMenu;
  if (Menu <> nil) and (Menu.FImages <> nil) and (FImageIndex >= 0) and (FImageIndex < Menu.FImages.Count) then
    Check(tq_menu_item_set_image(FHandle, Menu.FImages.ImageHandle(FImageIndex)))
  else
    Check(tq_menu_item_set_image(FHandle, 0));
  for I := 0 to FItems.Count - 1 do
    TMenuItem(FItems[I]).UpdateImage;
end;

procedure TMenuItem.UpdateKind;
begin
  Check(tq_menu_item_set(FHandle, Ord(FAutoCheck or FChecked), Ord(FRadioItem), FShortCut));
end;

procedure TMenuItem.SetChecked(Value: Boolean);
begin
  FChecked := Value;
  if Value then
    UpdateKind;
  Check(tq_set_checked(FHandle, Ord(Value)));
end;

procedure TMenuItem.SetEnabled(Value: Boolean);
begin
  FEnabled := Value;
  Check(tq_set_enabled(FHandle, Ord(Value)));
end;

procedure TMenuItem.SetVisible(Value: Boolean);
begin
  FVisible := Value;
  Check(tq_set_visible(FHandle, Ord(Value)));
end;

procedure TMenuItem.SetShortCut(Value: TShortCut);
begin
  FShortCut := Value;
  UpdateKind;
end;

procedure TMenuItem.SetRadioItem(Value: Boolean);
begin
  FRadioItem := Value;
  UpdateKind;
end;

procedure TMenuItem.SetAutoCheck(Value: Boolean);
begin
  FAutoCheck := Value;
  UpdateKind;
end;

procedure TMenuItem.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    Proc(Items[I]);
end;

function TMenuItem.GetParentComponent: TComponent;
begin
  if (FParent <> nil) and (FParent.FMenu <> nil) then
    Result := FParent.FMenu
  else
    Result := FParent;
end;

procedure TMenuItem.SetParentComponent(Value: TComponent);
begin
  if FParent <> nil then
    FParent.Remove(Self);
  if Value is TMenu then
    TMenu(Value).Items.Add(Self)
  else if Value is TMenuItem then
    TMenuItem(Value).Add(Self);
end;

function TMenuItem.HasParent: Boolean;
begin
  Result := True;
end;

procedure TMenuItem.ReadState(Reader: TReader);
begin
  if (FParent = nil) and (Reader.Parent <> nil) and (Reader.Parent <> Self) then
    SetParentComponent(Reader.Parent);
  inherited ReadState(Reader);
end;

procedure TMenuItem.SetChildOrder(Child: TComponent; Order: Integer);
begin
  if Child is TMenuItem then
    TMenuItem(Child).MenuIndex := Order;
end;

{ TMenu }

constructor TMenu.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  StartBridge;
  Check(tq_menu_create(MenuKind, FHandle));
  Check(tq_set_handler(FHandle, @MenuEvent, Self));
  FItems := TMenuItem.Create(Self);
  FItems.FMenu := Self;
  { The root item is part of the menu, not one of the owner's components. }
  RemoveComponent(FItems);
end;

procedure TMenu.SetImages(Value: TCustomImageList);
begin
  if FImages <> nil then
  begin
    FImages.RemoveFreeNotification(Self);
    FImages.UnRegisterChanges(ImagesChanged);
  end;
  FImages := Value;
  if Value <> nil then
  begin
    Value.FreeNotification(Self);
    Value.RegisterChanges(ImagesChanged);
  end;
  FItems.UpdateImage;
end;

procedure TMenu.ImagesChanged(Sender: TObject);
begin
  FItems.UpdateImage;
end;

procedure TMenu.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FImages) then
  begin
    FImages := nil;
    if not (csDestroying in ComponentState) then
      FItems.UpdateImage;
  end;
end;

destructor TMenu.Destroy;
begin
  if FImages <> nil then
    FImages.UnRegisterChanges(ImagesChanged);
  tq_set_handler(FHandle, nil, nil);
  { What refers to the menu hears of its going first, while the menu is still whole: a form takes the bar off its
    window, which would otherwise go on showing a bar that is gone. }
  inherited Destroy;
  FItems.Free;
  tq_destroy(FHandle);
end;

procedure TMenu.GetChildren(Proc: TGetChildProc; Root: TComponent);
begin
  FItems.GetChildren(Proc, Root);
end;

procedure TMenu.SetChildOrder(Child: TComponent; Order: Integer);
begin
  FItems.SetChildOrder(Child, Order);
end;

function TMenu.FindItem(const ACaption: string): TMenuItem;
begin
  Result := FItems.Find(ACaption);
end;

class function TMainMenu.MenuKind: Int32;
begin
  Result := TQ_MENUBAR;
end;

class function TPopupMenu.MenuKind: Int32;
begin
  Result := TQ_POPUPMENU;
end;

constructor TPopupMenu.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FAutoPopup := True;
end;

procedure TPopupMenu.SetPopupComponent(Value: TComponent);
begin
  if FPopupComponent = Value then
    Exit;
  if FPopupComponent <> nil then
    FPopupComponent.RemoveFreeNotification(Self);
  FPopupComponent := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
end;

procedure TPopupMenu.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FPopupComponent) then
    FPopupComponent := nil;
end;

procedure TPopupMenu.DoPopup(Sender: TObject);
begin
  if Assigned(FOnPopup) then
    FOnPopup(Sender);
end;

procedure TPopupMenu.Popup(X, Y: Integer);
begin
  Check(tq_menu_popup(FHandle, X, Y));
end;

{ Shortcuts }

function ShortCut(Key: Word; Shift: TShiftState): TShortCut;
begin
  Result := Key and $FF;
  if ssShift in Shift then Result := Result or scShift;
  if ssCtrl in Shift then Result := Result or scCtrl;
  if ssAlt in Shift then Result := Result or scAlt;
end;

procedure ShortCutToKey(ShortCut: TShortCut; var Key: Word; var Shift: TShiftState);
begin
  Key := ShortCut and $FF;
  Shift := [];
  if ShortCut and scShift <> 0 then Include(Shift, ssShift);
  if ShortCut and scCtrl <> 0 then Include(Shift, ssCtrl);
  if ShortCut and scAlt <> 0 then Include(Shift, ssAlt);
end;

type
  TKeyName = record
    Key: Word;
    Name: string;
  end;

const
  KeyNames: array[0..18] of TKeyName = (
    (Key: VK_BACK; Name: 'Backspace'), (Key: VK_TAB; Name: 'Tab'), (Key: VK_RETURN; Name: 'Enter'),
    (Key: VK_ESCAPE; Name: 'Esc'), (Key: VK_SPACE; Name: 'Space'), (Key: VK_PRIOR; Name: 'PgUp'),
    (Key: VK_NEXT; Name: 'PgDn'), (Key: VK_END; Name: 'End'), (Key: VK_HOME; Name: 'Home'),
    (Key: VK_LEFT; Name: 'Left'), (Key: VK_UP; Name: 'Up'), (Key: VK_RIGHT; Name: 'Right'),
    (Key: VK_DOWN; Name: 'Down'), (Key: VK_INSERT; Name: 'Ins'), (Key: VK_DELETE; Name: 'Del'),
    (Key: VK_ADD; Name: 'Num +'), (Key: VK_SUBTRACT; Name: 'Num -'), (Key: VK_MULTIPLY; Name: 'Num *'),
    (Key: VK_DIVIDE; Name: 'Num /'));

function KeyName(Key: Word): string;
var
  I: Integer;
begin
  case Key of
    Ord('0')..Ord('9'), Ord('A')..Ord('Z'): Exit(Chr(Key));
    VK_F1..VK_F12: Exit('F' + IntToStr(Key - VK_F1 + 1));
  end;
  for I := Low(KeyNames) to High(KeyNames) do
    if KeyNames[I].Key = Key then
      Exit(KeyNames[I].Name);
  Result := '';
end;

function ShortCutToText(ShortCut: TShortCut): string;
var
  Name: string;
begin
  Name := KeyName(ShortCut and $FF);
  if Name = '' then
    Exit('');
  Result := '';
  if ShortCut and scShift <> 0 then Result := Result + 'Shift+';
  if ShortCut and scCtrl <> 0 then Result := Result + 'Ctrl+';
  if ShortCut and scAlt <> 0 then Result := Result + 'Alt+';
  Result := Result + Name;
end;

function TextToShortCut(const Text: string): TShortCut;
var
  Rest: string;
  Modifiers: TShortCut;
  Key: Integer;

  function Take(const Prefix: string): Boolean;
  begin
    Result := SameText(Copy(Rest, 1, Length(Prefix)), Prefix);
    if Result then
      System.Delete(Rest, 1, Length(Prefix));
  end;

begin
  Rest := Trim(Text);
  Modifiers := 0;
  repeat
    if Take('Shift+') then Modifiers := Modifiers or scShift
    else if Take('Ctrl+') then Modifiers := Modifiers or scCtrl
    else if Take('Alt+') then Modifiers := Modifiers or scAlt
    else Break;
  until False;
  for Key := 1 to 255 do
    if (KeyName(Key) <> '') and SameText(KeyName(Key), Rest) then
      Exit(Modifiers or Key);
  Result := 0;
end;

function StripHotkey(const Text: string): string;
var
  I: Integer;
begin
  Result := '';
  I := 1;
  while I <= Length(Text) do
  begin
    if (Text[I] = '&') and (I < Length(Text)) then
      Inc(I);
    Result := Result + Text[I];
    Inc(I);
  end;
end;

initialization
  RegisterClasses([TMenuItem, TMainMenu, TPopupMenu]);
end.
