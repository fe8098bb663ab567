unit Sieve;

interface

type
  TNumbers = array of Integer;

{ The primes from 2 to Limit, in order. }
function PrimesUpTo(Limit: Integer): TNumbers;

implementation

function PrimesUpTo(Limit: Integer): TNumbers;
var
  Composite: array of Boolean;
  Number, Count: Integer;
  Multiple: Int64;
begin
  Result := nil;
  if Limit < 2 then
    Exit;
  Composite := nil;
  SetLength(Composite, Int64(Limit) + 1);
  SetLength(Result, Limit div 2 + 1);
  Count := 0;
  for Number := 2 to Limit do
    if not Composite[Number] then
    begin
      Result[Count] := Number;
      Inc(Count);
      Multiple := Int64(Number) * Number;
      while Multiple <= Limit do
      begin
        Composite[Multiple] := True;
        Inc(Multiple, Number);
      end;
    end;
  SetLength(Result, Count);
end;

end.
