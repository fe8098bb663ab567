program texts;
{$mode objfpc}{$H+}
type
  TEntry = record Name: string; Amount: Double; end;
  TLedger = class
  private
    FEntries: array of TEntry;
  public
    procedure Add(const AName: string; AAmount: Double);
  end;
var
  Ledger: TLedger;
  Own, Shared, Sharer: AnsiString;
  Short: ShortString;
  Tiny: string[3];
  Uni, UniAlias, UniOwn: UnicodeString;
  Wide, WideOwn: WideString;
procedure TLedger.Add(const AName: string; AAmount: Double);
begin
  SetLength(FEntries, Length(FEntries) + 1);
  FEntries[High(FEntries)].Name := AName;
  FEntries[High(FEntries)].Amount := AAmount;
  writeln(FEntries[High(FEntries)].Name, ' ', AName);
end;
var
  Cramped: packed record Text: string[2]; After: Integer; end;
begin
  Short := 'short';
  Own := Short + 'er';
  Shared := Short + 'est';
  Sharer := Shared;
  Tiny := 'abc';
  Uni := 'uni';
  UniAlias := Uni;
  UniOwn := Uni + 'code';
  Wide := 'wide';
  WideOwn := Wide + 'string';
  Cramped.Text := 'ab';
  Cramped.After := 7;
  Cramped.Text[0] := #6;
  Ledger := TLedger.Create;
  Ledger.Add('rent', 312.45);
  writeln(Own, ' ', Shared, ' ', Sharer, ' ', Short, ' ', Tiny, ' ', Uni, ' ', UniAlias, ' ', UniOwn, ' ', Wide, ' ', WideOwn);
end.
