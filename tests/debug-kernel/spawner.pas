program spawner;

{ Starts itself again as its child, which prints and ends with an exit code of its own. }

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
  Writeln('child ended with ', ExecuteProcess(ParamStr(0), ['child']));
end.
