program locked;
{$mode objfpc}{$H+}
uses cthreads, classes, sysutils, syncobjs, baseunix;
type
  TStore = class
  private
    FLock: TCriticalSection;
    FCount: Integer;
    function GetCount: Integer;
    function GetPlain: Integer;
  public
    property Count: Integer read GetCount;
    property Plain: Integer read GetPlain;
  end;
var
  Store: TStore;
  Held: Integer = 0;
function TStore.GetCount: Integer;
begin
  FLock.Enter;
  Result := FCount;
  FLock.Leave;
end;
function TStore.GetPlain: Integer;
begin
  Result := FCount + 1;
end;
function LockedCount: Integer;
begin
  Result := Store.Count;
end;
function Slow: Integer;
begin
  Sleep(300);
  Result := 7;
end;
function Masked: Integer;
var
  Blocked: TSigSet;
begin
  fpSigEmptySet(Blocked);
  fpSigAddSet(Blocked, SIGINT);
  fpSigProcMask(SIG_BLOCK, @Blocked, nil);
  Result := Store.Count;
end;
function Hold(Data: Pointer): PtrInt;
begin
  Store.FLock.Enter;
  InterLockedIncrement(Held);
  while True do
    Sleep(10);
  Result := 0;
end;
begin
  Store := TStore.Create;
  Store.FLock := TCriticalSection.Create;
  Store.FCount := 41;
  BeginThread(@Hold);
  while Held = 0 do
    Sleep(1);
  Store.FCount := 42;
  WriteLn(Store.Plain);
end.
