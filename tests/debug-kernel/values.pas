program values;
{$mode objfpc}{$H+}
uses sysutils;
type
  TColor = (Red, Green, Blue);
  TColors = set of TColor;
  TPoint = record X: Integer; Name: string; end;
  TShape = class
    Sides: Integer;
    Title: string;
  end;
var
  Greeting: string;
  Done: Boolean;
  Color: TColor;
  Colors: TColors;
  Point: TPoint;
  Numbers: array of Integer;
  Shape: TShape;
  Counter: Integer;
  I: Integer;

procedure Bump(Step: Integer);
begin
  Counter := Counter + Step;
end;

begin
  Greeting := 'hello world';
  Done := True;
  Color := Green;
  Colors := [Red, Blue];
  Point.X := 5;
  Point.Name := 'corner';
  SetLength(Numbers, 3);
  Numbers[0] := 7; Numbers[1] := 8; Numbers[2] := 9;
  Shape := TShape.Create;
  Shape.Sides := 4;
  Shape.Title := 'square';
  for I := 1 to 5 do
    Bump(I);
  writeln(Greeting, ' ', Counter);
end.
