program boxes;
{$mode objfpc}
type
  TBox = class
    FSize: Integer;
    function Area: Integer;
  end;

function TBox.Area: Integer;
var
  Side: Integer;
begin
  Side := FSize;
  Result := Side * Side;
end;

var
  Box: TBox;
  Total: Integer;
begin
  Box := TBox.Create;
  Box.FSize := 10;
  Total := Box.Area;
  WriteLn(Total);
end.
