program steps;
var
  i: Integer;
begin
  i := 1;
  i := i + 2;
  writeln(i);
end.
