program shaper;

uses
  Shapes;

begin
  WriteLn(Area(3, 4));
end.
