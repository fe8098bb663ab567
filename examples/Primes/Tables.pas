unit Tables;

interface

{ Writes ascending numbers in columns that are as wide as the last one needs. }
procedure WriteTable(const Numbers: array of Integer; Columns: Integer);

implementation

uses
  SysUtils;

procedure WriteTable(const Numbers: array of Integer; Columns: Integer);
var
  Index, Width: Integer;
begin
  if Length(Numbers) = 0 then
    Exit;
  Width := Length(IntToStr(Numbers[High(Numbers)])) + 1;
  for Index := 0 to High(Numbers) do
  begin
    Write(Numbers[Index]:Width);
    if (Index mod Columns = Columns - 1) or (Index = High(Numbers)) then
      Writeln;
  end;
end;

end.
