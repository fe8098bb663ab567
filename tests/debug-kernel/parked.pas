program parked;
{$mode objfpc}
uses cthreads, classes, sysutils;
var
  Started: Integer = 0;

procedure Park(const Items: array of Integer);
begin
  InterLockedIncrement(Started);
  while Items[0] > 0 do
    Sleep(10);
end;

function Work(Data: Pointer): PtrInt;
begin
  Park([10, 20, 30]);
  Result := 0;
end;

begin
  BeginThread(@Work);
  while Started = 0 do
    Sleep(1);
  Writeln('parked');
end.
