program crash;
{$I poke.inc}
var
  P: PInteger;
begin
  P := nil;
  Poke(P);
end.
