program namer;
{$mode objfpc}
uses cthreads, classes, sysutils;

function pthread_setname_np(thread: TThreadID; name: PChar): LongInt; cdecl; external 'c';

var
  Named: LongInt = 0;

function Work(Data: Pointer): PtrInt;
begin
  pthread_setname_np(GetCurrentThreadId, PChar(Data));
  InterLockedIncrement(Named);
  while True do
    Sleep(10);
  Result := 0;
end;

procedure Reached;
begin
  Writeln('reached');
end;

begin
  Reached;
  BeginThread(@Work, Pointer(PChar('First')));
  while Named < 1 do
    Sleep(1);
  Reached;
  pthread_setname_np(GetCurrentThreadId, 'Boss');
  BeginThread(@Work, Pointer(PChar('Second')));
  while Named < 2 do
    Sleep(1);
  Reached;
end.
