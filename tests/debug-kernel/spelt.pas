program spelt;
{$mode objfpc}
uses SpeltForm;
begin
  Panel1 := TPanel.Create;
  with Panel1 do
  begin
    button1 := nil;
    mood := mdbusy;
    WriteLn('spelt');
  end;
end.
