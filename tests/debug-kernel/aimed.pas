program aimed;
{$mode objfpc}{$H+}
type
  TPair = record
    A: Integer;
    B: string;
  end;
  PPair = ^TPair;
  TThing = class
    Count: Integer;
    Pair: PPair;
  end;

procedure Look;
var
  Pair: TPair;
  P, Empty: PPair;
  Thing, NoThing: TThing;
begin
  Pair.A := 1;
  Pair.B := 'x';
  P := @Pair;
  Empty := nil;
  NoThing := nil;
  Thing := TThing.Create;
  Thing.Count := 3;
  Thing.Pair := P;
  writeln(P^.A, Thing.Count);
  Thing.Free;
end;

begin
  Look;
end.
