program sharing;
{$mode objfpc}{$H+}
uses cthreads, classes, sysutils;
type
  TPart = class
  private
    FName: string;
    function GetText: string;
  public
    property Text: string read GetText;
  end;
var
  Part: TPart;
  Ready: Integer = 0;
function TPart.GetText: string;
begin
  Result := 'part ' + FName;
end;
function Work(Data: Pointer): PtrInt;
begin
  InterLockedIncrement(Ready);
  while True do
    Sleep(10);
  Result := 0;
end;
begin
  Part := TPart.Create;
  Part.FName := 'wheel';
  BeginThread(@Work);
  while Ready = 0 do
    Sleep(1);
  Sleep(50);
  WriteLn(Part.Text);
end.
