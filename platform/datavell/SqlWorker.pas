{ The statements that a connection hands on to run apart from the thread that asks, so that a window is not held
  while the database commits. One worker runs them all, one at a time in the order they were handed on, each over a
  driver-level connection of its own. A statement waits for a lock that another connection holds for as long as the
  program runs, and from the program's end for LockWait more, however long the program took to close. How each ended
  is told on the main thread, in a call queued with TThread.Queue: the rows it changed, or the failure's message; a
  failure whose receiver is gone is raised there by itself. What is still to run when the program ends is run before
  it ends, and a failure that no call could tell any more is written to the standard error. }
unit SqlWorker;

{$H+}

interface

uses
  Classes, SysUtils, SqlDrivers;

const
  { How long a statement goes on waiting for a lock of another connection once the program ends, in milliseconds,
    before it fails. }
  LockWait = 5000;

type
  { On the main thread, once the statement has run: Failure is empty when it ran, else the reason it did not. }
  TSqlRanEvent = procedure(Changed: Integer; const Failure: string) of object;

{ Runs the statement on the worker over Connection, which the worker opens, then frees; OnRan is told how it ended
  unless its receiver is forgotten first. The connection is made on the caller's thread and touched by no other. }
procedure ExecuteLater(Connection: TDvConnection; const SQL: string; OnRan: TSqlRanEvent);
{ Tells the receiver of nothing more: it is being freed. What it handed on still runs. }
procedure ForgetReceiver(Receiver: TObject);
{ Whether anything handed on for the receiver has still to be told to it. }
function RunsFor(Receiver: TObject): Boolean;
{ Waits until every statement handed on so far has run, or the time (in milliseconds) is up; answers which. For the
  end of the program and for programs that must have the database written before they go on. }
function WaitForStatements(Timeout: Cardinal): Boolean;

implementation

type
  TStatement = class
  public
    Connection: TDvConnection;
    SQL: string;
    OnRan: TSqlRanEvent;
    Changed: Integer;
    Failure: string;
    Ran: Boolean;
    destructor Destroy; override;
    { On the main thread: tells the receiver, unless it is gone, and frees the statement. }
    procedure Tell;
  end;

  TStatementWorker = class(TThread)
  protected
    procedure Execute; override;
  end;

var
  { Guards Statements and Finished. }
  Guard: TRTLCriticalSection;
  { What has been handed on and not yet told, in order: those that have run come first. }
  Statements: TList;
  Worker: TStatementWorker;
  WorkArrived, WorkDone: PRTLEvent;
  { Set once the program ends, at EndedAt: from then on a statement waits for a lock no longer than LockWait. }
  Ending: Boolean = False;
  EndedAt: QWord;
  { Set once the unit is finalized: from then on a statement runs at once, on the caller's thread, and a failure that
    has not been told is told on the standard error. }
  Finished: Boolean = False;

const
  { How long one try of a statement waits for a lock before the worker sees whether the program is ending. }
  LockTry = 250;

destructor TStatement.Destroy;
begin
  Connection.Free;
  inherited Destroy;
end;

function LockWaitIsOver: Boolean;
begin
  EnterCriticalSection(Guard);
  try
    Result := Ending and (GetTickCount64 - EndedAt >= LockWait);
  finally
    LeaveCriticalSection(Guard);
  end;
end;

procedure Run(Statement: TStatement);
begin
  try
    Statement.Connection.Properties.Values['LockWait'] := IntToStr(LockTry);
    Statement.Connection.Open;
    repeat
      try
        Statement.Changed := Statement.Connection.ExecuteDirect(Statement.SQL);
        Break;
      except
        // Another program holds the lock, and nothing was written: the statement tries again, so that it is not
        // given up only because the program was slow to close.
        on EDvLockBusy do
          if LockWaitIsOver then
            raise;
      end;
    until False;
  except
    on E: Exception do
    begin
      Statement.Failure := E.Message;
      if Statement.Failure = '' then
        Statement.Failure := E.ClassName;
    end;
  end;
  // The connection closes here, on the thread that used it.
  FreeAndNil(Statement.Connection);
end;

procedure TStatement.Tell;
var
  Handler: TSqlRanEvent;
begin
  EnterCriticalSection(Guard);
  try
    // Waiting for the worker at the end serves the queued calls; what they would tell is told once it has ended.
    if Ending and not Finished then
      Exit;
    Statements.Remove(Self);
    Handler := OnRan;
  finally
    LeaveCriticalSection(Guard);
  end;
  try
    if Assigned(Handler) then
      Handler(Changed, Failure)
    else if Failure <> '' then
      // Its data set is gone; the failure is told all the same, as the data set would have told it.
      raise EDatavellError.Create(Failure);
  finally
    Free;
  end;
end;

{ At the end, once the worker has ended: the failures of the statements whose calls never came. }
procedure TellTheUntold;
var
  I: Integer;
  Statement: TStatement;
  Text: string;
begin
  for I := 0 to Statements.Count - 1 do
  begin
    Statement := TStatement(Statements[I]);
    TThread.RemoveQueuedEvents(Statement.Tell);
    // Straight to the descriptor: the program's text files may be closed by now.
    Text := Format('A statement was not run before the program ended: %s'#10'  %s'#10,
      [Statement.Failure, Statement.SQL]);
    if Statement.Failure <> '' then
      FileWrite(StdErrorHandle, Text[1], Length(Text));
    Statement.Free;
  end;
  Statements.Clear;
end;

procedure TStatementWorker.Execute;
var
  Statement: TStatement;
  I: Integer;
begin
  repeat
    Statement := nil;
    EnterCriticalSection(Guard);
    try
      for I := 0 to Statements.Count - 1 do
        if not TStatement(Statements[I]).Ran then
        begin
          Statement := TStatement(Statements[I]);
          Break;
        end;
      if Statement = nil then
      begin
        RTLEventResetEvent(WorkArrived);
        RTLEventSetEvent(WorkDone);
      end;
    finally
      LeaveCriticalSection(Guard);
    end;
    if Statement = nil then
    begin
      // Once told to end, it ends when nothing is left to run: no statement handed on is dropped.
      if Terminated then
        Break;
      RTLEventWaitFor(WorkArrived);
      Continue;
    end;
    Run(Statement);
    EnterCriticalSection(Guard);
    try
      Statement.Ran := True;
    finally
      LeaveCriticalSection(Guard);
    end;
    TThread.Queue(nil, Statement.Tell);
  until False;
end;

procedure ExecuteLater(Connection: TDvConnection; const SQL: string; OnRan: TSqlRanEvent);
var
  Statement: TStatement;
begin
  Statement := TStatement.Create;
  Statement.Connection := Connection;
  Statement.SQL := SQL;
  Statement.OnRan := OnRan;
  EnterCriticalSection(Guard);
  try
    if not Finished then
    begin
      Statements.Add(Statement);
      RTLEventResetEvent(WorkDone);
      if Worker = nil then
        Worker := TStatementWorker.Create(False);
      RTLEventSetEvent(WorkArrived);
      Exit;
    end;
  finally
    LeaveCriticalSection(Guard);
  end;
  Run(Statement);
  Statement.Tell;
end;

procedure ForgetReceiver(Receiver: TObject);
var
  I: Integer;
begin
  EnterCriticalSection(Guard);
  try
    for I := 0 to Statements.Count - 1 do
      if TMethod(TStatement(Statements[I]).OnRan).Data = Pointer(Receiver) then
        TStatement(Statements[I]).OnRan := nil;
  finally
    LeaveCriticalSection(Guard);
  end;
end;

function RunsFor(Receiver: TObject): Boolean;
var
  I: Integer;
begin
  Result := False;
  EnterCriticalSection(Guard);
  try
    for I := 0 to Statements.Count - 1 do
      if TMethod(TStatement(Statements[I]).OnRan).Data = Pointer(Receiver) then
        Exit(True);
  finally
    LeaveCriticalSection(Guard);
  end;
end;

function WaitForStatements(Timeout: Cardinal): Boolean;
var
  Start: QWord;
  I: Integer;
begin
  Start := GetTickCount64;
  repeat
    Result := True;
    EnterCriticalSection(Guard);
    try
      for I := 0 to Statements.Count - 1 do
        Result := Result and TStatement(Statements[I]).Ran;
    finally
      LeaveCriticalSection(Guard);
    end;
    if Result or (GetTickCount64 - Start >= Timeout) then
      Exit;
    RTLEventWaitFor(WorkDone, 50);
  until False;
end;

initialization
  InitCriticalSection(Guard);
  Statements := TList.Create;
  WorkArrived := RTLEventCreate;
  WorkDone := RTLEventCreate;
finalization
  // The user's statements are written before the program ends, each given its time to wait for a lock.
  EnterCriticalSection(Guard);
  Ending := True;
  EndedAt := GetTickCount64;
  LeaveCriticalSection(Guard);
  if Worker <> nil then
  begin
    EnterCriticalSection(Guard);
    try
      Worker.Terminate;
      RTLEventSetEvent(WorkArrived);
    finally
      LeaveCriticalSection(Guard);
    end;
    Worker.WaitFor;
    FreeAndNil(Worker);
  end;
  EnterCriticalSection(Guard);
  Finished := True;
  LeaveCriticalSection(Guard);
  TellTheUntold;
end.
