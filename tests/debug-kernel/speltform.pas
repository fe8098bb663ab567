unit SpeltForm;
{$mode objfpc}
interface
type
  TMood = (mdCalm, mdBusy);
  TPanel = class
    Button1, Button2: TObject;
    Mood: TMood;
  end;
var
  Panel1: TPanel;
implementation
end.
