program kinds;
{$mode objfpc}{$H+}
uses variants;
type
  TDigit = 0..9;
  TNotify = procedure(Amount: Integer);
  TOnEvent = procedure(Sender: TObject) of object;
  TPoint = record X, Y: Integer; end;
  TButton = class
    OnClick: TOnEvent;
    Handler: TNotify;
    Price: Currency;
    procedure Clicked(Sender: TObject);
  end;
  THooks = record Before, After: TNotify; Count: Integer; Paid: Currency; Done: LongBool; end;
  TTagged = record Tag: string; Paid: Currency; After: TNotify; Code: array[0..13] of Char; end;
var
  Greek, Smile, Blank: UnicodeString;
  Accent: WideString;
  Utf: AnsiString;
  Letters: set of Char;
  Digit: TDigit;
  Flag, NoFlag: ByteBool;
  WFlag: WordBool;
  LFlag: LongBool;
  Money, Debt: Currency;
  Least: Int64;
  Most: QWord;
  Notify, NoNotify: TNotify;
  OnEvent, NoEvent: TOnEvent;
  Button: TButton;
  Kind: TClass;
  Hooks: THooks;
  Tagged: TTagged;
  Text, Wide, Cash: Variant;
procedure TButton.Clicked(Sender: TObject); begin end;
procedure Announce(Amount: Integer); begin writeln(Amount); end;
begin
  Greek := #$FC'nter'#9'x';
  Smile := #$D83D#$DE00'ok';
  Blank := '';
  Accent := #$E9't'#$E9;
  Utf := 'ünter';
  Letters := ['a'..'c', 'x'];
  Digit := 7;
  Flag := True; NoFlag := False; WFlag := True; LFlag := True;
  Money := 12.3456; Debt := -7.5;
  Least := Low(Int64);
  Most := High(QWord);
  Notify := @Announce; NoNotify := nil;
  Button := TButton.Create;
  OnEvent := @Button.Clicked; NoEvent := nil;
  Button.OnClick := @Button.Clicked; Button.Handler := @Announce; Button.Price := 1.25;
  Hooks.After := @Announce; Hooks.Count := 1; Hooks.Paid := 2.5; Hooks.Done := True;
  Kind := TButton;
  Tagged.Tag := 'end\'; Tagged.Paid := 2.5; Tagged.After := @Announce; Tagged.Code := 'ab';
  Text := 'hello'; Wide := UnicodeString('wïde'); Cash := Money;
  writeln(Greek, Utf, Digit, Money, Least, Most);
end.
