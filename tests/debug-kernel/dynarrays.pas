program dynarrays;
{$mode objfpc}{$H+}
type
  TItem = record Key: Integer; Name: string; end;
  TItems = array of TItem;
  TGrid = array of array of Integer;
  TInts = array of Integer;
var
  Numbers: TInts;
  Empty: TInts;
  Items: TItems;
  Grid: TGrid;
  Title: string;
  I: Integer;

function Squares(Count: Integer): TInts;
var
  Local: TInts;
  K: Integer;
begin
  SetLength(Result, Count);
  SetLength(Local, 2);
  Local[0] := 4; Local[1] := 5;
  for K := 0 to Count - 1 do
    Result[K] := K * K;
  Result[0] := Local[1];
end;

procedure Fill(var Target: TInts; const Source: array of Integer);
var
  K: Integer;
begin
  SetLength(Target, Length(Source));
  for K := 0 to High(Source) do
    Target[K] := Source[K] + 1;
end;

begin
  Title := 'grid';
  SetLength(Numbers, 3);
  Numbers[0] := 7; Numbers[1] := 8; Numbers[2] := 9;
  SetLength(Items, 2);
  Items[0].Key := 1; Items[0].Name := 'one';
  Items[1].Key := 2; Items[1].Name := 'two';
  SetLength(Grid, 2, 3);
  for I := 0 to 5 do
    Grid[I div 3][I mod 3] := I;
  Numbers := Squares(4);
  Fill(Numbers, [10, 20, 30]);
  writeln(Length(Numbers), Title);
end.
