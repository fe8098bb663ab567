program echo;
uses sysutils;
var
  Line: string;
  I: Integer;
begin
  for I := 1 to ParamCount do
    writeln('param ', I, ': ', ParamStr(I));
  writeln('env: ', GetEnvironmentVariable('LinteraCase'));
  writeln('shell: ', GetEnvironmentVariable('SHELL'));
  readln(Line);
  writeln('got: ', Line);
end.
