unit forges;
{$mode objfpc}{$H+}
interface
type
  TForge = class
  private
    function GetArea: Integer;
  public
    FSize: Integer;
    constructor Make;
    class function Kind: Integer;
    class function Code: Integer; static;
    function Size: Integer;
    property Width: Integer read FSize;
    property Area: Integer read GetArea;
  end;
implementation
constructor TForge.Make; begin FSize := 7; end;
class function TForge.Kind: Integer; begin Result := 11; end;
class function TForge.Code: Integer; begin Result := 13; end;
function TForge.Size: Integer; begin Result := FSize; end;
function TForge.GetArea: Integer; begin Result := FSize * FSize; end;
end.
