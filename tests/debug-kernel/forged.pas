program forged;
{$mode objfpc}{$H+}
uses forges;
var
  F: TForge;
begin
  F := TForge.Make;
  F.FSize := 5;
  WriteLn(F.Size, ' ', TForge.Kind, ' ', TForge.Code);
end.
