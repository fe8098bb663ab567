{$mode objfpc}
unit Shapes;

interface

function Area(Width, Height: Integer): Integer;

implementation

function Area(Width, Height: Integer): Integer;
begin

  Result := Width * Height;
end;

end.
