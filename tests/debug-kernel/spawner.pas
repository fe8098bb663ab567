program spawner;

{ Starts itself again as its child, which prints and ends with an exit code of its own; or, given a program, that one. }

uses
  SysUtils;

procedure ChildWork;
begin
  Writeln('child here');
end;

begin
  if ParamStr(1) = 'child' then
  begin
    ChildWork;
    Halt(3);
  end;
  if ParamCount > 0 then
    Writeln('other ended with ', ExecuteProcess(ParamStr(1), ['from spawner']))
  else
    Writeln('child ended with ', ExecuteProcess(ParamStr(0), ['child']));
end.
