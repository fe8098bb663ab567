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

type
  PLink = ^TLink;
  TLink = record
    Tag: Integer;
    Next: PLink;
  end;
  TRing = class
    Tag: Integer;
    Next: TRing;
  end;

procedure Loop;
var
  Link: TLink;
  Self_, Lost: PLink;
  Ring: TRing;
begin
  Link.Tag := 7;
  Link.Next := @Link;
  Self_ := @Link;
  Lost := PLink(PtrUInt($10));
  Ring := TRing.Create;
  Ring.Tag := 8;
  Ring.Next := Ring;
  writeln(Self_^.Tag, Lost <> nil, Ring.Tag);
  Ring.Free;
end;

begin
  Look;
  Loop;
end.
