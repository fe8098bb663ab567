program tallied;
{$mode objfpc}{$H+}
type
  TCounter = class
  private
    FCount, FCalls: Integer;
    function GetDouble: Integer;
  public
    procedure Step;
    property Double: Integer read GetDouble;
    property Calls: Integer read FCalls;
  end;
function TCounter.GetDouble: Integer;
begin
  Inc(FCalls);
  Result := FCount * 2;
end;
procedure TCounter.Step;
begin
  FCount := FCount + 1;
end;
var
  Counter: TCounter;
  I: Integer;
begin
  Counter := TCounter.Create;
  Counter.FCount := 1;
  for I := 1 to 3 do
    Counter.Step;
  WriteLn(Counter.FCount, ' ', Counter.FCalls);
end.
