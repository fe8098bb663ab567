program kept;
{$mode objfpc}
type
  PPoint = ^TPoint;
  TPoint = record
    X, Y: Integer;
  end;
var
  Counter: Integer = 0;
  Point: TPoint;
  Where: PPoint;
  Cells: array[1..3] of Integer;
  I: Integer;

function Next: Integer;
begin
  Inc(Counter);
  Result := Counter;
end;

procedure Outer(Depth: Integer);
var
  Level: Integer;

  procedure Inner;
  begin
    Level := Level + 1;
    Level := Level + 1;
  end;

begin
  Level := Depth * 10;
  if Depth < 2 then
    Outer(Depth + 1)
  else
    Inner;
  Level := Level + 100;
end;

begin
  Where := @Point;
  Point.X := 1;
  Point.Y := 2;
  for I := 1 to 3 do
    Cells[I] := I;
  Outer(1);
  WriteLn(Counter, ' ', Point.X, ' ', Cells[1], ' ', I);
end.
