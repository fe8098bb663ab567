program nested;

procedure Outer(Level: Integer);
var
  Depth: Integer;

  procedure Middle;
  var
    Step: Integer;

    procedure Inner;
    begin
      Step := Step + Level;
    end;

  begin
    Step := Depth * 10;
    Inner;
  end;

  procedure Sibling;
  begin
    Middle;
  end;

begin
  Depth := Level + 100;
  if Level < 2 then
    Outer(Level + 1)
  else
    Sibling;
end;

var
  Depth: Integer;

begin
  Depth := 5;
  Outer(1);
end.
