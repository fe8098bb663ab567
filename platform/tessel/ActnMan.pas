{ Action bands: an action manager holds a form's actions and the action bars that show them. Each bar (a tool bar,
  a main menu bar) has an entry in the manager's ActionBars, whose Items are the bar's client items: each item
  shows an action (or only a caption) and may hold items of its own, which open as a submenu. The bars draw
  their items as a style and a colour map say. }
unit ActnMan;

interface

uses
  Classes, SysUtils, Types, Graphics, Controls, ImgList, ActnList;

type
  TCustomActionManager = class;
  TCustomActionBar = class;
  TCustomActionControl = class;
  TActionClient = class;
  TActionClientItem = class;
  TActionClients = class;
  TCustomActionBarColorMap = class;

  { How an action bar looks: a name under which ActionBarStyles holds it. }
  TActionBarStyle = type string;

  EActionBarStyle = class(Exception);

  { A style: the colour map a bar takes when it has none of its own. }
  TActionBarStyleEx = class
  private
    FName: string;
    FColorMapClass: TComponentClass;
  public
    constructor Create(const AName: string; AColorMapClass: TComponentClass);
    property Name: string read FName;
    property ColorMapClass: TComponentClass read FColorMapClass;
  end;

  { The styles that bars can take, by name, in the order they were added. Names compare ignoring case. }
  TActionBarStyleList = class
  private
    FStyles: TList;
    function GetCount: Integer;
    function GetStyle(Index: Integer): TActionBarStyleEx;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Add(Style: TActionBarStyleEx);
    function IndexOf(const AName: string): Integer;
    function Find(const AName: string): TActionBarStyleEx;
    property Count: Integer read GetCount;
    property Styles[Index: Integer]: TActionBarStyleEx read GetStyle; default;
  end;

  TCommandStyle = (csButton, csMenu, csSeparator, csText, csComboBox, csControl);

  { What a client item of a particular command style keeps beyond its caption and action. }
  TCommandProperties = class(TPersistent)
  private
    FItem: TActionClientItem;
  protected
    procedure Changed;
  public
    constructor Create(AItem: TActionClientItem); virtual;
    property Item: TActionClientItem read FItem;
  end;
  TCommandPropertiesClass = class of TCommandProperties;

  TButtonGroupPosition = (gpNone, gpStart, gpMiddle, gpEnd, gpSingle);

  TButtonProperties = class(TCommandProperties)
  private
    FGroupPosition: TButtonGroupPosition;
    FTextAssociation: Boolean;
  public
    procedure Assign(Source: TPersistent); override;
  published
    property GroupPosition: TButtonGroupPosition read FGroupPosition write FGroupPosition default gpNone;
    property TextAssociation: Boolean read FTextAssociation write FTextAssociation default False;
  end;

  { What holds client items: an entry of ActionBars, or an item with a submenu. }
  TActionClient = class(TCollectionItem)
  private
    FItems: TActionClients;
    FActionBar: TCustomActionBar;
    FColor: TColor;
    FVisible: Boolean;
    FTag: PtrInt;
    procedure SetItems(Value: TActionClients);
    procedure SetVisible(Value: Boolean);
    function IsItemsStored: Boolean;
  protected
    function GetActionManager: TCustomActionManager; virtual;
    procedure SetActionBar(Value: TCustomActionBar); virtual;
  public
    constructor Create(ACollection: TCollection); override;
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    function HasItems: Boolean;
    { The bar that shows this client's items: the bar of an ActionBars entry, the open submenu of an item. }
    property ActionBar: TCustomActionBar read FActionBar write SetActionBar;
    property ActionManager: TCustomActionManager read GetActionManager;
  published
    property Color: TColor read FColor write FColor default clDefault;
    property Items: TActionClients read FItems write SetItems stored IsItemsStored;
    property Tag: PtrInt read FTag write FTag default 0;
    property Visible: Boolean read FVisible write SetVisible default True;
  end;

  { One command of a bar: it shows its action, or its own caption when it has none. }
  TActionClientItem = class(TActionClient)
  private
    FAction: TContainedAction;
    FCaption: string;
    FImageIndex: Integer;
    FShortCut: TShortCut;
    FShowCaption, FShowShortCut: Boolean;
    FCommandStyle: TCommandStyle;
    FCommandProperties: TCommandProperties;
    FControl: TCustomActionControl;
    FUsageCount: Integer;
    procedure SetAction(Value: TContainedAction);
    procedure SetCaption(const Value: string);
    procedure SetCommandStyle(Value: TCommandStyle);
    procedure SetCommandProperties(Value: TCommandProperties);
    function GetCaption: string;
    function IsCaptionStored: Boolean;
    function GetParentItem: TActionClient;
  protected
    function GetDisplayName: string; override;
  public
    constructor Create(ACollection: TCollection); override;
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    { The control that shows the item on its bar; nil while no bar shows it. }
    property Control: TCustomActionControl read FControl write FControl;
    { The client whose Items hold this item. }
    property ParentItem: TActionClient read GetParentItem;
  published
    property Action: TContainedAction read FAction write SetAction;
    property Caption: string read GetCaption write SetCaption stored IsCaptionStored;
    property CommandStyle: TCommandStyle read FCommandStyle write SetCommandStyle default csButton;
    property CommandProperties: TCommandProperties read FCommandProperties write SetCommandProperties;
    property ImageIndex: Integer read FImageIndex write FImageIndex default -1;
    property ShortCut: TShortCut read FShortCut write FShortCut default 0;
    property ShowCaption: Boolean read FShowCaption write FShowCaption default True;
    property ShowShortCut: Boolean read FShowShortCut write FShowShortCut default True;
    property UsageCount: Integer read FUsageCount write FUsageCount default 0;
  end;

  { The items of a client, in the order a bar shows them. }
  TActionClients = class(TOwnedCollection)
  private
    function GetItem(Index: Integer): TActionClientItem;
    function GetClient: TActionClient;
  protected
    procedure Update(Item: TCollectionItem); override;
  public
    constructor Create(AOwner: TActionClient);
    function Add: TActionClientItem;
    function Insert(Index: Integer): TActionClientItem;
    { The first item, at any depth, that shows the action. }
    function FindItem(Action: TContainedAction): TActionClientItem;
    property Client: TActionClient read GetClient;
    property Items[Index: Integer]: TActionClientItem read GetItem; default;
  end;

  { One bar of the manager, with its items. }
  TActionBarItem = class(TActionClient)
  private
    FAutoSize: Boolean;
    function GetBar: TCustomActionBar;
    procedure SetBar(Value: TCustomActionBar);
  protected
    function GetDisplayName: string; override;
  public
    constructor Create(ACollection: TCollection); override;
    destructor Destroy; override;
  published
    property ActionBar: TCustomActionBar read GetBar write SetBar;
    property AutoSize: Boolean read FAutoSize write FAutoSize default True;
  end;

  TActionBars = class(TOwnedCollection)
  private
    function GetItem(Index: Integer): TActionBarItem;
    function GetManager: TCustomActionManager;
  protected
    procedure Update(Item: TCollectionItem); override;
  public
    constructor Create(AOwner: TCustomActionManager);
    function Add: TActionBarItem;
    function FindItem(Bar: TCustomActionBar): TActionBarItem;
    property ActionManager: TCustomActionManager read GetManager;
    property Items[Index: Integer]: TActionBarItem read GetItem; default;
  end;

  { Another action list whose actions the manager offers with its own. }
  TActionListItem = class(TCollectionItem)
  private
    FActionList: TCustomActionList;
    FCaption: string;
    procedure SetActionList(Value: TCustomActionList);
  protected
    function GetDisplayName: string; override;
  published
    property ActionList: TCustomActionList read FActionList write SetActionList;
    property Caption: string read FCaption write FCaption;
  end;

  TActionListCollection = class(TOwnedCollection)
  private
    function GetListItem(Index: Integer): TActionListItem;
  public
    constructor Create(AOwner: TCustomActionManager);
    property ListItems[Index: Integer]: TActionListItem read GetListItem; default;
  end;

  { The manager of a form's action bars. Its own actions are those of an action list; the linked lists' actions
    can be shown as well. }
  TCustomActionManager = class(TCustomActionList)
  private
    FActionBars: TActionBars;
    FLinkedActionLists: TActionListCollection;
    FImages: TCustomImageList;
    FPrioritySchedule: TStrings;
    FStyle: TActionBarStyle;
    FShowHints, FShowShortCutsInTips: Boolean;
    procedure SetActionBars(Value: TActionBars);
    procedure SetLinkedActionLists(Value: TActionListCollection);
    procedure SetImages(Value: TCustomImageList);
    procedure SetPrioritySchedule(Value: TStrings);
    procedure SetStyle(const Value: TActionBarStyle);
    function IsLinkedStored: Boolean;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { Every bar of ActionBars shows its items again. }
    procedure RecreateBars;
    { The first item of any bar that shows the action. }
    function FindItemByAction(Action: TContainedAction): TActionClientItem;
    { The style a bar of this manager takes; nil when the manager has none. }
    function StyleObject: TActionBarStyleEx;
    property ActionBars: TActionBars read FActionBars write SetActionBars;
    property Images: TCustomImageList read FImages write SetImages;
    property LinkedActionLists: TActionListCollection read FLinkedActionLists write SetLinkedActionLists
      stored IsLinkedStored;
    property PrioritySchedule: TStrings read FPrioritySchedule write SetPrioritySchedule;
    property ShowHints: Boolean read FShowHints write FShowHints default True;
    property ShowShortCutsInTips: Boolean read FShowShortCutsInTips write FShowShortCutsInTips default False;
    property Style: TActionBarStyle read FStyle write SetStyle;
  end;

  TActionManager = class(TCustomActionManager)
  published
    property ActionBars;
    property Images;
    property LinkedActionLists;
    property PrioritySchedule;
    property ShowHints;
    property ShowShortCutsInTips;
    property Style;
    property OnExecute;
    property OnUpdate;
  end;

  { The colours an action bar paints with. }
  TCustomActionBarColorMap = class(TComponent)
  private
    FColor, FFontColor, FHighlightColor, FSelectedColor, FSelectedFontColor, FBtnFrameColor, FShadowColor,
      FMenuColor, FDisabledFontColor: TColor;
    FOnColorChange: TNotifyEvent;
    procedure SetColor(Index: Integer; Value: TColor);
  protected
    procedure Changed;
  public
    constructor Create(AOwner: TComponent); override;
    { Sets every colour to what the map is made with. }
    procedure UpdateColors; virtual;
    property OnColorChange: TNotifyEvent read FOnColorChange write FOnColorChange;
  published
    property BtnFrameColor: TColor index 0 read FBtnFrameColor write SetColor;
    property Color: TColor index 1 read FColor write SetColor;
    property DisabledFontColor: TColor index 2 read FDisabledFontColor write SetColor;
    property FontColor: TColor index 3 read FFontColor write SetColor;
    property HighlightColor: TColor index 4 read FHighlightColor write SetColor;
    property MenuColor: TColor index 5 read FMenuColor write SetColor;
    property SelectedColor: TColor index 6 read FSelectedColor write SetColor;
    property SelectedFontColor: TColor index 7 read FSelectedFontColor write SetColor;
    property ShadowColor: TColor index 8 read FShadowColor write SetColor;
  end;
  TColorMapClass = class of TCustomActionBarColorMap;

  TStandardColorMap = class(TCustomActionBarColorMap)
  public
    procedure UpdateColors; override;
  end;

  TXPColorMap = class(TCustomActionBarColorMap)
  public
    procedure UpdateColors; override;
  end;

  TTwilightColorMap = class(TCustomActionBarColorMap)
  public
    procedure UpdateColors; override;
  end;

  TBarOrientation = (boLeftToRight, boRightToLeft, boTopToBottom, boBottomToTop);

  { What an action bar asks of the form designer while it is designed: to make, edit and select actions and
    items, and to hear that the form changed. Set by the design package; nil in a running program. }
  IActionBarDesigner = interface
    ['{5B8F2C1E-7A94-4D3B-9E61-2C0A7F3D8B45}']
    function CreateAction(AnActionClass: TContainedActionClass): TContainedAction;
    procedure EditAction(Action: TContainedAction);
    procedure Modified(ActionBar: TCustomActionBar);
    procedure SetActiveMenu(Menu: TCustomActionBar);
    procedure SetItemSelection(const Items: array of TPersistent);
    procedure SetSelection(APersistent: TPersistent);
  end;

  { A bar that shows the items of its entry in a manager's ActionBars, one control each. }
  TCustomActionBar = class(TWinControl)
  private
    FActionManager: TCustomActionManager;
    FColorMap: TCustomActionBarColorMap;
    FDefaultColorMap: TCustomActionBarColorMap;
    FOrientation: TBarOrientation;
    FSpacing: Integer;
    FItemControls: TList;
    FRecreating: Boolean;
    procedure SetActionManager(Value: TCustomActionManager);
    procedure SetColorMap(Value: TCustomActionBarColorMap);
    procedure SetOrientation(Value: TBarOrientation);
    procedure SetSpacing(Value: Integer);
    function GetActionClient: TActionBarItem;
    function GetItemControl(Index: Integer): TCustomActionControl;
    function GetItemControlCount: Integer;
  protected
    class function WidgetKind: Int32; override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    class function FreeNotifiedNotification: CodePointer; override;
    procedure Loaded; override;
    { The control class for an item; a bar of menus makes menu buttons. }
    function ControlClassFor(Item: TActionClientItem): TComponentClass; virtual;
    { Places the item controls one after another along the orientation. }
    procedure LayoutControls; virtual;
    { The client whose items the bar shows: its entry in the manager's ActionBars. }
    function ShownClient: TActionClient; virtual;
    procedure Resize; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { Makes one control per visible item of the bar's entry, in item order. }
    procedure RecreateControls; virtual;
    function FindItemControl(Item: TActionClientItem): TCustomActionControl;
    { The colour map in use: the bar's own, else that of the manager's style. }
    function EffectiveColorMap: TCustomActionBarColorMap;
    property ActionClient: TActionBarItem read GetActionClient;
    property ItemControlCount: Integer read GetItemControlCount;
    property ItemControls[Index: Integer]: TCustomActionControl read GetItemControl;
    property ActionManager: TCustomActionManager read FActionManager write SetActionManager;
    property ColorMap: TCustomActionBarColorMap read FColorMap write SetColorMap;
    property Orientation: TBarOrientation read FOrientation write SetOrientation default boLeftToRight;
    property Spacing: Integer read FSpacing write SetSpacing default 0;
  published
    { What the form designer asks of a bar: 'Click N' clicks the control of its N-th shown item, as the user's click
      on it does; 'Highlight N' shows that control as the selected one and no other ('Highlight -1': none);
      'CloseMenu' closes what a menu bar has open. They answer nothing. }
    function DesignQuery(const Request: string): string; virtual;
  end;

  { The control of one client item on a bar: clicked, it runs the item's action. }
  TCustomActionControl = class(TGraphicControl)
  private
    FActionClient: TActionClientItem;
    FSelected: Boolean;
    procedure SetSelected(Value: Boolean);
  protected
    class function WidgetKind: Int32; override;
    function ActionBar: TCustomActionBar;
  public
    procedure Click; override;
    { Shows the item's caption and state. }
    procedure UpdateFromItem; virtual;
    property Caption;
    property ActionClient: TActionClientItem read FActionClient write FActionClient;
    { Highlighted as the item selected in the designer. }
    property Selected: Boolean read FSelected write SetSelected;
  end;
  TCustomActionControlClass = class of TCustomActionControl;

var
  ActionBarDesigner: IActionBarDesigner;

{ The styles that bars can take: "Standard", "XP Style" and "Twilight", and those that programs add. }
function ActionBarStyles: TActionBarStyleList;

implementation

uses
  Tessel, TesselQt, Menus;

var
  Styles: TActionBarStyleList;

{$I ActnManStyles.inc}

{$I ActnManClients.inc}

{ TCustomActionManager }

constructor TCustomActionManager.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FActionBars := TActionBars.Create(Self);
  FLinkedActionLists := TActionListCollection.Create(Self);
  FPrioritySchedule := TStringList.Create;
  FShowHints := True;
end;

destructor TCustomActionManager.Destroy;
var
  I: Integer;
begin
  for I := 0 to FActionBars.Count - 1 do
    if FActionBars[I].FActionBar <> nil then
      FActionBars[I].FActionBar.FActionManager := nil;
  FActionBars.Free;
  FActionBars := nil;
  FLinkedActionLists.Free;
  FPrioritySchedule.Free;
  inherited Destroy;
end;

function TCustomActionManager.IsLinkedStored: Boolean;
begin
  Result := FLinkedActionLists.Count > 0;
end;

procedure TCustomActionManager.SetActionBars(Value: TActionBars);
begin
  FActionBars.Assign(Value);
end;

procedure TCustomActionManager.SetLinkedActionLists(Value: TActionListCollection);
begin
  FLinkedActionLists.Assign(Value);
end;

procedure TCustomActionManager.SetImages(Value: TCustomImageList);
begin
  if FImages = Value then
    Exit;
  FImages := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
end;

procedure TCustomActionManager.SetPrioritySchedule(Value: TStrings);
begin
  FPrioritySchedule.Assign(Value);
end;

procedure TCustomActionManager.SetStyle(const Value: TActionBarStyle);
begin
  if (Value <> '') and (ActionBarStyles.IndexOf(Value) < 0) then
    raise EActionBarStyle.CreateFmt('%s is not a valid action bar style', [string(Value)]);
  if Value = '' then
    FStyle := ''
  else
    FStyle := ActionBarStyles.Find(Value).Name;
  RecreateBars;
end;

function TCustomActionManager.StyleObject: TActionBarStyleEx;
begin
  if FStyle = '' then
    Result := nil
  else
    Result := ActionBarStyles.Find(FStyle);
end;

procedure TCustomActionManager.RecreateBars;
var
  I: Integer;
begin
  if FActionBars = nil then
    Exit;
  for I := 0 to FActionBars.Count - 1 do
    if FActionBars[I].ActionBar <> nil then
      FActionBars[I].ActionBar.RecreateControls;
end;

function TCustomActionManager.FindItemByAction(Action: TContainedAction): TActionClientItem;
var
  I: Integer;
begin
  for I := 0 to FActionBars.Count - 1 do
  begin
    Result := FActionBars[I].Items.FindItem(Action);
    if Result <> nil then
      Exit;
  end;
  Result := nil;
end;

procedure TCustomActionManager.Notification(AComponent: TComponent; Operation: TOperation);

  procedure DropAction(Clients: TActionClients);
  var
    I: Integer;
  begin
    for I := 0 to Clients.Count - 1 do
    begin
      if Clients[I].FAction = AComponent then
        Clients[I].FAction := nil;
      DropAction(Clients[I].Items);
    end;
  end;

var
  I: Integer;
begin
  inherited Notification(AComponent, Operation);
  if (Operation <> opRemove) or (FActionBars = nil) then
    Exit;
  if AComponent = FImages then
    FImages := nil;
  for I := FLinkedActionLists.Count - 1 downto 0 do
    if FLinkedActionLists[I].FActionList = AComponent then
      FLinkedActionLists[I].FActionList := nil;
  for I := 0 to FActionBars.Count - 1 do
  begin
    if FActionBars[I].FActionBar = AComponent then
      FActionBars[I].FActionBar := nil;
    DropAction(FActionBars[I].Items);
  end;
  if AComponent is TContainedAction then
    RecreateBars;
end;

{$I ActnManBars.inc}

finalization
  ActionBarDesigner := nil;
  FreeAndNil(Styles);
end.
