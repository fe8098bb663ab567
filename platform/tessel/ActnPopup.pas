{ The pop-up action bar: a pop-up menu drawn in an action-bar style. }
unit ActnPopup;

interface

uses
  Classes, SysUtils, Menus, ActnMan;

type
  TPopupActionBar = class(TPopupMenu)
  private
    FStyle: TActionBarStyle;
    procedure SetStyle(const Value: TActionBarStyle);
  public
    { The style's object; nil without a style. }
    function StyleObject: TActionBarStyleEx;
  published
    property Style: TActionBarStyle read FStyle write SetStyle;
  end;

implementation

procedure TPopupActionBar.SetStyle(const Value: TActionBarStyle);
begin
  if Value = '' then
    FStyle := ''
  else if ActionBarStyles.IndexOf(Value) < 0 then
    raise EActionBarStyle.CreateFmt('%s is not a valid action bar style', [string(Value)])
  else
    FStyle := ActionBarStyles.Find(Value).Name;
end;

function TPopupActionBar.StyleObject: TActionBarStyleEx;
begin
  if FStyle = '' then
    Result := nil
  else
    Result := ActionBarStyles.Find(FStyle);
end;

initialization
  RegisterClasses([TPopupActionBar]);
end.
