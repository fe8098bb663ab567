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
  protected
    function ControlClassFor(Item: TActionClientItem): TComponentClass; override;
  public
    constructor Create(AOwner: TComponent); override;
    { Closes the submenu that one of its buttons opened. }
    procedure CloseMenu; virtual;
    { The menu bar a popped-up submenu belongs to; the bar itself for a main menu bar. }
    property RootMenu: TCustomActionMenuBar read FRootMenu write FRootMenu;
  published
    { 'CloseMenu' closes the bar's menus; the rest as for any bar. }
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

  { The submenu of an item, shown while the designer has it open. }
  TCustomActionPopupMenu = class(TCustomActionMenuBar)
  private
    FParentItem: TActionClientItem;
  public
    property ParentItem: TActionClientItem read FParentItem write FParentItem;
  end;

implementation

type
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
  { In the designer the button's menu is the one open, and the button's item is selected; no action runs. }
  if csDesigning in ComponentState then
  begin
    if (ActionBarDesigner <> nil) and (ActionBar is TCustomActionMenuBar) then
      ActionBarDesigner.SetActiveMenu(TCustomActionMenuBar(ActionBar).RootMenu);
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
begin
  if Request = 'CloseMenu' then
  begin
    CloseMenu;
    Result := '';
  end
  else
    Result := inherited DesignQuery(Request);
end;

procedure TCustomActionMenuBar.CloseMenu;
var
  I: Integer;
begin
  for I := 0 to ItemControlCount - 1 do
    if ItemControls[I] is TCustomMenuButton then
      FreeAndNil(TCustomMenuButton(ItemControls[I]).FMenu);
end;

initialization
  RegisterClasses([TActionMainMenuBar]);
end.
