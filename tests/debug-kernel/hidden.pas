program hidden;
{$mode objfpc}{$H+}
type
  TThing = class
    FName: string; FText: PAnsiString;
    constructor Create(const AName: string);
  end;

constructor TThing.Create(const AName: string);
begin
  FName := AName;
end;

procedure Outer(K: Integer);
  procedure Inner(J: Integer);
  begin
    WriteLn(J + K);
  end;
begin
  Inner(K * 2);
end;

var
  Thing: TThing;
begin
  Thing := TThing.Create('made');
  Outer(3);
  Thing.Free;
end.
