{ The controls of gestures: a recorder on which a new gesture is drawn, a preview that shows a gesture's path
  (animated, if asked) and recognises what is drawn on it, and a list view of gestures. }
unit GestureCtrls;

interface

uses
  Classes, SysUtils, Types, Math, Graphics, Controls, ExtCtrls, ComCtrls, Gestures;

type
  TGestureRecordedEvent = procedure(Sender: TObject; RecordedGesture: TCustomGestureCollectionItem) of object;

  { Records a gesture drawn with either mouse button; a stroke long enough becomes a gesture with normalised
    points, handed to OnGestureRecorded and freed after it. }
  TGestureRecorder = class(TCustomControl)
  private
    FStroke: TGesturePointArray;
    FRecording: Boolean;
    FGestureColor: TColor;
    FGestureLineWidth: Integer;
    FOnGestureRecorded: TGestureRecordedEvent;
    procedure SetGestureColor(Value: TColor);
    procedure SetGestureLineWidth(Value: Integer);
  protected
    procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure MouseMove(Shift: TShiftState; X, Y: Integer); override;
    procedure MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure Paint; override;
    procedure TextChanged; override;
  public
    constructor Create(AOwner: TComponent); override;
    { Ends a stroke as the mouse button's release does: answers whether it became a gesture. }
    function FinishStroke: Boolean;
    property Stroke: TGesturePointArray read FStroke;
  published
    property Align;
    property Anchors;
    property Caption;
    property Color;
    property Enabled;
    property Font;
    property GestureColor: TColor read FGestureColor write SetGestureColor default clBlue;
    property GestureLineWidth: Integer read FGestureLineWidth write SetGestureLineWidth default 3;
    property Hint;
    property ParentColor default False;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property Visible;
    property OnGestureRecorded: TGestureRecordedEvent read FOnGestureRecorded write FOnGestureRecorded;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { Shows a gesture's path in a square of at most PreviewSize pixels, its start marked, a dot running along it
    while Animated. What is drawn on it is matched against the gestures of its Touch, and OnGesture hears the
    result: the gesture's identifier, or gidNone when nothing matched. }
  TGesturePreview = class(TCustomControl)
  private
    FGesture: TGestureCollectionItem;
    FAnimated: Boolean;
    FAnimating: Boolean;
    FStep: Integer;
    FTimer: TTimer;
    FFrameGesture: Boolean;
    FGestureColor: TColor;
    FStartPointColor: TColor;
    FPreviewSize: Integer;
    FLegendOffset: Integer;
    FStroke: TGesturePointArray;
    FDrawing: Boolean;
    procedure SetGesture(Value: TCustomGestureCollectionItem);
    function GetGesture: TCustomGestureCollectionItem;
    procedure SetAnimated(Value: Boolean);
    procedure SetFrameGesture(Value: Boolean);
    procedure SetPreviewSize(Value: Integer);
    procedure SetLegendOffset(Value: Integer);
    procedure Tick(Sender: TObject);
    function PathRect: TRect;
  protected
    procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure MouseMove(Shift: TShiftState; X, Y: Integer); override;
    procedure MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure Paint; override;
    procedure Loaded; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { The path as it is drawn: scaled into the preview square and placed in the control. }
    function DisplayPoints: TGesturePointArray;
    procedure StartAnimation;
    procedure PauseAnimation;
    procedure StopAnimation;
    { Matches a finished stroke against the Touch gestures and reports it to OnGesture. }
    procedure TestStroke(const Points: TGesturePointArray);
    property Animating: Boolean read FAnimating;
    property AnimationStep: Integer read FStep;
    { A copy of the gesture shown; nil shows none. }
    property Gesture: TCustomGestureCollectionItem read GetGesture write SetGesture;
    property LegendOffset: Integer read FLegendOffset write SetLegendOffset;
  published
    property Align;
    property Anchors;
    property Animated: Boolean read FAnimated write SetAnimated default True;
    property Color;
    property Enabled;
    property Font;
    property FrameGesture: Boolean read FFrameGesture write SetFrameGesture default True;
    property GestureColor: TColor read FGestureColor write FGestureColor default clNavy;
    property Hint;
    property ParentColor default False;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property PreviewSize: Integer read FPreviewSize write SetPreviewSize default 150;
    property ShowHint;
    property StartPointColor: TColor read FStartPointColor write FStartPointColor default clGreen;
    property Visible;
    property OnMouseDown;
    property OnMouseMove;
    property OnMouseUp;
  end;

  { A group of a gesture list view: rows of one group stand together, in the order of the groups. }
  TGestureListGroup = class(TCollectionItem)
  private
    FHeader: string;
    FGroupID: Integer;
  protected
    function GetDisplayName: string; override;
  public
    constructor Create(ACollection: TCollection); override;
  published
    property GroupID: Integer read FGroupID write FGroupID;
    property Header: string read FHeader write FHeader;
  end;

  { A report list of gestures: the display name in the first column, the identifier in the second. }
  TGestureListView = class(TCustomListView)
  private
    FGroups: TOwnedCollection;
    FRows: TList;
    FRowGroups: TList;
    procedure SetGroups(Value: TOwnedCollection);
    function GroupOrder(GroupID: Integer): Integer;
    function GroupOfRow(Item: TListItem): Integer;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function AddGesture(AGesture: TCustomGestureCollectionItem; GroupID: Integer = -1): TListItem;
    function GestureOf(Item: TListItem): TCustomGestureCollectionItem;
    function FindGesture(ID: TGestureID): TListItem;
    procedure ClearGestures;
  published
    property Align;
    property Anchors;
    property Color;
    property Columns;
    property Enabled;
    property Font;
    property Groups: TOwnedCollection read FGroups write SetGroups;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property ViewStyle default vsReport;
    property Visible;
    property OnClick;
    property OnDblClick;
    property OnSelectItem;
  end;

implementation

{ TGestureRecorder }

constructor TGestureRecorder.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FGestureColor := clBlue;
  FGestureLineWidth := 3;
  ParentColor := False;
  Color := clWindow;
  SetBounds(Left, Top, 200, 200);
end;

procedure TGestureRecorder.SetGestureColor(Value: TColor);
begin
  FGestureColor := Value;
  Invalidate;
end;

procedure TGestureRecorder.SetGestureLineWidth(Value: Integer);
begin
  FGestureLineWidth := Max(Value, 1);
  Invalidate;
end;

procedure TGestureRecorder.TextChanged;
begin
  Invalidate;
end;

procedure TGestureRecorder.MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  inherited MouseDown(Button, Shift, X, Y);
  if (Button = mbMiddle) or not Enabled then
    Exit;
  FRecording := True;
  FStroke := nil;
  SetLength(FStroke, 1);
  FStroke[0] := Point(X, Y);
  Invalidate;
end;

procedure TGestureRecorder.MouseMove(Shift: TShiftState; X, Y: Integer);
begin
  inherited MouseMove(Shift, X, Y);
  if not FRecording or (FStroke[High(FStroke)] = Point(X, Y)) then
    Exit;
  SetLength(FStroke, Length(FStroke) + 1);
  FStroke[High(FStroke)] := Point(X, Y);
  Invalidate;
end;

procedure TGestureRecorder.MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  inherited MouseUp(Button, Shift, X, Y);
  if FRecording then
  begin
    MouseMove(Shift, X, Y);
    FinishStroke;
  end;
end;

function TGestureRecorder.FinishStroke: Boolean;
var
  Recorded: TGestureCollectionItem;
begin
  FRecording := False;
  Result := (Length(FStroke) >= 3) and (PathLength(FStroke) >= MinStrokeLength);
  if Result then
  begin
    Recorded := TGestureCollectionItem.Create(nil);
    try
      Recorded.Points := TGestureEngine.GetRecognizer.NormalizePoints(FStroke);
      if Assigned(FOnGestureRecorded) then
        FOnGestureRecorded(Self, Recorded);
    finally
      Recorded.Free;
    end;
  end;
  FStroke := nil;
  Invalidate;
end;

procedure TGestureRecorder.Paint;
var
  Size: TSize;
begin
  Canvas.Brush.Color := Color;
  Canvas.FillRect(ClientRect);
  if (Length(FStroke) = 0) and (Caption <> '') then
  begin
    Size := Canvas.TextExtent(Caption);
    Canvas.TextOut((ClientWidth - Size.cx) div 2, (ClientHeight - Size.cy) div 2, Caption);
  end;
  if Length(FStroke) > 1 then
  begin
    Canvas.Pen.Color := FGestureColor;
    Canvas.Pen.Width := FGestureLineWidth;
    Canvas.Polyline(FStroke);
    Canvas.Pen.Width := 1;
  end;
  inherited Paint;
end;

{ TGesturePreview }

constructor TGesturePreview.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FAnimated := True;
  FFrameGesture := True;
  FGestureColor := clNavy;
  FStartPointColor := clGreen;
  FPreviewSize := 150;
  ParentColor := False;
  Color := clWindow;
  FTimer := TTimer.Create(Self);
  FTimer.Enabled := False;
  FTimer.Interval := 40;
  FTimer.OnTimer := Tick;
  SetBounds(Left, Top, 200, 200);
end;

destructor TGesturePreview.Destroy;
begin
  FGesture.Free;
  inherited Destroy;
end;

procedure TGesturePreview.Loaded;
begin
  inherited Loaded;
  if FAnimated and (FGesture <> nil) then
    StartAnimation;
end;

function TGesturePreview.GetGesture: TCustomGestureCollectionItem;
begin
  Result := FGesture;
end;

procedure TGesturePreview.SetGesture(Value: TCustomGestureCollectionItem);
var
  Data: TStandardGestureData;
begin
  FreeAndNil(FGesture);
  if Value <> nil then
  begin
    FGesture := TGestureCollectionItem.Create(nil);
    FGesture.Assign(Value);
    { A standard gesture named only by its identifier is shown with the table's path. }
    if (Length(FGesture.Points) = 0) and FindStandardGesture(FGesture.GestureID, Data) then
      FGesture.Points := Data.Points;
  end;
  FStep := 0;
  if FAnimated and (FGesture <> nil) and not (csLoading in ComponentState) then
    StartAnimation
  else if FGesture = nil then
    StopAnimation;
  Invalidate;
end;

procedure TGesturePreview.SetAnimated(Value: Boolean);
begin
  FAnimated := Value;
  if not Value then
    StopAnimation
  else if (FGesture <> nil) and not (csLoading in ComponentState) then
    StartAnimation;
end;

procedure TGesturePreview.SetFrameGesture(Value: Boolean);
begin
  FFrameGesture := Value;
  Invalidate;
end;

procedure TGesturePreview.SetPreviewSize(Value: Integer);
begin
  FPreviewSize := Max(Value, 8);
  Invalidate;
end;

procedure TGesturePreview.SetLegendOffset(Value: Integer);
begin
  FLegendOffset := Value;
  Invalidate;
end;

procedure TGesturePreview.StartAnimation;
begin
  if (FGesture = nil) or (csDesigning in ComponentState) then
    Exit;
  FAnimating := True;
  FTimer.Enabled := True;
end;

procedure TGesturePreview.PauseAnimation;
begin
  FAnimating := False;
  FTimer.Enabled := False;
end;

procedure TGesturePreview.StopAnimation;
begin
  PauseAnimation;
  FStep := 0;
  Invalidate;
end;

procedure TGesturePreview.Tick(Sender: TObject);
begin
  if FGesture = nil then
  begin
    StopAnimation;
    Exit;
  end;
  { The dot runs the path in SampleCount steps, rests a few at its end, and starts again. }
  FStep := (FStep + 1) mod (TGestureRecognizer.SampleCount + 8);
  Invalidate;
end;

function TGesturePreview.PathRect: TRect;
var
  Size: Integer;
begin
  Size := Max(Min(FPreviewSize, Min(ClientWidth, ClientHeight) - 20), 8);
  Result := Bounds((ClientWidth - Size) div 2, (ClientHeight - Size) div 2, Size, Size);
end;

function TGesturePreview.DisplayPoints: TGesturePointArray;
var
  Area: TRect;
  I: Integer;
begin
  Result := nil;
  if FGesture = nil then
    Exit;
  Area := PathRect;
  Result := ScaleGesturePoints(FGesture.Points, Area.Right - Area.Left);
  for I := 0 to High(Result) do
    Result[I] := Point(Result[I].X + Area.Left, Result[I].Y + Area.Top);
end;

procedure TGesturePreview.Paint;
var
  Shown, Steps: TGesturePointArray;
  Area: TRect;
  Legend: string;
  At: TPoint;
begin
  Canvas.Brush.Color := Color;
  Canvas.FillRect(ClientRect);
  Shown := DisplayPoints;
  if Length(Shown) > 0 then
  begin
    Area := PathRect;
    if FFrameGesture then
    begin
      Canvas.Pen.Color := clSilver;
      Canvas.Brush.Style := bsClear;
      Canvas.Rectangle(Area.Left - 6, Area.Top - 6, Area.Right + 6, Area.Bottom + 6);
      Canvas.Brush.Style := bsSolid;
    end;
    Canvas.Pen.Color := FGestureColor;
    Canvas.Pen.Width := 2;
    Canvas.Polyline(Shown);
    Canvas.Pen.Width := 1;
    Canvas.Pen.Color := FStartPointColor;
    Canvas.Brush.Color := FStartPointColor;
    Canvas.Ellipse(Shown[0].X - 5, Shown[0].Y - 5, Shown[0].X + 6, Shown[0].Y + 6);
    { The legend: a start marker and its text, at the top. }
    Canvas.Ellipse(4 + FLegendOffset, 6, 14 + FLegendOffset, 16);
    if goUniDirectional in FGesture.Options then
      Legend := SStartPoint
    else
      Legend := SStartPoints;
    Canvas.Brush.Style := bsClear;
    Canvas.TextOut(24 + FLegendOffset, 0, Legend);
    Canvas.Brush.Style := bsSolid;
    if FAnimating and (FStep < TGestureRecognizer.SampleCount) then
    begin
      Steps := TGestureEngine.GetRecognizer.PreparePoints(FGesture.Points, FGesture.Points, 0, 0);
      Steps := ScaleGesturePoints(Steps, Area.Right - Area.Left);
      At := Steps[FStep * Length(Steps) div TGestureRecognizer.SampleCount];
      At := Point(At.X + Area.Left, At.Y + Area.Top);
      Canvas.Pen.Color := clRed;
      Canvas.Brush.Color := clRed;
      Canvas.Ellipse(At.X - 4, At.Y - 4, At.X + 5, At.Y + 5);
    end;
  end;
  if Length(FStroke) > 1 then
  begin
    Canvas.Pen.Color := clBlue;
    Canvas.Pen.Width := 3;
    Canvas.Polyline(FStroke);
    Canvas.Pen.Width := 1;
  end;
  inherited Paint;
end;

procedure TGesturePreview.MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  inherited MouseDown(Button, Shift, X, Y);
  { The right button's strokes are the Touch's own; the left one's are drawn here. }
  if (Button <> mbLeft) or not Enabled then
    Exit;
  FDrawing := True;
  FStroke := nil;
  SetLength(FStroke, 1);
  FStroke[0] := Point(X, Y);
end;

procedure TGesturePreview.MouseMove(Shift: TShiftState; X, Y: Integer);
begin
  inherited MouseMove(Shift, X, Y);
  if not FDrawing or (FStroke[High(FStroke)] = Point(X, Y)) then
    Exit;
  SetLength(FStroke, Length(FStroke) + 1);
  FStroke[High(FStroke)] := Point(X, Y);
  Invalidate;
end;

procedure TGesturePreview.MouseUp(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
var
  Drawn: TGesturePointArray;
begin
  inherited MouseUp(Button, Shift, X, Y);
  if not FDrawing or (Button <> mbLeft) then
    Exit;
  MouseMove(Shift, X, Y);
  FDrawing := False;
  Drawn := FStroke;
  FStroke := nil;
  Invalidate;
  if (Length(Drawn) >= 3) and (PathLength(Drawn) >= MinStrokeLength) then
    TestStroke(Drawn);
end;

procedure TGesturePreview.TestStroke(const Points: TGesturePointArray);
var
  Info: TGestureEventInfo;
  Handled: Boolean;
begin
  if not Touch.Recognize(Points, Info) then
    Info.GestureID := gidNone;
  if Length(Points) > 0 then
    Info.Location := Points[High(Points)];
  Info.Flags := [gfEnd];
  Handled := False;
  DoGesture(Info, Handled);
end;

{ TGestureListGroup }

constructor TGestureListGroup.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FGroupID := ID;
end;

function TGestureListGroup.GetDisplayName: string;
begin
  Result := FHeader;
  if Result = '' then
    Result := inherited GetDisplayName;
end;

{ TGestureListView }

constructor TGestureListView.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FGroups := TOwnedCollection.Create(Self, TGestureListGroup);
  FRows := TList.Create;
  FRowGroups := TList.Create;
  ViewStyle := vsReport;
  TabStop := True;
end;

destructor TGestureListView.Destroy;
begin
  FRowGroups.Free;
  FRows.Free;
  FGroups.Free;
  inherited Destroy;
end;

procedure TGestureListView.SetGroups(Value: TOwnedCollection);
begin
  FGroups.Assign(Value);
end;

function TGestureListView.GroupOrder(GroupID: Integer): Integer;
var
  I: Integer;
begin
  for I := 0 to FGroups.Count - 1 do
    if TGestureListGroup(FGroups.Items[I]).GroupID = GroupID then
      Exit(I);
  Result := FGroups.Count;
end;

function TGestureListView.GroupOfRow(Item: TListItem): Integer;
var
  I: Integer;
begin
  I := FRows.IndexOf(Item);
  if I < 0 then
    Result := -1
  else
    Result := PtrInt(FRowGroups[I]);
end;

function TGestureListView.AddGesture(AGesture: TCustomGestureCollectionItem; GroupID: Integer): TListItem;
var
  At, I: Integer;
begin
  if AGesture = nil then
    raise EArgumentException.Create('There is no gesture to list');
  { Rows deleted since are forgotten before a new one may take their place. }
  for I := FRows.Count - 1 downto 0 do
    if Items.IndexOf(TListItem(FRows[I])) < 0 then
    begin
      FRows.Delete(I);
      FRowGroups.Delete(I);
    end;
  { The row goes after the last one of its group and of the groups before it. }
  At := Items.Count;
  while (At > 0) and (GroupOrder(GroupOfRow(Items[At - 1])) > GroupOrder(GroupID)) do
    Dec(At);
  Result := Items.Insert(At);
  FRows.Add(Result);
  FRowGroups.Add(Pointer(PtrInt(GroupID)));
  Result.Caption := AGesture.DisplayName;
  Result.SubItems.Add(GestureIDText(AGesture.GestureID));
  Result.Data := AGesture;
end;

function TGestureListView.GestureOf(Item: TListItem): TCustomGestureCollectionItem;
begin
  if Item = nil then
    Result := nil
  else
    Result := TCustomGestureCollectionItem(Item.Data);
end;

function TGestureListView.FindGesture(ID: TGestureID): TListItem;
var
  I: Integer;
begin
  for I := 0 to Items.Count - 1 do
    if (Items[I].Data <> nil) and (TCustomGestureCollectionItem(Items[I].Data).GestureID = ID) then
      Exit(Items[I]);
  Result := nil;
end;

procedure TGestureListView.ClearGestures;
begin
  Items.Clear;
  FRows.Clear;
  FRowGroups.Clear;
end;

initialization
  RegisterClasses([TGestureRecorder, TGesturePreview, TGestureListView, TGestureListGroup]);
end.
