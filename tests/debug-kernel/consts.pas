program consts;
{$mode objfpc}{$H+}
uses variants;
var
  Short: ShortString;
  Money: Currency;
  Count, Name: Variant;

procedure Show(const C: array of const);
begin
  writeln(Length(C));
end;

begin
  Short := 'short';
  Money := 12.5;
  Count := 42;
  Name := 'wide';
  Show([Short, Money, Count, Name, 7]);
end.
