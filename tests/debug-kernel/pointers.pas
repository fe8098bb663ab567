program pointers;
{$mode objfpc}{$H+}
type
  TPair = record
    A: Integer;
    B: string;
  end;
  PPair = ^TPair;
var
  Pair: TPair;
  P, Empty, Bad: PPair;
  Untyped: Pointer;
begin
  Pair.A := 1;
  Pair.B := 'x';
  P := @Pair;
  Empty := nil;
  Bad := PPair(PtrUInt(16));
  Untyped := P;
  writeln(Pair.A, Untyped <> nil);
end.
