program deep;

procedure Down(Depth: Integer);
begin
  if Depth > 0 then
    Down(Depth - 1)
  else
    writeln(Depth);
end;

begin
  Down(199);
end.
