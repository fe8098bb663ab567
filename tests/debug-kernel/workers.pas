program workers;
{$mode objfpc}
uses cthreads, classes, sysutils;
var
  Ticks: Integer = 0;

function Work(Data: Pointer): PtrInt;
begin
  while True do
  begin
    InterLockedIncrement(Ticks);
    Sleep(10);
  end;
  Result := 0;
end;

begin
  BeginThread(@Work);
  while True do
  begin
    Sleep(10);
  end;
end.
