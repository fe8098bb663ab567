program nested;

type
  TTagged = record
    Tag: ShortString;
    Count: Integer;
  end;

procedure Outer(Level: Integer);
var
  Depth: Integer;
  Name: AnsiString;
  Wide: UnicodeString;
  Short: string[15];
  Tagged: TTagged;

  procedure Middle;
  var
    Step: Integer;
    Letter: Char;

    procedure Inner;
    begin
      Step := Step + Level;
      Step := Step + Length(Name) * 1000 + Length(Wide) * 100 + Length(Short) * 10 + Length(Tagged.Tag);
      Letter := Name[1];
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
  Name := 'name';
  UniqueString(Name);
  Wide := 'wide';
  Short := 'short';
  Tagged.Tag := 'tag';
  Tagged.Count := Level;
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
