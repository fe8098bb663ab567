program shelved;
{$mode objfpc}{$H+}
uses shelves;
var
  Shelf: TShelf;
begin
  Shelf := TShelf.Create;
  Shelf.Stack(3);
  Shelf.Plane;
  WriteLn(Shelf.Load);
end.
