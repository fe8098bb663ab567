program unwinder;
{$mode objfpc}{$H+}
uses sysutils;
var
  Caught: Integer = 0;
procedure Fail;
begin
  raise Exception.Create('passing');
end;
procedure Guarded;
begin
  try
    Fail;
    Inc(Caught, 10);
  except
    Inc(Caught);
  end;
end;
procedure Unguarded;
begin
  Fail;
  Inc(Caught, 10);
end;
procedure Cleaned;
begin
  try
    Unguarded;
  finally
    Inc(Caught, 100);
  end;
end;
begin
  Guarded;
  try
    Unguarded;
  except
    Inc(Caught, 2);
  end;
  try
    Cleaned;
  except
    Inc(Caught, 3);
  end;
  writeln('caught ', Caught);
end.
