unit shelves;
{$mode objfpc}{$H+}
interface
type
  {$I boards.inc}
  TShelf = class(TBoard)
  private
    FLoad: Integer;
    function GetFull: Boolean;
  public
    procedure Stack(Count: Integer);
    property Load: Integer read FLoad;
    property Full: Boolean read GetFull;
  end;
implementation
procedure TBoard.Plane; begin FWidth := FWidth - 1; end;
function TShelf.GetFull: Boolean; begin Result := FLoad > 9; end;
procedure TShelf.Stack(Count: Integer); begin FLoad := FLoad + Count; end;
end.
