{ Menus of action bands: the main menu bar shows the top items of its entry as menu buttons; a click on one opens
  the button's items as a menu, each item running its action. }
unit ActnMenus;

interface

uses
  Classes, SysUtils, Controls, Menus, ActnList, ActnMan;

type
  TCustomActionPopupMenu = class;

  { A top item of a menu bar: clicked, it opens its items. }
  TCustomMenuButton = class(TCustomActionControl)
  private
    FMenu: TPopupMenu;
  protected
    procedure FillMenu(Target: TMenuItem; Clients: TActionClients);
  public
    destructor Destroy; override;
    procedure Click; override;
    { Opens the item's submenu below the button; an item without items runs its action instead. }
    procedure DropDown;
    { The open submenu, nil when none is open. }
    property Menu: TPopupMenu read FMenu;
  end;

  { A bar of menu buttons. }
  TCustomActionMenuBar = class(TCustomActionBar)
  private
    FRootMenu: TCustomActionMenuBar;
    FOpenMenu: TCustomActionPopupMenu;
    function MenuControlAt(X, Y: Integer): TCustomActionControl;
    function ControlOfPath(const Path: string): TCustomActionControl;
  protected
    function ControlClassFor(Item: TActionClientItem): TComponentClass; override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    class function FreeNotifiedNotification: CodePointer; override;
  public
    constructor Create(AOwner: TComponent); override;
    procedure RecreateControls; override;
    { Closes the submenu that one of its buttons opened. }
    procedure CloseMenu; virtual;
    { In the designer: shows the items of the button's item as a menu of their own beside the bar, on the form,
      in place of any other that the bar has open. An item without items opens nothing. }
    procedure OpenDesignMenu(Button: TCustomMenuButton);
    { The menu bar a popped-up submenu belongs to; the bar itself for a main menu bar. }
    property RootMenu: TCustomActionMenuBar read FRootMenu write FRootMenu;
    { The submenu open in the designer; nil when none is. }
    property OpenMenu: TCustomActionPopupMenu read FOpenMenu;
  published
    { 'CloseMenu' closes the bar's menus. 'ClickMenu X Y' clicks the control of an open menu under the point, in
      the bar's coordinates, as the user's click on it does, and answers '1'; '0' when no menu shows one there.
      'ShowMenuItem P' opens the menus down to the item of the path P (its index in the bar's items, then in each
      item's items: '0.2') and shows its control as the selected one. The rest as for any bar. }
    function DesignQuery(const Request: string): string; override;
  end;

  TActionMainMenuBar = class(TCustomActionMenuBar)
  published
    property ActionManager;
    property Align default alTop;
    property Anchors;
    property ColorMap;
    property Enabled;
    property Font;
    property Hint;
    property ParentFont;
    property ParentShowHint;
    property ShowHint;
    property Spacing;
    property Visible;
    property OnClick;
  end;

  { The submenu of an item, shown while the designer has it open: the item's own items, one below the other. }
  TCustomActionPopupMenu = class(TCustomActionMenuBar)
  private
    FParentItem: TActionClientItem;
  protected
    function ShownClient: TActionClient; override;
  public
    constructor Create(AOwner: TComponent); override;
    property ParentItem: TActionClientItem read FParentItem write FParentItem;
  end;

implementation

uses
  Types, Tessel, TesselQt;

type
  { What a control would take, for the size of the menu that shows it. }
  TMeasuredControl = class(TControl);

  { A menu item that runs the action of a client item: items without an action of their own show their caption. }
  TClientMenuItem = class(TMenuItem)
  private
    FClient: TActionClientItem;
  public
    procedure Click; override;
  end;

procedure TClientMenuItem.Click;
begin
  if (FClient <> nil) and (FClient.Action <> nil) then
  begin
    FClient.UsageCount := FClient.UsageCount + 1;
    FClient.Action.Update;
    FClient.Action.Execute;
  end
  else
    inherited Click;
end;

{ TCustomMenuButton }

destructor TCustomMenuButton.Destroy;
begin
  FMenu.Free;
  inherited Destroy;
end;

procedure TCustomMenuButton.FillMenu(Target: TMenuItem; Clients: TActionClients);
var
  I: Integer;
  Client: TActionClientItem;
  Made: TClientMenuItem;
begin
  for I := 0 to Clients.Count - 1 do
  begin
    Client := Clients[I];
    if not Client.Visible then
      Continue;
    Made := TClientMenuItem.Create(FMenu);
    Made.FClient := Client;
    if Client.CommandStyle = csSeparator then
      Made.Caption := '-'
    else
      Made.Caption := Client.Caption;
    if Client.Action is TCustomAction then
    begin
      Made.Enabled := TCustomAction(Client.Action).Enabled;
      Made.Checked := TCustomAction(Client.Action).Checked;
      Made.ShortCut := TCustomAction(Client.Action).ShortCut;
      Made.Hint := TCustomAction(Client.Action).Hint;
    end;
    Target.Add(Made);
    FillMenu(Made, Client.Items);
  end;
end;

procedure TCustomMenuButton.DropDown;
var
  Place: TPoint;
begin
  if ActionClient = nil then
    Exit;
  if not ActionClient.HasItems then
  begin
    inherited Click;
    Exit;
  end;
  FreeAndNil(FMenu);
  FMenu := TPopupMenu.Create(nil);
  FillMenu(FMenu.Items, ActionClient.Items);
  Place := ClientToScreen(Point(0, Height));
  FMenu.Popup(Place.X, Place.Y);
end;

procedure TCustomMenuButton.Click;
begin
  { In the designer the button's menu is the one open and shows on the form, and the button's item is selected; no
    action runs. }
  if csDesigning in ComponentState then
  begin
    if ActionBar is TCustomActionMenuBar then
    begin
      if ActionBarDesigner <> nil then
        ActionBarDesigner.SetActiveMenu(TCustomActionMenuBar(ActionBar).RootMenu);
      TCustomActionMenuBar(ActionBar).OpenDesignMenu(Self);
    end;
    inherited Click;
    Exit;
  end;
  DropDown;
end;

{ TCustomActionMenuBar }

constructor TCustomActionMenuBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FRootMenu := Self;
  Align := alTop;
end;

function TCustomActionMenuBar.ControlClassFor(Item: TActionClientItem): TComponentClass;
begin
  Result := TCustomMenuButton;
end;

function TCustomActionMenuBar.DesignQuery(const Request: string): string;
var
  Rest: string;
  Blank: Integer;
  Control: TCustomActionControl;
begin
  Result := '';
  if Request = 'CloseMenu' then
    CloseMenu
  else if Copy(Request, 1, 10) = 'ClickMenu ' then
  begin
    Rest := Trim(Copy(Request, 11, MaxInt));
    Blank := Pos(' ', Rest);
    Control := MenuControlAt(StrToInt(Copy(Rest, 1, Blank - 1)), StrToInt(Trim(Copy(Rest, Blank + 1, MaxInt))));
    if Control = nil then
      Exit('0');
    Control.Click;
    Result := '1';
  end
  else if Copy(Request, 1, 13) = 'ShowMenuItem ' then
  begin
    Control := ControlOfPath(Trim(Copy(Request, 14, MaxInt)));
    if Control = nil then
      raise EListError.CreateFmt('%s shows no item %s', [Name, Copy(Request, 14, MaxInt)]);
    Control.Selected := True;
  end
  else
    Result := inherited DesignQuery(Request);
end;

{ The control of an open menu under the point, in the bar's coordinates; the deepest menu first, as it lies above
  the others. }
function TCustomActionMenuBar.MenuControlAt(X, Y: Integer): TCustomActionControl;
var
  Menu: TCustomActionPopupMenu;
  PX, PY, I: Integer;
  Control: TCustomActionControl;
begin
  Result := nil;
  if FOpenMenu = nil then
    Exit;
  Result := FOpenMenu.MenuControlAt(X + Left - FOpenMenu.Left, Y + Top - FOpenMenu.Top);
  if Result <> nil then
    Exit;
  Menu := FOpenMenu;
  PX := X + Left - Menu.Left;
  PY := Y + Top - Menu.Top;
  for I := 0 to Menu.ItemControlCount - 1 do
  begin
    Control := Menu.ItemControls[I];
    if (PX >= Control.Left) and (PX < Control.Left + Control.Width) and (PY >= Control.Top) and
       (PY < Control.Top + Control.Height) then
      Exit(Control);
  end;
end;

{ Opens the menus down to the item of the path, each of its indexes an item's place among its parent's items. }
function TCustomActionMenuBar.ControlOfPath(const Path: string): TCustomActionControl;
var
  Rest: string;
  Dot, Index: Integer;
  Bar, Shown: TCustomActionMenuBar;
  Clients: TActionClients;
begin
  Result := nil;
  Rest := Path;
  Bar := Self;
  Shown := nil;
  while Rest <> '' do
  begin
    Dot := Pos('.', Rest);
    if Dot = 0 then
      Dot := Length(Rest) + 1;
    Index := StrToInt(Copy(Rest, 1, Dot - 1));
    Delete(Rest, 1, Dot);
    if Bar = nil then
      Exit(nil);
    Clients := Bar.ShownClient.Items;
    if (Index < 0) or (Index >= Clients.Count) then
      Exit(nil);
    Result := Bar.FindItemControl(Clients[Index]);
    if Result = nil then
      Exit;
    Shown := Bar;
    { Its menu shows the rest; the item itself is the only one shown as selected. }
    if Rest <> '' then
    begin
      if (Bar.FOpenMenu = nil) or (Bar.FOpenMenu.ParentItem <> Clients[Index]) then
        if Result is TCustomMenuButton then
          Bar.OpenDesignMenu(TCustomMenuButton(Result));
      Bar := Bar.FOpenMenu;
    end
    else if (Bar.FOpenMenu <> nil) and (Bar.FOpenMenu.ParentItem <> Clients[Index]) then
      FreeAndNil(Bar.FOpenMenu);
  end;
  if Shown <> nil then
    for Index := 0 to Shown.ItemControlCount - 1 do
      Shown.ItemControls[Index].Selected := False;
end;

procedure TCustomActionMenuBar.OpenDesignMenu(Button: TCustomMenuButton);
var
  Menu: TCustomActionPopupMenu;
  Host: TWinControl;
  I, Widest, Tallest: Integer;
  Size: TSize;
begin
  FreeAndNil(FOpenMenu);
  if (Button.ActionClient = nil) or not Button.ActionClient.HasItems then
    Exit;
  Host := RootMenu.Parent;
  if Host = nil then
    Exit;
  { The bar owns the menu, so that the form file keeps nothing of it. }
  Menu := TCustomActionPopupMenu.Create(Self);
  Menu.RootMenu := RootMenu;
  Menu.ParentItem := Button.ActionClient;
  Menu.Parent := Host;
  if csDesigning in ComponentState then
    Check(tq_set_design_mode(Menu.Handle, 1));
  Menu.RecreateControls;
  Widest := 100;
  Tallest := 4;
  for I := 0 to Menu.ItemControlCount - 1 do
  begin
    Size := TMeasuredControl(TControl(Menu.ItemControls[I])).PreferredSize;
    if Size.cx + 8 > Widest then
      Widest := Size.cx + 8;
    if Size.cy < 22 then
      Size.cy := 22;
    Inc(Tallest, Size.cy);
  end;
  { Below a bar's button; to the right of a menu's. }
  if Orientation in [boTopToBottom, boBottomToTop] then
    Menu.SetBounds(Left + Width, Top + Button.Top, Widest, Tallest)
  else
    Menu.SetBounds(Left + Button.Left, Top + Height, Widest, Tallest);
  Menu.LayoutControls;
  Menu.BringToFront;
  FOpenMenu := Menu;
end;

procedure TCustomActionMenuBar.RecreateControls;
begin
  { The items that its menu showed may be gone; the designer opens it again where it wants it. }
  FreeAndNil(FOpenMenu);
  inherited RecreateControls;
end;

procedure TCustomActionMenuBar.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FOpenMenu) then
    FOpenMenu := nil;
end;

class function TCustomActionMenuBar.FreeNotifiedNotification: CodePointer;
begin
  Result := @TCustomActionMenuBar.Notification;
end;

procedure TCustomActionMenuBar.CloseMenu;
var
  I: Integer;
begin
  FreeAndNil(FOpenMenu);
  for I := 0 to ItemControlCount - 1 do
    if ItemControls[I] is TCustomMenuButton then
      FreeAndNil(TCustomMenuButton(ItemControls[I]).FMenu);
end;

{ TCustomActionPopupMenu }

constructor TCustomActionPopupMenu.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Align := alNone;
  Orientation := boTopToBottom;
end;

function TCustomActionPopupMenu.ShownClient: TActionClient;
begin
  Result := FParentItem;
end;

initialization
  RegisterClasses([TActionMainMenuBar]);
end.
