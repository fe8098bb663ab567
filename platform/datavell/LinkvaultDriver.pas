{ The multi-tier driver "Linkvault": a connection to an application server at HostName and Port (211 without it),
  which lists the server's methods and calls them. It runs no SQL: the server's methods are called through client
  classes. }
unit LinkvaultDriver;

{$H+}

interface

uses
  Classes, SysUtils, SqlDrivers, TabryCommon;

type
  TLinkvaultConnection = class(TDvConnection)
  private
    FOpen: Boolean;
    function Request(const Text: string): TStringList;
    procedure NoSql;
  public
    procedure Open; override;
    procedure Close; override;
    function Connected: Boolean; override;
    procedure Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows); override;
    function ExecuteDirect(const SQL: string): Integer; override;
    procedure GetTableNames(const Schema: string; Scope: TTableScope; List: TStrings); override;
    procedure GetFieldNames(const Table, Schema: string; List: TStrings); override;
    procedure GetIndexNames(const Table, Schema: string; List: TStrings); override;
    procedure GetKeyFieldNames(const Table, Schema: string; List: TStrings); override;
    { "Class.Method", as the server lists them. }
    procedure GetServerMethodNames(List: TStrings); override;
    function CallServerMethod(const MethodName: string; const Args: array of string): string; override;
  end;

const
  LinkvaultDriverName = 'Linkvault';

implementation

function TLinkvaultConnection.Request(const Text: string): TStringList;
var
  Host: string;
begin
  Host := Properties.Values['HostName'];
  if Host = '' then
    Host := 'localhost';
  Result := LinkvaultRequest(Properties.Values['CommunicationProtocol'], Host,
    StrToIntDef(Properties.Values['Port'], LinkvaultDefaultPort), Text);
end;

procedure TLinkvaultConnection.NoSql;
begin
  raise EDatavellError.Create('The multi-tier driver runs no SQL: call the server''s methods');
end;

procedure TLinkvaultConnection.Open;
begin
  // Asking for the methods tells whether the server is there.
  Request(LinkvaultMethodsRequest).Free;
  FOpen := True;
end;

procedure TLinkvaultConnection.Close;
begin
  FOpen := False;
end;

function TLinkvaultConnection.Connected: Boolean;
begin
  Result := FOpen;
end;

procedure TLinkvaultConnection.Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows);
begin
  Columns := nil;
  Rows := nil;
  NoSql;
end;

function TLinkvaultConnection.ExecuteDirect(const SQL: string): Integer;
begin
  NoSql;
  Result := 0;
end;

procedure TLinkvaultConnection.GetTableNames(const Schema: string; Scope: TTableScope; List: TStrings);
begin
  List.Clear;
end;

procedure TLinkvaultConnection.GetFieldNames(const Table, Schema: string; List: TStrings);
begin
  List.Clear;
end;

procedure TLinkvaultConnection.GetIndexNames(const Table, Schema: string; List: TStrings);
begin
  List.Clear;
end;

procedure TLinkvaultConnection.GetKeyFieldNames(const Table, Schema: string; List: TStrings);
begin
  List.Clear;
end;

procedure TLinkvaultConnection.GetServerMethodNames(List: TStrings);
var
  Methods: TStringList;
begin
  Methods := Request(LinkvaultMethodsRequest);
  try
    List.Assign(Methods);
  finally
    Methods.Free;
  end;
end;

function TLinkvaultConnection.CallServerMethod(const MethodName: string; const Args: array of string): string;
var
  Answer: TStringList;
begin
  Answer := Request(LinkvaultCallText(MethodName, Args));
  try
    if (Answer.Count <> 1) or (Copy(Answer[0], 1, Length(LinkvaultResultPrefix)) <> LinkvaultResultPrefix) then
      raise ELinkvaultError.CreateFmt('The server gave no result for %s', [MethodName]);
    Result := UnescapeLinkvaultText(Copy(Answer[0], Length(LinkvaultResultPrefix) + 1, MaxInt));
  finally
    Answer.Free;
  end;
end;

initialization
  RegisterDriver(LinkvaultDriverName, TLinkvaultConnection, 'LinkvaultDriver', '', '');
end.
