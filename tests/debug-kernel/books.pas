program books;
{$mode objfpc}{$H+}
uses variants;
type
  TColor = (Red, Green, Blue);
  TColors = set of TColor;
  TEntry = record Amount: Double; Note: string; end;
  TEntryArray = array of TEntry;
  IShape = interface ['{5E3C2A10-1B2C-4D5E-8F90-A1B2C3D4E5F6}'] function Sides: Integer; end;
  TSquare = class(TInterfacedObject, IShape) function Sides: Integer; end;
  TCounter = object Total: Integer; procedure Bump; end;
  TNotify = procedure(Amount: Integer);
  TLedger = class
    FEntries: TEntryArray;
    FTitle: string;
    FTotal: Double;
    procedure Add(Amount: Double; const Note: string);
  end;
var
  Ledger: TLedger;
  Square: IShape;
  Counter: TCounter;
  Entry: TEntry;
  Entries: TEntryArray;
  Colors: TColors;
  Color: TColor;
  Anything: Variant;
  Cursor: PInteger;
  Short: ShortString;
  Wide: WideString;
  Uni: UnicodeString;
  Chars: PChar;
  Empty: string;
  Built: string;
  Notify: TNotify;
  Price: Double;
function TSquare.Sides: Integer; begin Result := 4; end;
procedure TCounter.Bump; begin Inc(Total); end;
procedure Announce(Amount: Integer); begin writeln(Amount); end;
procedure TLedger.Add(Amount: Double; const Note: string);
begin
  SetLength(FEntries, Length(FEntries) + 1);
  FEntries[High(FEntries)].Amount := Amount;
  FEntries[High(FEntries)].Note := Note;
  FTotal := FTotal + Amount;
end;
begin
  Square := TSquare.Create;
  Counter.Total := 2;
  Entry.Amount := 1.5; Entry.Note := 'first';
  SetLength(Entries, 2);
  Colors := [Red, Blue]; Color := Green;
  Anything := 42;
  Cursor := @Counter.Total;
  Short := 'short'; Wide := 'wide'; Uni := 'uni'; Chars := 'chars';
  Empty := '';
  Built := Short + 'ened';
  Notify := @Announce;
  Price := 312.45;
  Ledger := TLedger.Create;
  Ledger.FTitle := 'Books';
  Ledger.Add(312.45, 'rent');
  Ledger.Add(2.5, 'tea');
  writeln(Ledger.FTotal:0:2);
end.
