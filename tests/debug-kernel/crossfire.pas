program crossfire;
{$mode objfpc}{$H+}
uses cthreads, classes, sysutils;
var
  Caught: Integer = 0;
  Thrown: Integer = 0;
  Cleaning: Boolean = False;
function Throw(Data: Pointer): PtrInt;
begin
  while not Cleaning do
    Sleep(1);
  while Thrown < 5 do
    try
      raise Exception.Create('elsewhere');
    except
      InterLockedIncrement(Thrown);
    end;
  Result := 0;
end;
procedure Inner;
begin
  try
    raise Exception.Create('here');
  finally
    Cleaning := True;
    while Thrown < 5 do
      Sleep(1);
  end;
end;
begin
  BeginThread(@Throw);
  try
    Inner;
    Inc(Caught, 10);
  except
    Inc(Caught);
  end;
  writeln('caught ', Caught);
end.
