program asker;
var
  Name: string;

procedure Ask; var Tries: Integer;
begin
  Tries := 3; write('name? ');
  readln(Name);
end;

begin
  writeln('asking');
  Ask;
  writeln('hello ', Name);
end.
