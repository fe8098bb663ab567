program watches;
var
  A, B, C, D, E: Int64;
begin
  A := 1;
  B := 2;
  C := 3;
  D := 4;
  E := 5;
end.
