{ Gestures: the strokes a control reacts to, as items of collections, with their identifiers, the table of the
  standard gestures and the recognizer that matches a stroke against them.

  A gesture is a path of points in its own units, with the options and tolerances of its recognition. Identifiers
  tell the kind of a gesture: 1 to 34 are the standard gestures, 256 and above the interactive ones (zoom, pan,
  ...), -1 down to -512 the gestures recorded into a gesture manager, and below that those that code registers for
  the whole program. }
unit Gestures;

interface

uses
  Classes, SysUtils, Types, Math;

type
  TGestureID = type Integer;

  TGestureType = (gtStandard, gtRecorded, gtRegistered, gtNone);
  TGestureTypes = set of TGestureType;
  { Unidirectional: the stroke must run the way the gesture was drawn. Skew: width and height scale apart.
    Endpoint: the first and the last point must lie within the deviation. Rotate: the stroke may be turned by
    up to 30 degrees. }
  TGestureOption = (goUniDirectional, goSkew, goEndpoint, goRotate);
  TGestureOptions = set of TGestureOption;
  TGesturePointArray = array of TPoint;

  TStandardGesture = (sgLeft, sgRight, sgUp, sgDown, sgUpLeft, sgUpRight, sgDownLeft, sgDownRight, sgLeftUp,
    sgLeftDown, sgRightUp, sgRightDown, sgUpDown, sgDownUp, sgLeftRight, sgRightLeft, sgDiagonalUpLeft,
    sgDiagonalUpRight, sgDiagonalDownLeft, sgDiagonalDownRight, sgZigZag, sgTriangle, sgSquare, sgCheck, sgCircle,
    sgCircleCounter, sgSemicircleLeft, sgSemicircleRight, sgChevronUp, sgChevronDown, sgChevronLeft,
    sgChevronRight, sgWave, sgLoop);
  TStandardGestures = set of TStandardGesture;

  TInteractiveGesture = (igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap, igLongTap);
  TInteractiveGestures = set of TInteractiveGesture;

  TInteractiveGestureFlag = (gfBegin, gfInertia, gfEnd);
  TInteractiveGestureFlags = set of TInteractiveGestureFlag;

  { What a control's OnGesture receives. Location is in the control's coordinates; Angle and Distance carry the
    interactive gestures' measures. }
  TGestureEventInfo = record
    GestureID: TGestureID;
    Location: TPoint;
    Flags: TInteractiveGestureFlags;
    Angle: Double;
    Distance: Integer;
    { How much of the gesture the stroke matched, in per cent. }
    Likeness: Single;
  end;
  TGestureEvent = procedure(Sender: TObject; const EventInfo: TGestureEventInfo; var Handled: Boolean) of object;

const
  gidNone = 0;
  gidFirstStandard = 1;
  gidLastStandard = 34;
  gidBegin = 256;
  gidEnd = 257;
  gidPan = 258;
  gidZoom = 259;
  gidRotate = 260;
  gidTwoFingerTap = 261;
  gidPressAndTap = 262;
  gidLongTap = 263;
  gidFirstRecorded = -1;
  gidLastRecorded = -512;
  gidFirstRegistered = -513;
  gidLastRegistered = -1024;

  DefaultDeviation = 20;
  DefaultErrorMargin = 20;
  { The points of a gesture are normalised into a square of this edge. }
  GestureExtent = 100;
  { A stroke shorter than this, in pixels, is a click, not a gesture. }
  MinStrokeLength = 30;

type
  TCustomGestureCollectionItem = class(TCollectionItem)
  private
    FAction: TBasicAction;
    FDeviation: Integer;
    FErrorMargin: Integer;
    FGestureID: TGestureID;
    FName: string;
    FOptions: TGestureOptions;
    FPoints: TGesturePointArray;
    function GetPath: string;
    procedure SetPath(const Value: string);
    function StoresShape: Boolean;
    function IsDeviationStored: Boolean;
    function IsErrorMarginStored: Boolean;
    function IsOptionsStored: Boolean;
  protected
    function GetGestureType: TGestureType; virtual;
    function GetDisplayName: string; override;
    procedure SetAction(Value: TBasicAction); virtual;
    procedure SetGestureID(Value: TGestureID); virtual;
    procedure SetPoints(const Value: TGesturePointArray); virtual;
  public
    constructor Create(ACollection: TCollection); override;
    procedure Assign(Source: TPersistent); override;
    property Action: TBasicAction read FAction write SetAction;
    property Deviation: Integer read FDeviation write FDeviation stored IsDeviationStored default DefaultDeviation;
    property ErrorMargin: Integer read FErrorMargin write FErrorMargin stored IsErrorMarginStored
      default DefaultErrorMargin;
    property GestureID: TGestureID read FGestureID write SetGestureID default gidNone;
    property GestureType: TGestureType read GetGestureType;
    property Name: string read FName write FName;
    property Options: TGestureOptions read FOptions write FOptions stored IsOptionsStored default [];
    { The path as form files and the inspector hold it: 'x,y x,y ...'. }
    property Path: string read GetPath write SetPath stored StoresShape;
    property Points: TGesturePointArray read FPoints write SetPoints;
  end;
  TGestureItemClass = class of TCustomGestureCollectionItem;

  TGestureCollectionItem = class(TCustomGestureCollectionItem)
  published
    property Action;
    property Deviation;
    property ErrorMargin;
    property GestureID;
    property Name;
    property Options;
    property Path;
  end;

  TGestureCollection = class(TOwnedCollection)
  private
    FStandalone: Boolean;
    function GetItem(Index: Integer): TCustomGestureCollectionItem;
  protected
    { Whether the items' paths and tolerances go into streams: not where they only name a gesture kept
      elsewhere. }
    function StoresShapes: Boolean; virtual;
  public
    constructor Create(AOwner: TPersistent; AItemClass: TGestureItemClass); virtual;
    { A new item; outside a standalone collection, with the first free recorded identifier. }
    function AddGesture: TCustomGestureCollectionItem;
    function FindGesture(ID: TGestureID): TCustomGestureCollectionItem; overload;
    function FindGesture(const Name: string): TCustomGestureCollectionItem; overload;
    { The first recorded identifier from -1 downwards that no item has. }
    function GetUniqueGestureID: TGestureID;
    procedure RemoveGesture(ID: TGestureID);
    { A collection of its own, outside any gesture manager, as files of gestures read and write: the items keep
      the identifiers they come with. }
    property Standalone: Boolean read FStandalone write FStandalone;
    property Items[Index: Integer]: TCustomGestureCollectionItem read GetItem; default;
  end;

  { What a touch manager needs of a gesture manager, which lives in a unit above the controls. }
  TCustomGestureManager = class(TComponent)
  public
    { The gesture that a control's identifier stands for, with its path; nil when it has none. }
    function FindGesture(AControl: TComponent; ID: TGestureID): TCustomGestureCollectionItem; virtual; abstract;
    procedure SelectGesture(AControl: TComponent; ID: TGestureID); virtual; abstract;
    procedure UnselectGesture(AControl: TComponent; ID: TGestureID); virtual; abstract;
  end;

  TStandardGestureData = record
    Points: TGesturePointArray;
    GestureID: TGestureID;
    Options: TGestureOptions;
    Deviation: Integer;
    ErrorMargin: Integer;
  end;

  { Normalises, resamples and matches paths. One instance serves the program (TGestureEngine.GetRecognizer). }
  TGestureRecognizer = class
  public
    const SampleCount = 32;
    { The path moved to the origin and scaled, keeping its proportions, so that its larger side is GestureExtent;
      repeated points are dropped. }
    function NormalizePoints(const Points: TGesturePointArray): TGesturePointArray;
    { Points made ready for a match against Template: points nearer than a quarter of Deviation to the one kept
      before them are dropped as jitter, the rest normalised, turned by Rotation degrees about their centre and
      resampled to equal steps, four for each of the match's. }
    function PreparePoints(const Points, Template: TGesturePointArray; Deviation: Integer;
      Rotation: Integer): TGesturePointArray;
    { How much of the template the prepared points match, in per cent; 0 when it is less than 100 minus
      ErrorMargin, or when the options are not met. }
    function Match(const Prepared, Template: TGesturePointArray; Options: TGestureOptions; ID: TGestureID;
      Deviation, ErrorMargin: Integer): Single;
    { Prepares and matches in one, with the rotations that goRotate allows. }
    function Recognize(const Points: TGesturePointArray; Gesture: TCustomGestureCollectionItem): Single;
  end;

  TGestureEngine = class
  public
    class function GetRecognizer: TGestureRecognizer;
  end;

function GestureToIdent(Gesture: Longint; var Ident: string): Boolean;
function IdentToGesture(const Ident: string; var Gesture: Longint): Boolean;
{ The identifier's name, or its number when it has none. }
function GestureIDText(ID: TGestureID): string;
function IsStandardGesture(ID: TGestureID): Boolean;
function StandardGestureID(Gesture: TStandardGesture): TGestureID;
function StandardGestureName(ID: TGestureID): string;
function FindStandardGesture(ID: TGestureID; out Data: TStandardGestureData): Boolean;
function GestureTypeOf(ID: TGestureID): TGestureType;
{ The points fitted into a square of Size pixels, centred, keeping the proportions. }
function ScaleGesturePoints(const Points: TGesturePointArray; Size: Integer): TGesturePointArray;
function PathLength(const Points: TGesturePointArray): Double;
{ 'x,y x,y ...', as the table and the design library's callers write paths. }
function PointsFromText(const Text: string): TGesturePointArray;
function PointsToText(const Points: TGesturePointArray): string;

resourcestring
  SStartPoint = 'Start point';
  SStartPoints = 'Start points';
  SInvalidGesturePoints = 'The gesture path ''%s'' is not a list of x,y pairs';

implementation

{$I GestureTable.inc}

var
  Recognizer: TGestureRecognizer;

{ Identifiers }

function IsStandardGesture(ID: TGestureID): Boolean;
begin
  Result := (ID >= gidFirstStandard) and (ID <= gidLastStandard);
end;

function StandardGestureID(Gesture: TStandardGesture): TGestureID;
begin
  Result := Ord(Gesture) + gidFirstStandard;
end;

function StandardGestureName(ID: TGestureID): string;
begin
  if IsStandardGesture(ID) then
    Result := StandardGestureTable[TStandardGesture(ID - gidFirstStandard)].Name
  else
    Result := '';
end;

function GestureTypeOf(ID: TGestureID): TGestureType;
begin
  if IsStandardGesture(ID) then
    Result := gtStandard
  else if (ID <= gidFirstRecorded) and (ID >= gidLastRecorded) then
    Result := gtRecorded
  else if (ID <= gidFirstRegistered) and (ID >= gidLastRegistered) then
    Result := gtRegistered
  else
    Result := gtNone;
end;

const
  InteractiveIdents: array[gidBegin..gidLongTap] of string = ('gidBegin', 'gidEnd', 'gidPan', 'gidZoom',
    'gidRotate', 'gidTwoFingerTap', 'gidPressAndTap', 'gidLongTap');

function GestureToIdent(Gesture: Longint; var Ident: string): Boolean;
begin
  Result := True;
  if Gesture = gidNone then
    Ident := 'gidNone'
  else if IsStandardGesture(Gesture) then
    Ident := StandardGestureTable[TStandardGesture(Gesture - gidFirstStandard)].Ident
  else if (Gesture >= Low(InteractiveIdents)) and (Gesture <= High(InteractiveIdents)) then
    Ident := InteractiveIdents[Gesture]
  else
    Result := False;
end;

function IdentToGesture(const Ident: string; var Gesture: Longint): Boolean;
var
  S: TStandardGesture;
  I: Integer;
begin
  Result := True;
  if SameText(Ident, 'gidNone') then
  begin
    Gesture := gidNone;
    Exit;
  end;
  for S := Low(S) to High(S) do
    if SameText(Ident, StandardGestureTable[S].Ident) then
    begin
      Gesture := StandardGestureID(S);
      Exit;
    end;
  for I := Low(InteractiveIdents) to High(InteractiveIdents) do
    if SameText(Ident, InteractiveIdents[I]) then
    begin
      Gesture := I;
      Exit;
    end;
  Result := False;
end;

function GestureIDText(ID: TGestureID): string;
begin
  Result := '';
  if not GestureToIdent(ID, Result) then
    Result := IntToStr(ID);
end;

{ Paths }

function PointsFromText(const Text: string): TGesturePointArray;
var
  Pairs, XY: TStringArray;
  I, Count: Integer;
  X, Y: Integer;
begin
  Result := nil;
  Pairs := Text.Split([' ', #9, #10, #13, ';'], TStringSplitOptions.ExcludeEmpty);
  SetLength(Result, Length(Pairs));
  Count := 0;
  for I := 0 to High(Pairs) do
  begin
    XY := Pairs[I].Split([',']);
    if (Length(XY) <> 2) or not TryStrToInt(Trim(XY[0]), X) or not TryStrToInt(Trim(XY[1]), Y) then
      raise EConvertError.CreateFmt(SInvalidGesturePoints, [Text]);
    Result[Count] := Point(X, Y);
    Inc(Count);
  end;
  SetLength(Result, Count);
end;

function PointsToText(const Points: TGesturePointArray): string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to High(Points) do
  begin
    if I > 0 then
      Result := Result + ' ';
    Result := Result + IntToStr(Points[I].X) + ',' + IntToStr(Points[I].Y);
  end;
end;

function FindStandardGesture(ID: TGestureID; out Data: TStandardGestureData): Boolean;
var
  Entry: TStandardGestureEntry;
begin
  Result := IsStandardGesture(ID);
  if not Result then
    Exit;
  Entry := StandardGestureTable[TStandardGesture(ID - gidFirstStandard)];
  Data.Points := PointsFromText(Entry.Points);
  Data.GestureID := ID;
  Data.Options := Entry.Options;
  Data.Deviation := DefaultDeviation;
  Data.ErrorMargin := DefaultErrorMargin;
end;

function PathLength(const Points: TGesturePointArray): Double;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to High(Points) do
    Result := Result + Hypot(Points[I].X - Points[I - 1].X, Points[I].Y - Points[I - 1].Y);
end;

procedure Bounds(const Points: TGesturePointArray; out MinX, MinY, MaxX, MaxY: Integer);
var
  I: Integer;
begin
  MinX := MaxInt;
  MinY := MaxInt;
  MaxX := -MaxInt;
  MaxY := -MaxInt;
  for I := 0 to High(Points) do
  begin
    MinX := Min(MinX, Points[I].X);
    MinY := Min(MinY, Points[I].Y);
    MaxX := Max(MaxX, Points[I].X);
    MaxY := Max(MaxY, Points[I].Y);
  end;
end;

function ScaleGesturePoints(const Points: TGesturePointArray; Size: Integer): TGesturePointArray;
var
  MinX, MinY, MaxX, MaxY, I: Integer;
  Scale: Double;
  OffsetX, OffsetY: Integer;
begin
  Result := nil;
  SetLength(Result, Length(Points));
  if Length(Points) = 0 then
    Exit;
  Bounds(Points, MinX, MinY, MaxX, MaxY);
  if Max(MaxX - MinX, MaxY - MinY) = 0 then
    Scale := 1
  else
    Scale := Size / Max(MaxX - MinX, MaxY - MinY);
  OffsetX := (Size - Round((MaxX - MinX) * Scale)) div 2;
  OffsetY := (Size - Round((MaxY - MinY) * Scale)) div 2;
  for I := 0 to High(Points) do
    Result[I] := Point(Round((Points[I].X - MinX) * Scale) + OffsetX, Round((Points[I].Y - MinY) * Scale) + OffsetY);
end;

{$I GestureRecognizer.inc}

{ TCustomGestureCollectionItem }

constructor TCustomGestureCollectionItem.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FDeviation := DefaultDeviation;
  FErrorMargin := DefaultErrorMargin;
end;

procedure TCustomGestureCollectionItem.Assign(Source: TPersistent);
var
  From: TCustomGestureCollectionItem;
begin
  if Source is TCustomGestureCollectionItem then
  begin
    From := TCustomGestureCollectionItem(Source);
    Action := From.Action;
    FDeviation := From.Deviation;
    FErrorMargin := From.ErrorMargin;
    FGestureID := From.GestureID;
    FName := From.Name;
    FOptions := From.Options;
    FPoints := Copy(From.Points);
    Changed(False);
  end
  else
    inherited Assign(Source);
end;

function TCustomGestureCollectionItem.GetGestureType: TGestureType;
begin
  Result := GestureTypeOf(FGestureID);
end;

function TCustomGestureCollectionItem.GetDisplayName: string;
begin
  Result := FName;
  if Result = '' then
    Result := StandardGestureName(FGestureID);
  if Result = '' then
    Result := inherited GetDisplayName;
end;

type
  TPersistentAccess = class(TPersistent);

procedure TCustomGestureCollectionItem.SetAction(Value: TBasicAction);
var
  Owner: TPersistent;
begin
  if FAction = Value then
    Exit;
  FAction := Value;
  { The component that owns the collection hears when the action goes, and drops it from its gestures. }
  if (Value <> nil) and (Collection <> nil) then
  begin
    Owner := TGestureCollection(Collection).Owner;
    while (Owner <> nil) and not (Owner is TComponent) do
      if Owner is TCollection then
        Owner := TCollection(Owner).Owner
      else if Owner is TCollectionItem then
        Owner := TCollectionItem(Owner).Collection
      else
        Owner := TPersistentAccess(Owner).GetOwner; { a control's touch manager names its control }
    if Owner <> nil then
      Value.FreeNotification(TComponent(Owner));
  end;
  Changed(False);
end;

procedure TCustomGestureCollectionItem.SetGestureID(Value: TGestureID);
begin
  FGestureID := Value;
  Changed(False);
end;

procedure TCustomGestureCollectionItem.SetPoints(const Value: TGesturePointArray);
begin
  FPoints := Copy(Value);
  Changed(False);
end;

function TCustomGestureCollectionItem.StoresShape: Boolean;
begin
  Result := (Collection = nil) or TGestureCollection(Collection).StoresShapes;
end;

function TCustomGestureCollectionItem.IsDeviationStored: Boolean;
begin
  Result := StoresShape and (FDeviation <> DefaultDeviation);
end;

function TCustomGestureCollectionItem.IsErrorMarginStored: Boolean;
begin
  Result := StoresShape and (FErrorMargin <> DefaultErrorMargin);
end;

function TCustomGestureCollectionItem.IsOptionsStored: Boolean;
begin
  Result := StoresShape and (FOptions <> []);
end;

function TCustomGestureCollectionItem.GetPath: string;
begin
  Result := PointsToText(FPoints);
end;

procedure TCustomGestureCollectionItem.SetPath(const Value: string);
begin
  SetPoints(PointsFromText(Value));
end;

{ TGestureCollection }

constructor TGestureCollection.Create(AOwner: TPersistent; AItemClass: TGestureItemClass);
begin
  inherited Create(AOwner, AItemClass);
end;

function TGestureCollection.GetItem(Index: Integer): TCustomGestureCollectionItem;
begin
  Result := TCustomGestureCollectionItem(inherited Items[Index]);
end;

function TGestureCollection.StoresShapes: Boolean;
begin
  Result := True;
end;

function TGestureCollection.AddGesture: TCustomGestureCollectionItem;
var
  ID: TGestureID;
begin
  { A gesture manager's gestures each have an identifier of their own from the start. }
  ID := gidNone;
  if not FStandalone and StoresShapes then
    ID := GetUniqueGestureID;
  Result := TCustomGestureCollectionItem(Add);
  Result.FGestureID := ID;
end;

function TGestureCollection.FindGesture(ID: TGestureID): TCustomGestureCollectionItem;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if Items[I].GestureID = ID then
      Exit(Items[I]);
  Result := nil;
end;

function TGestureCollection.FindGesture(const Name: string): TCustomGestureCollectionItem;
var
  I: Integer;
begin
  for I := 0 to Count - 1 do
    if SameText(Items[I].Name, Name) then
      Exit(Items[I]);
  Result := nil;
end;

function TGestureCollection.GetUniqueGestureID: TGestureID;
begin
  Result := gidFirstRecorded;
  while FindGesture(Result) <> nil do
  begin
    if Result = gidLastRecorded then
      raise EListError.Create('A gesture manager holds at most 512 recorded gestures');
    Dec(Result);
  end;
end;

procedure TGestureCollection.RemoveGesture(ID: TGestureID);
var
  Item: TCustomGestureCollectionItem;
begin
  Item := FindGesture(ID);
  Item.Free;
end;

finalization
  FreeAndNil(Recognizer);
end.
