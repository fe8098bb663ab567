program scopes;

{ Two routines with a local of one name and two types, the one called from the other. }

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

begin
  Outer;
  Writeln(Total);
end.
