{ The base classes of every control: TControl, TWinControl, TCustomControl and TGraphicControl, with alignment,
  anchors, fonts, colours, hints, popup menus, mouse and key events. Each control owns one widget of the bridge,
  made with the control and destroyed with it. }
unit Controls;

interface

uses
  Generics.Collections, Tessel, TesselQt, TesselTypes, Classes, SysUtils, Types, Graphics, Menus, Gestures;

type
  TAlign = (alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
  TAlignSet = set of TAlign;
  TAnchorKind = (akLeft, akTop, akRight, akBottom);
  TAnchors = set of TAnchorKind;
  TMouseButton = (mbLeft, mbRight, mbMiddle);
  TCaption = type string;
  TCursor = -32768..32767;
  TModalResult = Low(Integer)..High(Integer);
  TTabOrder = -1..32767;
  { Units that declare gesture identifiers or handle OnGesture beside their controls need no other unit for them. }
  TGestureID = Gestures.TGestureID;
  TGestureEventInfo = Gestures.TGestureEventInfo;
  TBorderStyle = (bsNone, bsSingle);
  TBevelCut = (bvNone, bvLowered, bvRaised, bvSpace);
  TBevelWidth = 1..MaxInt;
  TControlStateItem = (csLButtonDown, csClicked, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
    csCustomPaint);
  TControlState = set of TControlStateItem;
  { csSetCaption: the control shows its name as its caption (or text) until it is given one of its own. }
  TControlStyleItem = (csSetCaption);
  TControlStyle = set of TControlStyleItem;

const
  crDefault = TCursor(0); crNone = TCursor(-1); crArrow = TCursor(-2); crCross = TCursor(-3);
  crIBeam = TCursor(-4); crSizeNS = TCursor(-7); crSizeWE = TCursor(-9); crHourGlass = TCursor(-11);
  crHSplit = TCursor(-14); crVSplit = TCursor(-15); crHandPoint = TCursor(-21);

  mrNone = 0; mrOk = 1; mrCancel = 2; mrAbort = 3; mrRetry = 4; mrIgnore = 5; mrYes = 6; mrNo = 7; mrClose = 8;
  mrHelp = 9; mrTryAgain = 10; mrContinue = 11; mrAll = 12; mrNoToAll = 13; mrYesToAll = 14;

type
  TMouseEvent = procedure(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer) of object;
  TMouseMoveEvent = procedure(Sender: TObject; Shift: TShiftState; X, Y: Integer) of object;
  TKeyEvent = procedure(Sender: TObject; var Key: Word; Shift: TShiftState) of object;
  TKeyPressEvent = procedure(Sender: TObject; var Key: Char) of object;
  TContextPopupEvent = procedure(Sender: TObject; MousePos: TPoint; var Handled: Boolean) of object;

  TWinControl = class;
  TControl = class;

  { The gestures a control reacts to: the standard ones it names, those of its gesture manager, and the strokes
    of the right mouse button that are matched against them. }
  TTouchManager = class(TPersistent)
  private
    FControl: TControl;
    FGestureManager: TCustomGestureManager;
    FGestures: TGestureCollection;
    FInteractiveGestures: TInteractiveGestures;
    FStroke: TGesturePointArray;
    FStroking: Boolean;
    FMenuDeferred: Boolean;
    FMenuAt: TPoint;
    procedure SetGestureManager(Value: TCustomGestureManager);
    procedure SetGestures(Value: TGestureCollection);
    function GetStandardGestures: TStandardGestures;
    procedure SetStandardGestures(Value: TStandardGestures);
    function IsGesturesStored: Boolean;
    procedure BeginStroke(X, Y: Integer);
    procedure ContinueStroke(X, Y: Integer);
    procedure EndStroke(X, Y: Integer);
    procedure ComponentRemoved(AComponent: TComponent);
  protected
    function GetOwner: TPersistent; override;
  public
    constructor Create(AControl: TControl);
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    { Nothing assigned: a control with this touch manager stores none. }
    function IsDefault: Boolean;
    { The gesture with its path, from the standard table or the gesture manager; nil when it is not assigned. }
    function FindGesture(ID: TGestureID): TCustomGestureCollectionItem;
    procedure SelectGesture(ID: TGestureID);
    procedure UnselectGesture(ID: TGestureID);
    { The assigned gesture that the points match best; false when none does, or the stroke is too short. }
    function Recognize(const Points: TGesturePointArray; out Info: TGestureEventInfo): Boolean;
    property Control: TControl read FControl;
    { The standard gestures among Gestures; setting it selects and unselects them. }
    property StandardGestures: TStandardGestures read GetStandardGestures write SetStandardGestures;
  published
    property GestureManager: TCustomGestureManager read FGestureManager write SetGestureManager;
    property Gestures: TGestureCollection read FGestures write SetGestures stored IsGesturesStored;
    property InteractiveGestures: TInteractiveGestures read FInteractiveGestures write FInteractiveGestures
      default [];
  end;

  TControl = class(TComponent)
  protected
    FHandle: TTqHandle;
    FParent: TWinControl;
    FLeft, FTop, FWidth, FHeight: Integer;
    FAlign: TAlign;
    FAnchors: TAnchors;
    FCaption: TCaption;
    FControlStyle: TControlStyle;
    FColor: TColor;
    FFont: TFont;
    FParentFont: Boolean;
    FParentColor: Boolean;
    FEnabled: Boolean;
    FVisible: Boolean;
    FHint: string;
    FShowHint: Boolean;
    FParentShowHint: Boolean;
    FPopupMenu: TPopupMenu;
    FCursor: TCursor;
    FControlState: TControlState;
    FOnClick, FOnDblClick, FOnResize: TNotifyEvent;
    FOnMouseDown, FOnMouseUp: TMouseEvent;
    FOnMouseMove: TMouseMoveEvent;
    FOnContextPopup: TContextPopupEvent;
    FSettingFont: Boolean;
    FActionLink: TBasicActionLink;
    FTouch: TTouchManager;
    FOnGesture: TGestureEvent;
  private
    { The components it owns that must hear of each one it loses (MustHear), in the order they came. }
    FHearers: TFPList;
    { How many components it owns by the count of those it was told of; another count than ComponentCount means
      that some went untold (DestroyComponents), and FHearers is made again. }
    FHeardCount: Integer;
    { The last component whose going was counted, which its owner may be told of twice. }
    FLastGone: TComponent;
    { Set while it frees what it owns first to last: each tells it of its going, and nothing else must hear. }
    FFreeingOwned: Boolean;
    procedure Gained(AComponent: TComponent);
    procedure TellOfGoing(AComponent: TComponent);
    procedure AddHearer(AComponent: TComponent);
    procedure JoinOwnersHearers;
    procedure Rehear;
    procedure Forget(AComponent: TComponent);
    procedure SetTouch(Value: TTouchManager);
    function IsTouchStored: Boolean;
    function GetAction: TBasicAction;
    procedure SetAction(Value: TBasicAction);
    procedure SetLeft(Value: Integer);
    procedure SetTop(Value: Integer);
    procedure SetWidth(Value: Integer);
    procedure SetHeight(Value: Integer);
    procedure SetAlign(Value: TAlign);
    procedure SetAnchors(Value: TAnchors);
    procedure SetColor(Value: TColor);
    procedure SetFont(Value: TFont);
    procedure SetParentFont(Value: Boolean);
    procedure SetParentColor(Value: Boolean);
    procedure SetHint(const Value: string);
    procedure SetShowHint(Value: Boolean);
    procedure SetParentShowHint(Value: Boolean);
    procedure SetPopupMenu(Value: TPopupMenu);
    procedure SetCursor(Value: TCursor);
    function GetBoundsRect: TRect;
    procedure SetBoundsRect(const Value: TRect);
    function IsColorStored: Boolean;
    function IsFontStored: Boolean;
    function IsShowHintStored: Boolean;
    procedure FontChanged(Sender: TObject);
    procedure ContextPopup(X, Y: Integer; var Handled: Boolean);
  protected
    { The kind of widget that stands for the control. }
    class function WidgetKind: Int32; virtual;
    { The kind of widget to make now: WidgetKind, unless a property chooses another. }
    function HandleKind: Int32; virtual;
    procedure CreateHandle; virtual;
    { The widget's object name, by which tests and the designer find it, is the component's name. }
    procedure SetName(const NewName: TComponentName); override;
    { Handles one event of the widget: each kind goes to its virtual method. }
    procedure HandleEvent(var Event: TTqEvent); virtual;
    procedure Click; virtual;
    { Offers a key that the control with the focus left alone to the control and what it holds: Return and Escape
      for the window's default and cancel buttons. Answers whether something took it, which has then run. }
    function DialogKey(Key: Word; Shift: TShiftState): Boolean; virtual;
    { The action changed: the control shows its caption, hint and states. }
    procedure ActionChange(Sender: TObject); virtual;
    property Action: TBasicAction read GetAction write SetAction;
    procedure DblClick; virtual;
    procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); virtual;
    procedure MouseMove(Shift: TShiftState; X, Y: Integer); virtual;
    procedure MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); virtual;
    { A recognised gesture: OnGesture, then the action assigned to the gesture unless OnGesture handled it. }
    procedure DoGesture(const EventInfo: TGestureEventInfo; var Handled: Boolean); virtual;
    procedure Resize; virtual;
    procedure Change; virtual;
    procedure Select(Index: Integer); virtual;
    procedure PaintEvent(Canvas: TTqHandle); virtual;
    function GetText: TCaption; virtual;
    procedure SetText(const Value: TCaption); virtual;
    procedure TextChanged; virtual;
    procedure SetEnabled(Value: Boolean); virtual;
    procedure SetVisible(Value: Boolean); virtual;
    procedure SetParent(AParent: TWinControl); virtual;
    procedure ParentFontChanged; virtual;
    procedure ParentColorChanged; virtual;
    procedure UpdateHint;
    procedure ApplyColor; virtual;
    procedure ApplyFont; virtual;
    { The size that shows the whole content: what AutoSize takes. }
    function PreferredSize: TSize;
    procedure Loaded; override;
    procedure ReadState(Reader: TReader); override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    { The code of this class's Notification where that reacts only to components that the control asked for
      FreeNotification, which tell it of their going themselves; a class that overrides Notification so says again,
      or its owner tells it of every component it loses, as the runtime library does. }
    class function FreeNotifiedNotification: CodePointer; virtual;
    procedure SetParentComponent(Value: TComponent); override;
    function GetClientWidth: Integer; virtual;
    function GetClientHeight: Integer; virtual;
    procedure TakeSizeFromWidget;
    procedure SetClientWidth(Value: Integer); virtual;
    procedure SetClientHeight(Value: Integer); virtual;
    function GetClientRect: TRect; virtual;
    procedure RequestAlign; virtual;
    property Caption: TCaption read GetText write SetText;
    property Text: TCaption read GetText write SetText;
    property Color: TColor read FColor write SetColor stored IsColorStored default clWindow;
    property Font: TFont read FFont write SetFont stored IsFontStored;
    property ParentColor: Boolean read FParentColor write SetParentColor default True;
    property ParentFont: Boolean read FParentFont write SetParentFont default True;
    property ParentShowHint: Boolean read FParentShowHint write SetParentShowHint default True;
    property PopupMenu: TPopupMenu read FPopupMenu write SetPopupMenu;
    property OnClick: TNotifyEvent read FOnClick write FOnClick;
    property OnDblClick: TNotifyEvent read FOnDblClick write FOnDblClick;
    property OnMouseDown: TMouseEvent read FOnMouseDown write FOnMouseDown;
    property OnMouseMove: TMouseMoveEvent read FOnMouseMove write FOnMouseMove;
    property OnMouseUp: TMouseEvent read FOnMouseUp write FOnMouseUp;
    property OnResize: TNotifyEvent read FOnResize write FOnResize;
    property OnContextPopup: TContextPopupEvent read FOnContextPopup write FOnContextPopup;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer); virtual;
    procedure Show;
    procedure Hide;
    procedure Invalidate; virtual;
    procedure Repaint; virtual;
    procedure Refresh;
    procedure Update;
    procedure BringToFront;
    procedure SendToBack;
    function ClientToScreen(const Point: TPoint): TPoint;
    function ScreenToClient(const Point: TPoint): TPoint;
    function HasParent: Boolean; override;
    function GetParentComponent: TComponent; override;
    function EffectiveShowHint: Boolean;
    property Handle: TTqHandle read FHandle;
    property Parent: TWinControl read FParent write SetParent;
    property Align: TAlign read FAlign write SetAlign default alNone;
    property Anchors: TAnchors read FAnchors write SetAnchors default [akLeft, akTop];
    property BoundsRect: TRect read GetBoundsRect write SetBoundsRect;
    property ClientRect: TRect read GetClientRect;
    property ClientWidth: Integer read GetClientWidth write SetClientWidth stored False;
    property ClientHeight: Integer read GetClientHeight write SetClientHeight stored False;
    property ControlState: TControlState read FControlState write FControlState;
    property ControlStyle: TControlStyle read FControlStyle write FControlStyle;
    property Cursor: TCursor read FCursor write SetCursor default crDefault;
    property Enabled: Boolean read FEnabled write SetEnabled default True;
    property Hint: string read FHint write SetHint;
    property ShowHint: Boolean read FShowHint write SetShowHint stored IsShowHintStored;
    property Visible: Boolean read FVisible write SetVisible default True;
  published
    property Left: Integer read FLeft write SetLeft;
    property Top: Integer read FTop write SetTop;
    property Width: Integer read FWidth write SetWidth;
    property Height: Integer read FHeight write SetHeight;
    property Touch: TTouchManager read FTouch write SetTouch stored IsTouchStored;
    property OnGesture: TGestureEvent read FOnGesture write FOnGesture;
  end;
  TControlClass = class of TControl;

  { A control that holds others, and takes the keyboard focus. }
  TWinControl = class(TControl)
  private
    FControls: TList;
    FTabList: TList;
    { The controls it frees as it goes, taken off its lists at once; one freed meanwhile by another is nil here. }
    FGoingControls: TList;
    FTabStop: Boolean;
    { The TabOrder a form file gave it while it was read, kept until its parent's tab order changes; -1 where none
      did. }
    FReadTabOrder: Integer;
    FAlignLevel: Integer;
    FClientSize: TSize;
    FOnEnter, FOnExit: TNotifyEvent;
    FOnKeyDown, FOnKeyUp: TKeyEvent;
    FOnKeyPress: TKeyPressEvent;
    function GetControl(Index: Integer): TControl;
    function GetControlCount: Integer;
    function GetTabOrder: TTabOrder;
    procedure SetTabOrder(Value: TTabOrder);
    procedure SetTabStop(Value: Boolean);
    procedure UpdateTabOrder;
    procedure ChainLastTab;
    procedure LinkTabs(Previous: TWinControl; First: Integer);
    procedure SortReadTabOrder;
    procedure Anchor(const Previous: TSize);
    function TopWindow: TWinControl;
  protected
    { Whether the control has a place in its parent's tab order; one that never takes the focus by Tab, as a label,
      has none, so that it moves no other control's TabOrder. }
    class function TakesTabOrder: Boolean; virtual;
    procedure HandleEvent(var Event: TTqEvent); override;
    procedure KeyDown(var Key: Word; Shift: TShiftState); virtual;
    procedure KeyUp(var Key: Word; Shift: TShiftState); virtual;
    procedure KeyPress(var Key: Char); virtual;
    { Whether the key, which the control with the focus left alone, is the shortcut of something this window
      holds, which has then run. Asked of the window that holds the control. }
    function IsShortCut(Key: Word; Shift: TShiftState): Boolean; virtual;
    function DialogKey(Key: Word; Shift: TShiftState): Boolean; override;
    { Whether the control, with the focus, takes the key itself rather than leave it to the window's buttons. }
    function WantsKey(Key: Word; Shift: TShiftState): Boolean; virtual;
    { Whether the window sees the keys of its controls before they do. }
    function PreviewsKeys: Boolean; virtual;
    procedure DoEnter; virtual;
    procedure DoExit; virtual;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
    procedure SetChildOrder(Child: TComponent; Order: Integer); override;
    procedure AlignControls(AControl: TControl; var Rect: TRect); virtual;
    { The part of the client area that aligned controls fill. }
    procedure AdjustClientRect(var Rect: TRect); virtual;
    procedure ClientResized; virtual;
    procedure Loaded; override;
    procedure ParentFontChanged; override;
    procedure ParentColorChanged; override;
    procedure ApplyColor; override;
    procedure InsertControl(AControl: TControl); virtual;
    procedure RemoveControl(AControl: TControl); virtual;
    property OnEnter: TNotifyEvent read FOnEnter write FOnEnter;
    property OnExit: TNotifyEvent read FOnExit write FOnExit;
    property OnKeyDown: TKeyEvent read FOnKeyDown write FOnKeyDown;
    property OnKeyPress: TKeyPressEvent read FOnKeyPress write FOnKeyPress;
    property OnKeyUp: TKeyEvent read FOnKeyUp write FOnKeyUp;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer); override;
    procedure Realign;
    procedure DisableAlign;
    procedure EnableAlign;
    procedure SetFocus; virtual;
    function Focused: Boolean;
    function CanFocus: Boolean;
    function ContainsControl(Control: TControl): Boolean;
    function FindChildControl(const ControlName: string): TControl;
    procedure GetTabOrderList(List: TList);
    property ControlCount: Integer read GetControlCount;
    property Controls[Index: Integer]: TControl read GetControl;
    property TabOrder: TTabOrder read GetTabOrder write SetTabOrder default -1;
    property TabStop: Boolean read FTabStop write SetTabStop default False;
  end;

  { A container that paints itself, on a canvas, in Paint. }
  TCustomControl = class(TWinControl)
  private
    FCanvas: TCanvas;
    FOnPaint: TNotifyEvent;
  protected
    class function WidgetKind: Int32; override;
    procedure PaintEvent(Canvas: TTqHandle); override;
    procedure Paint; virtual;
    property OnPaint: TNotifyEvent read FOnPaint write FOnPaint;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property Canvas: TCanvas read FCanvas;
  end;

  { A control without the focus that paints itself, on a canvas, in Paint. }
  TGraphicControl = class(TControl)
  private
    FCanvas: TCanvas;
  protected
    class function WidgetKind: Int32; override;
    procedure PaintEvent(Canvas: TTqHandle); override;
    procedure Paint; virtual;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property Canvas: TCanvas read FCanvas;
  end;

  { The lines of a list-like widget, kept by the widget itself. }
  TWidgetStrings = class(TStrings)
  private
    FControl: TControl;
  protected
    function Get(Index: Integer): string; override;
    function GetCount: Integer; override;
    procedure Put(Index: Integer; const S: string); override;
  public
    constructor Create(AControl: TControl);
    procedure Clear; override;
    procedure Delete(Index: Integer); override;
    procedure Insert(Index: Integer; const S: string); override;
  end;

var
  { Set by the design bridge: takes every event of a control in place of its HandleEvent, so that the IDE learns
    which designed component's code runs and a failing one is contained. Programs leave it nil. }
  DesignEventHandler: procedure(Control: TControl; var Event: TTqEvent) = nil;

{ Names the values of an integer type (TCursor's crXxx): the form file reads and writes them, and the designer
  offers them in the order of Map. }
procedure RegisterIntegerNames(IntegerType: Pointer; const Map: array of TIdentMapEntry; ToInt: TIdentToInt;
  ToIdent: TIntToIdent);
{ The names registered for an integer type, in their order; empty when it has none. }
function IntegerNames(IntegerType: Pointer): TStringArray;
function CursorToIdent(Cursor: Longint; var Ident: string): Boolean;
function IdentToCursor(const Ident: string; var Cursor: Longint): Boolean;
function ModalResultToIdent(ModalResult: Longint; var Ident: string): Boolean;
function IdentToModalResult(const Ident: string; var ModalResult: Longint): Boolean;

{ The control whose widget the handle names, or nil. }
function FindControl(Handle: TTqHandle): TControl;
{ The form or frame, the top of the parent chain, that a control is on. }
function GetParentForm(Control: TControl): TWinControl;
function ShiftStateOf(Bits: Int32): TShiftState;
{ A hint's short part, before '|', which the tooltip shows; the long part follows it. }
function GetShortHint(const Hint: string): string;
function GetLongHint(const Hint: string): string;

implementation

uses
  ActnList;

const
  CursorNames: array[0..10] of TIdentMapEntry = (
    (Value: crDefault; Name: 'crDefault'), (Value: crNone; Name: 'crNone'), (Value: crArrow; Name: 'crArrow'),
    (Value: crCross; Name: 'crCross'), (Value: crIBeam; Name: 'crIBeam'), (Value: crSizeNS; Name: 'crSizeNS'),
    (Value: crSizeWE; Name: 'crSizeWE'), (Value: crHourGlass; Name: 'crHourGlass'),
    (Value: crHSplit; Name: 'crHSplit'), (Value: crVSplit; Name: 'crVSplit'),
    (Value: crHandPoint; Name: 'crHandPoint'));
  ModalResultNames: array[0..14] of TIdentMapEntry = (
    (Value: mrNone; Name: 'mrNone'), (Value: mrOk; Name: 'mrOk'), (Value: mrCancel; Name: 'mrCancel'),
    (Value: mrAbort; Name: 'mrAbort'), (Value: mrRetry; Name: 'mrRetry'), (Value: mrIgnore; Name: 'mrIgnore'),
    (Value: mrYes; Name: 'mrYes'), (Value: mrNo; Name: 'mrNo'), (Value: mrClose; Name: 'mrClose'),
    (Value: mrHelp; Name: 'mrHelp'), (Value: mrTryAgain; Name: 'mrTryAgain'),
    (Value: mrContinue; Name: 'mrContinue'), (Value: mrAll; Name: 'mrAll'), (Value: mrNoToAll; Name: 'mrNoToAll'),
    (Value: mrYesToAll; Name: 'mrYesToAll'));

type
  TIntegerNames = record
    IntegerType: Pointer;
    Names: TStringArray;
  end;

var
  NamedIntegers: array of TIntegerNames;

procedure RegisterIntegerNames(IntegerType: Pointer; const Map: array of TIdentMapEntry; ToInt: TIdentToInt;
  ToIdent: TIntToIdent);
var
  Entry: TIntegerNames;
  I: Integer;
begin
  RegisterIntegerConsts(IntegerType, ToInt, ToIdent);
  Entry.IntegerType := IntegerType;
  Entry.Names := nil;
  SetLength(Entry.Names, Length(Map));
  for I := 0 to High(Map) do
    Entry.Names[I] := Map[I].Name;
  Insert(Entry, NamedIntegers, Length(NamedIntegers));
end;

function IntegerNames(IntegerType: Pointer): TStringArray;
var
  I: Integer;
begin
  Result := nil;
  for I := 0 to High(NamedIntegers) do
    if NamedIntegers[I].IntegerType = IntegerType then
      Exit(NamedIntegers[I].Names);
end;

function CursorToIdent(Cursor: Longint; var Ident: string): Boolean;
begin
  Result := IntToIdent(Cursor, Ident, CursorNames);
end;

function IdentToCursor(const Ident: string; var Cursor: Longint): Boolean;
begin
  Result := IdentToInt(Ident, Cursor, CursorNames);
end;

function ModalResultToIdent(ModalResult: Longint; var Ident: string): Boolean;
begin
  Result := IntToIdent(ModalResult, Ident, ModalResultNames);
end;

function IdentToModalResult(const Ident: string; var ModalResult: Longint): Boolean;
begin
  Result := IdentToInt(Ident, ModalResult, ModalResultNames);
end;

function GetShortHint(const Hint: string): string;
var
  Bar: Integer;
begin
  Bar := Pos('|', Hint);
  if Bar = 0 then
    Result := Hint
  else
    Result := Copy(Hint, 1, Bar - 1);
end;

function GetLongHint(const Hint: string): string;
var
  Bar: Integer;
begin
  Bar := Pos('|', Hint);
  if Bar = 0 then
    Result := Hint
  else
    Result := Copy(Hint, Bar + 1, MaxInt);
end;

var
  { Every control by its widget: a form of thousands of controls finds one, and lets one go, as fast as a small one. }
  ControlsByHandle: TDictionary<TTqHandle, TControl>;

function ShiftStateOf(Bits: Int32): TShiftState;
begin
  Result := [];
  if Bits and TQ_SHIFT <> 0 then Include(Result, ssShift);
  if Bits and TQ_ALT <> 0 then Include(Result, ssAlt);
  if Bits and TQ_CTRL <> 0 then Include(Result, ssCtrl);
  if Bits and TQ_LEFT <> 0 then Include(Result, ssLeft);
  if Bits and TQ_RIGHT <> 0 then Include(Result, ssRight);
  if Bits and TQ_MIDDLE <> 0 then Include(Result, ssMiddle);
  if Bits and TQ_DOUBLE <> 0 then Include(Result, ssDouble);
end;

procedure ControlEvent(Context: Pointer; Sender: TTqHandle; Event: PTqEvent); cdecl;
begin
  try
    if not (csDestroying in TControl(Context).ComponentState) then
      if Assigned(DesignEventHandler) then
        DesignEventHandler(TControl(Context), Event^)
      else
        TControl(Context).HandleEvent(Event^);
  except
    HandleCallbackException(TObject(Context));
  end;
end;

function FindControl(Handle: TTqHandle): TControl;
begin
  if not ControlsByHandle.TryGetValue(Handle, Result) then
    Result := nil;
end;

function GetParentForm(Control: TControl): TWinControl;
begin
  while Control.Parent <> nil do
    Control := Control.Parent;
  if Control is TWinControl then
    Result := TWinControl(Control)
  else
    Result := nil;
end;

{ TControl }

constructor TControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FEnabled := True;
  FVisible := True;
  FParentFont := True;
  FParentColor := True;
  FParentShowHint := True;
  FAnchors := [akLeft, akTop];
  FColor := clWindow;
  FFont := TFont.Create;
  FFont.OnChange := FontChanged;
  FTouch := TTouchManager.Create(Self);
  StartBridge;
  CreateHandle;
  ControlsByHandle.AddOrSetValue(FHandle, Self);
end;

destructor TControl.Destroy;
begin
  if (FHandle <> 0) and (FindControl(FHandle) = Self) then
    ControlsByHandle.Remove(FHandle);
  FreeAndNil(FActionLink);
  if FHandle <> 0 then
    tq_set_handler(FHandle, nil, nil);
  SetPopupMenu(nil);
  if FParent <> nil then
    FParent.RemoveControl(Self);
  if FHandle <> 0 then
    tq_destroy(FHandle);
  FHandle := 0;
  FFont.Free;
  FreeAndNil(FTouch);
  inherited Destroy;
  FHearers.Free;
end;

class function TControl.WidgetKind: Int32;
begin
  Result := TQ_CUSTOM;
end;

function TControl.HandleKind: Int32;
begin
  Result := WidgetKind;
end;

procedure TControl.SetName(const NewName: TComponentName);
var
  ChangeText: Boolean;
begin
  { What is read from a form keeps the caption it was stored with, an empty one too. }
  ChangeText := (csSetCaption in FControlStyle) and not (csLoading in ComponentState) and (Name = Text) and
    ((Owner = nil) or not (csLoading in Owner.ComponentState));
  inherited SetName(NewName);
  Check(tq_set_name(FHandle, TextPtr(Name), Length(Name)));
  if ChangeText then
    Text := NewName;
end;

procedure TControl.CreateHandle;
var
  X, Y, W, H: Int32;
begin
  Check(tq_widget_create(HandleKind, 0, FHandle));
  Check(tq_set_handler(FHandle, @ControlEvent, Self));
  Check(tq_get_bounds(FHandle, X, Y, W, H));
  FWidth := W;
  FHeight := H;
end;

procedure TControl.HandleEvent(var Event: TTqEvent);
var
  Handled: Boolean;
begin
  case Event.Kind of
    TQ_EV_CLICK: Click;
    TQ_EV_DBLCLICK: DblClick;
    TQ_EV_MOUSEDOWN:
      begin
        { A stroke of the right button is a gesture where the control has any: the widget does not see it. }
        if (Event.Button = TQ_BUTTON_RIGHT) and not (csDesigning in ComponentState) and
           ((FTouch.Gestures.Count > 0) or (FTouch.GestureManager <> nil)) then
        begin
          FTouch.BeginStroke(Event.X, Event.Y);
          Event.Result := 0;
        end;
        MouseDown(TMouseButton(Event.Button), ShiftStateOf(Event.Shift), Event.X, Event.Y);
      end;
    TQ_EV_MOUSEMOVE:
      begin
        if FTouch.FStroking then
          FTouch.ContinueStroke(Event.X, Event.Y);
        MouseMove(ShiftStateOf(Event.Shift), Event.X, Event.Y);
      end;
    TQ_EV_MOUSEUP:
      begin
        MouseUp(TMouseButton(Event.Button), ShiftStateOf(Event.Shift), Event.X, Event.Y);
        if (Event.Button = TQ_BUTTON_RIGHT) and (FTouch <> nil) and FTouch.FStroking then
        begin
          Event.Result := 0;
          FTouch.EndStroke(Event.X, Event.Y);
        end;
      end;
    TQ_EV_CHANGE: Change;
    TQ_EV_SELECT: Select(Event.Index);
    TQ_EV_PAINT: PaintEvent(Event.Canvas);
    TQ_EV_RESIZE:
      if (Event.Width <> FWidth) or (Event.Height <> FHeight) then
      begin
        FWidth := Event.Width;
        FHeight := Event.Height;
        if Self is TWinControl then
          TWinControl(Self).ClientResized;
        Resize;
      end;
    TQ_EV_MOVE:
      begin
        FLeft := Event.X;
        FTop := Event.Y;
      end;
    TQ_EV_CONTEXTMENU:
      if FTouch.FStroking then
      begin
        { The menu waits for the end of the stroke: it shows only when the stroke was no gesture. }
        FTouch.FMenuDeferred := True;
        FTouch.FMenuAt := Point(Event.X, Event.Y);
        Event.Result := 0;
      end
      else
      begin
        Handled := False;
        ContextPopup(Event.X, Event.Y, Handled);
        if Handled then
          Event.Result := 0;
      end;
  end;
end;

procedure TControl.ContextPopup(X, Y: Integer; var Handled: Boolean);
var
  Where: TPoint;
begin
  if Assigned(FOnContextPopup) then
    FOnContextPopup(Self, Point(X, Y), Handled);
  if Handled or (FPopupMenu = nil) or not FPopupMenu.AutoPopup then
    Exit;
  Where := ClientToScreen(Point(X, Y));
  FPopupMenu.PopupComponent := Self;
  FPopupMenu.Popup(Where.X, Where.Y);
  Handled := True;
end;

procedure TControl.Click;
begin
  { A handler of its own goes before the action's. }
  if Assigned(FOnClick) then
    FOnClick(Self)
  else if (FActionLink <> nil) and (FActionLink.Action <> nil) then
    FActionLink.Execute(Self);
end;

function TControl.DialogKey(Key: Word; Shift: TShiftState): Boolean;
begin
  Result := False;
end;

function TControl.GetAction: TBasicAction;
begin
  if FActionLink <> nil then
    Result := FActionLink.Action
  else
    Result := nil;
end;

procedure TControl.SetAction(Value: TBasicAction);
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
  Value.FreeNotification(Self);
  ActionChange(Value);
end;

procedure TControl.ActionChange(Sender: TObject);
var
  Action: TCustomAction;
begin
  if not (Sender is TCustomAction) then
    Exit;
  Action := TCustomAction(Sender);
  Caption := Action.Caption;
  Hint := Action.Hint;
  Enabled := Action.Enabled;
  Visible := Action.Visible;
end;

procedure TControl.DblClick;
begin
  if Assigned(FOnDblClick) then
    FOnDblClick(Self);
end;

procedure TControl.MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  if Assigned(FOnMouseDown) then
    FOnMouseDown(Self, Button, Shift, X, Y);
end;

procedure TControl.MouseMove(Shift: TShiftState; X, Y: Integer);
begin
  if Assigned(FOnMouseMove) then
    FOnMouseMove(Self, Shift, X, Y);
end;

procedure TControl.MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  if Assigned(FOnMouseUp) then
    FOnMouseUp(Self, Button, Shift, X, Y);
end;

procedure TControl.DoGesture(const EventInfo: TGestureEventInfo; var Handled: Boolean);
var
  Gesture: TCustomGestureCollectionItem;
begin
  if Assigned(FOnGesture) then
    FOnGesture(Self, EventInfo, Handled);
  if Handled then
    Exit;
  Gesture := FTouch.Gestures.FindGesture(EventInfo.GestureID);
  if (Gesture <> nil) and (Gesture.Action <> nil) then
    Handled := Gesture.Action.Execute;
end;

procedure TControl.SetTouch(Value: TTouchManager);
begin
  FTouch.Assign(Value);
end;

function TControl.IsTouchStored: Boolean;
begin
  Result := not FTouch.IsDefault;
end;

procedure TControl.Resize;
begin
  if Assigned(FOnResize) then
    FOnResize(Self);
end;

procedure TControl.Change;
begin
end;

procedure TControl.Select(Index: Integer);
begin
end;

procedure TControl.PaintEvent(Canvas: TTqHandle);
begin
end;

function TControl.GetText: TCaption;
begin
  Result := FCaption;
end;

procedure TControl.SetText(const Value: TCaption);
begin
  if GetText = Value then
    Exit;
  FCaption := Value;
  Check(tq_set_text(FHandle, TextPtr(Value), Length(Value)));
  TextChanged;
end;

procedure TControl.TextChanged;
begin
end;

procedure TControl.SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
begin
  if AWidth < 0 then AWidth := 0;
  if AHeight < 0 then AHeight := 0;
  if (ALeft = FLeft) and (ATop = FTop) and (AWidth = FWidth) and (AHeight = FHeight) then
    Exit;
  FLeft := ALeft;
  FTop := ATop;
  FWidth := AWidth;
  FHeight := AHeight;
  Check(tq_set_bounds(FHandle, ALeft, ATop, AWidth, AHeight));
  RequestAlign;
end;

procedure TControl.RequestAlign;
begin
  if (FParent <> nil) and (FAlign <> alNone) then
    FParent.Realign;
end;

procedure TControl.SetLeft(Value: Integer);
begin
  SetBounds(Value, FTop, FWidth, FHeight);
end;

procedure TControl.SetTop(Value: Integer);
begin
  SetBounds(FLeft, Value, FWidth, FHeight);
end;

procedure TControl.SetWidth(Value: Integer);
begin
  SetBounds(FLeft, FTop, Value, FHeight);
end;

procedure TControl.SetHeight(Value: Integer);
begin
  SetBounds(FLeft, FTop, FWidth, Value);
end;

function TControl.GetBoundsRect: TRect;
begin
  Result := Rect(FLeft, FTop, FLeft + FWidth, FTop + FHeight);
end;

procedure TControl.SetBoundsRect(const Value: TRect);
begin
  SetBounds(Value.Left, Value.Top, Value.Right - Value.Left, Value.Bottom - Value.Top);
end;

function TControl.GetClientWidth: Integer;
var
  W, H: Int32;
begin
  Check(tq_client_size(FHandle, W, H));
  Result := W;
end;

function TControl.GetClientHeight: Integer;
var
  W, H: Int32;
begin
  Check(tq_client_size(FHandle, W, H));
  Result := H;
end;

procedure TControl.TakeSizeFromWidget;
var
  X, Y, W, H: Int32;
begin
  { The widget may have grown by itself, as a window does by its menu bar, before any resize event told us. }
  Check(tq_get_bounds(FHandle, X, Y, W, H));
  FWidth := W;
  FHeight := H;
end;

procedure TControl.SetClientWidth(Value: Integer);
begin
  TakeSizeFromWidget;
  SetBounds(FLeft, FTop, FWidth + Value - ClientWidth, FHeight);
end;

procedure TControl.SetClientHeight(Value: Integer);
begin
  TakeSizeFromWidget;
  SetBounds(FLeft, FTop, FWidth, FHeight + Value - ClientHeight);
end;

function TControl.GetClientRect: TRect;
begin
  Result := Rect(0, 0, ClientWidth, ClientHeight);
end;

procedure TControl.SetAlign(Value: TAlign);
begin
  if FAlign = Value then
    Exit;
  FAlign := Value;
  if FParent <> nil then
    FParent.Realign;
end;

procedure TControl.SetAnchors(Value: TAnchors);
begin
  FAnchors := Value;
end;

procedure TControl.SetEnabled(Value: Boolean);
begin
  FEnabled := Value;
  Check(tq_set_enabled(FHandle, Ord(Value)));
end;

procedure TControl.SetVisible(Value: Boolean);
begin
  if FVisible = Value then
    Exit;
  FVisible := Value;
  { A control without a parent would show as a window of its own. }
  if FParent <> nil then
    Check(tq_set_visible(FHandle, Ord(Value)));
  if (FParent <> nil) and (FAlign <> alNone) then
    FParent.Realign;
end;

procedure TControl.Show;
begin
  Visible := True;
end;

procedure TControl.Hide;
begin
  Visible := False;
end;

procedure TControl.SetParent(AParent: TWinControl);
begin
  if FParent = AParent then
    Exit;
  if AParent = Self then
    raise EInvalidOperation.Create('A control cannot be its own parent');
  if FParent <> nil then
    FParent.RemoveControl(Self);
  if AParent <> nil then
    AParent.InsertControl(Self);
end;

procedure TControl.Loaded;
begin
  inherited Loaded;
  UpdateHint;
  RequestAlign;
end;

procedure TControl.ReadState(Reader: TReader);
begin
  Include(FControlState, csReadingState);
  try
    if Reader.Parent is TWinControl then
      Parent := TWinControl(Reader.Parent);
    inherited ReadState(Reader);
  finally
    Exclude(FControlState, csReadingState);
  end;
end;

function TControl.HasParent: Boolean;
begin
  Result := True;
end;

function TControl.GetParentComponent: TComponent;
begin
  Result := FParent;
end;

procedure TControl.SetParentComponent(Value: TComponent);
begin
  if Value is TWinControl then
    Parent := TWinControl(Value);
end;

type
  TComponentAccess = class(TComponent);
  TNotificationMethod = procedure(AComponent: TComponent; Operation: TOperation) of object;

{ Whether AComponent must hear from its owner of each other component that the owner loses, as the runtime library
  tells all the owned ones. A control whose Notification reacts only to what it asked for FreeNotification hears
  of those from them, and so needs telling only to pass it on to hearers of its own. }
function MustHear(AComponent: TComponent): Boolean;
var
  Notify: TNotificationMethod;
begin
  if not (AComponent is TControl) then
    Exit(True);
  if (TControl(AComponent).FHearers <> nil) and (TControl(AComponent).FHearers.Count > 0) then
    Exit(True);
  Notify := TComponentAccess(AComponent).Notification;
  Result := TMethod(Notify).Code <> TControl(AComponent).FreeNotifiedNotification;
end;

class function TControl.FreeNotifiedNotification: CodePointer;
begin
  Result := @TControl.Notification;
end;

procedure TControl.Notification(AComponent: TComponent; Operation: TOperation);
begin
  { The runtime library tells every owned component of each one inserted, which makes a form of n controls cost
    n * n calls to read. Nothing here needs to hear of an insertion, and what refers to another component hears of
    its going through FreeNotification: an insertion goes no further. }
  if Operation = opInsert then
  begin
    if AComponent.Owner = Self then
      Gained(AComponent);
    Exit;
  end;
  if Operation = opRemove then
    TellOfGoing(AComponent)
  else
    inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FPopupMenu) then
    FPopupMenu := nil;
  if (Operation = opRemove) and (FActionLink <> nil) and (AComponent = FActionLink.Action) then
    FreeAndNil(FActionLink);
  if (Operation = opRemove) and (FTouch <> nil) then
    FTouch.ComponentRemoved(AComponent);
end;

procedure TControl.Gained(AComponent: TComponent);
begin
  FLastGone := nil;
  Inc(FHeardCount);
  if FHeardCount <> ComponentCount then
    Rehear
  else if MustHear(AComponent) then
    AddHearer(AComponent);
end;

{ What the runtime library does for a component that goes, telling only the owned components that must hear of it,
  rather than all: deleting many of a form's controls would otherwise cost the square of their number. }
procedure TControl.TellOfGoing(AComponent: TComponent);
var
  I: Integer;
begin
  { Some of its components may have gone untold, and be gone already: only the runtime's own list is sure. }
  if csDestroying in ComponentState then
  begin
    if FFreeingOwned and (AComponent.Owner = Self) then
      RemoveFreeNotification(AComponent)
    else
      inherited Notification(AComponent, opRemove);
    Exit;
  end;
  RemoveFreeNotification(AComponent);
  if FHeardCount <> ComponentCount then
    Rehear;
  if FHearers <> nil then
  begin
    I := FHearers.Count - 1;
    while I >= 0 do
    begin
      TComponentAccess(FHearers[I]).Notification(AComponent, opRemove);
      Dec(I);
      if I >= FHearers.Count then
        I := FHearers.Count - 1;
    end;
  end;
  if AComponent.Owner = Self then
    Forget(AComponent);
end;

{ An owned component leaves: it is counted once, though its owner may be told of it twice. }
procedure TControl.Forget(AComponent: TComponent);
begin
  if AComponent = FLastGone then
    Exit;
  FLastGone := AComponent;
  Dec(FHeardCount);
  if FHearers <> nil then
    FHearers.Remove(AComponent);
end;

procedure TControl.AddHearer(AComponent: TComponent);
begin
  if FHearers = nil then
    FHearers := TFPList.Create;
  FHearers.Add(AComponent);
  if FHearers.Count = 1 then
    JoinOwnersHearers;
end;

{ A control that has hearers of its own must hear what its owner loses, to pass it on, whatever its class. }
procedure TControl.JoinOwnersHearers;
var
  Above: TControl;
begin
  if not (Owner is TControl) then
    Exit;
  Above := TControl(Owner);
  if (Above.FHearers = nil) or (Above.FHearers.IndexOf(Self) < 0) then
    Above.AddHearer(Self);
end;

procedure TControl.Rehear;
var
  I: Integer;
begin
  if FHearers <> nil then
    FHearers.Clear;
  FHeardCount := ComponentCount;
  for I := 0 to ComponentCount - 1 do
    if MustHear(Components[I]) then
    begin
      if FHearers = nil then
        FHearers := TFPList.Create;
      FHearers.Add(Components[I]);
    end;
  if (FHearers <> nil) and (FHearers.Count > 0) then
    JoinOwnersHearers;
end;

procedure TControl.ApplyColor;
begin
  if FParentColor then
    Check(tq_set_color(FHandle, UInt32(clDefault)))
  else
    Check(tq_set_color(FHandle, UInt32(FColor)));
end;

procedure TControl.SetColor(Value: TColor);
begin
  if (FColor = Value) and not FParentColor then
    Exit;
  FColor := Value;
  FParentColor := False;
  ApplyColor;
  if Self is TWinControl then
    TWinControl(Self).ParentColorChanged;
end;

procedure TControl.SetParentColor(Value: Boolean);
begin
  if FParentColor = Value then
    Exit;
  FParentColor := Value;
  if Value and (FParent <> nil) then
    FColor := FParent.FColor;
  ApplyColor;
end;

procedure TControl.ParentColorChanged;
begin
  if FParentColor and (FParent <> nil) then
    FColor := FParent.FColor;
end;

function TControl.IsColorStored: Boolean;
begin
  Result := not FParentColor;
end;

procedure TControl.ApplyFont;
begin
  Check(tq_set_font(FHandle, TextPtr(FFont.Name), Length(FFont.Name), FFont.Size, FFont.StyleBits));
  if FFont.Color = clWindowText then
    Check(tq_set_text_color(FHandle, UInt32(clDefault)))
  else
    Check(tq_set_text_color(FHandle, UInt32(FFont.Color)));
end;

procedure TControl.FontChanged(Sender: TObject);
begin
  if FSettingFont then
    Exit;
  FParentFont := False;
  ApplyFont;
  if Self is TWinControl then
    TWinControl(Self).ParentFontChanged;
end;

procedure TControl.SetFont(Value: TFont);
begin
  FFont.Assign(Value);
end;

procedure TControl.SetParentFont(Value: Boolean);
begin
  if FParentFont = Value then
    Exit;
  FParentFont := Value;
  if Value then
    ParentFontChanged;
end;

procedure TControl.ParentFontChanged;
begin
  if not FParentFont or (FParent = nil) then
    Exit;
  FSettingFont := True;
  try
    FFont.Assign(FParent.FFont);
  finally
    FSettingFont := False;
  end;
  ApplyFont;
end;

function TControl.IsFontStored: Boolean;
begin
  Result := not FParentFont;
end;

function TControl.EffectiveShowHint: Boolean;
begin
  if FParentShowHint and (FParent <> nil) then
    Result := FParent.EffectiveShowHint
  else
    Result := FShowHint;
end;

procedure TControl.UpdateHint;
var
  I: Integer;
  Shown: string;
begin
  if EffectiveShowHint then
    Shown := GetShortHint(FHint)
  else
    Shown := '';
  if (Shown <> '') or (FHint <> '') then
    Check(tq_set_hint(FHandle, TextPtr(Shown), Length(Shown)));
  if Self is TWinControl then
    for I := 0 to TWinControl(Self).ControlCount - 1 do
      TWinControl(Self).Controls[I].UpdateHint;
end;

procedure TControl.SetHint(const Value: string);
begin
  FHint := Value;
  UpdateHint;
end;

procedure TControl.SetShowHint(Value: Boolean);
begin
  FShowHint := Value;
  FParentShowHint := False;
  UpdateHint;
end;

procedure TControl.SetParentShowHint(Value: Boolean);
begin
  FParentShowHint := Value;
  if Value and (FParent <> nil) then
    FShowHint := FParent.EffectiveShowHint;
  UpdateHint;
end;

function TControl.IsShowHintStored: Boolean;
begin
  Result := not FParentShowHint;
end;

procedure TControl.SetPopupMenu(Value: TPopupMenu);
begin
  if FPopupMenu = Value then
    Exit;
  if FPopupMenu <> nil then
    FPopupMenu.RemoveFreeNotification(Self);
  FPopupMenu := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
end;

procedure TControl.SetCursor(Value: TCursor);
var
  Shape: Int32;
begin
  FCursor := Value;
  case Value of
    crArrow: Shape := TQ_CURSOR_ARROW;
    crIBeam: Shape := TQ_CURSOR_IBEAM;
    crHourGlass: Shape := TQ_CURSOR_WAIT;
    crCross: Shape := TQ_CURSOR_CROSS;
    crSizeWE, crHSplit: Shape := TQ_CURSOR_SIZEWE;
    crSizeNS, crVSplit: Shape := TQ_CURSOR_SIZENS;
    crHandPoint: Shape := TQ_CURSOR_HAND;
  else
    Shape := TQ_CURSOR_DEFAULT;
  end;
  Check(tq_set_cursor(FHandle, Shape));
end;

function TControl.PreferredSize: TSize;
var
  W, H: Int32;
begin
  Check(tq_preferred_size(FHandle, W, H));
  Result.cx := W;
  Result.cy := H;
end;

procedure TControl.Invalidate;
begin
  Check(tq_invalidate(FHandle));
end;

procedure TControl.Repaint;
begin
  Check(tq_repaint(FHandle));
end;

procedure TControl.Refresh;
begin
  Repaint;
end;

procedure TControl.Update;
begin
  Repaint;
end;

procedure TControl.BringToFront;
begin
  Check(tq_raise(FHandle));
end;

procedure TControl.SendToBack;
begin
  Check(tq_lower(FHandle));
end;

function TControl.ClientToScreen(const Point: TPoint): TPoint;
var
  X, Y: Int32;
begin
  X := Point.X;
  Y := Point.Y;
  Check(tq_client_to_screen(FHandle, X, Y));
  Result := Types.Point(X, Y);
end;

function TControl.ScreenToClient(const Point: TPoint): TPoint;
var
  Origin: TPoint;
begin
  Origin := ClientToScreen(Types.Point(0, 0));
  Result := Types.Point(Point.X - Origin.X, Point.Y - Origin.Y);
end;

{ TWinControl }

constructor TWinControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FControls := TList.Create;
  FTabList := TList.Create;
  FReadTabOrder := -1;
  FColor := clBtnFace;
end;

destructor TWinControl.Destroy;
var
  Child: TControl;
  I: Integer;
begin
  { What it owns goes first, first to last, each without telling all the others of its going (what refers to one
    hears of it through FreeNotification): freed by their parents, the controls of a form would each tell all the
    form's components. The runtime library's DestroyComponents takes the last and looks for it from the first, which
    makes a form of n components cost n * n steps to free; the first is found at once, and what is left is the
    list's shift, a copy of memory. Then a container takes the rest of its controls with it, whoever owns them:
    all off its lists at once, and freed first to last, as their owner holds them in the order they came, most
    often just after the container, where it finds each at once. Taken off one by one, last to first, each was
    searched for among all the owner's components, and the window system's list of the container's children. }
  Destroying;
  FFreeingOwned := True;
  while ComponentCount > 0 do
    Components[0].Free;
  FFreeingOwned := False;
  FGoingControls := FControls;
  FControls := TList.Create;
  FTabList.Clear;
  for I := 0 to FGoingControls.Count - 1 do
  begin
    Child := TControl(FGoingControls[I]);
    if Child = nil then
      Continue;
    FGoingControls[I] := nil;
    Child.FParent := nil;
    Child.Free;
  end;
  FreeAndNil(FGoingControls);
  { What came meanwhile. }
  while FControls.Count > 0 do
  begin
    Child := TControl(FControls.Last);
    RemoveControl(Child);
    Child.Free;
  end;
  inherited Destroy;
  FTabList.Free;
  FControls.Free;
end;

function TWinControl.GetControl(Index: Integer): TControl;
begin
  Result := TControl(FControls[Index]);
end;

function TWinControl.GetControlCount: Integer;
begin
  Result := FControls.Count;
end;

procedure TWinControl.InsertControl(AControl: TControl);
begin
  AControl.FParent := Self;
  FControls.Add(AControl);
  if (AControl is TWinControl) and TWinControl(AControl).TakesTabOrder then
    FTabList.Add(AControl);
  Check(tq_set_parent(AControl.FHandle, FHandle));
  Check(tq_set_bounds(AControl.FHandle, AControl.FLeft, AControl.FTop, AControl.FWidth, AControl.FHeight));
  Check(tq_set_visible(AControl.FHandle, Ord(AControl.FVisible)));
  if AControl.FParentFont then
  begin
    AControl.FSettingFont := True;
    AControl.FFont.Assign(FFont);
    AControl.FSettingFont := False;
    { Qt gives a child its parent's font itself, unless the font was set on the widget. }
    if not FFont.IsDefault then
      AControl.ApplyFont;
  end;
  if AControl.FParentColor then
  begin
    AControl.FColor := FColor;
    if (AControl is TWinControl) and (AControl.HandleKind = TQ_CUSTOM) then
      AControl.ApplyColor;
  end;
  if not (csLoading in ComponentState) then
  begin
    AControl.UpdateHint;
    if (AControl is TWinControl) and TWinControl(AControl).TakesTabOrder then
      ChainLastTab;
    if AControl.FAlign <> alNone then
      Realign;
  end;
end;

{ Takes the item off the list, looking at the end first: controls are most often taken off in the order they
  came, or in the reverse. }
procedure RemoveFrom(List: TList; Item: Pointer);
begin
  if (List.Count > 0) and (List.Last = Item) then
    List.Delete(List.Count - 1)
  else
    List.Remove(Item);
end;

procedure TWinControl.RemoveControl(AControl: TControl);
var
  Index: Integer;
begin
  { One of the controls that go with this container, freed by another of them. }
  if FGoingControls <> nil then
  begin
    Index := FGoingControls.IndexOf(AControl);
    if Index >= 0 then
      FGoingControls[Index] := nil;
  end;
  RemoveFrom(FControls, AControl);
  { Only a windowed control is in the tab order: looking there for any other searched the whole of it. }
  if (AControl is TWinControl) and TWinControl(AControl).TakesTabOrder then
    RemoveFrom(FTabList, AControl);
  AControl.FParent := nil;
  if not (csDestroying in AControl.ComponentState) then
  begin
    tq_set_parent(AControl.FHandle, 0);
    if AControl.FAlign <> alNone then
      Realign;
  end;
end;

procedure TWinControl.HandleEvent(var Event: TTqEvent);
var
  Key: Word;
  Ch: Char;
  Shift: TShiftState;
  Window: TWinControl;
begin
  case Event.Kind of
    TQ_EV_KEYDOWN, TQ_EV_KEYUP:
      begin
        Key := Event.Key;
        Shift := ShiftStateOf(Event.Shift);
        Window := TopWindow;
        if (Window <> Self) and Window.PreviewsKeys then
          if Event.Kind = TQ_EV_KEYDOWN then
            Window.KeyDown(Key, Shift)
          else
            Window.KeyUp(Key, Shift);
        if Key <> 0 then
          if Event.Kind = TQ_EV_KEYDOWN then
          begin
            KeyDown(Key, Shift);
            if (Key <> 0) and Window.IsShortCut(Key, Shift) then
              Key := 0;
            { A form in the designer runs none of its buttons. }
            if (Key <> 0) and not (csDesigning in ComponentState) and not WantsKey(Key, Shift) and
              Window.DialogKey(Key, Shift) then
              Key := 0;
          end
          else
            KeyUp(Key, Shift);
        Event.Key := Key;
      end;
    TQ_EV_KEYPRESS:
      { A character of several bytes has no Char: only single-byte ones are offered. }
      if Event.TextLength = 1 then
      begin
        Ch := Event.Text[0];
        Window := TopWindow;
        if (Window <> Self) and Window.PreviewsKeys then
          Window.KeyPress(Ch);
        if Ch <> #0 then
          KeyPress(Ch);
        if Ch = #0 then
          Event.Result := 0;
      end;
    TQ_EV_ENTER: DoEnter;
    TQ_EV_EXIT: DoExit;
  else
    inherited HandleEvent(Event);
  end;
end;

function TWinControl.DialogKey(Key: Word; Shift: TShiftState): Boolean;
var
  I: Integer;
  Control: TControl;
begin
  Result := False;
  for I := 0 to ControlCount - 1 do
  begin
    Control := Controls[I];
    if Control.Visible and Control.Enabled and Control.DialogKey(Key, Shift) then
      Exit(True);
  end;
end;

function TWinControl.WantsKey(Key: Word; Shift: TShiftState): Boolean;
begin
  Result := False;
end;

function TWinControl.PreviewsKeys: Boolean;
begin
  Result := False;
end;

function TWinControl.IsShortCut(Key: Word; Shift: TShiftState): Boolean;
begin
  Result := False;
end;

function TWinControl.TopWindow: TWinControl;
begin
  Result := Self;
  while Result.FParent <> nil do
    Result := Result.FParent;
end;

procedure TWinControl.KeyDown(var Key: Word; Shift: TShiftState);
begin
  if Assigned(FOnKeyDown) then
    FOnKeyDown(Self, Key, Shift);
end;

procedure TWinControl.KeyUp(var Key: Word; Shift: TShiftState);
begin
  if Assigned(FOnKeyUp) then
    FOnKeyUp(Self, Key, Shift);
end;

procedure TWinControl.KeyPress(var Key: Char);
begin
  if Assigned(FOnKeyPress) then
    FOnKeyPress(Self, Key);
end;

procedure TWinControl.DoEnter;
begin
  if Assigned(FOnEnter) then
    FOnEnter(Self);
end;

procedure TWinControl.DoExit;
begin
  if Assigned(FOnExit) then
    FOnExit(Self);
end;

procedure TWinControl.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  for I := 0 to ControlCount - 1 do
    if Controls[I].Owner = Root then
      Proc(Controls[I]);
end;

procedure TWinControl.SetChildOrder(Child: TComponent; Order: Integer);
var
  Index: Integer;
begin
  Index := FControls.IndexOf(Child);
  if (Index >= 0) and (Order >= 0) and (Order < FControls.Count) then
    FControls.Move(Index, Order);
end;

{ Its place in its parent's tab order. In the designer, a value that the form file gave stays while it is above the
  one before, as the values of files that counted labels are, so that a save writes them as they were; any other
  follows the one before. A running program sees the place itself, which it also sets. }
function TWinControl.GetTabOrder: TTabOrder;
var
  I, Index: Integer;
begin
  Result := -1;
  if FParent = nil then
    Exit;
  Index := FParent.FTabList.IndexOf(Self);
  if not (csDesigning in ComponentState) then
    Exit(Index);
  for I := 0 to Index do
    if TWinControl(FParent.FTabList[I]).FReadTabOrder > Result then
      Result := TWinControl(FParent.FTabList[I]).FReadTabOrder
    else
      Inc(Result);
end;

procedure TWinControl.SetTabOrder(Value: TTabOrder);
var
  I, Index: Integer;
begin
  if FParent = nil then
    Exit;
  if csLoading in ComponentState then
    FReadTabOrder := Value
  else
  begin
    if Value = GetTabOrder then
      Exit;
    { Another place numbers the parent's controls as they then stand, from 0. }
    for I := 0 to FParent.FTabList.Count - 1 do
      TWinControl(FParent.FTabList[I]).FReadTabOrder := -1;
  end;
  Index := FParent.FTabList.IndexOf(Self);
  if Value >= FParent.FTabList.Count then
    Value := FParent.FTabList.Count - 1;
  if (Index < 0) or (Value < 0) or (Value = Index) then
    Exit;
  FParent.FTabList.Move(Index, Value);
  if not (csLoading in ComponentState) then
    FParent.UpdateTabOrder;
end;

class function TWinControl.TakesTabOrder: Boolean;
begin
  Result := True;
end;

{ Puts the controls read from a form file in the order of the TabOrder values it gave them, those it gave none
  after the others: moved one by one as they were read, each could go no further than the controls read before it,
  and values that leave gaps, as those of files that counted labels, would have left them in the order of the file. }
procedure TWinControl.SortReadTabOrder;
var
  I, J: Integer;
  Control: TWinControl;
  function Key(C: TWinControl): Integer;
  begin
    Result := C.FReadTabOrder;
    if Result < 0 then
      Result := High(Integer);
  end;
begin
  for I := 1 to FTabList.Count - 1 do
  begin
    Control := TWinControl(FTabList[I]);
    J := I;
    while (J > 0) and (Key(TWinControl(FTabList[J - 1])) > Key(Control)) do
    begin
      FTabList[J] := FTabList[J - 1];
      Dec(J);
    end;
    FTabList[J] := Control;
  end;
end;

procedure TWinControl.UpdateTabOrder;
begin
  LinkTabs(nil, 0);
end;

{ Links the control that has just joined the end of the tab list, and the controls it holds, into the focus chain
  after the one before it, as UpdateTabOrder would: the links before it hold already, and going over them again for
  each control dropped onto one parent grew as the square of their number. }
procedure TWinControl.ChainLastTab;
var
  Previous: TWinControl;
begin
  if FTabList.Count = 0 then
    Exit;
  Previous := nil;
  if FTabList.Count > 1 then
  begin
    { The last in the chain of the one before: its last control, all the way down. }
    Previous := TWinControl(FTabList[FTabList.Count - 2]);
    while Previous.FTabList.Count > 0 do
      Previous := TWinControl(Previous.FTabList.Last);
  end;
  LinkTabs(Previous, FTabList.Count - 1);
end;

{ Links into the focus chain, each after the one before it, Previous where there is one, and then the controls of
  the tab list from the one at First on, each followed by the controls it holds, all the way down. }
procedure TWinControl.LinkTabs(Previous: TWinControl; First: Integer);
var
  I: Integer;
  List: TList;
begin
  List := TList.Create;
  try
    if Previous <> nil then
      List.Add(Previous);
    for I := First to FTabList.Count - 1 do
    begin
      List.Add(FTabList[I]);
      TWinControl(FTabList[I]).GetTabOrderList(List);
    end;
    for I := 1 to List.Count - 1 do
      Check(tq_set_tab_order(TWinControl(List[I - 1]).FHandle, TWinControl(List[I]).FHandle));
  finally
    List.Free;
  end;
end;

procedure TWinControl.GetTabOrderList(List: TList);
var
  I: Integer;
begin
  for I := 0 to FTabList.Count - 1 do
  begin
    List.Add(FTabList[I]);
    TWinControl(FTabList[I]).GetTabOrderList(List);
  end;
end;

procedure TWinControl.SetTabStop(Value: Boolean);
begin
  FTabStop := Value;
  Check(tq_set_tab_stop(FHandle, Ord(Value)));
end;

procedure TWinControl.SetFocus;
begin
  Check(tq_set_focus(FHandle));
end;

function TWinControl.Focused: Boolean;
var
  Value: Int32;
begin
  Check(tq_has_focus(FHandle, Value));
  Result := Value <> 0;
end;

function TWinControl.CanFocus: Boolean;
var
  Control: TWinControl;
begin
  Control := Self;
  while Control <> nil do
  begin
    if not Control.Visible or not Control.Enabled then
      Exit(False);
    Control := Control.Parent;
  end;
  Result := True;
end;

function TWinControl.ContainsControl(Control: TControl): Boolean;
begin
  while (Control <> nil) and (Control <> Self) do
    Control := Control.Parent;
  Result := Control = Self;
end;

function TWinControl.FindChildControl(const ControlName: string): TControl;
var
  I: Integer;
begin
  for I := 0 to ControlCount - 1 do
    if SameText(Controls[I].Name, ControlName) then
      Exit(Controls[I]);
  Result := nil;
end;

procedure TWinControl.ParentFontChanged;
var
  I: Integer;
begin
  inherited ParentFontChanged;
  for I := 0 to ControlCount - 1 do
    Controls[I].ParentFontChanged;
end;

procedure TWinControl.ParentColorChanged;
var
  I: Integer;
begin
  inherited ParentColorChanged;
  if FParentColor and (HandleKind = TQ_CUSTOM) then
    ApplyColor;
  for I := 0 to ControlCount - 1 do
    Controls[I].ParentColorChanged;
end;

{ A windowed control that paints itself hides what lies behind it, in its parent's colour while it has none of its own;
  only a graphic control lets its parent show through. }
procedure TWinControl.ApplyColor;
begin
  if FParentColor and (HandleKind = TQ_CUSTOM) then
    Check(tq_set_color(FHandle, UInt32(FColor)))
  else
    inherited ApplyColor;
end;

procedure TWinControl.SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
begin
  inherited SetBounds(ALeft, ATop, AWidth, AHeight);
  ClientResized;
end;

procedure TWinControl.ClientResized;
var
  Previous: TSize;
begin
  Previous := FClientSize;
  FClientSize.cx := ClientWidth;
  FClientSize.cy := ClientHeight;
  if (Previous.cx = FClientSize.cx) and (Previous.cy = FClientSize.cy) then
    Exit;
  if not (csLoading in ComponentState) and ((Previous.cx <> 0) or (Previous.cy <> 0)) then
    Anchor(Previous);
  Realign;
end;

{ Moves or stretches the unaligned controls that are anchored to the right or bottom edge. }
procedure TWinControl.Anchor(const Previous: TSize);
var
  I, DX, DY, L, T, W, H: Integer;
  Control: TControl;
begin
  DX := FClientSize.cx - Previous.cx;
  DY := FClientSize.cy - Previous.cy;
  for I := 0 to ControlCount - 1 do
  begin
    Control := Controls[I];
    if Control.FAlign <> alNone then
      Continue;
    L := Control.FLeft;
    T := Control.FTop;
    W := Control.FWidth;
    H := Control.FHeight;
    if akRight in Control.FAnchors then
    begin
      if akLeft in Control.FAnchors then Inc(W, DX) else Inc(L, DX);
    end
    else if not (akLeft in Control.FAnchors) then
      Inc(L, DX div 2);
    if akBottom in Control.FAnchors then
    begin
      if akTop in Control.FAnchors then Inc(H, DY) else Inc(T, DY);
    end
    else if not (akTop in Control.FAnchors) then
      Inc(T, DY div 2);
    Control.SetBounds(L, T, W, H);
  end;
end;

procedure TWinControl.DisableAlign;
begin
  Inc(FAlignLevel);
end;

procedure TWinControl.EnableAlign;
begin
  Dec(FAlignLevel);
  if FAlignLevel = 0 then
    Realign;
end;

procedure TWinControl.AdjustClientRect(var Rect: TRect);
begin
end;

procedure TWinControl.Realign;
var
  Area: TRect;
begin
  if (FAlignLevel > 0) or (csLoading in ComponentState) or (csDestroying in ComponentState) then
    Exit;
  DisableAlign;
  try
    Area := Rect(0, 0, ClientWidth, ClientHeight);
    AdjustClientRect(Area);
    AlignControls(nil, Area);
  finally
    Dec(FAlignLevel);
  end;
end;

procedure TWinControl.AlignControls(AControl: TControl; var Rect: TRect);
const
  Order: array[0..4] of TAlign = (alTop, alBottom, alLeft, alRight, alClient);
var
  List: TList;
  Step, I, J: Integer;
  Control: TControl;

  { Aligned controls keep their order along the edge: the first on top, left, or nearest the bottom or right. }
  function Before(A, B: TControl; Align: TAlign): Boolean;
  begin
    case Align of
      alTop: Result := A.FTop < B.FTop;
      alBottom: Result := A.FTop + A.FHeight > B.FTop + B.FHeight;
      alLeft: Result := A.FLeft < B.FLeft;
      alRight: Result := A.FLeft + A.FWidth > B.FLeft + B.FWidth;
    else
      Result := False;
    end;
  end;

begin
  List := TList.Create;
  try
    for Step := Low(Order) to High(Order) do
    begin
      List.Clear;
      for I := 0 to ControlCount - 1 do
      begin
        Control := Controls[I];
        if (Control.FAlign <> Order[Step]) or not Control.FVisible then
          Continue;
        J := List.Count;
        while (J > 0) and Before(Control, TControl(List[J - 1]), Order[Step]) do
          Dec(J);
        List.Insert(J, Control);
      end;
      for I := 0 to List.Count - 1 do
      begin
        Control := TControl(List[I]);
        case Order[Step] of
          alTop:
            begin
              Control.SetBounds(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Control.FHeight);
              Inc(Rect.Top, Control.FHeight);
            end;
          alBottom:
            begin
              Control.SetBounds(Rect.Left, Rect.Bottom - Control.FHeight, Rect.Right - Rect.Left, Control.FHeight);
              Dec(Rect.Bottom, Control.FHeight);
            end;
          alLeft:
            begin
              Control.SetBounds(Rect.Left, Rect.Top, Control.FWidth, Rect.Bottom - Rect.Top);
              Inc(Rect.Left, Control.FWidth);
            end;
          alRight:
            begin
              Control.SetBounds(Rect.Right - Control.FWidth, Rect.Top, Control.FWidth, Rect.Bottom - Rect.Top);
              Dec(Rect.Right, Control.FWidth);
            end;
          alClient:
            Control.SetBounds(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
        end;
      end;
    end;
  finally
    List.Free;
  end;
end;

procedure TWinControl.Loaded;
begin
  inherited Loaded;
  FClientSize.cx := ClientWidth;
  FClientSize.cy := ClientHeight;
  SortReadTabOrder;
  UpdateTabOrder;
  Realign;
end;

{ TCustomControl }

constructor TCustomControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FCanvas := TCanvas.Create;
end;

destructor TCustomControl.Destroy;
begin
  inherited Destroy;
  FCanvas.Free;
end;

class function TCustomControl.WidgetKind: Int32;
begin
  Result := TQ_CUSTOM;
end;

procedure TCustomControl.PaintEvent(Canvas: TTqHandle);
begin
  FCanvas.Handle := Canvas;
  try
    FCanvas.Font := Font;
    FCanvas.Brush.Color := Color;
    Paint;
  finally
    FCanvas.Handle := 0;
  end;
end;

procedure TCustomControl.Paint;
begin
  if Assigned(FOnPaint) then
    FOnPaint(Self);
end;

{ TGraphicControl }

constructor TGraphicControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FCanvas := TCanvas.Create;
end;

destructor TGraphicControl.Destroy;
begin
  inherited Destroy;
  FCanvas.Free;
end;

class function TGraphicControl.WidgetKind: Int32;
begin
  Result := TQ_CUSTOM;
end;

procedure TGraphicControl.PaintEvent(Canvas: TTqHandle);
begin
  FCanvas.Handle := Canvas;
  try
    FCanvas.Font := Font;
    Paint;
  finally
    FCanvas.Handle := 0;
  end;
end;

procedure TGraphicControl.Paint;
begin
end;

{ TWidgetStrings }

constructor TWidgetStrings.Create(AControl: TControl);
begin
  inherited Create;
  FControl := AControl;
end;

function TWidgetStrings.Get(Index: Integer): string;
begin
  Result := '';
  if tq_items_get(FControl.Handle, Index, @PutString, @Result) <> TQ_OK then
    Error('List index out of bounds (%d)', Index);
end;

function TWidgetStrings.GetCount: Integer;
var
  Count: Int32;
begin
  Check(tq_items_count(FControl.Handle, Count));
  Result := Count;
end;

procedure TWidgetStrings.Put(Index: Integer; const S: string);
begin
  if tq_items_set(FControl.Handle, Index, TextPtr(S), Length(S)) <> TQ_OK then
    Error('List index out of bounds (%d)', Index);
end;

procedure TWidgetStrings.Clear;
begin
  Check(tq_items_clear(FControl.Handle));
end;

procedure TWidgetStrings.Delete(Index: Integer);
begin
  if tq_items_delete(FControl.Handle, Index) <> TQ_OK then
    Error('List index out of bounds (%d)', Index);
end;

procedure TWidgetStrings.Insert(Index: Integer; const S: string);
begin
  if tq_items_insert(FControl.Handle, Index, TextPtr(S), Length(S)) <> TQ_OK then
    Error('List index out of bounds (%d)', Index);
end;

{$I ControlsTouch.inc}

initialization
  ControlsByHandle := TDictionary<TTqHandle, TControl>.Create;
  RegisterGestureNames;
  RegisterIntegerNames(TypeInfo(TCursor), CursorNames, @IdentToCursor, @CursorToIdent);
  RegisterIntegerNames(TypeInfo(TModalResult), ModalResultNames, @IdentToModalResult, @ModalResultToIdent);
finalization
  ControlsByHandle.Free;
end.
