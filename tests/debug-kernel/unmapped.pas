program unmapped;
{$mode objfpc}
uses BaseUnix;
var
  Page: Pointer;
  Counter: Integer;
begin
  Page := fpmmap(nil, 4096, PROT_READ or PROT_EXEC, MAP_PRIVATE or MAP_ANONYMOUS, -1, 0);
  Counter := 1;
  fpmunmap(Page, 4096);
  Counter := 2;
  Counter := 3;
end.
