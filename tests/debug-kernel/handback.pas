program handback;
{$mode objfpc}{$H+}
uses cthreads, classes, sysutils;
var
  Caught: Integer = 0;
  Thrown: Integer = 0;
  Handled: Boolean = False;
function Throw(Data: Pointer): PtrInt;
begin
  while not Handled do
    Sleep(1);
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
  except
    Inc(Caught);
    Handled := True;
  end;
  while Thrown < 1 do
    Sleep(1);
end;
procedure Outer;
begin
  Inner;
  Inc(Caught, 10);
end;
begin
  BeginThread(@Throw);
  Outer;
  writeln('caught ', Caught);
end.
