{ Grids of text: TStringGrid, whose cells the widget keeps, with fixed columns and rows as headers. }
unit Grids;

interface

uses
  Tessel, TesselQt, Classes, SysUtils, Types, Graphics, Controls;

type
  TCustomStringGrid = class(TWinControl)
  private
    FColCount, FRowCount, FFixedCols, FFixedRows: Integer;
    FOnSelect: TNotifyEvent;
    procedure SetColCount(Value: Integer);
    procedure SetRowCount(Value: Integer);
    procedure SetFixedCols(Value: Integer);
    procedure SetFixedRows(Value: Integer);
    procedure ApplySize;
    function GetCell(ACol, ARow: Integer): string;
    procedure SetCell(ACol, ARow: Integer; const Value: string);
    function GetRow: Integer;
    procedure SetRow(Value: Integer);
    function HasCells: Boolean;
    procedure ReadCells(Reader: TReader);
    procedure WriteCells(Writer: TWriter);
  protected
    class function WidgetKind: Int32; override;
    { The cells that hold text go into form files as one list: their number, then column, row and text of each. }
    procedure DefineProperties(Filer: TFiler); override;
    procedure Select(Index: Integer); override;
    procedure Change; override;
    property ColCount: Integer read FColCount write SetColCount default 5;
    property FixedCols: Integer read FFixedCols write SetFixedCols default 1;
    property FixedRows: Integer read FFixedRows write SetFixedRows default 1;
    property RowCount: Integer read FRowCount write SetRowCount default 5;
    property OnSelect: TNotifyEvent read FOnSelect write FOnSelect;
  public
    constructor Create(AOwner: TComponent); override;
    property Cells[ACol, ARow: Integer]: string read GetCell write SetCell;
    { The row of the current cell. }
    property Row: Integer read GetRow write SetRow;
  end;

  TStringGrid = class(TCustomStringGrid)
  private
    FOnChange: TNotifyEvent;
  protected
    procedure Change; override;
  published
    property Align;
    property Anchors;
    property ColCount;
    property Color;
    property Enabled;
    property FixedCols;
    property FixedRows;
    property Font;
    property Hint;
    property ParentColor;
    property ParentFont;
    property ParentShowHint;
    property PopupMenu;
    property RowCount;
    property ShowHint;
    property TabOrder;
    property TabStop default True;
    property Tag;
    property Visible;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
    property OnClick;
    property OnDblClick;
    property OnEnter;
    property OnExit;
    property OnKeyDown;
    property OnKeyPress;
    property OnKeyUp;
    property OnSelect;
  end;

implementation

{ TCustomStringGrid }

constructor TCustomStringGrid.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FColCount := 5;
  FRowCount := 5;
  FFixedCols := 1;
  FFixedRows := 1;
  TabStop := True;
  FColor := clWindow;
  SetBounds(0, 0, 320, 120);
  ApplySize;
end;

class function TCustomStringGrid.WidgetKind: Int32;
begin
  Result := TQ_STRINGGRID;
end;

procedure TCustomStringGrid.ApplySize;
begin
  Check(tq_grid_set_size(FHandle, FColCount, FRowCount, FFixedCols, FFixedRows));
end;

{ The fixed columns and rows stay within the grid: fewer cells take fixed ones with them. }
procedure TCustomStringGrid.SetColCount(Value: Integer);
begin
  if Value < 1 then
    Value := 1;
  FColCount := Value;
  if FFixedCols >= Value then
    FFixedCols := Value - 1;
  ApplySize;
end;

procedure TCustomStringGrid.SetRowCount(Value: Integer);
begin
  if Value < 1 then
    Value := 1;
  FRowCount := Value;
  if FFixedRows >= Value then
    FFixedRows := Value - 1;
  ApplySize;
end;

procedure TCustomStringGrid.SetFixedCols(Value: Integer);
begin
  if (Value < 0) or (Value >= FColCount) then
    raise EInvalidOperation.Create('Fixed columns must be fewer than all the columns');
  FFixedCols := Value;
  ApplySize;
end;

procedure TCustomStringGrid.SetFixedRows(Value: Integer);
begin
  if (Value < 0) or (Value >= FRowCount) then
    raise EInvalidOperation.Create('Fixed rows must be fewer than all the rows');
  FFixedRows := Value;
  ApplySize;
end;

function TCustomStringGrid.GetCell(ACol, ARow: Integer): string;
begin
  Result := '';
  if tq_grid_get_cell(FHandle, ACol, ARow, @PutString, @Result) <> TQ_OK then
    raise EInvalidOperation.CreateFmt('Grid index out of range (%d, %d)', [ACol, ARow]);
end;

procedure TCustomStringGrid.SetCell(ACol, ARow: Integer; const Value: string);
begin
  if tq_grid_set_cell(FHandle, ACol, ARow, TextPtr(Value), Length(Value)) <> TQ_OK then
    raise EInvalidOperation.CreateFmt('Grid index out of range (%d, %d)', [ACol, ARow]);
end;

function TCustomStringGrid.GetRow: Integer;
var
  Index: Int32;
begin
  Check(tq_get_index(FHandle, Index));
  Result := Index;
end;

procedure TCustomStringGrid.SetRow(Value: Integer);
begin
  if (Value < 0) or (Value >= FRowCount) then
    raise EInvalidOperation.CreateFmt('Grid index out of range (%d)', [Value]);
  Check(tq_set_index(FHandle, Value));
end;

procedure TCustomStringGrid.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineProperty('Cells', ReadCells, WriteCells, HasCells);
end;

function TCustomStringGrid.HasCells: Boolean;
var
  C, R: Integer;
begin
  Result := True;
  for R := 0 to FRowCount - 1 do
    for C := 0 to FColCount - 1 do
      if Cells[C, R] <> '' then
        Exit;
  Result := False;
end;

procedure TCustomStringGrid.ReadCells(Reader: TReader);
var
  Count, C, R: Integer;
begin
  Reader.ReadListBegin;
  Count := Reader.ReadInteger;
  while Count > 0 do
  begin
    C := Reader.ReadInteger;
    R := Reader.ReadInteger;
    Cells[C, R] := Reader.ReadString;
    Dec(Count);
  end;
  Reader.ReadListEnd;
end;

procedure TCustomStringGrid.WriteCells(Writer: TWriter);
var
  Count, C, R: Integer;
begin
  Count := 0;
  for R := 0 to FRowCount - 1 do
    for C := 0 to FColCount - 1 do
      if Cells[C, R] <> '' then
        Inc(Count);
  Writer.WriteListBegin;
  Writer.WriteInteger(Count);
  for R := 0 to FRowCount - 1 do
    for C := 0 to FColCount - 1 do
      if Cells[C, R] <> '' then
      begin
        Writer.WriteInteger(C);
        Writer.WriteInteger(R);
        Writer.WriteString(Cells[C, R]);
      end;
  Writer.WriteListEnd;
end;

procedure TCustomStringGrid.Select(Index: Integer);
begin
  if Assigned(FOnSelect) then
    FOnSelect(Self);
  Click;
end;

procedure TCustomStringGrid.Change;
begin
end;

{ TStringGrid }

procedure TStringGrid.Change;
begin
  if Assigned(FOnChange) then
    FOnChange(Self);
end;

initialization
  RegisterClasses([TStringGrid]);
end.
