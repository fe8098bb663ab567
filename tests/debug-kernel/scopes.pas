program scopes;

{ A local of one name and two types in a routine and in the one that it calls; open arrays of two lengths. }

var
  Total: Int64;

procedure Inner;
var
  Count: Int64;
begin
  Count := 70000;
  Total := Total + Count;
  Writeln(Count);
end;

procedure Outer;
var
  Count: Currency;
begin
  Count := 7;
  Total := 1;
  Inner;
  Total := Total + 2;
  Writeln(Count);
end;

procedure Sum(const Items: array of Int64);
begin
  Total := Total + Items[High(Items)];
end;

begin
  Outer;
  Sum([1, 2]);
  Sum([1, 2, 3]);
  Writeln(Total);
end.
