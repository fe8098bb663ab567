program ranges;
{$mode objfpc}{$H+}
var
  Fixed: array[1..300] of Integer;
  Grown: array of Integer;
  I: Integer; Board: array[0..1, 5..6] of Byte;
begin
  for I := 1 to 300 do
    Fixed[I] := I * 2;
  SetLength(Grown, 250);
  for I := 0 to 249 do
    Grown[I] := I;
  writeln(Fixed[1], Grown[1], Board[1, 6]);
end.
