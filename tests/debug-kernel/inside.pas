program inside;
{$mode objfpc}{$H+}
uses sysutils;
var
  Caught: Integer = 0;
procedure Fail;
begin
  raise Exception.Create('inside');
end;
procedure Contained;
begin
  try
    try
      Fail;
    finally
      Inc(Caught, 100);
    end;
  except
    Inc(Caught, 10);
  end;
end;
begin
  try
    Fail;
  except
    Inc(Caught);
  end;
  Contained;
  Contained;
  writeln('caught ', Caught);
end.
