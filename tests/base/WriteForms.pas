{ Writes two forms with Classes' own writer: a form with a value of every kind, nested objects, a collection,
  binary data, a child and an inline frame; and a form as a descendant of an ancestor, with inherited children in a
  new order. The files are the first and second arguments. }
program WriteForms;
{$mode objfpc}{$H+}
uses Classes, SysUtils;

type
  TKind = (kOne, kTwo, kThree);
  TKinds = set of TKind;

  TFontish = class(TPersistent)
  private
    FSize: Integer;
    FStyle: TKinds;
  published
    property Size: Integer read FSize write FSize;
    property Style: TKinds read FStyle write FStyle;
  end;

  TColumn = class(TCollectionItem)
  private
    FWidth: Integer;
    FTitle: string;
  published
    property Width: Integer read FWidth write FWidth;
    property Title: string read FTitle write FTitle;
  end;

  TThing = class(TComponent)
  private
    FTiny, FSmall, FWide: Integer;
    FHuge: Int64;
    FRatio: Single;
    FScale: Double;
    FPrecise: Extended;
    FMoney: Currency;
    FWhen: TDateTime;
    FCaption, FLong, FControl: string;
    FKind: TKind;
    FKinds: TKinds;
    FOn: Boolean;
    FFont: TFontish;
    FLines: TStrings;
    FColumns: TCollection;
    FData: string;
    FKids: TList;
    procedure ReadData(Stream: TStream);
    procedure WriteData(Stream: TStream);
  protected
    procedure DefineProperties(Filer: TFiler); override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure MarkInline; 
  published
    property Tiny: Integer read FTiny write FTiny;
    property Small: Integer read FSmall write FSmall;
    property Wide: Integer read FWide write FWide;
    property Huge: Int64 read FHuge write FHuge;
    property Ratio: Single read FRatio write FRatio;
    property Scale: Double read FScale write FScale;
    property Precise: Extended read FPrecise write FPrecise;
    property Money: Currency read FMoney write FMoney;
    property When: TDateTime read FWhen write FWhen;
    property Caption: string read FCaption write FCaption;
    property Long: string read FLong write FLong;
    property Control: string read FControl write FControl;
    property Kind: TKind read FKind write FKind;
    property Kinds: TKinds read FKinds write FKinds;
    property On: Boolean read FOn write FOn;
    property Font: TFontish read FFont write FFont;
    property Lines: TStrings read FLines write FLines;
    property Columns: TCollection read FColumns write FColumns;
  end;

constructor TThing.Create(AOwner: TComponent);
begin
  inherited;
  FFont := TFontish.Create;
  FLines := TStringList.Create;
  FColumns := TCollection.Create(TColumn);
  FKids := TList.Create;
end;

destructor TThing.Destroy;
begin
  FKids.Free; FColumns.Free; FLines.Free; FFont.Free;
  inherited;
end;

procedure TThing.MarkInline;
begin
  SetInline(True);
end;

procedure TThing.ReadData(Stream: TStream);
begin
  SetLength(FData, Stream.Size);
  Stream.ReadBuffer(FData[1], Stream.Size);
end;

procedure TThing.WriteData(Stream: TStream);
begin
  Stream.WriteBuffer(FData[1], Length(FData));
end;

procedure TThing.DefineProperties(Filer: TFiler);
begin
  inherited;
  Filer.DefineBinaryProperty('Data', @ReadData, @WriteData, FData <> '');
end;

procedure TThing.GetChildren(Proc: TGetChildProc; Root: TComponent);
var i: Integer;
begin
  for i := 0 to ComponentCount - 1 do Proc(Components[i]);
end;

function Made(const AName: string; const Kids: array of string): TThing;
var k: string;
begin
  Result := TThing.Create(nil);
  Result.Name := AName;
  for k in Kids do TThing.Create(Result).Name := k;
end;

var
  Form, Child, Frame, Ancestor, Descendant: TThing;
  Output: TFileStream;
  i: Integer;
begin
  RegisterClass(TThing);
  Form := TThing.Create(nil);
  Form.Name := 'Form1';
  with Form do begin
    Tiny := -5; Small := 300; Wide := 70000; Huge := 5000000000;
    Ratio := 1.5; Scale := 0.1; Precise := 2.25; Money := 12.5; When := 45000.5;
    Caption := 'Grüße, 世界 😀';
    Long := StringOfChar('x', 300);
    Control := 'It''s'#9'tab'#13#10'next';
    Kind := kThree; Kinds := [kOne, kThree]; On := True;
    Font.Size := 12; Font.Style := [kTwo];
    Lines.Add('one'); Lines.Add('zwei ü');
    with TColumn(Columns.Add) do begin Width := 70; Title := 'A'; end;
    with TColumn(Columns.Add) do begin Width := -1; end;
    FData := #0#255#16;
  end;
  Child := TThing.Create(Form);
  Child.Name := 'Button1';
  Child.Caption := 'Öffnen';
  Frame := TThing.Create(Form);
  Frame.Name := 'Frame1';
  Frame.MarkInline;
  TThing.Create(Frame).Name := 'Inner';
  Output := TFileStream.Create(ParamStr(1), fmCreate);
  try
    Output.WriteComponent(Form);
  finally
    Output.Free;
  end;
  Ancestor := Made('Form1', ['A', 'B']);
  Descendant := Made('Form1', ['B', 'A', 'C']);
  TThing(Descendant.FindComponent('A')).Caption := 'changed';
  Output := TFileStream.Create(ParamStr(2), fmCreate);
  try
    Output.WriteDescendent(Descendant, Ancestor);
  finally
    Output.Free;
  end;
end.
