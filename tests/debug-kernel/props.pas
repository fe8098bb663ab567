program props;
{$mode objfpc}{$H+}{$codepage utf8}
type
  TShape = (shCircle, shSquare);
  TCaption = type string;
  TPart = class
  private
    FName: string;
    FCount: Integer;
    FNext: TPart;
    function GetNext: TPart;
    function GetShape: TShape;
    function GetDone: Boolean;
    function GetWide: UnicodeString;
    function GetLabel(Index: Integer): string;
  public
    procedure Describe;
  protected
    function GetText: TCaption; virtual;
  public
    { 'Text' in a comment, and a string: 'property Count read Nothing;' }
    property Name: string read FName write FName;
    property Count: Integer read FCount;
    property Text: TCaption read GetText;
    property Next: TPart read GetNext;
    property Shape: TShape read GetShape;
    property Done: Boolean read GetDone;
    property Wide: UnicodeString read GetWide;
    property First: string index 1 read GetLabel;
    property Second: string index 2 read GetLabel;
  end;
  TNamedPart = class(TPart)
  protected
    function GetText: TCaption; override;
  published
    property Text;
  end;
function TPart.GetNext: TPart; begin Result := FNext; end;
function TPart.GetShape: TShape; begin Result := shSquare; end;
function TPart.GetDone: Boolean; begin Result := FCount > 2; end;
function TPart.GetWide: UnicodeString; begin Result := 'wïde ' + UnicodeString(FName); end;
function TPart.GetLabel(Index: Integer): string; begin Result := 'label ' + Chr(Ord('0') + Index); end;
function TPart.GetText: TCaption; begin Result := 'part ' + FName; end;
function TNamedPart.GetText: TCaption; begin Result := 'named ''' + FName + ''''; end;
procedure TPart.Describe;
begin
  WriteLn(' ', FName);
end;
var
  Part: TPart;
  Empty: TPart; Named: TNamedPart;
begin
  Part := TNamedPart.Create; Named := TNamedPart(Part);
  Part.FName := 'wheel';
  Part.FCount := 3;
  Part.FNext := TPart.Create;
  Part.FNext.FName := 'axle';
  Empty := nil;
  WriteLn(Part.Text, ' ', Part.Next.Text, Empty = nil);
  Part.Describe;
end.
