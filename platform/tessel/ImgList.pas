{ Image lists: pictures of one size, by index, for menus and buttons to show. }
unit ImgList;

interface

uses
  Tessel, TesselQt, Classes, SysUtils, Types, Graphics;

type
  { Holds copies of the images added to it, each scaled to Width by Height. }
  TCustomImageList = class(TComponent)
  private
    FImages: TList;
    FWidth, FHeight: Integer;
    FOnChange: TNotifyEvent;
    FClients: array of TNotifyEvent;
    procedure SetWidth(Value: Integer);
    procedure SetHeight(Value: Integer);
    function GetCount: Integer;
    function Scaled(Image: TBitmap): TBitmap;
    procedure CheckIndex(Index: Integer);
    procedure ReadBitmap(Stream: TStream);
    procedure WriteBitmap(Stream: TStream);
  protected
    procedure Change; virtual;
    { The images are stored in form files as Bitmap: their number, then each one's size and picture. }
    procedure DefineProperties(Filer: TFiler); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { Adds a copy of the image; the mask is not used, since images carry their own transparency. Answers its
      index. }
    function Add(Image, Mask: TBitmap): Integer;
    function AddMasked(Image: TBitmap; MaskColor: TColor): Integer;
    procedure Replace(Index: Integer; Image, Mask: TBitmap);
    procedure Delete(Index: Integer);
    procedure Clear;
    procedure Draw(Canvas: TCanvas; X, Y, Index: Integer; Enabled: Boolean = True);
    procedure GetBitmap(Index: Integer; Image: TBitmap);
    { The bridge's image of one entry, for widgets to show. }
    function ImageHandle(Index: Integer): TTqHandle;
    { The menus and controls that show the images hear of every change. }
    procedure RegisterChanges(Client: TNotifyEvent);
    procedure UnRegisterChanges(Client: TNotifyEvent);
    property Count: Integer read GetCount;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  published
    property Height: Integer read FHeight write SetHeight default 16;
    property Width: Integer read FWidth write SetWidth default 16;
  end;

  TImageList = class(TCustomImageList);

implementation

type
  { Gives the list the canvas's drawing handle, for the pictures of what is disabled. }
  TCanvasAccess = class(TCanvas);

constructor TCustomImageList.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FImages := TList.Create;
  FWidth := 16;
  FHeight := 16;
end;

destructor TCustomImageList.Destroy;
begin
  while FImages.Count > 0 do
  begin
    TBitmap(FImages.Last).Free;
    FImages.Delete(FImages.Count - 1);
  end;
  FImages.Free;
  inherited Destroy;
end;

procedure TCustomImageList.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineBinaryProperty('Bitmap', ReadBitmap, WriteBitmap, Count > 0);
end;

procedure TCustomImageList.WriteBitmap(Stream: TStream);
var
  I: Integer;
  Picture: TMemoryStream;
begin
  Stream.WriteDWord(NtoLE(DWord(Count)));
  Picture := TMemoryStream.Create;
  try
    for I := 0 to Count - 1 do
    begin
      Picture.Clear;
      TBitmap(FImages[I]).SaveToStream(Picture);
      Stream.WriteDWord(NtoLE(DWord(Picture.Size)));
      Stream.WriteBuffer(Picture.Memory^, Picture.Size);
    end;
  finally
    Picture.Free;
  end;
end;

procedure TCustomImageList.ReadBitmap(Stream: TStream);

  function ReadSize: Int64;
  var
    Value: DWord;
  begin
    Value := 0;
    if Stream.Read(Value, SizeOf(Value)) <> SizeOf(Value) then
      raise EReadError.Create('The pictures of the image list end too soon');
    Result := Int32(LEtoN(Value));
    if (Result < 0) or (Result > Stream.Size - Stream.Position) then
      raise EReadError.Create('The pictures of the image list are damaged');
  end;

var
  I, Pictures: Integer;
  Size: Int64;
  Picture: TMemoryStream;
  Image: TBitmap;
begin
  Clear;
  Pictures := ReadSize;
  Picture := TMemoryStream.Create;
  Image := TBitmap.Create;
  try
    for I := 1 to Pictures do
    begin
      Picture.Clear;
      Size := ReadSize;
      if Size = 0 then
        raise EReadError.Create('A picture of the image list is empty');
      Picture.CopyFrom(Stream, Size);
      Picture.Position := 0;
      Image.LoadFromStream(Picture);
      Add(Image, nil);
    end;
  finally
    Image.Free;
    Picture.Free;
  end;
end;

procedure TCustomImageList.Change;
var
  I: Integer;
begin
  for I := High(FClients) downto 0 do
    FClients[I](Self);
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TCustomImageList.RegisterChanges(Client: TNotifyEvent);
begin
  SetLength(FClients, Length(FClients) + 1);
  FClients[High(FClients)] := Client;
end;

procedure TCustomImageList.UnRegisterChanges(Client: TNotifyEvent);
var
  I: Integer;
begin
  for I := High(FClients) downto 0 do
    if (TMethod(FClients[I]).Code = TMethod(Client).Code) and (TMethod(FClients[I]).Data = TMethod(Client).Data) then
    begin
      System.Delete(FClients, I, 1);
      Exit;
    end;
end;

{ A new size empties the list: its images were made for the old one. }
procedure TCustomImageList.SetWidth(Value: Integer);
begin
  if Value < 1 then
    raise EInvalidOperation.Create('An image list''s images are at least one pixel wide');
  if Value = FWidth then
    Exit;
  Clear;
  FWidth := Value;
end;

procedure TCustomImageList.SetHeight(Value: Integer);
begin
  if Value < 1 then
    raise EInvalidOperation.Create('An image list''s images are at least one pixel high');
  if Value = FHeight then
    Exit;
  Clear;
  FHeight := Value;
end;

function TCustomImageList.GetCount: Integer;
begin
  Result := FImages.Count;
end;

procedure TCustomImageList.CheckIndex(Index: Integer);
begin
  if (Index < 0) or (Index >= FImages.Count) then
    raise EListError.CreateFmt('Image index out of bounds (%d)', [Index]);
end;

function TCustomImageList.Scaled(Image: TBitmap): TBitmap;
begin
  if (Image = nil) or Image.Empty then
    raise EInvalidGraphic.Create('An image list takes no empty image');
  Result := TBitmap.Create;
  try
    Result.SetSize(FWidth, FHeight);
    Result.Canvas.StretchDraw(Rect(0, 0, FWidth, FHeight), Image);
  except
    Result.Free;
    raise;
  end;
end;

function TCustomImageList.Add(Image, Mask: TBitmap): Integer;
begin
  Result := FImages.Add(Scaled(Image));
  Change;
end;

function TCustomImageList.AddMasked(Image: TBitmap; MaskColor: TColor): Integer;
begin
  Result := Add(Image, nil);
end;

procedure TCustomImageList.Replace(Index: Integer; Image, Mask: TBitmap);
var
  Fresh: TBitmap;
begin
  CheckIndex(Index);
  Fresh := Scaled(Image);
  TBitmap(FImages[Index]).Free;
  FImages[Index] := Fresh;
  Change;
end;

procedure TCustomImageList.Delete(Index: Integer);
begin
  CheckIndex(Index);
  TBitmap(FImages[Index]).Free;
  FImages.Delete(Index);
  Change;
end;

procedure TCustomImageList.Clear;
begin
  if FImages.Count = 0 then
    Exit;
  while FImages.Count > 0 do
  begin
    TBitmap(FImages.Last).Free;
    FImages.Delete(FImages.Count - 1);
  end;
  Change;
end;

procedure TCustomImageList.Draw(Canvas: TCanvas; X, Y, Index: Integer; Enabled: Boolean);
var
  Image: TBitmap;
begin
  CheckIndex(Index);
  Image := TBitmap(FImages[Index]);
  if Enabled then
  begin
    Canvas.Draw(X, Y, Image);
    Exit;
  end;
  if Image.Empty then
    Exit;
  Check(tq_canvas_draw_image_disabled(TCanvasAccess(Canvas).DrawHandle, X, Y, X + Image.Width, Y + Image.Height,
    Image.ImageHandle));
  TCanvasAccess(Canvas).Changed;
end;

procedure TCustomImageList.GetBitmap(Index: Integer; Image: TBitmap);
begin
  CheckIndex(Index);
  Image.Assign(TBitmap(FImages[Index]));
end;

function TCustomImageList.ImageHandle(Index: Integer): TTqHandle;
begin
  CheckIndex(Index);
  Result := TBitmap(FImages[Index]).ImageHandle;
end;

initialization
  RegisterClasses([TImageList]);
end.
