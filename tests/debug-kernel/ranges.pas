program ranges;
{$mode objfpc}{$H+} type TColor = (Red, Green, Blue);
var
  Fixed: array[1..300] of Integer;
  Grown: array of Integer;
  I: Integer; Board: array[0..1, 5..6] of Byte; Letters: array['a'..'c'] of Byte; Colors: array[TColor] of Byte; Shades: array[Green..Blue, Boolean] of Byte;
begin Board[1, 6] := 7; Shades[Blue, True] := 9;
  for I := 1 to 300 do
    Fixed[I] := I * 2;
  SetLength(Grown, 250);
  for I := 0 to 249 do
    Grown[I] := I;
  writeln(Fixed[1], Grown[1], Board[1, 6], Letters['a'], Colors[Red], Shades[Green, True]);
end.
