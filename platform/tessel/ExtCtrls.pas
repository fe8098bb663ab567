{ More controls: panels, bevels, shapes, paint boxes, images, splitters, radio groups and timers. The painted ones
  draw themselves on their canvas while the bridge paints them. }
unit ExtCtrls;

interface

uses
  Tessel, TesselQt, TesselTypes, Classes, SysUtils, Types, Graphics, Controls, StdCtrls;

type
  TPanelBevel = TBevelCut;
  TBevelStyle = (bsLowered, bsRaised);
  TBevelShape = (bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);
  TShapeType = (stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);

  { A raised or lowered area that holds other controls, with a caption in its middle. }
  TCustomPanel = class(TCustomControl)
  private
    FBevelInner, FBevelOuter: TPanelBevel;
    FBevelWidth: TBevelWidth;
    FAlignment: TAlignment;
    procedure SetBevelInner(Value: TPanelBevel);
    procedure SetBevelOuter(Value: TPanelBevel);
    procedure SetBevelWidth(Value: TBevelWidth);
    procedure ApplyFrame;
  protected
    class function WidgetKind: Int32; override;
    property Alignment: TAlignment read FAlignment write FAlignment default taCenter;
    property BevelInner: TPanelBevel read FBevelInner write SetBevelInner default bvNone;
    property BevelOuter: TPanelBevel read FBevelOuter write SetBevelOuter default bvRaised;
    property BevelWidth: TBevelWidth read FBevelWidth write SetBevelWidth default 1;
  public
    constructor Create(AOwner: TComponent); override;
  end;

  TPanel = class(TCustomPanel)
  published
    property Align;
    property Alignment;
    property Anchors;
    property BevelInner;
    property BevelOuter;
    property BevelWidth;
    property Caption;
    property Color;
    property Cursor;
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
    property OnPaint;
    property OnResize;
  end;

  { A line or frame, drawn lowered or raised, that groups controls for the eye. }
  TBevel = class(TGraphicControl)
  private
    FShape: TBevelShape;
    FStyle: TBevelStyle;
    procedure SetShape(Value: TBevelShape);
    procedure SetStyle(Value: TBevelStyle);
  protected
    procedure Paint; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align;
    property Anchors;
    property Hint;
    property ParentShowHint;
    property Shape: TBevelShape read FShape write SetShape default bsBox;
    property ShowHint;
    property Style: TBevelStyle read FStyle write SetStyle default bsLowered;
    property Tag;
    property Visible;
  end;

  { A rectangle, ellipse or rounded rectangle, outlined with its pen and filled with its brush. }
  TShape = class(TGraphicControl)
  private
    FShape: TShapeType;
    FPen: TPen;
    FBrush: TBrush;
    procedure SetShape(Value: TShapeType);
    procedure SetPen(Value: TPen);
    procedure SetBrush(Value: TBrush);
    procedure StyleChanged(Sender: TObject);
  protected
    procedure Paint; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Align;
    property Anchors;
    property Brush: TBrush read FBrush write SetBrush;
    property Enabled;
    property Hint;
    property ParentShowHint;
    property Pen: TPen read FPen write SetPen;
    property Shape: TShapeType read FShape write SetShape default stRectangle;
    property ShowHint;
    property Tag;
    property Visible;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { Draws what its OnPaint handler paints on its canvas. }
  TPaintBox = class(TGraphicControl)
  private
    FOnPaint: TNotifyEvent;
  protected
    procedure Paint; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align;
    property Anchors;
    property Color;
    property Cursor;
    property Enabled;
    property Font;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
    property OnPaint: TNotifyEvent read FOnPaint write FOnPaint;
    property OnResize;
  end;

  { Shows a picture, at its top left, centred or stretched. }
  TImage = class(TGraphicControl)
  private
    FPicture: TPicture;
    FStretch, FCenter, FProportional, FAutoSize: Boolean;
    procedure SetPicture(Value: TPicture);
    procedure SetStretch(Value: Boolean);
    procedure SetCenter(Value: Boolean);
    procedure SetProportional(Value: Boolean);
    procedure SetAutoSize(Value: Boolean);
    procedure PictureChanged(Sender: TObject);
  protected
    class function WidgetKind: Int32; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Align;
    property Anchors;
    property AutoSize: Boolean read FAutoSize write SetAutoSize default False;
    property Center: Boolean read FCenter write SetCenter default False;
    property Cursor;
    property Enabled;
    property Hint;
    property ParentShowHint;
    property Picture: TPicture read FPicture write SetPicture;
    property PopupMenu;
    property Proportional: Boolean read FProportional write SetProportional default False;
    property ShowHint;
    property Stretch: Boolean read FStretch write SetStretch default False;
    property Tag;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { A bar between an aligned control and the rest: dragging it resizes that control. }
  TSplitter = class(TGraphicControl)
  private
    FMinSize: Integer;
    FDragStart: TPoint;
    FDragging: Boolean;
    FOnMoved: TNotifyEvent;
    function FindTarget: TControl;
    procedure UpdateOrientation;
  protected
    class function WidgetKind: Int32; override;
    procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure MouseMove(Shift: TShiftState; X, Y: Integer); override;
    procedure MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure RequestAlign; override;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Align default alLeft;
    property Color;
    property Cursor;
    property MinSize: Integer read FMinSize write FMinSize default 30;
    property ParentColor;
    property Visible;
    property Width default 3;
    property OnMoved: TNotifyEvent read FOnMoved write FOnMoved;
  end;

  { A group box of radio buttons, one for each of its items; ItemIndex is the checked one. }
  TCustomRadioGroup = class(TCustomGroupBox)
  private
    FItems: TStrings;
    FButtons: TList;
    FItemIndex: Integer;
    FColumns: Integer;
    FUpdating: Boolean;
    procedure SetItems(Value: TStrings);
    procedure SetItemIndex(Value: Integer);
    procedure SetColumns(Value: Integer);
    procedure ItemsChanged(Sender: TObject);
    procedure ButtonClick(Sender: TObject);
    procedure ArrangeButtons;
  protected
    procedure Loaded; override;
    procedure Resize; override;
    property Columns: Integer read FColumns write SetColumns default 1;
    property ItemIndex: Integer read FItemIndex write SetItemIndex default -1;
    property Items: TStrings read FItems write SetItems;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property Buttons: TList read FButtons;
  end;

  TRadioGroup = class(TCustomRadioGroup)
  published
    property Align;
    property Anchors;
    property Caption;
    property Color;
    property Columns;
    property Enabled;
    property Font;
    property Hint;
    property ItemIndex;
    property Items;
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
    property OnEnter;
    property OnExit;
  end;

  { Runs OnTimer every Interval milliseconds while enabled, on the main thread. }
  TTimer = class(TComponent)
  private
    FHandle: TTqHandle;
    FEnabled: Boolean;
    FInterval: Cardinal;
    FOnTimer: TNotifyEvent;
    procedure SetEnabled(Value: Boolean);
    procedure SetInterval(Value: Cardinal);
    procedure SetOnTimer(Value: TNotifyEvent);
    procedure UpdateTimer;
  protected
    procedure Timer; virtual;
    procedure Loaded; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    property Handle: TTqHandle read FHandle;
  published
    property Enabled: Boolean read FEnabled write SetEnabled default True;
    property Interval: Cardinal read FInterval write SetInterval default 1000;
    property OnTimer: TNotifyEvent read FOnTimer write SetOnTimer;
  end;

implementation

const
  { The bridge's frames: 0 none, 1 raised, 2 lowered. }
  FrameOf: array[TBevelCut] of Int32 = (0, 2, 1, 0);

{ TCustomPanel }

constructor TCustomPanel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FBevelOuter := bvRaised;
  FBevelWidth := 1;
  FAlignment := taCenter;
  FColor := clBtnFace;
  ControlStyle := ControlStyle + [csSetCaption];
  SetBounds(0, 0, 185, 41);
  ApplyFrame;
end;

class function TCustomPanel.WidgetKind: Int32;
begin
  Result := TQ_PANEL;
end;

procedure TCustomPanel.ApplyFrame;
begin
  Check(tq_set_frame(FHandle, FrameOf[FBevelOuter], FrameOf[FBevelInner], FBevelWidth));
end;

procedure TCustomPanel.SetBevelInner(Value: TPanelBevel);
begin
  FBevelInner := Value;
  ApplyFrame;
end;

procedure TCustomPanel.SetBevelOuter(Value: TPanelBevel);
begin
  FBevelOuter := Value;
  ApplyFrame;
end;

procedure TCustomPanel.SetBevelWidth(Value: TBevelWidth);
begin
  FBevelWidth := Value;
  ApplyFrame;
end;

{ TBevel }

constructor TBevel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  SetBounds(0, 0, 50, 50);
end;

procedure TBevel.SetShape(Value: TBevelShape);
begin
  FShape := Value;
  Invalidate;
end;

procedure TBevel.SetStyle(Value: TBevelStyle);
begin
  FStyle := Value;
  Invalidate;
end;

procedure TBevel.Paint;
var
  Dark, Light: TColor;
  W, H: Integer;

  procedure Line(X1, Y1, X2, Y2: Integer; Color: TColor);
  begin
    Canvas.Pen.Color := Color;
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
  end;

begin
  if FShape = bsSpacer then
    Exit;
  if FStyle = bsLowered then
  begin
    Dark := clBtnShadow;
    Light := clBtnHighlight;
  end
  else
  begin
    Dark := clBtnHighlight;
    Light := clBtnShadow;
  end;
  W := Width;
  H := Height;
  Canvas.Pen.Width := 1;
  case FShape of
    bsBox:
      begin
        Line(0, 0, W - 1, 0, Dark);
        Line(0, 0, 0, H - 1, Dark);
        Line(W - 1, 0, W - 1, H - 1, Light);
        Line(0, H - 1, W, H - 1, Light);
      end;
    bsFrame:
      begin
        Canvas.Brush.Style := bsClear;
        Canvas.Pen.Color := Dark;
        Canvas.Rectangle(0, 0, W - 1, H - 1);
        Canvas.Pen.Color := Light;
        Canvas.Rectangle(1, 1, W, H);
      end;
    bsTopLine:
      begin
        Line(0, 0, W, 0, Dark);
        Line(0, 1, W, 1, Light);
      end;
    bsBottomLine:
      begin
        Line(0, H - 2, W, H - 2, Dark);
        Line(0, H - 1, W, H - 1, Light);
      end;
    bsLeftLine:
      begin
        Line(0, 0, 0, H, Dark);
        Line(1, 0, 1, H, Light);
      end;
    bsRightLine:
      begin
        Line(W - 2, 0, W - 2, H, Dark);
        Line(W - 1, 0, W - 1, H, Light);
      end;
  end;
end;

{ TShape }

constructor TShape.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FPen := TPen.Create;
  FPen.OnChange := StyleChanged;
  FBrush := TBrush.Create;
  FBrush.OnChange := StyleChanged;
  SetBounds(0, 0, 65, 65);
end;

destructor TShape.Destroy;
begin
  inherited Destroy;
  FPen.Free;
  FBrush.Free;
end;

procedure TShape.StyleChanged(Sender: TObject);
begin
  Invalidate;
end;

procedure TShape.SetShape(Value: TShapeType);
begin
  FShape := Value;
  Invalidate;
end;

procedure TShape.SetPen(Value: TPen);
begin
  FPen.Assign(Value);
end;

procedure TShape.SetBrush(Value: TBrush);
begin
  FBrush.Assign(Value);
end;

procedure TShape.Paint;
var
  X, Y, W, H, Half: Integer;
begin
  Canvas.Pen := FPen;
  Canvas.Brush := FBrush;
  { The pen's width lies inside the control. }
  Half := FPen.Width div 2;
  X := Half;
  Y := Half;
  W := Width - FPen.Width + 1;
  H := Height - FPen.Width + 1;
  if FPen.Width = 0 then
  begin
    Dec(W);
    Dec(H);
  end;
  if FShape in [stSquare, stRoundSquare, stCircle] then
  begin
    if W < H then
    begin
      Inc(Y, (H - W) div 2);
      H := W;
    end
    else
    begin
      Inc(X, (W - H) div 2);
      W := H;
    end;
  end;
  case FShape of
    stRectangle, stSquare: Canvas.Rectangle(X, Y, X + W, Y + H);
    stRoundRect, stRoundSquare:
      if W < H then
        Canvas.RoundRect(X, Y, X + W, Y + H, W div 4, W div 4)
      else
        Canvas.RoundRect(X, Y, X + W, Y + H, H div 4, H div 4);
    stEllipse, stCircle: Canvas.Ellipse(X, Y, X + W, Y + H);
  end;
end;

{ TPaintBox }

constructor TPaintBox.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  SetBounds(0, 0, 105, 105);
end;

procedure TPaintBox.Paint;
begin
  if Assigned(FOnPaint) then
    FOnPaint(Self);
end;

{ TImage }

constructor TImage.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FPicture := TPicture.Create;
  FPicture.OnChange := PictureChanged;
  SetBounds(0, 0, 105, 105);
end;

destructor TImage.Destroy;
begin
  inherited Destroy;
  FPicture.Free;
end;

class function TImage.WidgetKind: Int32;
begin
  Result := TQ_IMAGE;
end;

procedure TImage.PictureChanged(Sender: TObject);
var
  Flags: Int32;
  Image: TTqHandle;
begin
  Flags := 0;
  if FStretch then Flags := Flags or TQ_IMAGE_STRETCH;
  if FCenter then Flags := Flags or TQ_IMAGE_CENTER;
  if FProportional then Flags := Flags or TQ_IMAGE_PROPORTIONAL;
  Image := 0;
  if (FPicture.Graphic <> nil) and not FPicture.Graphic.Empty then
    Image := FPicture.Graphic.ImageHandle;
  Check(tq_image_view(FHandle, Image, Flags));
  if FAutoSize and (Image <> 0) then
    SetBounds(FLeft, FTop, FPicture.Width, FPicture.Height);
end;

procedure TImage.SetPicture(Value: TPicture);
begin
  FPicture.Assign(Value);
end;

procedure TImage.SetStretch(Value: Boolean);
begin
  FStretch := Value;
  PictureChanged(Self);
end;

procedure TImage.SetCenter(Value: Boolean);
begin
  FCenter := Value;
  PictureChanged(Self);
end;

procedure TImage.SetProportional(Value: Boolean);
begin
  FProportional := Value;
  PictureChanged(Self);
end;

procedure TImage.SetAutoSize(Value: Boolean);
begin
  FAutoSize := Value;
  PictureChanged(Self);
end;

{ TSplitter }

constructor TSplitter.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FMinSize := 30;
  FAlign := alLeft;
  SetBounds(0, 0, 3, 100);
  UpdateOrientation;
end;

class function TSplitter.WidgetKind: Int32;
begin
  Result := TQ_SPLITTER;
end;

procedure TSplitter.UpdateOrientation;
begin
  Check(tq_set_orientation(FHandle, Ord(FAlign in [alLeft, alRight])));
end;

procedure TSplitter.RequestAlign;
begin
  UpdateOrientation;
  inherited RequestAlign;
end;

{ The control it resizes: the visible one aligned to the same side that touches it. }
function TSplitter.FindTarget: TControl;
var
  I: Integer;
  Control: TControl;
  Touches: Boolean;
begin
  Result := nil;
  if Parent = nil then
    Exit;
  for I := 0 to Parent.ControlCount - 1 do
  begin
    Control := Parent.Controls[I];
    if (Control = Self) or not Control.Visible or (Control.Align <> Align) then
      Continue;
    case Align of
      alLeft: Touches := Control.Left + Control.Width = Left;
      alRight: Touches := Control.Left = Left + Width;
      alTop: Touches := Control.Top + Control.Height = Top;
      alBottom: Touches := Control.Top = Top + Height;
    else
      Touches := False;
    end;
    if Touches then
      Exit(Control);
  end;
end;

procedure TSplitter.MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  inherited MouseDown(Button, Shift, X, Y);
  if Button <> mbLeft then
    Exit;
  FDragging := True;
  FDragStart := ClientToScreen(Point(X, Y));
end;

procedure TSplitter.MouseMove(Shift: TShiftState; X, Y: Integer);
var
  Target: TControl;
  Now: TPoint;
  Delta, Size: Integer;
begin
  inherited MouseMove(Shift, X, Y);
  if not FDragging then
    Exit;
  Target := FindTarget;
  if Target = nil then
    Exit;
  Now := ClientToScreen(Point(X, Y));
  case Align of
    alLeft: Delta := Now.X - FDragStart.X;
    alRight: Delta := FDragStart.X - Now.X;
    alTop: Delta := Now.Y - FDragStart.Y;
    alBottom: Delta := FDragStart.Y - Now.Y;
  else
    Exit;
  end;
  if Align in [alLeft, alRight] then
    Size := Target.Width + Delta
  else
    Size := Target.Height + Delta;
  if Size < FMinSize then
    Size := FMinSize;
  if Align in [alLeft, alRight] then
  begin
    Delta := Size - Target.Width;
    Target.Width := Size;
  end
  else
  begin
    Delta := Size - Target.Height;
    Target.Height := Size;
  end;
  case Align of
    alLeft: Inc(FDragStart.X, Delta);
    alRight: Dec(FDragStart.X, Delta);
    alTop: Inc(FDragStart.Y, Delta);
    alBottom: Dec(FDragStart.Y, Delta);
  end;
end;

procedure TSplitter.MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  inherited MouseUp(Button, Shift, X, Y);
  if FDragging and (Button = mbLeft) then
  begin
    FDragging := False;
    if Assigned(FOnMoved) then
      FOnMoved(Self);
  end;
end;

{ TCustomRadioGroup }

constructor TCustomRadioGroup.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FButtons := TList.Create;
  FItems := TStringList.Create;
  TStringList(FItems).OnChange := ItemsChanged;
  FItemIndex := -1;
  FColumns := 1;
  SetBounds(0, 0, 185, 105);
end;

destructor TCustomRadioGroup.Destroy;
begin
  TStringList(FItems).OnChange := nil;
  { The buttons are children: the container frees them. }
  inherited Destroy;
  FButtons.Free;
  FItems.Free;
end;

procedure TCustomRadioGroup.SetItems(Value: TStrings);
begin
  FItems.Assign(Value);
end;

procedure TCustomRadioGroup.ItemsChanged(Sender: TObject);
var
  Button: TRadioButton;
  I: Integer;
begin
  if csDestroying in ComponentState then
    Exit;
  FUpdating := True;
  try
    while FButtons.Count > FItems.Count do
    begin
      TObject(FButtons.Last).Free;
      FButtons.Delete(FButtons.Count - 1);
    end;
    while FButtons.Count < FItems.Count do
    begin
      Button := TRadioButton.Create(Self);
      Button.OnClick := ButtonClick;
      Button.Parent := Self;
      FButtons.Add(Button);
    end;
    for I := 0 to FButtons.Count - 1 do
      TRadioButton(FButtons[I]).Caption := FItems[I];
    if FItemIndex >= FItems.Count then
      FItemIndex := -1;
    for I := 0 to FButtons.Count - 1 do
      TRadioButton(FButtons[I]).Checked := I = FItemIndex;
  finally
    FUpdating := False;
  end;
  ArrangeButtons;
end;

procedure TCustomRadioGroup.ArrangeButtons;
var
  Area: TRect;
  Rows, Row, Column, I, ColumnWidth, RowHeight: Integer;
begin
  if FButtons.Count = 0 then
    Exit;
  Area := ClientRect;
  AdjustClientRect(Area);
  Rows := (FButtons.Count + FColumns - 1) div FColumns;
  ColumnWidth := (Area.Right - Area.Left - 8) div FColumns;
  RowHeight := (Area.Bottom - Area.Top - 4) div Rows;
  for I := 0 to FButtons.Count - 1 do
  begin
    Column := I div Rows;
    Row := I mod Rows;
    TRadioButton(FButtons[I]).SetBounds(Area.Left + 8 + Column * ColumnWidth, Area.Top + 2 + Row * RowHeight,
      ColumnWidth, RowHeight);
  end;
end;

procedure TCustomRadioGroup.ButtonClick(Sender: TObject);
begin
  if FUpdating then
    Exit;
  if not TRadioButton(Sender).Checked then
    Exit;
  FItemIndex := FButtons.IndexOf(Sender);
  Click;
end;

procedure TCustomRadioGroup.SetItemIndex(Value: Integer);
var
  I: Integer;
begin
  if csLoading in ComponentState then
  begin
    FItemIndex := Value;
    Exit;
  end;
  if (Value < -1) or (Value >= FItems.Count) then
    raise EListError.CreateFmt('List index out of bounds (%d)', [Value]);
  if Value = FItemIndex then
    Exit;
  FItemIndex := Value;
  FUpdating := True;
  try
    for I := 0 to FButtons.Count - 1 do
      TRadioButton(FButtons[I]).Checked := I = Value;
  finally
    FUpdating := False;
  end;
  Click;
end;

procedure TCustomRadioGroup.SetColumns(Value: Integer);
begin
  if Value < 1 then
    Value := 1;
  FColumns := Value;
  ArrangeButtons;
end;

procedure TCustomRadioGroup.Loaded;
begin
  inherited Loaded;
  ItemsChanged(Self);
end;

procedure TCustomRadioGroup.Resize;
begin
  inherited Resize;
  ArrangeButtons;
end;

{ TTimer }

procedure TimerEvent(Context: Pointer; Sender: TTqHandle; Event: PTqEvent); cdecl;
begin
  try
    if (Event^.Kind = TQ_EV_TIMER) and not (csDestroying in TTimer(Context).ComponentState) then
      TTimer(Context).Timer;
  except
    HandleCallbackException(TObject(Context));
  end;
end;

constructor TTimer.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FEnabled := True;
  FInterval := 1000;
  StartBridge;
  Check(tq_timer_create(FHandle));
  Check(tq_set_handler(FHandle, @TimerEvent, Self));
  Check(tq_timer_set_interval(FHandle, FInterval));
end;

destructor TTimer.Destroy;
begin
  if FHandle <> 0 then
  begin
    tq_set_handler(FHandle, nil, nil);
    tq_destroy(FHandle);
  end;
  inherited Destroy;
end;

{ It runs while enabled, with an interval and a handler, once the form that holds it has been read. }
procedure TTimer.UpdateTimer;
begin
  Check(tq_set_enabled(FHandle, Ord(FEnabled and (FInterval > 0) and Assigned(FOnTimer) and
    not (csLoading in ComponentState) and not (csDesigning in ComponentState))));
end;

procedure TTimer.SetEnabled(Value: Boolean);
begin
  FEnabled := Value;
  UpdateTimer;
end;

procedure TTimer.SetInterval(Value: Cardinal);
begin
  if Value > High(Int32) then
    Value := High(Int32);
  FInterval := Value;
  Check(tq_timer_set_interval(FHandle, Int32(Value)));
  { Setting the interval starts the count anew. }
  UpdateTimer;
end;

procedure TTimer.SetOnTimer(Value: TNotifyEvent);
begin
  FOnTimer := Value;
  UpdateTimer;
end;

procedure TTimer.Loaded;
begin
  inherited Loaded;
  UpdateTimer;
end;

procedure TTimer.Timer;
begin
  if Assigned(FOnTimer) then
    FOnTimer(Self);
end;

initialization
  RegisterClasses([TPanel, TBevel, TShape, TPaintBox, TImage, TSplitter, TRadioGroup, TTimer]);
end.
