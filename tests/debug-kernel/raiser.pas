program raiser;
{$mode objfpc}{$H+}
uses sysutils;
type
  EShapeError = class(Exception);
begin
  writeln('before');
  raise EShapeError.Create('no corners');
end.
