program makers;
{$mode objfpc}{$H+}
type
  TMaker = class
    FSize: Integer;
    constructor Make;
    class function Kind: Integer;
    class function Code: Integer; static;
    function Size: Integer;
  end;
constructor TMaker.Make; begin FSize := 7; end;
class function TMaker.Kind: Integer; begin Result := 11; end;
class function TMaker.Code: Integer; begin Result := 13; end;
function TMaker.Size: Integer; begin Result := FSize; end;
var
  M: TMaker;
begin
  M := TMaker.Make;
  M.FSize := 5;
  WriteLn(M.Size, ' ', TMaker.Kind, ' ', TMaker.Code);
end.
