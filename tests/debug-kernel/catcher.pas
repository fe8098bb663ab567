program catcher;
{$mode objfpc}{$H+}
uses sysutils;
var
  Caught: Integer = 0;
procedure Risky;
begin
  try
    raise Exception.Create('passing');
  except
    Inc(Caught);
  end;
end;
begin
  writeln('before');
  Risky;
  writeln('caught ', Caught);
end.
