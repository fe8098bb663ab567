{ The touch keyboard: keys on the screen that type into the control with the focus, in one of the layouts that
  TKeyboardLayouts lists, with captions that a form may override key by key. }
unit TouchKeyboard;

interface

uses
  Classes, SysUtils, Types, Math, Tessel, TesselQt, Graphics, Controls;

type
  TKeyboardLayout = type string;

  { One key of a layout. Name is what caption overrides refer to; Key the virtual-key code it sends, Text and
    ShiftText what it types. Shift keys send nothing: they shift the next key. }
  TKeyboardKey = record
    Name: string;
    Caption: string;
    ShiftCaption: string;
    Key: Word;
    Text: string;
    ShiftText: string;
    Row: Integer;
    Left: Double;
    Width: Double;
    IsShift: Boolean;
  end;
  TKeyboardKeys = array of TKeyboardKey;

  TKeyboardLayouts = class
  public
    class function GetCount: Integer;
    class function GetLayoutNames: TStringArray;
    { The keys of the layout, case ignored in its name; false when there is none of that name. }
    class function Find(const Name: string; out Keys: TKeyboardKeys): Boolean;
  end;

  { Captions that replace those of a layout's keys, by key name and language; the empty language is the
    default. }
  TKeyCaptions = class(TPersistent)
  private
    FEntries: TStringList;
    FOnChange: TNotifyEvent;
    function EntryName(const Name, Language: string): string;
    function GetCount: Integer;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    function HasCaption(const Name, Language: string): Boolean;
    function GetCaption(const Name, Language: string): string;
    procedure SetCaption(const Name, Language, Caption: string);
    procedure DeleteCaption(const Name, Language: string);
    procedure Clear;
    { The I-th override as its key name, language and caption. }
    procedure GetEntry(Index: Integer; out Name, Language, Caption: string);
    property Count: Integer read GetCount;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

  TCustomTouchKeyboard = class(TCustomControl)
  private
    FLayout: TKeyboardLayout;
    FKeys: TKeyboardKeys;
    FCaptionOverrides: TKeyCaptions;
    FShifted: Boolean;
    FLanguage: string;
    FOnKey: TNotifyEvent;
    FLastKey: Integer;
    procedure SetLayout(const Value: TKeyboardLayout);
    procedure SetLanguage(const Value: string);
    procedure SetCaptionOverrides(Value: TKeyCaptions);
    procedure CaptionsChanged(Sender: TObject);
    procedure ReadCaptions(Reader: TReader);
    procedure WriteCaptions(Writer: TWriter);
    function RowCount: Integer;
    function RowUnits: Double;
  protected
    procedure DefineProperties(Filer: TFiler); override;
    procedure MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer); override;
    procedure Paint; override;
    property Layout: TKeyboardLayout read FLayout write SetLayout;
    property Language: string read FLanguage write SetLanguage;
    property OnKey: TNotifyEvent read FOnKey write FOnKey;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { The names of the keys whose captions can be overridden, in layout order. }
    function GetPropertyNames: TStringArray;
    function KeyCount: Integer;
    function KeyAt(X, Y: Integer): Integer;
    function KeyRect(Index: Integer): TRect;
    { The caption shown: the override for the language, else the default one, else the layout's. }
    function KeyCaption(Index: Integer): string;
    { Presses the key as a click does: types it into the focused control, or shifts the next key. }
    procedure PressKey(Index: Integer);
    property CaptionOverrides: TKeyCaptions read FCaptionOverrides write SetCaptionOverrides;
    property Keys: TKeyboardKeys read FKeys;
    property LastKey: Integer read FLastKey;
    property Shifted: Boolean read FShifted;
  end;

  TTouchKeyboard = class(TCustomTouchKeyboard)
  published
    { What the form designer asks of a keyboard: 'KeyNames' (one to a line), 'Caption Name' (the default language's
      override of the key), and 'SetCaption Name=Text', which overrides it, or for an empty text takes an override
      away, or keeps an empty one when there was none. }
    function DesignQuery(const Request: string): string;
    property Align;
    property Anchors;
    property Color;
    property Enabled;
    property Font;
    property Hint;
    property Language;
    property Layout;
    property ParentColor default False;
    property ParentFont;
    property ParentShowHint;
    property ShowHint;
    property Visible;
    property OnKey;
  end;

resourcestring
  SUnknownKeyboardLayout = 'There is no keyboard layout %s';

implementation

const
  { Rows are split by '|', keys by blanks. A key is its character and its shifted one ('1!'), a single letter
    (shifted to upper case), or a name and its width in braces for the named keys. }
  LayoutTable: array[0..1] of record
    Name: string;
    Rows: string;
  end = (
    (Name: 'Standard';
     Rows: '`~ 1! 2@ 3# 4$ 5% 6^ 7& 8* 9( 0) -_ =+ {Backspace:2}|' +
       '{Tab:1.5} q w e r t y u i o p [{ ]} \| |' +
       '{CapsShift:1.75} a s d f g h j k l ;: ''" {Enter:2.25}|' +
       '{Shift:2.25} z x c v b n m ,< .> /? {Up:1}|' +
       '{Esc:1.5} {Space:8} {Left:1} {Down:1} {Right:1}'),
    (Name: 'NumPad';
     Rows: '7 8 9 /|4 5 6 *|1 2 3 -|0 . {Backspace:1} +|{Enter:4}'));

  NamedKeys: array[0..10] of record
    Name: string;
    Caption: string;
    Key: Word;
    Text: string;
  end = (
    (Name: 'Backspace'; Caption: 'Backspace'; Key: $08; Text: ''),
    (Name: 'Tab'; Caption: 'Tab'; Key: $09; Text: #9),
    (Name: 'Enter'; Caption: 'Enter'; Key: $0D; Text: #13),
    (Name: 'Shift'; Caption: 'Shift'; Key: $10; Text: ''),
    (Name: 'CapsShift'; Caption: 'Shift'; Key: $10; Text: ''),
    (Name: 'Esc'; Caption: 'Esc'; Key: $1B; Text: ''),
    (Name: 'Space'; Caption: ''; Key: $20; Text: ' '),
    (Name: 'Left'; Caption: '<'; Key: $25; Text: ''),
    (Name: 'Up'; Caption: '^'; Key: $26; Text: ''),
    (Name: 'Right'; Caption: '>'; Key: $27; Text: ''),
    (Name: 'Down'; Caption: 'v'; Key: $28; Text: ''));

function ParseLayout(const Rows: string): TKeyboardKeys;
var
  Invariant: TFormatSettings;
  Lines, Cells: TStringArray;
  R, C, N: Integer;
  Key: TKeyboardKey;
  Cell, Name, WidthText: string;
  At: Double;
  Colon: Integer;
begin
  Result := nil;
  Invariant := DefaultFormatSettings;
  Invariant.DecimalSeparator := '.';
  Lines := Rows.Split(['|']);
  for R := 0 to High(Lines) do
  begin
    Cells := Lines[R].Split([' '], TStringSplitOptions.ExcludeEmpty);
    At := 0;
    for C := 0 to High(Cells) do
    begin
      Cell := Cells[C];
      Key := Default(TKeyboardKey);
      Key.Row := R;
      Key.Width := 1;
      if (Length(Cell) > 2) and (Cell[1] = '{') and (Cell[Length(Cell)] = '}') then
      begin
        Name := Copy(Cell, 2, Length(Cell) - 2);
        Colon := Pos(':', Name);
        if Colon > 0 then
        begin
          WidthText := Copy(Name, Colon + 1, MaxInt);
          Name := Copy(Name, 1, Colon - 1);
          Key.Width := StrToFloat(WidthText, Invariant);
        end;
        Key.Name := Name;
        Key.Caption := Name;
        for N := 0 to High(NamedKeys) do
          if NamedKeys[N].Name = Name then
          begin
            Key.Caption := NamedKeys[N].Caption;
            Key.Key := NamedKeys[N].Key;
            Key.Text := NamedKeys[N].Text;
          end;
        Key.ShiftText := Key.Text;
        Key.ShiftCaption := Key.Caption;
        Key.IsShift := Key.Key = $10;
      end
      else
      begin
        Key.Text := Cell[1];
        if Length(Cell) >= 2 then
          Key.ShiftText := Cell[2]
        else
          Key.ShiftText := UpperCase(Cell[1]);
        Key.Caption := Key.Text;
        Key.ShiftCaption := Key.ShiftText;
        Key.Name := 'Key' + IntToStr(Length(Result));
        if Cell[1] in ['a'..'z', '0'..'9'] then
          Key.Key := Ord(UpCase(Cell[1]));
      end;
      Key.Left := At;
      At := At + Key.Width;
      SetLength(Result, Length(Result) + 1);
      Result[High(Result)] := Key;
    end;
  end;
end;

{ TKeyboardLayouts }

class function TKeyboardLayouts.GetCount: Integer;
begin
  Result := Length(LayoutTable);
end;

class function TKeyboardLayouts.GetLayoutNames: TStringArray;
var
  I: Integer;
begin
  Result := nil;
  SetLength(Result, Length(LayoutTable));
  for I := 0 to High(LayoutTable) do
    Result[I] := LayoutTable[I].Name;
end;

class function TKeyboardLayouts.Find(const Name: string; out Keys: TKeyboardKeys): Boolean;
var
  I: Integer;
begin
  Keys := nil;
  for I := 0 to High(LayoutTable) do
    if SameText(LayoutTable[I].Name, Name) then
    begin
      Keys := ParseLayout(LayoutTable[I].Rows);
      Exit(True);
    end;
  Result := False;
end;

{ TKeyCaptions }

constructor TKeyCaptions.Create;
begin
  inherited Create;
  FEntries := TStringList.Create;
  FEntries.CaseSensitive := True;
end;

destructor TKeyCaptions.Destroy;
begin
  FEntries.Free;
  inherited Destroy;
end;

procedure TKeyCaptions.Assign(Source: TPersistent);
begin
  if Source is TKeyCaptions then
  begin
    FEntries.Assign(TKeyCaptions(Source).FEntries);
    if Assigned(FOnChange) then
      FOnChange(Self);
  end
  else
    inherited Assign(Source);
end;

{ Key names are identifiers and languages tags: neither holds a #1. }
function TKeyCaptions.EntryName(const Name, Language: string): string;
begin
  Result := Name + #1 + Language;
end;

function TKeyCaptions.GetCount: Integer;
begin
  Result := FEntries.Count;
end;

function TKeyCaptions.HasCaption(const Name, Language: string): Boolean;
begin
  Result := FEntries.IndexOfName(EntryName(Name, Language)) >= 0;
end;

function TKeyCaptions.GetCaption(const Name, Language: string): string;
var
  I: Integer;
begin
  I := FEntries.IndexOfName(EntryName(Name, Language));
  if I < 0 then
    Result := ''
  else
    Result := FEntries.ValueFromIndex[I];
end;

procedure TKeyCaptions.SetCaption(const Name, Language, Caption: string);
var
  I: Integer;
begin
  if (Pos(#1, Name) > 0) or (Pos('=', Name) > 0) or (Pos(#1, Language) > 0) or (Pos('=', Language) > 0) then
    raise EArgumentException.CreateFmt('''%s'' is no key name for a caption', [Name]);
  I := FEntries.IndexOfName(EntryName(Name, Language));
  if I < 0 then
    FEntries.Add(EntryName(Name, Language) + '=' + Caption)
  else
    FEntries.ValueFromIndex[I] := Caption;
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TKeyCaptions.DeleteCaption(const Name, Language: string);
var
  I: Integer;
begin
  I := FEntries.IndexOfName(EntryName(Name, Language));
  if I < 0 then
    Exit;
  FEntries.Delete(I);
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TKeyCaptions.Clear;
begin
  FEntries.Clear;
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

procedure TKeyCaptions.GetEntry(Index: Integer; out Name, Language, Caption: string);
var
  Key: string;
begin
  Key := FEntries.Names[Index];
  Name := Copy(Key, 1, Pos(#1, Key) - 1);
  Language := Copy(Key, Pos(#1, Key) + 1, MaxInt);
  Caption := FEntries.ValueFromIndex[Index];
end;

{ TCustomTouchKeyboard }

constructor TCustomTouchKeyboard.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FCaptionOverrides := TKeyCaptions.Create;
  FCaptionOverrides.OnChange := CaptionsChanged;
  FLastKey := -1;
  ParentColor := False;
  Color := clBtnFace;
  SetLayout('Standard');
  SetBounds(Left, Top, 600, 200);
end;

destructor TCustomTouchKeyboard.Destroy;
begin
  FCaptionOverrides.Free;
  inherited Destroy;
end;

procedure TCustomTouchKeyboard.SetLayout(const Value: TKeyboardLayout);
var
  Found: TKeyboardKeys;
begin
  if not TKeyboardLayouts.Find(Value, Found) then
    raise EArgumentException.CreateFmt(SUnknownKeyboardLayout, [Value]);
  FLayout := Value;
  FKeys := Found;
  FShifted := False;
  Invalidate;
end;

procedure TCustomTouchKeyboard.SetLanguage(const Value: string);
begin
  FLanguage := Value;
  Invalidate;
end;

procedure TCustomTouchKeyboard.SetCaptionOverrides(Value: TKeyCaptions);
begin
  FCaptionOverrides.Assign(Value);
end;

{ TTouchKeyboard }

function TTouchKeyboard.DesignQuery(const Request: string): string;
var
  Names: TStringArray;
  Name, Text, Argument: string;
  I, Equals: Integer;
begin
  Result := '';
  if Request = 'KeyNames' then
  begin
    Names := GetPropertyNames;
    for I := 0 to High(Names) do
      Result := Result + Names[I] + #10;
  end
  else if Copy(Request, 1, 8) = 'Caption ' then
    Result := CaptionOverrides.GetCaption(Copy(Request, 9, MaxInt), '')
  else if Copy(Request, 1, 11) = 'SetCaption ' then
  begin
    Argument := Copy(Request, 12, MaxInt);
    Equals := Pos('=', Argument);
    if Equals = 0 then
      raise EArgumentException.CreateFmt('%s is no key caption', [Argument]);
    Name := Copy(Argument, 1, Equals - 1);
    Text := Copy(Argument, Equals + 1, MaxInt);
    if Text <> '' then
      CaptionOverrides.SetCaption(Name, '', Text)
    else if CaptionOverrides.HasCaption(Name, '') then
      CaptionOverrides.DeleteCaption(Name, '')
    else
      CaptionOverrides.SetCaption(Name, '', '');
  end
  else
    raise EArgumentException.CreateFmt('A touch keyboard does not answer %s', [Request]);
end;

procedure TCustomTouchKeyboard.CaptionsChanged(Sender: TObject);
begin
  Invalidate;
end;

{ The overrides as a list of triples: key name, language, caption. }
procedure TCustomTouchKeyboard.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineProperty('CaptionOverrides', ReadCaptions, WriteCaptions, FCaptionOverrides.Count > 0);
end;

procedure TCustomTouchKeyboard.ReadCaptions(Reader: TReader);
var
  Name, Language, Caption: string;
begin
  FCaptionOverrides.Clear;
  Reader.ReadListBegin;
  while not Reader.EndOfList do
  begin
    Name := Reader.ReadString;
    Language := Reader.ReadString;
    Caption := Reader.ReadString;
    FCaptionOverrides.SetCaption(Name, Language, Caption);
  end;
  Reader.ReadListEnd;
end;

procedure TCustomTouchKeyboard.WriteCaptions(Writer: TWriter);
var
  I: Integer;
  Name, Language, Caption: string;
begin
  Writer.WriteListBegin;
  for I := 0 to FCaptionOverrides.Count - 1 do
  begin
    FCaptionOverrides.GetEntry(I, Name, Language, Caption);
    Writer.WriteString(Name);
    Writer.WriteString(Language);
    Writer.WriteString(Caption);
  end;
  Writer.WriteListEnd;
end;

function TCustomTouchKeyboard.GetPropertyNames: TStringArray;
var
  I, J: Integer;
  Seen: Boolean;
begin
  Result := nil;
  for I := 0 to High(FKeys) do
  begin
    if Copy(FKeys[I].Name, 1, 3) = 'Key' then
      Continue;
    Seen := False;
    for J := 0 to High(Result) do
      Seen := Seen or (Result[J] = FKeys[I].Name);
    if not Seen then
    begin
      SetLength(Result, Length(Result) + 1);
      Result[High(Result)] := FKeys[I].Name;
    end;
  end;
end;

function TCustomTouchKeyboard.KeyCount: Integer;
begin
  Result := Length(FKeys);
end;

function TCustomTouchKeyboard.RowCount: Integer;
begin
  if Length(FKeys) = 0 then
    Result := 0
  else
    Result := FKeys[High(FKeys)].Row + 1;
end;

function TCustomTouchKeyboard.RowUnits: Double;
var
  I: Integer;
begin
  Result := 1;
  for I := 0 to High(FKeys) do
    Result := Max(Result, FKeys[I].Left + FKeys[I].Width);
end;

function TCustomTouchKeyboard.KeyRect(Index: Integer): TRect;
var
  UnitWidth, RowHeight: Double;
begin
  UnitWidth := ClientWidth / RowUnits;
  RowHeight := ClientHeight / Max(RowCount, 1);
  with FKeys[Index] do
    Result := Rect(Round(Left * UnitWidth) + 1, Round(Row * RowHeight) + 1, Round((Left + Width) * UnitWidth) - 1,
      Round((Row + 1) * RowHeight) - 1);
end;

function TCustomTouchKeyboard.KeyAt(X, Y: Integer): Integer;
var
  I: Integer;
  R: TRect;
begin
  for I := 0 to High(FKeys) do
  begin
    R := KeyRect(I);
    if (X >= R.Left) and (X < R.Right) and (Y >= R.Top) and (Y < R.Bottom) then
      Exit(I);
  end;
  Result := -1;
end;

function TCustomTouchKeyboard.KeyCaption(Index: Integer): string;
var
  Name: string;
begin
  Name := FKeys[Index].Name;
  if (FLanguage <> '') and FCaptionOverrides.HasCaption(Name, FLanguage) then
    Result := FCaptionOverrides.GetCaption(Name, FLanguage)
  else if FCaptionOverrides.HasCaption(Name, '') then
    Result := FCaptionOverrides.GetCaption(Name, '')
  else if FShifted then
    Result := FKeys[Index].ShiftCaption
  else
    Result := FKeys[Index].Caption;
end;

procedure TCustomTouchKeyboard.PressKey(Index: Integer);
var
  Key: TKeyboardKey;
  Text: string;
  Shift: Int32;
begin
  if (Index < 0) or (Index > High(FKeys)) then
    raise EArgumentOutOfRangeException.CreateFmt('There is no key %d', [Index]);
  Key := FKeys[Index];
  FLastKey := Index;
  if Key.IsShift then
    FShifted := not FShifted
  else
  begin
    if FShifted then
      Text := Key.ShiftText
    else
      Text := Key.Text;
    Shift := 0;
    if FShifted and (Key.Key <> 0) then
      Shift := TQ_SHIFT;
    if (Key.Key <> 0) or (Text <> '') then
      Check(tq_send_key(Handle, Key.Key, Shift, TextPtr(Text), Length(Text)));
    FShifted := False;
  end;
  Invalidate;
  if Assigned(FOnKey) then
    FOnKey(Self);
end;

procedure TCustomTouchKeyboard.MouseDown(Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
var
  Index: Integer;
begin
  inherited MouseDown(Button, Shift, X, Y);
  if (Button <> mbLeft) or not Enabled or (csDesigning in ComponentState) then
    Exit;
  Index := KeyAt(X, Y);
  if Index >= 0 then
    PressKey(Index);
end;

procedure TCustomTouchKeyboard.Paint;
var
  I: Integer;
  R: TRect;
  Caption: string;
  Size: TSize;
begin
  Canvas.Brush.Color := Color;
  Canvas.FillRect(ClientRect);
  for I := 0 to High(FKeys) do
  begin
    R := KeyRect(I);
    if FKeys[I].IsShift and FShifted then
      Canvas.Brush.Color := clHighlight
    else
      Canvas.Brush.Color := clWindow;
    Canvas.Pen.Color := clGray;
    Canvas.RoundRect(R.Left, R.Top, R.Right, R.Bottom, 6, 6);
    Caption := KeyCaption(I);
    Size := Canvas.TextExtent(Caption);
    Canvas.Brush.Style := bsClear;
    Canvas.TextOut((R.Left + R.Right - Size.cx) div 2, (R.Top + R.Bottom - Size.cy) div 2, Caption);
    Canvas.Brush.Style := bsSolid;
  end;
  inherited Paint;
end;

initialization
  RegisterClass(TTouchKeyboard);
end.
