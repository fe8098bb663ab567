{ The common controls: page controls with their tab sheets, track bars, progress bars, up-downs, status bars and
  tool bars with their buttons. }
unit ComCtrls;

interface

uses
  Tessel, TesselQt, Classes, SysUtils, Types, Graphics, Controls, StdCtrls;

type
  TTabSheet = class;

  TTabChangingEvent = procedure(Sender: TObject; var AllowChange: Boolean) of object;

  { Pages on tabs: its tab sheets are its pages, in their order, and ActivePage is the one shown. }
  TPageControl = class(TWinControl)
  private
    FPages: TList;
    FOnChange: TNotifyEvent;
    FOnChanging: TTabChangingEvent;
    FActivePageIndex: Integer;
    { While the program changes the pages, the widget's reports of it are no user's choice. }
    FQuiet: Integer;
    function GetPage(Index: Integer): TTabSheet;
    function GetPageCount: Integer;
    function GetActivePage: TTabSheet;
    procedure SetActivePage(Value: TTabSheet);
    function GetActivePageIndex: Integer;
    procedure SetActivePageIndex(Value: Integer);
  protected
    class function WidgetKind: Int32; override;
    procedure InsertControl(AControl: TControl); override;
    procedure RemoveControl(AControl: TControl); override;
    procedure Select(Index: Integer); override;
    procedure Loaded; override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure SelectNextPage(GoForward: Boolean);
    property ActivePageIndex: Integer read GetActivePageIndex write SetActivePageIndex;
    property PageCount: Integer read GetPageCount;
    property Pages[Index: Integer]: TTabSheet read GetPage;
  published
    property ActivePage: TTabSheet read GetActivePage write SetActivePage;
    property Align;
    property Anchors;
    property Enabled;
    property Font;
    property Hint;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
    property OnChanging: TTabChangingEvent read FOnChanging write FOnChanging;
    property OnEnter;
    property OnExit;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
  end;

  { One page of a page control; its caption is the tab's. The page control gives it its place. }
  TTabSheet = class(TWinControl)
  private
    FPageControl: TPageControl;
    FOnShow, FOnHide: TNotifyEvent;
    function GetPageIndex: Integer;
    procedure SetPageIndex(Value: Integer);
    procedure SetPageControl(Value: TPageControl);
  protected
    class function WidgetKind: Int32; override;
    procedure HandleEvent(var Event: TTqEvent); override;
    procedure ReadState(Reader: TReader); override;
  public
    destructor Destroy; override;
    procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer); override;
    property PageControl: TPageControl read FPageControl write SetPageControl;
  published
    property Caption;
    property Enabled;
    property Font;
    property Hint;
    property PageIndex: Integer read GetPageIndex write SetPageIndex stored False;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Tag;
    property OnEnter;
    property OnExit;
    property OnHide: TNotifyEvent read FOnHide write FOnHide;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnResize;
    property OnShow: TNotifyEvent read FOnShow write FOnShow;
  end;

  TTrackBarOrientation = (trHorizontal, trVertical);
  TUDOrientation = (udHorizontal, udVertical);
  TProgressBarOrientation = (pbHorizontal, pbVertical);

  { A position within a range, which the widget keeps; OnChange follows every change of it. }
  TRangeControl = class(TWinControl)
  private
    FMin, FMax: Integer;
    FOnChange: TNotifyEvent;
    procedure SetMin(Value: Integer);
    procedure SetMax(Value: Integer);
    function GetPosition: Integer;
    procedure SetPosition(Value: Integer);
  protected
    FStep: Integer;
    procedure ApplyRange; virtual;
    procedure Change; override;
    property Max: Integer read FMax write SetMax;
    property Min: Integer read FMin write SetMin default 0;
    property Position: Integer read GetPosition write SetPosition default 0;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TTrackBar = class(TRangeControl)
  private
    FOrientation: TTrackBarOrientation;
    FFrequency: Integer;
    procedure SetOrientation(Value: TTrackBarOrientation);
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align;
    property Anchors;
    property Enabled;
    property Frequency: Integer read FFrequency write FFrequency default 1;
    property Hint;
    property Max default 10;
    property Min;
    property Orientation: TTrackBarOrientation read FOrientation write SetOrientation default trHorizontal;
    property ParentShowHint;
    property PopupMenu;
    property Position;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnChange;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyUp;
  end;

  TProgressBar = class(TRangeControl)
  private
    FOrientation: TProgressBarOrientation;
    procedure SetOrientation(Value: TProgressBarOrientation);
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
    procedure StepIt;
    procedure StepBy(Delta: Integer);
  published
    property Align;
    property Anchors;
    property Enabled;
    property Hint;
    property Max default 100;
    property Min;
    property Orientation: TProgressBarOrientation read FOrientation write SetOrientation default pbHorizontal;
    property ParentShowHint;
    property Position;
    property ShowHint;
    property Step: Integer read FStep write FStep default 10;
    property Tag;
    property Visible;
  end;

  { Arrows that step a number up and down; with an Associate, that control's text shows the number. }
  TUpDown = class(TRangeControl)
  private
    FAssociate: TWinControl;
    FIncrement: Integer;
    FOrientation: TUDOrientation;
    procedure SetAssociate(Value: TWinControl);
    procedure SetIncrement(Value: Integer);
  protected
    class function WidgetKind: Int32; override;
    procedure ApplyRange; override;
    procedure Change; override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Anchors;
    property Associate: TWinControl read FAssociate write SetAssociate;
    property Enabled;
    property Hint;
    property Increment: Integer read FIncrement write SetIncrement default 1;
    property Max default 100;
    property Min;
    property Orientation: TUDOrientation read FOrientation write FOrientation default udVertical;
    property ParentShowHint;
    property Position;
    property ShowHint;
    property TabOrder;
    property TabStop;
    property Tag;
    property Visible;
    property OnChange;
    property OnEnter;
    property OnExit;
  end;

  { The bar at the bottom of a form that shows one line of text. }
  TStatusBar = class(TWinControl)
  private
    FSimplePanel: Boolean;
    FSizeGrip: Boolean;
    function GetSimpleText: string;
    procedure SetSimpleText(const Value: string);
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align default alBottom;
    property Anchors;
    property Color;
    property Font;
    property Hint;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property SimplePanel: Boolean read FSimplePanel write FSimplePanel default True;
    property SimpleText: string read GetSimpleText write SetSimpleText;
    property SizeGrip: Boolean read FSizeGrip write FSizeGrip default True;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnResize;
  end;

  TToolButtonStyle = (tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider);

  { A row of tool buttons along the top of a form. }
  TToolBar = class(TWinControl)
  private
    FButtonWidth, FButtonHeight: Integer;
    FFlat, FShowCaptions: Boolean;
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align default alTop;
    property Anchors;
    property ButtonHeight: Integer read FButtonHeight write FButtonHeight default 22;
    property ButtonWidth: Integer read FButtonWidth write FButtonWidth default 23;
    property Color;
    property Enabled;
    property Flat: Boolean read FFlat write FFlat default True;
    property Font;
    property Hint;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowCaptions: Boolean read FShowCaptions write FShowCaptions default False;
    property ShowHint;
    property Tag;
    property Visible;
    property OnClick;
    property OnResize;
  end;

  { A button of a tool bar. tbsCheck keeps it down; with Grouped, the checked ones of a run of buttons are one. }
  TToolButton = class(TGraphicControl)
  private
    FStyle: TToolButtonStyle;
    FDown, FGrouped, FAllowAllUp: Boolean;
    FImageIndex: Integer;
    procedure SetDown(Value: Boolean);
    procedure SetStyle(Value: TToolButtonStyle);
    procedure ShowDown;
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
    procedure Click; override;
  published
    property Action;
    property AllowAllUp: Boolean read FAllowAllUp write FAllowAllUp default False;
    property Caption;
    property Down: Boolean read FDown write SetDown default False;
    property Enabled;
    property Grouped: Boolean read FGrouped write FGrouped default False;
    property Hint;
    property ImageIndex: Integer read FImageIndex write FImageIndex default -1;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Style: TToolButtonStyle read FStyle write SetStyle default tbsButton;
    property Tag;
    property Visible;
    property OnClick;
  end;

implementation

{ TPageControl }

constructor TPageControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FPages := TList.Create;
  FActivePageIndex := -1;
  TabStop := True;
  SetBounds(0, 0, 289, 193);
end;

destructor TPageControl.Destroy;
var
  I: Integer;
begin
  for I := 0 to FPages.Count - 1 do
    TTabSheet(FPages[I]).FPageControl := nil;
  inherited Destroy;
  FPages.Free;
end;

class function TPageControl.WidgetKind: Int32;
begin
  Result := TQ_PAGECONTROL;
end;

procedure TPageControl.InsertControl(AControl: TControl);
begin
  if not (AControl is TTabSheet) then
    raise EInvalidOperation.CreateFmt('Only tab sheets go on a page control, not a %s', [AControl.ClassName]);
  Inc(FQuiet);
  try
    inherited InsertControl(AControl);
  finally
    Dec(FQuiet);
  end;
  FPages.Add(AControl);
  TTabSheet(AControl).FPageControl := Self;
end;

procedure TPageControl.RemoveControl(AControl: TControl);
begin
  FPages.Remove(AControl);
  if AControl is TTabSheet then
    TTabSheet(AControl).FPageControl := nil;
  Inc(FQuiet);
  try
    inherited RemoveControl(AControl);
  finally
    Dec(FQuiet);
  end;
end;

procedure TPageControl.GetChildren(Proc: TGetChildProc; Root: TComponent);
var
  I: Integer;
begin
  { Pages are written in their order on the tabs. }
  for I := 0 to FPages.Count - 1 do
    if TTabSheet(FPages[I]).Owner = Root then
      Proc(TTabSheet(FPages[I]));
end;

function TPageControl.GetPage(Index: Integer): TTabSheet;
begin
  Result := TTabSheet(FPages[Index]);
end;

function TPageControl.GetPageCount: Integer;
begin
  Result := FPages.Count;
end;

function TPageControl.GetActivePageIndex: Integer;
var
  Index: Int32;
begin
  Check(tq_get_index(FHandle, Index));
  Result := Index;
end;

procedure TPageControl.SetActivePageIndex(Value: Integer);
begin
  if csLoading in ComponentState then
  begin
    FActivePageIndex := Value;
    Exit;
  end;
  if (Value < 0) or (Value >= FPages.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  Inc(FQuiet);
  try
    Check(tq_set_index(FHandle, Value));
  finally
    Dec(FQuiet);
  end;
end;

function TPageControl.GetActivePage: TTabSheet;
var
  Index: Integer;
begin
  Index := GetActivePageIndex;
  if (Index >= 0) and (Index < FPages.Count) then
    Result := TTabSheet(FPages[Index])
  else
    Result := nil;
end;

procedure TPageControl.SetActivePage(Value: TTabSheet);
begin
  if Value = nil then
    Exit;
  if csLoading in ComponentState then
  begin
    FActivePageIndex := FPages.IndexOf(Value);
    Exit;
  end;
  if Value.FPageControl <> Self then
    raise EInvalidOperation.CreateFmt('The tab sheet %s is not on %s', [Value.Name, Name]);
  SetActivePageIndex(FPages.IndexOf(Value));
end;

procedure TPageControl.SelectNextPage(GoForward: Boolean);
var
  Index: Integer;
begin
  if FPages.Count = 0 then
    Exit;
  Index := ActivePageIndex;
  if GoForward then
    Index := (Index + 1) mod FPages.Count
  else
    Index := (Index + FPages.Count - 1) mod FPages.Count;
  ActivePageIndex := Index;
end;

procedure TPageControl.Select(Index: Integer);
begin
  if (FQuiet = 0) and Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TPageControl.Loaded;
begin
  inherited Loaded;
  if (FActivePageIndex >= 0) and (FActivePageIndex < FPages.Count) then
    SetActivePageIndex(FActivePageIndex);
  FActivePageIndex := -1;
end;

{ TTabSheet }

destructor TTabSheet.Destroy;
begin
  if FPageControl <> nil then
    Parent := nil;
  inherited Destroy;
end;

class function TTabSheet.WidgetKind: Int32;
begin
  Result := TQ_TABSHEET;
end;

procedure TTabSheet.SetBounds(ALeft, ATop, AWidth, AHeight: Integer);
begin
  { On a page control the page control places the sheet. }
  if FPageControl = nil then
    inherited SetBounds(ALeft, ATop, AWidth, AHeight);
end;

procedure TTabSheet.HandleEvent(var Event: TTqEvent);
begin
  case Event.Kind of
    TQ_EV_SHOW:
      if Assigned(FOnShow) then
        FOnShow(Self);
    TQ_EV_HIDE:
      if Assigned(FOnHide) then
        FOnHide(Self);
  else
    inherited HandleEvent(Event);
  end;
end;

procedure TTabSheet.ReadState(Reader: TReader);
begin
  inherited ReadState(Reader);
  if Reader.Parent is TPageControl then
    PageControl := TPageControl(Reader.Parent);
end;

procedure TTabSheet.SetPageControl(Value: TPageControl);
begin
  Parent := Value;
end;

function TTabSheet.GetPageIndex: Integer;
begin
  if FPageControl <> nil then
    Result := FPageControl.FPages.IndexOf(Self)
  else
    Result := -1;
end;

procedure TTabSheet.SetPageIndex(Value: Integer);
var
  Control: TPageControl;
  I: Integer;
  Sheets: TList;
  Active: TTabSheet;
begin
  Control := FPageControl;
  if (Control = nil) or (Value = PageIndex) then
    Exit;
  if (Value < 0) or (Value >= Control.FPages.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  { The bridge adds a page at the end: the pages from the new place on go again, in their new order. }
  Active := Control.ActivePage;
  Sheets := TList.Create;
  Inc(Control.FQuiet);
  try
    Sheets.Assign(Control.FPages);
    Sheets.Move(Sheets.IndexOf(Self), Value);
    for I := 0 to Sheets.Count - 1 do
      TTabSheet(Sheets[I]).Parent := nil;
    for I := 0 to Sheets.Count - 1 do
      TTabSheet(Sheets[I]).Parent := Control;
    if Active <> nil then
      Control.ActivePage := Active;
  finally
    Dec(Control.FQuiet);
    Sheets.Free;
  end;
end;

{ TRangeControl }

constructor TRangeControl.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMax := 100;
end;

procedure TRangeControl.ApplyRange;
begin
  Check(tq_set_range(FHandle, FMin, FMax, 0));
end;

procedure TRangeControl.SetMin(Value: Integer);
begin
  FMin := Value;
  if FMax < Value then
    FMax := Value;
  ApplyRange;
end;

procedure TRangeControl.SetMax(Value: Integer);
begin
  FMax := Value;
  if FMin > Value then
    FMin := Value;
  ApplyRange;
end;

function TRangeControl.GetPosition: Integer;
var
  Value: Int32;
begin
  Check(tq_get_position(FHandle, Value));
  Result := Value;
end;

procedure TRangeControl.SetPosition(Value: Integer);
begin
  if Value < FMin then
    Value := FMin;
  if Value > FMax then
    Value := FMax;
  Check(tq_set_position(FHandle, Value));
end;

procedure TRangeControl.Change;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

{ TTrackBar }

constructor TTrackBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMax := 10;
  FFrequency := 1;
  TabStop := True;
  SetBounds(0, 0, 150, 45);
  ApplyRange;
end;

class function TTrackBar.WidgetKind: Int32;
begin
  Result := TQ_TRACKBAR;
end;

procedure TTrackBar.SetOrientation(Value: TTrackBarOrientation);
begin
  if FOrientation = Value then
    Exit;
  FOrientation := Value;
  Check(tq_set_orientation(FHandle, Ord(Value = trVertical)));
  if not (csLoading in ComponentState) then
    SetBounds(FLeft, FTop, FHeight, FWidth);
end;

{ TProgressBar }

constructor TProgressBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FStep := 10;
  SetBounds(0, 0, 150, 17);
  ApplyRange;
end;

class function TProgressBar.WidgetKind: Int32;
begin
  Result := TQ_PROGRESSBAR;
end;

procedure TProgressBar.SetOrientation(Value: TProgressBarOrientation);
begin
  FOrientation := Value;
  Check(tq_set_orientation(FHandle, Ord(Value = pbVertical)));
end;

procedure TProgressBar.StepIt;
begin
  StepBy(FStep);
end;

procedure TProgressBar.StepBy(Delta: Integer);
var
  Value: Integer;
begin
  { Past the end it starts again from the beginning. }
  Value := Position + Delta;
  if Value > FMax then
    Value := FMin + (Value - FMax);
  Position := Value;
end;

{ TUpDown }

constructor TUpDown.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FIncrement := 1;
  FOrientation := udVertical;
  SetBounds(0, 0, 17, 23);
  ApplyRange;
end;

class function TUpDown.WidgetKind: Int32;
begin
  Result := TQ_UPDOWN;
end;

procedure TUpDown.ApplyRange;
begin
  Check(tq_set_range(FHandle, FMin, FMax, FIncrement));
end;

procedure TUpDown.SetIncrement(Value: Integer);
begin
  if Value < 1 then
    Value := 1;
  FIncrement := Value;
  ApplyRange;
end;

procedure TUpDown.SetAssociate(Value: TWinControl);
begin
  if FAssociate <> nil then
    FAssociate.RemoveFreeNotification(Self);
  FAssociate := Value;
  if Value <> nil then
  begin
    Value.FreeNotification(Self);
    if Value is TCustomEdit then
      TCustomEdit(Value).Text := IntToStr(Position);
  end;
end;

procedure TUpDown.Change;
begin
  if FAssociate is TCustomEdit then
    TCustomEdit(FAssociate).Text := IntToStr(Position);
  inherited Change;
end;

procedure TUpDown.Notification(AComponent: TComponent; Operation: TOperation);
begin
  inherited Notification(AComponent, Operation);
  if (Operation = opRemove) and (AComponent = FAssociate) then
    FAssociate := nil;
end;

{ TStatusBar }

constructor TStatusBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FSimplePanel := True;
  FSizeGrip := True;
  SetBounds(0, 0, 185, 23);
  Align := alBottom;
end;

class function TStatusBar.WidgetKind: Int32;
begin
  Result := TQ_STATUSBAR;
end;

function TStatusBar.GetSimpleText: string;
begin
  Result := '';
  Check(tq_get_text(FHandle, @PutString, @Result));
end;

procedure TStatusBar.SetSimpleText(const Value: string);
begin
  Check(tq_set_text(FHandle, TextPtr(Value), Length(Value)));
end;

{ TToolBar }

constructor TToolBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FButtonWidth := 23;
  FButtonHeight := 22;
  FFlat := True;
  SetBounds(0, 0, 150, 29);
  Align := alTop;
end;

class function TToolBar.WidgetKind: Int32;
begin
  Result := TQ_TOOLBAR;
end;

{ TToolButton }

constructor TToolButton.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FImageIndex := -1;
  SetBounds(0, 0, 23, 22);
end;

class function TToolButton.WidgetKind: Int32;
begin
  Result := TQ_TOOLBUTTON;
end;

procedure TToolButton.ShowDown;
begin
  Check(tq_set_checked(FHandle, Ord(FDown)));
end;

procedure TToolButton.SetStyle(Value: TToolButtonStyle);
begin
  FStyle := Value;
  if Value in [tbsSeparator, tbsDivider] then
    SetBounds(FLeft, FTop, 8, FHeight);
end;

procedure TToolButton.SetDown(Value: Boolean);
var
  I: Integer;
  Other: TControl;
begin
  if FStyle <> tbsCheck then
    Value := False;
  FDown := Value;
  ShowDown;
  if not (Value and FGrouped) or (Parent = nil) then
    Exit;
  { The buttons of a group are the grouped check buttons next to each other. }
  for I := 0 to Parent.ControlCount - 1 do
  begin
    Other := Parent.Controls[I];
    if (Other <> Self) and (Other is TToolButton) and TToolButton(Other).FGrouped and
      (TToolButton(Other).FStyle = tbsCheck) and TToolButton(Other).FDown then
    begin
      TToolButton(Other).FDown := False;
      TToolButton(Other).ShowDown;
    end;
  end;
end;

procedure TToolButton.Click;
begin
  if FStyle = tbsCheck then
  begin
    if FGrouped and FDown and not FAllowAllUp then
      ShowDown
    else
      SetDown(not FDown);
  end
  else
    ShowDown;
  inherited Click;
end;

initialization
  RegisterClasses([TPageControl, TTabSheet, TTrackBar, TProgressBar, TUpDown, TStatusBar, TToolBar, TToolButton]);
end.
