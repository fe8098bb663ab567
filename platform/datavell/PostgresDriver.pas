{ The PostgreSQL driver of Datavell, over the client library libpq through fpc's own import unit, which loads the
  library when the first connection opens. Its properties: "HostName" (a host, or the folder of the server's
  socket when it begins with "/"), "Port", "Database", "User_Name" and "Password". Values given to a statement
  (a stored procedure's arguments, the names that the metadata lists look for) travel apart from its text. }
unit PostgresDriver;

{$H+}

interface

uses
  Classes, SysUtils, SqlDrivers, postgres3dyn;

type
  TPostgresConnection = class(TDvConnection)
  private
    FHandle: PPGconn;
    function Run(const SQL: string; const Values: array of string; const Nulls: array of Boolean): PPGresult;
    procedure Take(Res: PPGresult; out Columns: TDvColumns; out Rows: TDvRows);
    procedure Query(const SQL: string; const Values: array of string; out Columns: TDvColumns; out Rows: TDvRows);
    procedure ListNames(const SQL: string; const Values: array of string; List: TStrings);
    function SchemaOf(const Schema: string): string;
    { The routine's kind and parameters; the first of several of one name. }
    procedure Describe(const Proc, Schema: string; out IsProcedure: Boolean; out Params: TDvProcParams);
  public
    destructor Destroy; override;
    procedure Open; override;
    procedure Close; override;
    function Connected: Boolean; override;
    procedure Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows); override;
    function ExecuteDirect(const SQL: string): Integer; override;
    procedure ExecuteParams(const SQL: string; const Values: array of string; const Nulls: array of Boolean;
      out Columns: TDvColumns; out Rows: TDvRows); override;
    function ParamMarker(Index: Integer): string; override;
    procedure GetTableNames(const Schema: string; Scope: TTableScope; List: TStrings); override;
    procedure GetFieldNames(const Table, Schema: string; List: TStrings); override;
    procedure GetIndexNames(const Table, Schema: string; List: TStrings); override;
    procedure GetKeyFieldNames(const Table, Schema: string; List: TStrings); override;
    procedure GetProcedureNames(const Package, Schema: string; List: TStrings); override;
    procedure GetProcedureParams(const Proc, Package, Schema: string; out Params: TDvProcParams); override;
    procedure CallProcedure(const Proc, Package, Schema: string; const Values: array of string;
      const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows); override;
    procedure GetSchemaNames(List: TStrings); override;
    function DefaultSchemaName: string; override;
  end;

const
  PostgresDriverName = 'PostgreSQL';
  PostgresClientLibrary = 'libpq.so.5';

implementation

var
  ClientLoaded: Boolean;

{ A value of the connection string: quoted, its quotes and backslashes escaped. }
function ConnValue(const S: string): string;
begin
  Result := '''' + StringReplace(StringReplace(S, '\', '\\', [rfReplaceAll]), '''', '\''', [rfReplaceAll]) + '''';
end;

function SqlName(const S: string): string;
begin
  Result := '"' + StringReplace(S, '"', '""', [rfReplaceAll]) + '"';
end;

function TrimMessage(P: PChar): string;
begin
  Result := Trim(string(P));
end;

{ The kind of a column from its type's object id in the server's catalogue. }
function KindOfType(TypeId: Oid): TDvColumnKind;
begin
  case TypeId of
    20, 21, 23, 26: Result := ckInteger;       // int8, int2, int4, oid
    700, 701, 1700: Result := ckFloat;         // float4, float8, numeric
    17: Result := ckBlob;                      // bytea
  else
    Result := ckText;
  end;
end;

{ The kind of a parameter from the type name that the information schema gives. }
function KindOfTypeName(const Name: string): TDvColumnKind;
begin
  if SameText(Name, 'integer') or SameText(Name, 'bigint') or SameText(Name, 'smallint') then
    Result := ckInteger
  else if SameText(Name, 'numeric') or SameText(Name, 'real') or SameText(Name, 'double precision') then
    Result := ckFloat
  else if SameText(Name, 'bytea') then
    Result := ckBlob
  else
    Result := ckText;
end;

destructor TPostgresConnection.Destroy;
begin
  Close;
  inherited;
end;

procedure TPostgresConnection.Open;
var
  Info, Lib, Message: string;

  procedure Add(const Key, Param: string);
  begin
    if Properties.Values[Param] <> '' then
      Info := Info + Key + '=' + ConnValue(Properties.Values[Param]) + ' ';
  end;

begin
  if FHandle <> nil then
    Exit;
  if Properties.Values['Database'] = '' then
    raise EDatavellError.Create('The connection names no database (the parameter Database)');
  // The library stays loaded until the program ends: a form's connection may be freed after the import unit's
  // finalization, when it could no longer be released.
  if not ClientLoaded then
  begin
    Lib := Properties.Values['VendorLib'];
    if Lib = '' then
      Lib := PostgresClientLibrary;
    try
      InitialisePostgres3(Lib);
    except
      on E: EInOutError do
        raise EDatavellError.CreateFmt('The PostgreSQL client library %s cannot be loaded', [Lib]);
    end;
    ClientLoaded := True;
  end;
  Info := '';
  Add('host', 'HostName');
  Add('port', 'Port');
  Add('dbname', 'Database');
  Add('user', 'User_Name');
  Add('password', 'Password');
  Info := Info + 'client_encoding=' + ConnValue('UTF8');
  FHandle := PQconnectdb(PChar(Info));
  if (FHandle = nil) or (PQstatus(FHandle) <> CONNECTION_OK) then
  begin
    if FHandle <> nil then
      Message := TrimMessage(PQerrorMessage(FHandle))
    else
      Message := 'out of memory';
    PQfinish(FHandle);
    FHandle := nil;
    raise EDatavellError.CreateFmt('The database %s cannot be reached: %s', [Properties.Values['Database'], Message]);
  end;
end;

procedure TPostgresConnection.Close;
begin
  if FHandle <> nil then
    PQfinish(FHandle);
  FHandle := nil;
end;

function TPostgresConnection.Connected: Boolean;
begin
  Result := FHandle <> nil;
end;

function TPostgresConnection.Run(const SQL: string; const Values: array of string;
  const Nulls: array of Boolean): PPGresult;
var
  Pointers: array of PChar;
  I: Integer;
  Message: string;
begin
  if FHandle = nil then
    Open;
  Pointers := nil;
  SetLength(Pointers, Length(Values) + 1);
  for I := 0 to High(Values) do
    if (I <= High(Nulls)) and Nulls[I] then
      Pointers[I] := nil
    else
      Pointers[I] := PChar(Values[I]);
  Result := PQexecParams(FHandle, PChar(SQL), Length(Values), nil, PPChar(@Pointers[0]), nil, nil, 0);
  if Result = nil then
    raise EDatavellError.CreateFmt('The statement failed: %s', [TrimMessage(PQerrorMessage(FHandle))]);
  if not (PQresultStatus(Result) in [PGRES_COMMAND_OK, PGRES_TUPLES_OK, PGRES_EMPTY_QUERY]) then
  begin
    Message := TrimMessage(PQresultErrorMessage(Result));
    PQclear(Result);
    raise EDatavellError.CreateFmt('The statement failed: %s', [Message]);
  end;
end;

procedure TPostgresConnection.Take(Res: PPGresult; out Columns: TDvColumns; out Rows: TDvRows);
var
  Count, RowCount, I, N: Integer;
begin
  Columns := nil;
  Rows := nil;
  Count := PQnfields(Res);
  SetLength(Columns, Count);
  for I := 0 to Count - 1 do
  begin
    Columns[I].Name := string(PQfname(Res, I));
    Columns[I].Kind := KindOfType(PQftype(Res, I));
  end;
  RowCount := PQntuples(Res);
  SetLength(Rows, RowCount);
  for N := 0 to RowCount - 1 do
  begin
    SetLength(Rows[N].Values, Count);
    SetLength(Rows[N].Nulls, Count);
    for I := 0 to Count - 1 do
    begin
      Rows[N].Nulls[I] := PQgetisnull(Res, N, I) <> 0;
      if not Rows[N].Nulls[I] then
        SetString(Rows[N].Values[I], PQgetvalue(Res, N, I), PQgetlength(Res, N, I));
    end;
  end;
end;

procedure TPostgresConnection.Query(const SQL: string; const Values: array of string; out Columns: TDvColumns;
  out Rows: TDvRows);
var
  Res: PPGresult;
begin
  Res := Run(SQL, Values, []);
  try
    Take(Res, Columns, Rows);
  finally
    PQclear(Res);
  end;
end;

procedure TPostgresConnection.Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows);
begin
  Query(SQL, [], Columns, Rows);
end;

procedure TPostgresConnection.ExecuteParams(const SQL: string; const Values: array of string;
  const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows);
var
  Res: PPGresult;
begin
  Res := Run(SQL, Values, Nulls);
  try
    Take(Res, Columns, Rows);
  finally
    PQclear(Res);
  end;
end;

function TPostgresConnection.ParamMarker(Index: Integer): string;
begin
  Result := '$' + IntToStr(Index);
end;

function TPostgresConnection.ExecuteDirect(const SQL: string): Integer;
var
  Res: PPGresult;
begin
  Res := Run(SQL, [], []);
  try
    Result := StrToIntDef(string(PQcmdTuples(Res)), 0);
  finally
    PQclear(Res);
  end;
end;

procedure TPostgresConnection.ListNames(const SQL: string; const Values: array of string; List: TStrings);
var
  Columns: TDvColumns;
  Rows: TDvRows;
  I: Integer;
begin
  Query(SQL, Values, Columns, Rows);
  List.BeginUpdate;
  try
    List.Clear;
    for I := 0 to High(Rows) do
      List.Add(Rows[I].Values[0]);
  finally
    List.EndUpdate;
  end;
end;

function TPostgresConnection.SchemaOf(const Schema: string): string;
begin
  if Schema = '' then
    Result := DefaultSchemaName
  else
    Result := Schema;
end;

procedure TPostgresConnection.GetTableNames(const Schema: string; Scope: TTableScope; List: TStrings);
var
  Kinds: string;
begin
  Kinds := '';
  if (tsTable in Scope) or (Scope = []) then
    Kinds := '''BASE TABLE''';
  if tsView in Scope then
    Kinds := Kinds + ',''VIEW''';
  if Kinds = '' then
    Kinds := '''BASE TABLE''';
  if Kinds[1] = ',' then
    Delete(Kinds, 1, 1);
  ListNames('select table_name from information_schema.tables where table_schema = $1 and table_type in (' + Kinds +
    ') order by 1', [SchemaOf(Schema)], List);
end;

procedure TPostgresConnection.GetFieldNames(const Table, Schema: string; List: TStrings);
begin
  ListNames('select column_name from information_schema.columns where table_schema = $1 and table_name = $2 ' +
    'order by ordinal_position', [SchemaOf(Schema), Table], List);
end;

procedure TPostgresConnection.GetIndexNames(const Table, Schema: string; List: TStrings);
begin
  ListNames('select i.relname from pg_index x join pg_class i on i.oid = x.indexrelid ' +
    'join pg_class t on t.oid = x.indrelid join pg_namespace n on n.oid = t.relnamespace ' +
    'where n.nspname = $1 and t.relname = $2 order by x.indisprimary desc, i.relname', [SchemaOf(Schema), Table],
    List);
end;

procedure TPostgresConnection.GetKeyFieldNames(const Table, Schema: string; List: TStrings);
begin
  // The primary key, else the first unique index.
  ListNames('select a.attname from pg_index x join pg_class t on t.oid = x.indrelid ' +
    'join pg_namespace n on n.oid = t.relnamespace ' +
    'cross join lateral unnest(x.indkey) with ordinality as k(attnum, ord) ' +
    'join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum ' +
    'where n.nspname = $1 and t.relname = $2 and x.indexrelid = (select y.indexrelid from pg_index y ' +
    'where y.indrelid = t.oid and y.indisunique order by y.indisprimary desc, y.indexrelid limit 1) ' +
    'order by k.ord', [SchemaOf(Schema), Table], List);
end;

procedure TPostgresConnection.GetProcedureNames(const Package, Schema: string; List: TStrings);
begin
  ListNames('select distinct routine_name from information_schema.routines where routine_schema = $1 ' +
    'and routine_type in (''FUNCTION'', ''PROCEDURE'') order by 1', [SchemaOf(Schema)], List);
end;

procedure TPostgresConnection.Describe(const Proc, Schema: string; out IsProcedure: Boolean;
  out Params: TDvProcParams);
var
  Columns: TDvColumns;
  Rows, ParamRows: TDvRows;
  I, N: Integer;
  Mode, ReturnType: string;
  HasOutput: Boolean;
begin
  Params := nil;
  Query('select specific_name, routine_type, coalesce(data_type, '''') from information_schema.routines ' +
    'where routine_schema = $1 and routine_name = $2 and routine_type in (''FUNCTION'', ''PROCEDURE'') ' +
    'order by specific_name limit 1', [SchemaOf(Schema), Proc], Columns, Rows);
  if Length(Rows) = 0 then
    raise EDatavellError.CreateFmt('The database has no stored procedure %s', [Proc]);
  IsProcedure := Rows[0].Values[1] = 'PROCEDURE';
  ReturnType := Rows[0].Values[2];
  Query('select parameter_mode, coalesce(parameter_name, ''''), data_type, ordinal_position ' +
    'from information_schema.parameters where specific_schema = $1 and specific_name = $2 ' +
    'order by ordinal_position', [SchemaOf(Schema), Rows[0].Values[0]], Columns, ParamRows);
  HasOutput := False;
  SetLength(Params, Length(ParamRows));
  for I := 0 to High(ParamRows) do
  begin
    Mode := ParamRows[I].Values[0];
    if Mode = 'OUT' then
      Params[I].Direction := pdOutput
    else if Mode = 'INOUT' then
      Params[I].Direction := pdInOut
    else
      Params[I].Direction := pdInput;
    HasOutput := HasOutput or (Params[I].Direction <> pdInput);
    Params[I].Name := ParamRows[I].Values[1];
    if Params[I].Name = '' then
      Params[I].Name := 'Param' + ParamRows[I].Values[3];
    Params[I].TypeName := ParamRows[I].Values[2];
    Params[I].Kind := KindOfTypeName(Params[I].TypeName);
  end;
  // A function that declares no output parameters hands back its value as the result.
  if not IsProcedure and not HasOutput and (ReturnType <> 'void') and (ReturnType <> 'record') then
  begin
    N := Length(Params);
    SetLength(Params, N + 1);
    Params[N].Name := 'ReturnValue';
    Params[N].Direction := pdResult;
    Params[N].TypeName := ReturnType;
    Params[N].Kind := KindOfTypeName(ReturnType);
  end;
end;

procedure TPostgresConnection.GetProcedureParams(const Proc, Package, Schema: string; out Params: TDvProcParams);
var
  IsProcedure: Boolean;
begin
  Describe(Proc, Schema, IsProcedure, Params);
end;

procedure TPostgresConnection.CallProcedure(const Proc, Package, Schema: string; const Values: array of string;
  const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows);
var
  IsProcedure: Boolean;
  Params: TDvProcParams;
  Args, SQL: string;
  I, Inputs: Integer;
  Res: PPGresult;
begin
  Describe(Proc, Schema, IsProcedure, Params);
  Args := '';
  Inputs := 0;
  for I := 0 to High(Params) do
    case Params[I].Direction of
      pdInput, pdInOut:
        begin
          Inc(Inputs);
          Args := Args + ', $' + IntToStr(Inputs);
        end;
      // A procedure's output parameters stand in its call as nulls; a function's are left out.
      pdOutput:
        if IsProcedure then
          Args := Args + ', null';
    end;
  if Inputs <> Length(Values) then
    raise EDatavellError.CreateFmt('The stored procedure %s takes %d input values, not %d',
      [Proc, Inputs, Length(Values)]);
  Delete(Args, 1, 2);
  if IsProcedure then
    SQL := 'call '
  else
    SQL := 'select * from ';
  SQL := SQL + SqlName(SchemaOf(Schema)) + '.' + SqlName(Proc) + '(' + Args + ')';
  Res := Run(SQL, Values, Nulls);
  try
    Take(Res, Columns, Rows);
  finally
    PQclear(Res);
  end;
end;

procedure TPostgresConnection.GetSchemaNames(List: TStrings);
begin
  ListNames('select nspname from pg_namespace where nspname not like ''pg\_%'' and nspname <> ' +
    '''information_schema'' order by 1', [], List);
end;

function TPostgresConnection.DefaultSchemaName: string;
begin
  Result := 'public';
end;

initialization
  RegisterDriver(PostgresDriverName, TPostgresConnection, 'PostgresDriver', PostgresClientLibrary,
    PostgresClientLibrary);
end.
