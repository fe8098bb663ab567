program pointers;
{$mode objfpc}{$H+}
type
  TPair = record
    A: Integer;
    B: string;
  end;
  PPair = ^TPair;
  IShape = interface
    function Sides: Integer;
  end;
  TSquare = class(TInterfacedObject, IShape)
    Size: Integer;
    function Sides: Integer;
  end;
function TSquare.Sides: Integer; begin Result := 4; end;
var
  Pair: TPair;
  P, Empty, Bad: PPair;
  Untyped: Pointer;
  Shape, NoShape: IShape;
begin
  Pair.A := 1;
  Pair.B := 'x';
  P := @Pair;
  Empty := nil;
  Bad := PPair(PtrUInt(16));
  Untyped := P;
  Shape := TSquare.Create;
  (Shape as TSquare).Size := 7;
  NoShape := nil;
  writeln(Pair.A, Untyped <> nil, Shape.Sides);
end.
