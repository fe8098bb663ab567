{ Forms, frames, the application and the screen. A form of a class of its own (TForm1) loads its controls from
  the resource named after its class in upper case (TFORM1), which the unit's $R directive for its form
  file puts into the program. }
unit Forms;

interface

uses
  Tessel, TesselQt, TesselTypes, Classes, Contnrs, SysUtils, Types, Graphics, Controls, Menus;

type
  TFormBorderStyle = (bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
  TBorderIcon = (biSystemMenu, biMinimize, biMaximize, biHelp);
  TBorderIcons = set of TBorderIcon;
  TPosition = (poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter);
  TWindowState = (wsNormal, wsMinimized, wsMaximized);
  TFormStyle = (fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);
  TCloseAction = (caNone, caHide, caFree, caMinimize);
  TCloseEvent = procedure(Sender: TObject; var Action: TCloseAction) of object;
  TCloseQueryEvent = procedure(Sender: TObject; var CanClose: Boolean) of object;
  TExceptionEvent = procedure(Sender: TObject; E: Exception) of object;
  TIdleEvent = procedure(Sender: TObject; var Done: Boolean) of object;
  TFormStateItem = (fsCreating, fsVisible, fsShowing, fsModal, fsActivated);
  TFormState = set of TFormStateItem;

  { A window. Its Width and Height include the menu bar; ClientWidth and ClientHeight are what controls fill. }
  TCustomForm = class(TWinControl)
  private
    FBorderStyle: TFormBorderStyle;
    FBorderIcons: TBorderIcons;
    FPosition: TPosition;
    FWindowState: TWindowState;
    FFormStyle: TFormStyle;
    FMenu: TMainMenu;
    FModalResult: TModalResult;
    FKeyPreview: Boolean;
    FActiveControl: TWinControl;
    FFormState: TFormState;
    FPixelsPerInch: Integer;
    FTextHeight: Integer;
    FOldCreateOrder: Boolean;
    { Set while a stream gives the client height, which a menu bar that arrives later keeps; else it keeps Height. }
    FClientHeightLoaded: Boolean;
    FClientWidthLoaded: Boolean;
    { Whether the form's text gives its size as ClientWidth and ClientHeight, as a form read with them does, or as
      Width and Height, as a new form and one read with those alone do: a save keeps what the form was read with. }
    FClientSizeStored: Boolean;
    FCanvas: TCanvas;
    { The components that the form owns, by their names in upper case: a form of many controls would otherwise
      search them all each time one is named. }
    FNames: TFPHashList;
    FOnCreate, FOnDestroy, FOnShow, FOnHide, FOnActivate, FOnDeactivate, FOnPaint: TNotifyEvent;
    FOnClose: TCloseEvent;
    FOnCloseQuery: TCloseQueryEvent;
    procedure SetBorderStyle(Value: TFormBorderStyle);
    procedure SetMenu(Value: TMainMenu);
    procedure ShowMenuBar(Value: TMainMenu);
    procedure SetModalResult(Value: TModalResult);
    procedure SetWindowState(Value: TWindowState);
    procedure SetActiveControl(Value: TWinControl);
    procedure SetFormStyle(Value: TFormStyle);
    procedure Place;
  protected
    class function WidgetKind: Int32; override;
    procedure HandleEvent(var Event: TTqEvent); override;
    procedure SetVisible(Value: Boolean); override;
    procedure SetParent(AParent: TWinControl); override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    class function FreeNotifiedNotification: CodePointer; override;
    procedure ValidateRename(AComponent: TComponent; const CurName, NewName: string); override;
    procedure Loaded; override;
    procedure SetClientHeight(Value: Integer); override;
    procedure SetClientWidth(Value: Integer); override;
    function IsClientSizeStored: Boolean;
    function IsFormSizeStored: Boolean;
    procedure DoCreate; virtual;
    procedure DoDestroy; virtual;
    procedure DoShow; virtual;
    procedure DoHide; virtual;
    procedure DoClose(var Action: TCloseAction); virtual;
    procedure Paint; virtual;
    procedure PaintEvent(Canvas: TTqHandle); override;
    procedure KeyDown(var Key: Word; Shift: TShiftState); override;
    procedure KeyPress(var Key: Char); override;
    function IsShortCut(Key: Word; Shift: TShiftState): Boolean; override;
    function PreviewsKeys: Boolean; override;
    { Runs the closing: the question, OnClose, then what its action says. Answers whether the form closed. }
    function Closing: Boolean;
    property ActiveControl: TWinControl read FActiveControl write SetActiveControl;
    property BorderIcons: TBorderIcons read FBorderIcons write FBorderIcons
      default [biSystemMenu, biMinimize, biMaximize];
    property BorderStyle: TFormBorderStyle read FBorderStyle write SetBorderStyle default bsSizeable;
    property FormStyle: TFormStyle read FFormStyle write SetFormStyle default fsNormal;
    property KeyPreview: Boolean read FKeyPreview write FKeyPreview default False;
    property Menu: TMainMenu read FMenu write SetMenu;
    property OldCreateOrder: Boolean read FOldCreateOrder write FOldCreateOrder default False;
    property PixelsPerInch: Integer read FPixelsPerInch write FPixelsPerInch stored False;
    property Position: TPosition read FPosition write FPosition default poDefaultPosOnly;
    property TextHeight: Integer read FTextHeight write FTextHeight stored False;
    property WindowState: TWindowState read FWindowState write SetWindowState default wsNormal;
    property OnActivate: TNotifyEvent read FOnActivate write FOnActivate;
    property OnClose: TCloseEvent read FOnClose write FOnClose;
    property OnCloseQuery: TCloseQueryEvent read FOnCloseQuery write FOnCloseQuery;
    property OnCreate: TNotifyEvent read FOnCreate write FOnCreate;
    property OnDeactivate: TNotifyEvent read FOnDeactivate write FOnDeactivate;
    property OnDestroy: TNotifyEvent read FOnDestroy write FOnDestroy;
    property OnHide: TNotifyEvent read FOnHide write FOnHide;
    property OnPaint: TNotifyEvent read FOnPaint write FOnPaint;
    property OnShow: TNotifyEvent read FOnShow write FOnShow;
  public
    constructor Create(AOwner: TComponent); override;
    constructor CreateNew(AOwner: TComponent; Dummy: Integer = 0); virtual;
    destructor Destroy; override;
    procedure AfterConstruction; override;
    procedure BeforeDestruction; override;
    procedure Close;
    function CloseQuery: Boolean; virtual;
    procedure Release;
    function ShowModal: Integer; virtual;
    procedure SetFocus; override;
    procedure BringToFront;
    property Canvas: TCanvas read FCanvas;
    property FormState: TFormState read FFormState;
    property ModalResult: TModalResult read FModalResult write SetModalResult;
  end;
  TCustomFormClass = class of TCustomForm;

  TForm = class(TCustomForm)
  published
    property ActiveControl;
    property Align;
    property Anchors;
    property BorderIcons;
    property BorderStyle;
    property Caption;
    property ClientHeight stored IsClientSizeStored;
    property ClientWidth stored IsClientSizeStored;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property FormStyle;
    property Height stored IsFormSizeStored;
    property Hint;
    property KeyPreview;
    property Menu;
    property OldCreateOrder;
    property ParentFont default False;
    property PixelsPerInch;
    property PopupMenu;
    property Position;
    property ShowHint;
    property Tag;
    property TextHeight;
    property Visible default False;
    property Width stored IsFormSizeStored;
    property WindowState;
    property OnActivate;
    property OnClick;
    property OnClose;
    property OnCloseQuery;
    property OnCreate;
    property OnDblClick;
    property OnDeactivate;
    property OnDestroy;
    property OnHide;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnPaint;
    property OnResize;
    property OnShow;
  end;
  TFormClass = class of TForm;

  { A group of controls designed once and placed on forms; TFrame1 loads from the resource TFRAME1. }
  TCustomFrame = class(TWinControl)
  protected
    class function WidgetKind: Int32; override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TFrame = class(TCustomFrame)
  published
    property Align;
    property Anchors;
    property Color;
    property Enabled;
    property Font;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

  { Its controls scroll inside it: the area grows to hold them all, and scroll bars show when it is larger than the
    box. }
  TScrollingWinControl = class(TWinControl)
  protected
    class function WidgetKind: Int32; override;
  end;

  TScrollBox = class(TScrollingWinControl)
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align;
    property Anchors;
    property Color;
    property Enabled;
    property Font;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

  { Non-visual components of their own, with OnCreate and OnDestroy: the same class that fpc's Classes has, so
    that TDataModule1 loads from the resource TDATAMODULE1 like a form. }
  TDataModule = Classes.TDataModule;

  { The program: it starts the window system, makes the forms, runs the event loop and handles what handlers
    raise. }
  TApplication = class(TComponent)
  private
    FMainForm: TForm;
    FTerminated: Boolean;
    FTitle: string;
    FHint: string;
    FShowHint: Boolean;
    FRunning: Boolean;
    FOnException: TExceptionEvent;
    FOnIdle: TIdleEvent;
    procedure SetTitle(const Value: string);
    function GetTitle: string;
    function GetExeName: string;
    procedure WakeMainThread(Sender: TObject);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Initialize;
    procedure CreateForm(InstanceClass: TComponentClass; out Reference);
    procedure Run;
    procedure Terminate;
    procedure ProcessMessages;
    procedure HandleException(Sender: TObject);
    procedure ShowException(E: Exception);
    procedure BringToFront;
    function MessageBox(const Text, Caption: string; Flags: Longint = 0): Integer;
    property ExeName: string read GetExeName;
    property Hint: string read FHint write FHint;
    property MainForm: TForm read FMainForm;
    property ShowHint: Boolean read FShowHint write FShowHint;
    property Terminated: Boolean read FTerminated;
    { What the program's message boxes and the desktop call it: the program's name until it is given another, and
      again when it is given an empty one. }
    property Title: string read GetTitle write SetTitle;
    property OnException: TExceptionEvent read FOnException write FOnException;
    { Runs whenever the program has handled all that waits, after the actions of its forms were updated; it runs
      again when the program next has nothing to do, whatever Done says. }
    property OnIdle: TIdleEvent read FOnIdle write FOnIdle;
    { Runs OnUpdate of every action of every form: what they show follows the program's state. }
    procedure UpdateActions;
    procedure Idle;
  end;

  { The desktop, and the forms on it. }
  TScreen = class(TComponent)
  private
    FForms: TList;
    FCursor: TCursor;
    function GetWidth: Integer;
    function GetHeight: Integer;
    function GetPixelsPerInch: Integer;
    function GetFormCount: Integer;
    function GetForm(Index: Integer): TForm;
    function GetActiveForm: TForm;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property ActiveForm: TForm read GetActiveForm;
    property Cursor: TCursor read FCursor write FCursor;
    property DesktopWidth: Integer read GetWidth;
    property DesktopHeight: Integer read GetHeight;
    property FormCount: Integer read GetFormCount;
    property Forms[Index: Integer]: TForm read GetForm;
    property Height: Integer read GetHeight;
    property PixelsPerInch: Integer read GetPixelsPerInch;
    property Width: Integer read GetWidth;
  end;

  EResNotFound = class(Exception);

var
  Application: TApplication;
  Screen: TScreen;
  { Set by a library that lives in a host's process, as the designer's does: the host's Qt application and the
    bridge's objects are the host's to end, so this unit leaves them alone when it is finalized. }
  HostedBridge: Boolean = False;

{ Reads a form or frame of the given class from the resource named after it. Answers whether one was there. }
function ReadFormResource(Instance: TComponent; AClass: TClass): Boolean;

implementation

uses
  RtlConsts, ActnList;

type
  TComponentAccess = class(TComponent);

var
  Releasing: TList;

{ Frees a released form once the handler that released it has returned. }
procedure FreeReleased(Data: Pointer); cdecl;
begin
  try
    if Releasing.IndexOf(Data) >= 0 then
    begin
      Releasing.Remove(Data);
      TObject(Data).Free;
    end;
  except
    HandleCallbackException(TObject(Data));
  end;
end;

{ TCustomForm }

constructor TCustomForm.Create(AOwner: TComponent);
begin
  GlobalNameSpace.BeginWrite;
  try
    CreateNew(AOwner);
    if (ClassType <> TForm) and not (csDesigning in ComponentState) then
    begin
      Include(FFormState, fsCreating);
      try
        if not InitInheritedComponent(Self, TForm) then
          raise EResNotFound.CreateFmt('The form %s has no form data: its resource %s is missing. Is {$R *.sfm} ' +
            'in its unit?', [ClassName, UpperCase(ClassName)]);
      finally
        Exclude(FFormState, fsCreating);
      end;
    end;
  finally
    GlobalNameSpace.EndWrite;
  end;
end;

constructor TCustomForm.CreateNew(AOwner: TComponent; Dummy: Integer);
begin
  inherited Create(AOwner);
  FVisible := False;
  FParentFont := False;
  FBorderStyle := bsSizeable;
  FBorderIcons := [biSystemMenu, biMinimize, biMaximize];
  FPosition := poDefaultPosOnly;
  FPixelsPerInch := 96;
  FTextHeight := 13;
  FCanvas := TCanvas.Create;
  SetBounds(0, 0, 320, 240);
  Screen.FForms.Add(Self);
end;

destructor TCustomForm.Destroy;
begin
  if Screen <> nil then
    Screen.FForms.Remove(Self);
  Releasing.Remove(Self);
  if (Application <> nil) and (Application.FMainForm = Self) then
    Application.FMainForm := nil;
  inherited Destroy;
  FCanvas.Free;
  FreeAndNil(FNames);
end;

procedure TCustomForm.AfterConstruction;
begin
  inherited AfterConstruction;
  DoCreate;
end;

procedure TCustomForm.BeforeDestruction;
begin
  DoDestroy;
  inherited BeforeDestruction;
end;

class function TCustomForm.WidgetKind: Int32;
begin
  Result := TQ_FORM;
end;

procedure TCustomForm.DoCreate;
begin
  if Assigned(FOnCreate) then
    FOnCreate(Self);
end;

procedure TCustomForm.DoDestroy;
begin
  try
    if Assigned(FOnDestroy) then
      FOnDestroy(Self);
  except
    Application.HandleException(Self);
  end;
end;

procedure TCustomForm.DoShow;
begin
  if Assigned(FOnShow) then
    FOnShow(Self);
end;

procedure TCustomForm.DoHide;
begin
  if Assigned(FOnHide) then
    FOnHide(Self);
end;

procedure TCustomForm.DoClose(var Action: TCloseAction);
begin
  if Assigned(FOnClose) then
    FOnClose(Self, Action);
end;

procedure TCustomForm.Paint;
begin
  if Assigned(FOnPaint) then
    FOnPaint(Self);
end;

procedure TCustomForm.PaintEvent(Canvas: TTqHandle);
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

procedure TCustomForm.KeyDown(var Key: Word; Shift: TShiftState);
begin
  inherited KeyDown(Key, Shift);
end;

procedure TCustomForm.KeyPress(var Key: Char);
begin
  inherited KeyPress(Key);
end;

function TCustomForm.PreviewsKeys: Boolean;
begin
  Result := FKeyPreview;
end;

function TCustomForm.IsShortCut(Key: Word; Shift: TShiftState): Boolean;
var
  I: Integer;
  Pressed: TShortCut;
begin
  { Menu items answer their own shortcuts; what is left are the actions that only buttons show, or none. }
  Result := False;
  Pressed := Menus.ShortCut(Key, Shift);
  for I := 0 to ComponentCount - 1 do
    if (Components[I] is TCustomActionList) and TCustomActionList(Components[I]).IsShortCut(Pressed) then
      Exit(True);
end;

function TCustomForm.CloseQuery: Boolean;
begin
  Result := True;
  if Assigned(FOnCloseQuery) then
    FOnCloseQuery(Self, Result);
end;

function TCustomForm.Closing: Boolean;
var
  Action: TCloseAction;
begin
  Result := False;
  if not CloseQuery then
    Exit;
  if fsModal in FFormState then
    Action := caHide
  else if (Application <> nil) and (Application.FMainForm = Self) then
    Action := caFree
  else
    Action := caHide;
  DoClose(Action);
  case Action of
    caNone: Exit;
    caMinimize:
      begin
        WindowState := wsMinimized;
        Exit;
      end;
  end;
  if (fsModal in FFormState) and (FModalResult = mrNone) then
    FModalResult := mrCancel;
  if (Application <> nil) and (Application.FMainForm = Self) and not (fsModal in FFormState) then
    Application.Terminate
  else if Action = caFree then
    Release;
  FVisible := False;
  Result := True;
end;

procedure TCustomForm.HandleEvent(var Event: TTqEvent);
begin
  case Event.Kind of
    TQ_EV_CLOSEQUERY:
      { The window's close button: the whole closing runs here, and the window only hides if it closed. }
      if not Closing then
        Event.Result := 0;
    TQ_EV_CLOSE: ;
    TQ_EV_SHOW:
      begin
        { A form shown on the design surface stays as visible as its form file says. }
        if not (csDesigning in ComponentState) then
          FVisible := True;
        DoShow;
      end;
    TQ_EV_HIDE:
      DoHide;
    TQ_EV_KEYDOWN, TQ_EV_KEYUP, TQ_EV_KEYPRESS:
      inherited HandleEvent(Event);
  else
    inherited HandleEvent(Event);
  end;
end;

procedure TCustomForm.Close;
begin
  Check(tq_form_close(Handle));
end;

procedure TCustomForm.Release;
begin
  if Releasing.IndexOf(Self) < 0 then
    Releasing.Add(Self);
  Hide;
  Check(tq_queue_call(@FreeReleased, Self));
end;

procedure TCustomForm.Place;
var
  X, Y, AreaLeft, AreaTop, AreaWidth, AreaHeight: Int32;
  Center: TCustomForm;
begin
  case FPosition of
    poScreenCenter, poDesktopCenter:
      begin
        Center := Screen.ActiveForm;
        if Center = nil then
          Center := Application.MainForm;
      end;
    poMainFormCenter: Center := Application.MainForm;
    poOwnerFormCenter:
      if Owner is TCustomForm then
        Center := TCustomForm(Owner)
      else
        Center := nil;
  else
    Exit;
  end;
  if (Center = Self) or ((Center <> nil) and not Center.Visible) then
    Center := nil;
  { On the screen of the form that it opens from, or else of the mouse. }
  if Center <> nil then
  begin
    X := Center.Left + Center.Width div 2;
    Y := Center.Top + Center.Height div 2;
  end
  else
    Check(tq_cursor_pos(X, Y));
  Check(tq_work_area(X, Y, AreaLeft, AreaTop, AreaWidth, AreaHeight));
  if (Center <> nil) and not (FPosition in [poScreenCenter, poDesktopCenter]) then
  begin
    X := Center.Left + (Center.Width - Width) div 2;
    Y := Center.Top + (Center.Height - Height) div 2;
  end
  else
  begin
    X := AreaLeft + (AreaWidth - Width) div 2;
    Y := AreaTop + (AreaHeight - Height) div 2;
  end;
  { Within that screen's area; a form larger than it shows its top left corner. }
  if X + Width > AreaLeft + AreaWidth then
    X := AreaLeft + AreaWidth - Width;
  if X < AreaLeft then
    X := AreaLeft;
  if Y + Height > AreaTop + AreaHeight then
    Y := AreaTop + AreaHeight - Height;
  if Y < AreaTop then
    Y := AreaTop;
  SetBounds(X, Y, Width, Height);
end;

procedure TCustomForm.SetVisible(Value: Boolean);
begin
  if Value = FVisible then
    Exit;
  if csLoading in ComponentState then
  begin
    FVisible := Value;
    Exit;
  end;
  if Value then
  begin
    Place;
    Realign;
  end;
  FVisible := Value;
  Check(tq_set_visible(Handle, Ord(Value)));
  if Value and (FActiveControl <> nil) and FActiveControl.CanFocus then
    FActiveControl.SetFocus;
end;

procedure TCustomForm.SetParent(AParent: TWinControl);
begin
  if AParent <> nil then
    raise EInvalidOperation.Create('A form cannot be placed in another control');
end;

function TCustomForm.ShowModal: Integer;
begin
  if Visible or (fsModal in FFormState) then
    raise EInvalidOperation.Create('Cannot make a visible window modal');
  FModalResult := mrNone;
  Include(FFormState, fsModal);
  try
    Place;
    Realign;
    FVisible := True;
    Check(tq_form_show_modal(Handle));
    FVisible := False;
    Result := FModalResult;
  finally
    Exclude(FFormState, fsModal);
  end;
end;

procedure TCustomForm.SetModalResult(Value: TModalResult);
begin
  FModalResult := Value;
  if (Value <> mrNone) and (fsModal in FFormState) then
    Close;
end;

procedure TCustomForm.SetFocus;
begin
  Check(tq_form_activate(Handle));
end;

procedure TCustomForm.BringToFront;
begin
  Check(tq_form_activate(Handle));
end;

procedure TCustomForm.SetBorderStyle(Value: TFormBorderStyle);
const
  Styles: array[TFormBorderStyle] of Int32 = (TQ_BORDER_NONE, TQ_BORDER_SINGLE, TQ_BORDER_SIZEABLE,
    TQ_BORDER_DIALOG, TQ_BORDER_TOOLWINDOW, TQ_BORDER_TOOLWINDOW);
begin
  FBorderStyle := Value;
  Check(tq_form_set_border(Handle, Styles[Value]));
end;

procedure TCustomForm.SetFormStyle(Value: TFormStyle);
begin
  FFormStyle := Value;
end;

procedure TCustomForm.SetWindowState(Value: TWindowState);
const
  States: array[TWindowState] of Int32 = (TQ_NORMAL, TQ_MINIMIZED, TQ_MAXIMIZED);
begin
  FWindowState := Value;
  Check(tq_form_set_state(Handle, States[Value]));
end;

procedure TCustomForm.SetActiveControl(Value: TWinControl);
begin
  if FActiveControl = Value then
  begin
    if (Value <> nil) and Visible and not (csLoading in ComponentState) and Value.CanFocus then
      Value.SetFocus;
    Exit;
  end;
  { A control of a frame is not the form's own: only a notification tells the form that it goes. }
  if FActiveControl <> nil then
    FActiveControl.RemoveFreeNotification(Self);
  FActiveControl := Value;
  if Value <> nil then
  begin
    Value.FreeNotification(Self);
    if Visible and not (csLoading in ComponentState) and Value.CanFocus then
      Value.SetFocus;
  end;
end;

procedure TCustomForm.ShowMenuBar(Value: TMainMenu);
var
  ClientH, H: Integer;
begin
  ClientH := ClientHeight;
  H := Height;
  if Value <> nil then
    Check(tq_form_set_menu(Handle, Value.Handle))
  else
    Check(tq_form_set_menu(Handle, 0));
  { The client keeps its size: the window grows or shrinks by the bar. A Height read from a stream holds the bar
    already, so that a form saved with its menu loads as large as it was. }
  if (csLoading in ComponentState) and not FClientHeightLoaded then
  begin
    TakeSizeFromWidget;
    SetBounds(Left, Top, Width, H);
  end
  else
    SetClientHeight(ClientH);
end;

procedure TCustomForm.SetClientHeight(Value: Integer);
begin
  if csLoading in ComponentState then
    FClientHeightLoaded := True;
  inherited SetClientHeight(Value);
end;

procedure TCustomForm.SetClientWidth(Value: Integer);
begin
  if csLoading in ComponentState then
    FClientWidthLoaded := True;
  inherited SetClientWidth(Value);
end;

function TCustomForm.IsClientSizeStored: Boolean;
begin
  Result := FClientSizeStored;
end;

function TCustomForm.IsFormSizeStored: Boolean;
begin
  Result := not FClientSizeStored;
end;

procedure TCustomForm.SetMenu(Value: TMainMenu);
begin
  if FMenu = Value then
    Exit;
  if FMenu <> nil then
    FMenu.RemoveFreeNotification(Self);
  FMenu := Value;
  if Value <> nil then
    Value.FreeNotification(Self);
  ShowMenuBar(Value);
end;

procedure TCustomForm.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if Operation = opRemove then
  begin
    { A menu tells of its going while its bar is still there, so that the window can take the bar off. }
    if AComponent = FMenu then
    begin
      FMenu := nil;
      if not (csDestroying in ComponentState) then
        ShowMenuBar(nil);
    end;
    if AComponent = FActiveControl then
      FActiveControl := nil;
  end;
end;

class function TCustomForm.FreeNotifiedNotification: CodePointer;
begin
  Result := @TCustomForm.Notification;
end;

procedure TCustomForm.ValidateRename(AComponent: TComponent; const CurName, NewName: string);
var
  Entry: Integer;
begin
  { The checks of TComponent, with the owned names looked up instead of searched. A component about to be
    inserted or just removed has no owner; one of a frame the form holds has the frame. }
  if FNames = nil then
    FNames := TFPHashList.Create;
  if (AComponent <> nil) and (CompareText(CurName, NewName) <> 0) and (AComponent.Owner = Self) and
    (NewName <> '') and (FNames.Find(UpperCase(NewName)) <> nil) then
    raise EComponentError.CreateFmt(SDuplicateName, [NewName]);
  if (csDesigning in ComponentState) and (Owner <> nil) then
    TComponentAccess(Owner).ValidateRename(AComponent, CurName, NewName);
  if (AComponent = nil) or not ((AComponent.Owner = Self) or (AComponent.Owner = nil)) then
    Exit;
  { The table goes with the form: a form that frees its components keeps it as it is. }
  if (csDestroying in ComponentState) and (NewName = '') then
    Exit;
  { A name that goes keeps its entry, emptied, since taking an entry out rebuilds the whole table: deleting many
    components would grow with the square of their count. The empty entries go all at once when they outnumber the
    components, so that a batch of deletions costs one rebuild per halving. }
  if CurName <> '' then
  begin
    Entry := FNames.FindIndexOf(UpperCase(CurName));
    if (Entry >= 0) and (FNames[Entry] = Pointer(AComponent)) then
    begin
      FNames[Entry] := nil;
      if FNames.Count > 2 * ComponentCount + 64 then
        FNames.Pack;
    end;
  end;
  if NewName <> '' then
  begin
    Entry := FNames.FindIndexOf(UpperCase(NewName));
    if Entry < 0 then
      FNames.Add(UpperCase(NewName), AComponent)
    else if FNames[Entry] = nil then
      FNames[Entry] := AComponent;
  end;
end;

procedure TCustomForm.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  { First what has no parent of its own (menus, timers, dialogs), then the controls. }
  for I := 0 to ComponentCount - 1 do
    if not Components[I].HasParent then
      Proc(Components[I]);
  inherited GetChildren(Proc, Root);
end;

procedure TCustomForm.Loaded;
begin
  FClientSizeStored := FClientHeightLoaded or FClientWidthLoaded;
  FClientHeightLoaded := False;
  FClientWidthLoaded := False;
  inherited Loaded;
  if FActiveControl <> nil then
    SetActiveControl(FActiveControl);
end;

{ TCustomFrame }

constructor TCustomFrame.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  SetBounds(0, 0, 320, 240);
  if (ClassType <> TFrame) and not (csDesigning in ComponentState) then
    if not InitInheritedComponent(Self, TFrame) then
      raise EResNotFound.CreateFmt('The frame %s has no form data: its resource %s is missing',
        [ClassName, UpperCase(ClassName)]);
end;

class function TScrollingWinControl.WidgetKind: Int32;
begin
  Result := TQ_SCROLLBOX;
end;

constructor TScrollBox.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  SetBounds(0, 0, 185, 41);
end;

class function TCustomFrame.WidgetKind: Int32;
begin
  Result := TQ_CUSTOM;
end;

procedure TCustomFrame.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  inherited GetChildren(Proc, Root);
  if Root = Self then
    for I := 0 to ComponentCount - 1 do
      if not Components[I].HasParent then
        Proc(Components[I]);
end;

{ Resources }

function ReadFormResource(Instance: TComponent; AClass: TClass): Boolean;
var
  Name: string;
  Stream: TResourceStream;
begin
  Name := UpperCase(AClass.ClassName);
  if FindResource(HInstance, PChar(Name), PChar(RT_RCDATA)) = 0 then
    Exit(False);
  Stream := TResourceStream.Create(HInstance, Name, PChar(RT_RCDATA));
  try
    try
      Stream.ReadComponent(Instance);
    except
      on E: Exception do
        raise EFilerError.CreateFmt('The form data of %s cannot be read (at byte %d of %d): %s',
          [AClass.ClassName, Stream.Position, Stream.Size, E.Message]);
    end;
  finally
    Stream.Free;
  end;
  Result := True;
end;

{ Reads the resources of the class and of its ancestors below the root ancestor, the oldest first, so that an
  inherited form gets its ancestor's controls before its own. }
function InitResourceComponent(Instance: TComponent; RootAncestor: TClass): Boolean;

  function InitClass(AClass: TClass): Boolean;
  begin
    Result := False;
    if (AClass = TComponent) or (AClass = RootAncestor) or (AClass = nil) then
      Exit;
    Result := InitClass(AClass.ClassParent);
    Result := ReadFormResource(Instance, AClass) or Result;
  end;

begin
  Result := InitClass(Instance.ClassType);
end;

{ TApplication }

procedure RunSynchronized(Data: Pointer); cdecl;
begin
  try
    CheckSynchronize;
  except
    HandleCallbackException(Application);
  end;
end;

constructor TApplication.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FShowHint := True;
end;

destructor TApplication.Destroy;
begin
  Classes.WakeMainThread := nil;
  inherited Destroy;
end;

procedure TApplication.WakeMainThread(Sender: TObject);
begin
  { From a worker thread: the queued call runs the synchronized methods on the main thread. }
  tq_queue_call(@RunSynchronized, nil);
end;

procedure RunIdle(Data: Pointer); cdecl;
begin
  try
    if Application <> nil then
      Application.Idle;
  except
    HandleCallbackException(Application);
  end;
end;

procedure TApplication.Initialize;
var
  Name: string;
begin
  StartBridge;
  Name := Title;
  Check(tq_set_application_name(TextPtr(Name), Length(Name)));
  Check(tq_set_idle_handler(@RunIdle, nil));
  Classes.WakeMainThread := WakeMainThread;
end;

procedure TApplication.UpdateActions;
var
  I, J: Integer;
  Form: TComponent;
begin
  for I := 0 to Screen.FForms.Count - 1 do
  begin
    Form := TComponent(Screen.FForms[I]);
    for J := 0 to Form.ComponentCount - 1 do
      if Form.Components[J] is TBasicAction then
        TBasicAction(Form.Components[J]).Update;
  end;
end;

procedure TApplication.Idle;
var
  Done: Boolean;
begin
  UpdateActions;
  Done := True;
  if Assigned(FOnIdle) then
    FOnIdle(Self, Done);
end;

procedure TApplication.CreateForm(InstanceClass: TComponentClass; out Reference);
var
  Instance: TComponent;
begin
  Instance := TComponent(InstanceClass.NewInstance);
  { The reference is set before the constructor runs, so that OnCreate can use it. }
  TComponent(Reference) := Instance;
  try
    Instance.Create(Self);
  except
    TComponent(Reference) := nil;
    raise;
  end;
  if (FMainForm = nil) and (Instance is TForm) then
    FMainForm := TForm(Instance);
end;

procedure TApplication.Run;
var
  Code: Int32;
begin
  Initialize;
  if FTerminated then
    Exit;
  FRunning := True;
  try
    if FMainForm <> nil then
      FMainForm.Visible := True;
    CheckSynchronize;
    while not FTerminated do
    begin
      Check(tq_run(Code));
      CheckSynchronize;
    end;
  finally
    FRunning := False;
  end;
end;

procedure TApplication.Terminate;
begin
  FTerminated := True;
  tq_quit(0);
end;

procedure TApplication.ProcessMessages;
begin
  Check(tq_process_messages);
  CheckSynchronize;
end;

procedure TApplication.HandleException(Sender: TObject);
begin
  if ExceptObject is EAbort then
    Exit;
  if not (ExceptObject is Exception) then
  begin
    SysUtils.ShowException(ExceptObject, ExceptAddr);
    Exit;
  end;
  if Assigned(FOnException) then
    FOnException(Sender, Exception(ExceptObject))
  else
    ShowException(Exception(ExceptObject));
end;

procedure TApplication.ShowException(E: Exception);
var
  Text, Caption: string;
  Pressed: Int32;
begin
  Caption := Title;
  Text := E.Message;
  if (Text <> '') and not (Text[Length(Text)] in ['.', '!', '?']) then
    Text := Text + '.';
  WriteLn(StdErr, E.ClassName, ': ', E.Message);
  if tq_message_box(0, TQ_MSG_ERROR, TextPtr(Caption), TextPtr(Text), 1 shl 2, Pressed) <> TQ_OK then
    WriteLn(StdErr, 'The error could not be shown in a window.');
end;

procedure TApplication.BringToFront;
begin
  if FMainForm <> nil then
    FMainForm.BringToFront;
end;

function TApplication.MessageBox(const Text, Caption: string; Flags: Longint): Integer;
var
  Pressed: Int32;
  Shown: string;
begin
  Shown := Caption;
  if Shown = '' then
    Shown := Title;
  Check(tq_message_box(0, TQ_MSG_INFORMATION, TextPtr(Shown), TextPtr(Text), 1 shl 2, Pressed));
  Result := mrOk;
end;

procedure TApplication.SetTitle(const Value: string);
var
  Name: string;
begin
  FTitle := Value;
  StartBridge;
  Name := Title;
  Check(tq_set_application_name(TextPtr(Name), Length(Name)));
end;

function TApplication.GetTitle: string;
begin
  Result := FTitle;
  if Result = '' then
    Result := ChangeFileExt(ExtractFileName(ParamStr(0)), '');
end;

function TApplication.GetExeName: string;
begin
  Result := ParamStr(0);
end;

{ TScreen }

constructor TScreen.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FForms := TList.Create;
end;

destructor TScreen.Destroy;
begin
  FForms.Free;
  inherited Destroy;
end;

function TScreen.GetWidth: Integer;
var
  W, H: Int32;
begin
  StartBridge;
  Check(tq_screen_size(W, H));
  Result := W;
end;

function TScreen.GetHeight: Integer;
var
  W, H: Int32;
begin
  StartBridge;
  Check(tq_screen_size(W, H));
  Result := H;
end;

function TScreen.GetPixelsPerInch: Integer;
var
  PPI: Int32;
begin
  StartBridge;
  Check(tq_screen_ppi(PPI));
  Result := PPI;
end;

function TScreen.GetFormCount: Integer;
begin
  Result := FForms.Count;
end;

function TScreen.GetForm(Index: Integer): TForm;
begin
  Result := TForm(FForms[Index]);
end;

function TScreen.GetActiveForm: TForm;
var
  I: Integer;
  Focused: Int32;
begin
  for I := 0 to FForms.Count - 1 do
    if (tq_has_focus(TForm(FForms[I]).Handle, Focused) = TQ_OK) and (Focused <> 0) then
      Exit(TForm(FForms[I]));
  Result := nil;
end;

procedure FreeApplication;
begin
  Classes.WakeMainThread := nil;
  tq_set_idle_handler(nil, nil);
  FreeAndNil(Application);
  Releasing.Clear;
  FreeAndNil(Screen);
  if not HostedBridge then
    tq_finalize;
end;

{ The forms and data modules of the program by name: what another form's links and the reading of an inherited
  form find, as the streaming of Classes asks for them. }
function FindGlobalForm(const Name: string): TComponent;
var
  I: Integer;
begin
  Result := nil;
  if Name = '' then
    Exit;
  if Screen <> nil then
    for I := 0 to Screen.FormCount - 1 do
      if SameText(Screen.Forms[I].Name, Name) then
        Exit(Screen.Forms[I]);
  if Application <> nil then
    for I := 0 to Application.ComponentCount - 1 do
      if SameText(Application.Components[I].Name, Name) then
        Exit(Application.Components[I]);
end;

initialization
  Releasing := TList.Create;
  Screen := TScreen.Create(nil);
  Application := TApplication.Create(nil);
  CallbackExceptionHandler := Application.HandleException;
  RegisterInitComponentHandler(TComponent, @InitResourceComponent);
  RegisterClasses([TForm, TFrame, TDataModule, TScrollBox]);
  RegisterFindGlobalComponentProc(@FindGlobalForm);
finalization
  UnregisterFindGlobalComponentProc(@FindGlobalForm);
  CallbackExceptionHandler := nil;
  FreeApplication;
  Releasing.Free;
end.
