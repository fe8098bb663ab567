program runner;

{$mode objfpc}

uses
  CustApp;

type
  TRunner = class(TCustomApplication)
  protected
    procedure DoRun; override;
  end;

procedure TRunner.DoRun;
begin
  Terminate;
end;

var
  App: TRunner;
begin
  App := TRunner.Create(nil);
  App.Run;
  App.Free;
end.
