{ Colours, fonts, pens, brushes, the canvas that paint handlers draw on, and the images that controls show. }
unit Graphics;

interface

uses
  Tessel, Classes, SysUtils, Types, TesselQt;

type
  TColor = -$7FFFFFFF - 1..$7FFFFFFF;
  PColor = ^TColor;

const
  clSystemColor = -$01000000;

  clBlack = TColor($000000); clMaroon = TColor($000080); clGreen = TColor($008000); clOlive = TColor($008080);
  clNavy = TColor($800000); clPurple = TColor($800080); clTeal = TColor($808000); clGray = TColor($808080);
  clSilver = TColor($C0C0C0); clRed = TColor($0000FF); clLime = TColor($00FF00); clYellow = TColor($00FFFF);
  clBlue = TColor($FF0000); clFuchsia = TColor($FF00FF); clAqua = TColor($FFFF00); clWhite = TColor($FFFFFF);
  clMoneyGreen = TColor($C0DCC0); clSkyBlue = TColor($F0CAA6); clCream = TColor($F0FBFF);
  clMedGray = TColor($A4A0A0); clLtGray = clSilver; clDkGray = clGray;

  clScrollBar = TColor(clSystemColor or 0); clBackground = TColor(clSystemColor or 1);
  clActiveCaption = TColor(clSystemColor or 2); clInactiveCaption = TColor(clSystemColor or 3);
  clMenu = TColor(clSystemColor or 4); clWindow = TColor(clSystemColor or 5);
  clWindowFrame = TColor(clSystemColor or 6); clMenuText = TColor(clSystemColor or 7);
  clWindowText = TColor(clSystemColor or 8); clCaptionText = TColor(clSystemColor or 9);
  clActiveBorder = TColor(clSystemColor or 10); clInactiveBorder = TColor(clSystemColor or 11);
  clAppWorkSpace = TColor(clSystemColor or 12); clHighlight = TColor(clSystemColor or 13);
  clHighlightText = TColor(clSystemColor or 14); clBtnFace = TColor(clSystemColor or 15);
  clBtnShadow = TColor(clSystemColor or 16); clGrayText = TColor(clSystemColor or 17);
  clBtnText = TColor(clSystemColor or 18); clInactiveCaptionText = TColor(clSystemColor or 19);
  clBtnHighlight = TColor(clSystemColor or 20); cl3DDkShadow = TColor(clSystemColor or 21);
  cl3DLight = TColor(clSystemColor or 22); clInfoText = TColor(clSystemColor or 23);
  clInfoBk = TColor(clSystemColor or 24); clHotLight = TColor(clSystemColor or 26);
  clGradientActiveCaption = TColor(clSystemColor or 27); clGradientInactiveCaption = TColor(clSystemColor or 28);
  clMenuHighlight = TColor(clSystemColor or 29); clMenuBar = TColor(clSystemColor or 30);

  clNone = TColor($1FFFFFFF);
  clDefault = TColor($20000000);

type
  EInvalidGraphic = class(Exception);

  TFontStyle = (fsBold, fsItalic, fsUnderline, fsStrikeOut);
  TFontStyles = set of TFontStyle;
  TFontCharset = 0..255;
  TFontPitch = (fpDefault, fpVariable, fpFixed);
  TFontName = type string;

const
  DEFAULT_CHARSET = 1;

type
  { A font as controls and canvases use it. Name and Size are what the window system is asked for. }
  TFont = class(TPersistent)
  private
    FName: TFontName;
    FSize: Integer;
    FStyle: TFontStyles;
    FColor: TColor;
    FCharset: TFontCharset;
    FPitch: TFontPitch;
    FPixelsPerInch: Integer;
    FOnChange: TNotifyEvent;
    procedure SetName(const Value: TFontName);
    procedure SetSize(Value: Integer);
    procedure SetStyle(Value: TFontStyles);
    procedure SetColor(Value: TColor);
    function GetHeight: Integer;
    procedure SetHeight(Value: Integer);
    function IsNameStored: Boolean;
    function IsSizeStored: Boolean;
  protected
    procedure Changed; virtual;
  public
    constructor Create;
    procedure Assign(Source: TPersistent); override;
    function StyleBits: Int32;
    function IsDefault: Boolean;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
    property PixelsPerInch: Integer read FPixelsPerInch write FPixelsPerInch;
  published
    property Charset: TFontCharset read FCharset write FCharset default DEFAULT_CHARSET;
    property Color: TColor read FColor write SetColor default clWindowText;
    property Height: Integer read GetHeight write SetHeight stored False;
    property Name: TFontName read FName write SetName stored IsNameStored;
    property Pitch: TFontPitch read FPitch write FPitch default fpDefault;
    property Size: Integer read FSize write SetSize stored IsSizeStored;
    property Style: TFontStyles read FStyle write SetStyle default [];
  end;

  TPenStyle = (psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame);
  TPenMode = (pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
    pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor);

  TPen = class(TPersistent)
  private
    FColor: TColor;
    FWidth: Integer;
    FStyle: TPenStyle;
    FMode: TPenMode;
    FOnChange: TNotifyEvent;
    procedure SetColor(Value: TColor);
    procedure SetWidth(Value: Integer);
    procedure SetStyle(Value: TPenStyle);
  protected
    procedure Changed;
  public
    constructor Create;
    procedure Assign(Source: TPersistent); override;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  published
    property Color: TColor read FColor write SetColor default clBlack;
    property Mode: TPenMode read FMode write FMode default pmCopy;
    property Style: TPenStyle read FStyle write SetStyle default psSolid;
    property Width: Integer read FWidth write SetWidth default 1;
  end;

  TBrushStyle = (bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross);

  TBrush = class(TPersistent)
  private
    FColor: TColor;
    FStyle: TBrushStyle;
    FOnChange: TNotifyEvent;
    procedure SetColor(Value: TColor);
    procedure SetStyle(Value: TBrushStyle);
  protected
    procedure Changed;
  public
    constructor Create;
    procedure Assign(Source: TPersistent); override;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  published
    property Color: TColor read FColor write SetColor default clWhite;
    property Style: TBrushStyle read FStyle write SetStyle default bsSolid;
  end;

  TGraphic = class;

  TTextLayout = (tlTop, tlCenter, tlBottom);

  { Draws on a control while it paints, or on a bitmap. Outside a paint a control's canvas has no handle, and
    drawing on it raises EInvalidOperation. }
  TCanvas = class(TPersistent)
  private
    FHandle: TTqHandle;
    FPen: TPen;
    FBrush: TBrush;
    FFont: TFont;
    FPenPos: TPoint;
    FOnChange: TNotifyEvent;
    procedure SetPen(Value: TPen);
    procedure SetBrush(Value: TBrush);
    procedure SetFont(Value: TFont);
    procedure SetPixel(X, Y: Integer; Value: TColor);
    procedure SetPenPos(const Value: TPoint);
  protected
    procedure RequiredHandle; virtual;
    function DrawHandle: TTqHandle;
    procedure UsePen;
    procedure UseBrush;
    procedure UseFont;
    procedure Changed; virtual;
  public
    constructor Create;
    destructor Destroy; override;
    procedure MoveTo(X, Y: Integer);
    procedure LineTo(X, Y: Integer);
    procedure Rectangle(X1, Y1, X2, Y2: Integer); overload;
    procedure Rectangle(const R: TRect); overload;
    procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer);
    procedure Ellipse(X1, Y1, X2, Y2: Integer); overload;
    procedure Ellipse(const R: TRect); overload;
    procedure FillRect(const R: TRect);
    procedure FrameRect(const R: TRect);
    procedure Polygon(const Points: array of TPoint);
    procedure Polyline(const Points: array of TPoint);
    procedure TextOut(X, Y: Integer; const Text: string);
    procedure TextRect(const R: TRect; X, Y: Integer; const Text: string);
    function TextExtent(const Text: string): TSize;
    function TextWidth(const Text: string): Integer;
    function TextHeight(const Text: string): Integer;
    procedure Draw(X, Y: Integer; Graphic: TGraphic);
    procedure StretchDraw(const R: TRect; Graphic: TGraphic);
    function HandleAllocated: Boolean;
    { The bridge's canvas; set by whoever paints. }
    property Handle: TTqHandle read FHandle write FHandle;
    property PenPos: TPoint read FPenPos write SetPenPos;
    property Pixels[X, Y: Integer]: TColor write SetPixel;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  published
    property Brush: TBrush read FBrush write SetBrush;
    property Font: TFont read FFont write SetFont;
    property Pen: TPen read FPen write SetPen;
  end;

  { An image of some kind that can be drawn and streamed. }
  TGraphic = class(TPersistent)
  private
    FOnChange: TNotifyEvent;
  protected
    procedure Changed(Sender: TObject); virtual;
    function GetEmpty: Boolean; virtual; abstract;
    function GetWidth: Integer; virtual; abstract;
    function GetHeight: Integer; virtual; abstract;
    procedure SetWidth(Value: Integer); virtual; abstract;
    procedure SetHeight(Value: Integer); virtual; abstract;
  public
    constructor Create; virtual;
    procedure LoadFromStream(Stream: TStream); virtual; abstract;
    procedure SaveToStream(Stream: TStream); virtual; abstract;
    procedure LoadFromFile(const FileName: string); virtual;
    procedure SaveToFile(const FileName: string); virtual;
    { The bridge's image to draw, or 0 when empty. }
    function ImageHandle: TTqHandle; virtual; abstract;
    property Empty: Boolean read GetEmpty;
    property Width: Integer read GetWidth write SetWidth;
    property Height: Integer read GetHeight write SetHeight;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;
  TGraphicClass = class of TGraphic;

  TBitmap = class;

  { A bitmap's canvas, which draws straight into its image. }
  TBitmapCanvas = class(TCanvas)
  private
    FBitmap: TBitmap;
  protected
    procedure RequiredHandle; override;
  public
    constructor Create(ABitmap: TBitmap);
    procedure FreeHandle;
  end;

  { An image in memory: reads PNG, BMP, JPEG, GIF, XPM and SVG, and writes PNG or BMP by the file's extension. }
  TBitmap = class(TGraphic)
  private
    FImage: TTqHandle;
    FCanvas: TBitmapCanvas;
    FWidth, FHeight: Integer;
    function GetCanvas: TCanvas;
    procedure Release;
  protected
    function GetEmpty: Boolean; override;
    function GetWidth: Integer; override;
    function GetHeight: Integer; override;
    procedure SetWidth(Value: Integer); override;
    procedure SetHeight(Value: Integer); override;
  public
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    procedure SetSize(AWidth, AHeight: Integer);
    procedure LoadFromStream(Stream: TStream); override;
    procedure SaveToStream(Stream: TStream); override;
    procedure SaveToStreamAs(Stream: TStream; const Format: string);
    procedure SaveToFile(const FileName: string); override;
    function ImageHandle: TTqHandle; override;
    function Pixel(X, Y: Integer): TColor;
    property Canvas: TCanvas read GetCanvas;
  end;

  { Holds one graphic and streams it as the Data property of a form file. }
  TPicture = class(TPersistent)
  private
    FGraphic: TGraphic;
    FOnChange: TNotifyEvent;
    procedure SetGraphic(Value: TGraphic);
    function GetBitmap: TBitmap;
    procedure SetBitmap(Value: TBitmap);
    function GetWidth: Integer;
    function GetHeight: Integer;
    procedure ReadData(Stream: TStream);
    procedure WriteData(Stream: TStream);
    procedure GraphicChanged(Sender: TObject);
  protected
    procedure DefineProperties(Filer: TFiler); override;
    procedure Changed; virtual;
  public
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    procedure LoadFromFile(const FileName: string);
    procedure SaveToFile(const FileName: string);
    procedure Clear;
    property Bitmap: TBitmap read GetBitmap write SetBitmap;
    property Graphic: TGraphic read FGraphic write SetGraphic;
    property Width: Integer read GetWidth;
    property Height: Integer read GetHeight;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

function ColorToRGB(Color: TColor): Longint;
function ColorToString(Color: TColor): string;
function StringToColor(const S: string): TColor;
function ColorToIdent(Color: Longint; var Ident: string): Boolean;
function IdentToColor(const Ident: string; var Color: Longint): Boolean;
procedure GetColorValues(Proc: TGetStrProc);
function RGBToColor(R, G, B: Byte): TColor;

{ The desktop's font, once the bridge runs; until then a common one. }
function DefaultFontName: string;
function DefaultFontSize: Integer;

implementation

const
  ColorNames: array[0..50] of TIdentMapEntry = (
    (Value: clBlack; Name: 'clBlack'), (Value: clMaroon; Name: 'clMaroon'), (Value: clGreen; Name: 'clGreen'),
    (Value: clOlive; Name: 'clOlive'), (Value: clNavy; Name: 'clNavy'), (Value: clPurple; Name: 'clPurple'),
    (Value: clTeal; Name: 'clTeal'), (Value: clGray; Name: 'clGray'), (Value: clSilver; Name: 'clSilver'),
    (Value: clRed; Name: 'clRed'), (Value: clLime; Name: 'clLime'), (Value: clYellow; Name: 'clYellow'),
    (Value: clBlue; Name: 'clBlue'), (Value: clFuchsia; Name: 'clFuchsia'), (Value: clAqua; Name: 'clAqua'),
    (Value: clWhite; Name: 'clWhite'), (Value: clMoneyGreen; Name: 'clMoneyGreen'),
    (Value: clSkyBlue; Name: 'clSkyBlue'), (Value: clCream; Name: 'clCream'), (Value: clMedGray; Name: 'clMedGray'),
    (Value: clLtGray; Name: 'clLtGray'), (Value: clDkGray; Name: 'clDkGray'),
    (Value: clScrollBar; Name: 'clScrollBar'), (Value: clBackground; Name: 'clBackground'),
    (Value: clActiveCaption; Name: 'clActiveCaption'), (Value: clInactiveCaption; Name: 'clInactiveCaption'),
    (Value: clMenu; Name: 'clMenu'), (Value: clWindow; Name: 'clWindow'),
    (Value: clWindowFrame; Name: 'clWindowFrame'), (Value: clMenuText; Name: 'clMenuText'),
    (Value: clWindowText; Name: 'clWindowText'), (Value: clCaptionText; Name: 'clCaptionText'),
    (Value: clActiveBorder; Name: 'clActiveBorder'), (Value: clInactiveBorder; Name: 'clInactiveBorder'),
    (Value: clAppWorkSpace; Name: 'clAppWorkSpace'), (Value: clHighlight; Name: 'clHighlight'),
    (Value: clHighlightText; Name: 'clHighlightText'), (Value: clBtnFace; Name: 'clBtnFace'),
    (Value: clBtnShadow; Name: 'clBtnShadow'), (Value: clGrayText; Name: 'clGrayText'),
    (Value: clBtnText; Name: 'clBtnText'), (Value: clInactiveCaptionText; Name: 'clInactiveCaptionText'),
    (Value: clBtnHighlight; Name: 'clBtnHighlight'), (Value: cl3DDkShadow; Name: 'cl3DDkShadow'),
    (Value: cl3DLight; Name: 'cl3DLight'), (Value: clInfoText; Name: 'clInfoText'),
    (Value: clInfoBk; Name: 'clInfoBk'), (Value: clHotLight; Name: 'clHotLight'),
    (Value: clMenuBar; Name: 'clMenuBar'), (Value: clNone; Name: 'clNone'), (Value: clDefault; Name: 'clDefault'));

var
  FontName: string = '';
  FontSize: Integer = 0;

procedure LearnDefaultFont;
var
  Size: Int32;
  Name: string;
begin
  if FontSize <> 0 then
    Exit;
  StartBridge;
  Name := '';
  Check(tq_default_font(@PutString, @Name, Size));
  FontName := Name;
  FontSize := Size;
end;

function DefaultFontName: string;
begin
  LearnDefaultFont;
  Result := FontName;
end;

function DefaultFontSize: Integer;
begin
  LearnDefaultFont;
  Result := FontSize;
end;

function ColorToRGB(Color: TColor): Longint;
var
  Rgb: UInt32;
begin
  if (Color < 0) and (Color >= clSystemColor) then
  begin
    StartBridge;
    Check(tq_resolve_color(UInt32(Color), Rgb));
    Result := Longint(Rgb);
  end
  else
    Result := Color;
end;

function ColorToIdent(Color: Longint; var Ident: string): Boolean;
begin
  Result := IntToIdent(Color, Ident, ColorNames);
end;

function IdentToColor(const Ident: string; var Color: Longint): Boolean;
begin
  Result := IdentToInt(Ident, Color, ColorNames);
end;

function ColorToString(Color: TColor): string;
begin
  Result := '';
  if not ColorToIdent(Color, Result) then
    Result := '$' + IntToHex(Color, 8);
end;

function StringToColor(const S: string): TColor;
var
  Value: Longint;
begin
  if IdentToColor(S, Value) then
    Result := Value
  else
    Result := TColor(StrToInt(S));
end;

procedure GetColorValues(Proc: TGetStrProc);
var
  I: Integer;
begin
  for I := Low(ColorNames) to High(ColorNames) do
    Proc(ColorNames[I].Name);
end;

function RGBToColor(R, G, B: Byte): TColor;
begin
  Result := R or (G shl 8) or (B shl 16);
end;

{ TFont }

constructor TFont.Create;
begin
  inherited Create;
  FName := DefaultFontName;
  FSize := DefaultFontSize;
  FColor := clWindowText;
  FCharset := DEFAULT_CHARSET;
  FPixelsPerInch := 96;
end;

procedure TFont.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TFont.Assign(Source: TPersistent);
begin
  if Source is TFont then
  begin
    FName := TFont(Source).FName;
    FSize := TFont(Source).FSize;
    FStyle := TFont(Source).FStyle;
    FColor := TFont(Source).FColor;
    FCharset := TFont(Source).FCharset;
    FPitch := TFont(Source).FPitch;
    Changed;
  end
  else
    inherited Assign(Source);
end;

procedure TFont.SetName(const Value: TFontName);
begin
  if FName <> Value then
  begin
    FName := Value;
    Changed;
  end;
end;

procedure TFont.SetSize(Value: Integer);
begin
  if Value < 0 then
    Value := -Value;
  if FSize <> Value then
  begin
    FSize := Value;
    Changed;
  end;
end;

procedure TFont.SetStyle(Value: TFontStyles);
begin
  if FStyle <> Value then
  begin
    FStyle := Value;
    Changed;
  end;
end;

procedure TFont.SetColor(Value: TColor);
begin
  if FColor <> Value then
  begin
    FColor := Value;
    Changed;
  end;
end;

function TFont.GetHeight: Integer;
begin
  Result := -((FSize * FPixelsPerInch + 36) div 72);
end;

procedure TFont.SetHeight(Value: Integer);
begin
  { A negative height is the character's height in pixels; a positive one includes the leading, which we
    cannot know before the font is made: both are read as the character's. }
  SetSize((Abs(Value) * 72 + FPixelsPerInch div 2) div FPixelsPerInch);
end;

function TFont.IsNameStored: Boolean;
begin
  Result := FName <> DefaultFontName;
end;

function TFont.IsSizeStored: Boolean;
begin
  Result := FSize <> DefaultFontSize;
end;

function TFont.IsDefault: Boolean;
begin
  Result := not IsNameStored and not IsSizeStored and (FStyle = []);
end;

function TFont.StyleBits: Int32;
begin
  Result := 0;
  if fsBold in FStyle then Result := Result or TQ_BOLD;
  if fsItalic in FStyle then Result := Result or TQ_ITALIC;
  if fsUnderline in FStyle then Result := Result or TQ_UNDERLINE;
  if fsStrikeOut in FStyle then Result := Result or TQ_STRIKEOUT;
end;

{ TPen }

constructor TPen.Create;
begin
  inherited Create;
  FColor := clBlack;
  FWidth := 1;
  FMode := pmCopy;
end;

procedure TPen.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TPen.Assign(Source: TPersistent);
begin
  if Source is TPen then
  begin
    FColor := TPen(Source).FColor;
    FWidth := TPen(Source).FWidth;
    FStyle := TPen(Source).FStyle;
    FMode := TPen(Source).FMode;
    Changed;
  end
  else
    inherited Assign(Source);
end;

procedure TPen.SetColor(Value: TColor);
begin
  if FColor <> Value then
  begin
    FColor := Value;
    Changed;
  end;
end;

procedure TPen.SetWidth(Value: Integer);
begin
  if Value < 1 then
    Value := 1;
  if FWidth <> Value then
  begin
    FWidth := Value;
    Changed;
  end;
end;

procedure TPen.SetStyle(Value: TPenStyle);
begin
  if FStyle <> Value then
  begin
    FStyle := Value;
    Changed;
  end;
end;

{ TBrush }

constructor TBrush.Create;
begin
  inherited Create;
  FColor := clWhite;
end;

procedure TBrush.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TBrush.Assign(Source: TPersistent);
begin
  if Source is TBrush then
  begin
    FColor := TBrush(Source).FColor;
    FStyle := TBrush(Source).FStyle;
    Changed;
  end
  else
    inherited Assign(Source);
end;

procedure TBrush.SetColor(Value: TColor);
begin
  if (FColor <> Value) or (FStyle = bsClear) then
  begin
    FColor := Value;
    if FStyle = bsClear then
      FStyle := bsSolid;
    Changed;
  end;
end;

procedure TBrush.SetStyle(Value: TBrushStyle);
begin
  if FStyle <> Value then
  begin
    FStyle := Value;
    Changed;
  end;
end;

{ TCanvas }

constructor TCanvas.Create;
begin
  inherited Create;
  FPen := TPen.Create;
  FBrush := TBrush.Create;
  FFont := TFont.Create;
end;

destructor TCanvas.Destroy;
begin
  FFont.Free;
  FBrush.Free;
  FPen.Free;
  inherited Destroy;
end;

procedure TCanvas.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TCanvas.SetPen(Value: TPen);
begin
  FPen.Assign(Value);
end;

procedure TCanvas.SetBrush(Value: TBrush);
begin
  FBrush.Assign(Value);
end;

procedure TCanvas.SetFont(Value: TFont);
begin
  FFont.Assign(Value);
end;

procedure TCanvas.RequiredHandle;
begin
  if FHandle = 0 then
    raise EInvalidOperation.Create('Canvas does not allow drawing: a control draws only while it paints');
end;

function TCanvas.HandleAllocated: Boolean;
begin
  Result := FHandle <> 0;
end;

function TCanvas.DrawHandle: TTqHandle;
begin
  RequiredHandle;
  Result := FHandle;
end;

procedure TCanvas.UsePen;
const
  Styles: array[TPenStyle] of Int32 = (TQ_PEN_SOLID, TQ_PEN_DASH, TQ_PEN_DOT, TQ_PEN_DASHDOT, TQ_PEN_DASHDOTDOT,
    TQ_PEN_CLEAR, TQ_PEN_SOLID);
begin
  Check(tq_canvas_pen(DrawHandle, UInt32(FPen.Color), FPen.Width, Styles[FPen.Style]));
end;

procedure TCanvas.UseBrush;
begin
  Check(tq_canvas_brush(DrawHandle, UInt32(FBrush.Color), Ord(FBrush.Style)));
end;

procedure TCanvas.UseFont;
begin
  Check(tq_canvas_font(DrawHandle, TextPtr(FFont.Name), Length(FFont.Name), FFont.Size, FFont.StyleBits,
    UInt32(FFont.Color)));
end;

procedure TCanvas.MoveTo(X, Y: Integer);
begin
  Check(tq_canvas_move_to(DrawHandle, X, Y));
  FPenPos := Point(X, Y);
end;

procedure TCanvas.SetPenPos(const Value: TPoint);
begin
  MoveTo(Value.X, Value.Y);
end;

procedure TCanvas.LineTo(X, Y: Integer);
begin
  UsePen;
  Check(tq_canvas_line_to(DrawHandle, X, Y));
  FPenPos := Point(X, Y);
  Changed;
end;

procedure TCanvas.Rectangle(X1, Y1, X2, Y2: Integer);
begin
  UsePen;
  UseBrush;
  Check(tq_canvas_rectangle(DrawHandle, X1, Y1, X2, Y2));
  Changed;
end;

procedure TCanvas.Rectangle(const R: TRect);
begin
  Rectangle(R.Left, R.Top, R.Right, R.Bottom);
end;

procedure TCanvas.RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer);
begin
  UsePen;
  UseBrush;
  Check(tq_canvas_round_rect(DrawHandle, X1, Y1, X2, Y2, X3, Y3));
  Changed;
end;

procedure TCanvas.Ellipse(X1, Y1, X2, Y2: Integer);
begin
  UsePen;
  UseBrush;
  Check(tq_canvas_ellipse(DrawHandle, X1, Y1, X2, Y2));
  Changed;
end;

procedure TCanvas.Ellipse(const R: TRect);
begin
  Ellipse(R.Left, R.Top, R.Right, R.Bottom);
end;

procedure TCanvas.FillRect(const R: TRect);
begin
  UseBrush;
  Check(tq_canvas_fill_rect(DrawHandle, R.Left, R.Top, R.Right, R.Bottom));
  Changed;
end;

procedure TCanvas.FrameRect(const R: TRect);
var
  Saved: TBrushStyle;
begin
  Check(tq_canvas_pen(DrawHandle, UInt32(FBrush.Color), 1, TQ_PEN_SOLID));
  Saved := FBrush.Style;
  Check(tq_canvas_brush(DrawHandle, 0, TQ_BRUSH_CLEAR));
  Check(tq_canvas_rectangle(DrawHandle, R.Left, R.Top, R.Right, R.Bottom));
  FBrush.FStyle := Saved;
  Changed;
end;

procedure DrawPoints(Canvas: TCanvas; const Points: array of TPoint; Closed: Boolean);
var
  Coordinates: array of Int32;
  I: Integer;
begin
  SetLength(Coordinates, 2 * Length(Points));
  for I := 0 to High(Points) do
  begin
    Coordinates[2 * I] := Points[I].X;
    Coordinates[2 * I + 1] := Points[I].Y;
  end;
  if Length(Points) = 0 then
    Exit;
  Check(tq_canvas_polygon(Canvas.DrawHandle, @Coordinates[0], Length(Points), Ord(Closed)));
end;

procedure TCanvas.Polygon(const Points: array of TPoint);
begin
  UsePen;
  UseBrush;
  DrawPoints(Self, Points, True);
  Changed;
end;

procedure TCanvas.Polyline(const Points: array of TPoint);
begin
  UsePen;
  Check(tq_canvas_brush(DrawHandle, 0, TQ_BRUSH_CLEAR));
  DrawPoints(Self, Points, False);
  Changed;
end;

procedure TCanvas.TextOut(X, Y: Integer; const Text: string);
begin
  UseFont;
  UseBrush;
  Check(tq_canvas_text(DrawHandle, X, Y, TextPtr(Text), Length(Text)));
  FPenPos := Point(X + TextWidth(Text), Y);
  Changed;
end;

procedure TCanvas.TextRect(const R: TRect; X, Y: Integer; const Text: string);
begin
  UseFont;
  UseBrush;
  Check(tq_canvas_fill_rect(DrawHandle, R.Left, R.Top, R.Right, R.Bottom));
  Check(tq_canvas_clip(DrawHandle, R.Left, R.Top, R.Right, R.Bottom));
  Check(tq_canvas_brush(DrawHandle, 0, TQ_BRUSH_CLEAR));
  Check(tq_canvas_text(DrawHandle, X, Y, TextPtr(Text), Length(Text)));
  Check(tq_canvas_clip(DrawHandle, -32768, -32768, 32767, 32767));
  Changed;
end;

function TCanvas.TextExtent(const Text: string): TSize;
var
  W, H: Int32;
begin
  UseFont;
  Check(tq_canvas_text_extent(DrawHandle, TextPtr(Text), Length(Text), W, H));
  Result.cx := W;
  Result.cy := H;
end;

function TCanvas.TextWidth(const Text: string): Integer;
begin
  Result := TextExtent(Text).cx;
end;

function TCanvas.TextHeight(const Text: string): Integer;
begin
  Result := TextExtent(Text).cy;
end;

procedure TCanvas.Draw(X, Y: Integer; Graphic: TGraphic);
begin
  if (Graphic = nil) or Graphic.Empty then
    Exit;
  StretchDraw(Rect(X, Y, X + Graphic.Width, Y + Graphic.Height), Graphic);
end;

procedure TCanvas.StretchDraw(const R: TRect; Graphic: TGraphic);
begin
  if (Graphic = nil) or Graphic.Empty then
    Exit;
  Check(tq_canvas_draw_image(DrawHandle, R.Left, R.Top, R.Right, R.Bottom, Graphic.ImageHandle));
  Changed;
end;

procedure TCanvas.SetPixel(X, Y: Integer; Value: TColor);
begin
  Check(tq_canvas_pixel(DrawHandle, X, Y, UInt32(Value)));
  Changed;
end;

{ TGraphic }

constructor TGraphic.Create;
begin
  inherited Create;
end;

procedure TGraphic.Changed(Sender: TObject);
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TGraphic.LoadFromFile(const FileName: string);
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(FileName, fmOpenRead or fmShareDenyWrite);
  try
    LoadFromStream(Stream);
  finally
    Stream.Free;
  end;
end;

procedure TGraphic.SaveToFile(const FileName: string);
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(FileName, fmCreate);
  try
    SaveToStream(Stream);
  finally
    Stream.Free;
  end;
end;

{ TBitmapCanvas }

constructor TBitmapCanvas.Create(ABitmap: TBitmap);
begin
  inherited Create;
  FBitmap := ABitmap;
  Brush.Color := clWhite;
end;

procedure TBitmapCanvas.RequiredHandle;
var
  Canvas: TTqHandle;
begin
  if Handle <> 0 then
    Exit;
  if FBitmap.Empty then
    raise EInvalidOperation.Create('An empty bitmap cannot be drawn on: give it a size first');
  Check(tq_image_canvas(FBitmap.ImageHandle, Canvas));
  Handle := Canvas;
end;

procedure TBitmapCanvas.FreeHandle;
begin
  if Handle <> 0 then
  begin
    tq_canvas_end(Handle);
    Handle := 0;
  end;
end;

{ TBitmap }

destructor TBitmap.Destroy;
begin
  Release;
  FCanvas.Free;
  inherited Destroy;
end;

procedure TBitmap.Release;
begin
  if FCanvas <> nil then
    FCanvas.FreeHandle;
  if FImage <> 0 then
    tq_destroy(FImage);
  FImage := 0;
end;

function TBitmap.ImageHandle: TTqHandle;
begin
  { What was drawn lands in the image when its canvas ends. }
  if FCanvas <> nil then
    FCanvas.FreeHandle;
  if (FImage = 0) and (FWidth > 0) and (FHeight > 0) then
  begin
    StartBridge;
    Check(tq_image_create(FWidth, FHeight, FImage));
  end;
  Result := FImage;
end;

function TBitmap.GetCanvas: TCanvas;
begin
  if FCanvas = nil then
  begin
    FCanvas := TBitmapCanvas.Create(Self);
    FCanvas.OnChange := Changed;
  end;
  Result := FCanvas;
end;

function TBitmap.GetEmpty: Boolean;
begin
  Result := (FWidth = 0) or (FHeight = 0);
end;

function TBitmap.GetWidth: Integer;
begin
  Result := FWidth;
end;

function TBitmap.GetHeight: Integer;
begin
  Result := FHeight;
end;

procedure TBitmap.SetSize(AWidth, AHeight: Integer);
begin
  if (AWidth < 0) or (AHeight < 0) then
    raise EInvalidOperation.CreateFmt('A bitmap cannot be %d by %d pixels', [AWidth, AHeight]);
  if (AWidth = FWidth) and (AHeight = FHeight) then
    Exit;
  if FCanvas <> nil then
    FCanvas.FreeHandle;
  if (FImage <> 0) and (AWidth > 0) and (AHeight > 0) then
    Check(tq_image_set_size(FImage, AWidth, AHeight))
  else
    Release;
  FWidth := AWidth;
  FHeight := AHeight;
  Changed(Self);
end;

procedure TBitmap.SetWidth(Value: Integer);
begin
  SetSize(Value, FHeight);
end;

procedure TBitmap.SetHeight(Value: Integer);
begin
  SetSize(FWidth, Value);
end;

procedure TBitmap.Assign(Source: TPersistent);
var
  Stream: TMemoryStream;
begin
  if Source = nil then
  begin
    Release;
    FWidth := 0;
    FHeight := 0;
    Changed(Self);
  end
  else if Source is TBitmap then
  begin
    Stream := TMemoryStream.Create;
    try
      TBitmap(Source).SaveToStream(Stream);
      Stream.Position := 0;
      LoadFromStream(Stream);
    finally
      Stream.Free;
    end;
  end
  else
    inherited Assign(Source);
end;

procedure TBitmap.LoadFromStream(Stream: TStream);
var
  Data: TMemoryStream;
  Image: TTqHandle;
  W, H: Int32;
begin
  StartBridge;
  Data := TMemoryStream.Create;
  try
    Data.CopyFrom(Stream, Stream.Size - Stream.Position);
    if Data.Size = 0 then
      raise EInvalidGraphic.Create('The image is empty');
    if tq_image_load(Data.Memory, Data.Size, Image) <> TQ_OK then
      raise EInvalidGraphic.Create('The image cannot be read: it is of no known format, or damaged');
  finally
    Data.Free;
  end;
  Release;
  FImage := Image;
  Check(tq_image_size(FImage, W, H));
  FWidth := W;
  FHeight := H;
  Changed(Self);
end;

procedure TBitmap.SaveToStreamAs(Stream: TStream; const Format: string);
var
  Bytes: string;
begin
  if Empty then
    Exit;
  Bytes := '';
  Check(tq_image_save(ImageHandle, PAnsiChar(Format), @PutString, @Bytes));
  if Bytes <> '' then
    Stream.WriteBuffer(Bytes[1], Length(Bytes));
end;

procedure TBitmap.SaveToStream(Stream: TStream);
begin
  SaveToStreamAs(Stream, 'PNG');
end;

procedure TBitmap.SaveToFile(const FileName: string);
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(FileName, fmCreate);
  try
    if SameText(ExtractFileExt(FileName), '.bmp') then
      SaveToStreamAs(Stream, 'BMP')
    else
      SaveToStreamAs(Stream, 'PNG');
  finally
    Stream.Free;
  end;
end;

function TBitmap.Pixel(X, Y: Integer): TColor;
var
  Color: UInt32;
begin
  Check(tq_image_pixel(ImageHandle, X, Y, Color));
  Result := TColor(Color);
end;

{ TPicture }

destructor TPicture.Destroy;
begin
  FGraphic.Free;
  inherited Destroy;
end;

procedure TPicture.Changed;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TPicture.GraphicChanged(Sender: TObject);
begin
  Changed;
end;

procedure TPicture.SetGraphic(Value: TGraphic);
var
  Copy: TGraphic;
begin
  Copy := nil;
  if Value <> nil then
  begin
    Copy := TGraphicClass(Value.ClassType).Create;
    Copy.Assign(Value);
    Copy.OnChange := GraphicChanged;
  end;
  FGraphic.Free;
  FGraphic := Copy;
  Changed;
end;

function TPicture.GetBitmap: TBitmap;
begin
  if not (FGraphic is TBitmap) then
  begin
    FGraphic.Free;
    FGraphic := TBitmap.Create;
    FGraphic.OnChange := GraphicChanged;
  end;
  Result := TBitmap(FGraphic);
end;

procedure TPicture.SetBitmap(Value: TBitmap);
begin
  SetGraphic(Value);
end;

function TPicture.GetWidth: Integer;
begin
  if FGraphic = nil then Result := 0 else Result := FGraphic.Width;
end;

function TPicture.GetHeight: Integer;
begin
  if FGraphic = nil then Result := 0 else Result := FGraphic.Height;
end;

procedure TPicture.Assign(Source: TPersistent);
begin
  if Source = nil then
    Clear
  else if Source is TPicture then
    SetGraphic(TPicture(Source).Graphic)
  else if Source is TGraphic then
    SetGraphic(TGraphic(Source))
  else
    inherited Assign(Source);
end;

procedure TPicture.Clear;
begin
  FreeAndNil(FGraphic);
  Changed;
end;

procedure TPicture.LoadFromFile(const FileName: string);
begin
  Bitmap.LoadFromFile(FileName);
end;

procedure TPicture.SaveToFile(const FileName: string);
begin
  if FGraphic <> nil then
    FGraphic.SaveToFile(FileName);
end;

procedure TPicture.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineBinaryProperty('Data', ReadData, WriteData, (FGraphic <> nil) and not FGraphic.Empty);
end;

{ The data is the graphic's class name as a short string, then the graphic's own bytes. }
procedure TPicture.ReadData(Stream: TStream);
var
  ClassName: ShortString;
begin
  Stream.ReadBuffer(ClassName[0], 1);
  Stream.ReadBuffer(ClassName[1], Ord(ClassName[0]));
  if Stream.Position < Stream.Size then
    Bitmap.LoadFromStream(Stream)
  else
    Clear;
end;

procedure TPicture.WriteData(Stream: TStream);
var
  ClassName: ShortString;
begin
  ClassName := FGraphic.ClassName;
  Stream.WriteBuffer(ClassName[0], Length(ClassName) + 1);
  FGraphic.SaveToStream(Stream);
end;

initialization
  RegisterIntegerConsts(TypeInfo(TColor), @IdentToColor, @ColorToIdent);
  RegisterClasses([TFont, TPen, TBrush, TPicture, TBitmap]);
end.
