program waiting;
{$mode objfpc}{$H+}
uses cthreads, classes, sysutils, syncobjs;
var
  Ready: TEvent;
  Lock: TCriticalSection;
  Held: Integer = 0;
function AwaitReady: Integer;
begin
  Ready.WaitFor(INFINITE);
  Result := 1;
end;
function AwaitLock: Integer;
begin
  Lock.Enter;
  Lock.Leave;
  Result := 2;
end;
function Hold(Data: Pointer): PtrInt;
begin
  Lock.Enter;
  InterLockedIncrement(Held);
  while True do
    Sleep(10);
  Result := 0;
end;
begin
  Ready := TEvent.Create(nil, False, False, '');
  Lock := TCriticalSection.Create;
  BeginThread(@Hold);
  while Held = 0 do
    Sleep(1);
  writeln(Held);
end.
