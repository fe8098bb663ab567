program crash;
var
  P: PInteger;
begin
  P := nil;
  P^ := 1;
end.
