program recurs;
{$mode objfpc}{$H+}
uses sysutils;
var
  Calls: Integer = 0;
procedure Down(Depth: Integer);
begin
  if Depth = 0 then
    raise Exception.Create('bottom');
  try
    Down(Depth - 1);
  except
    Inc(Calls);
  end;
  Inc(Calls, 10);
end;
begin
  Down(1);
  Down(3);
  writeln(Calls);
end.
