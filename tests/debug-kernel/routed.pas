program routed;
{$mode objfpc}{$H+}
type
  TNotify = procedure(Sender: TObject) of object;
  TCount = function(N: Integer): Integer;
  TThing = class
    procedure Tell(Sender: TObject);
  end;
  THooks = record
    Count: TCount;
    Notify: TNotify;
    Tally: Integer;
  end;

procedure TThing.Tell(Sender: TObject);
begin
end;

function Twice(N: Integer): Integer;
begin
  Result := 2 * N;
end;

procedure Look;
var
  Hooks: THooks;
  Thing: TThing;
begin
  Thing := TThing.Create;
  Hooks.Count := @Twice;
  Hooks.Notify := @Thing.Tell;
  Hooks.Tally := Hooks.Count(2);
  writeln(Hooks.Tally);
  Thing.Free;
end;

begin
  Look;
end.
