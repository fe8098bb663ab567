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
  { A stored procedure or function of the database: its parameters, and the types they are declared with as the
    server writes them (Types has no entry for a function's result). }
  TPostgresRoutine = record
    Name: string;
    IsProcedure: Boolean;
    Params: TDvProcParams;
    Types: array of string;
  end;

  TPostgresConnection = class(TDvConnection)
  private
    FHandle: PPGconn;
    function Run(const SQL: string; const Values: array of string; const Nulls: array of Boolean): PPGresult;
    procedure Take(Res: PPGresult; out Columns: TDvColumns; out Rows: TDvRows);
    procedure Query(const SQL: string; const Values: array of string; out Columns: TDvColumns; out Rows: TDvRows);
    procedure ListNames(const SQL: string; const Values: array of string; List: TStrings);
    function SchemaOf(const Schema: string): string;
    { The routine that Proc names: a name alone, or, where several routines have it, the name with the
      routine's parameter types ("total(integer, numeric)"), as GetProcedureNames lists them. }
    procedure Describe(const Proc, Schema: string; out Routine: TPostgresRoutine);
  public
    destructor Destroy; override;
    procedure Open; override;
    procedure Close; override;
    function Connected: Boolean; override;
    procedure Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows); override;
    function ExecuteDirect(const SQL: string): Integer; override;
    procedure ExecuteParams(const SQL: string; const Values: array of string; const Nulls: array of Boolean;
      out Columns: TDvColumns; out Rows: TDvRows); override;
    function ExecuteParamsDirect(const SQL: string; const Values: array of string;
      const Nulls: array of Boolean): Integer; override;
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
begin
  Result := ExecuteParamsDirect(SQL, [], []);
end;

function TPostgresConnection.ExecuteParamsDirect(const SQL: string; const Values: array of string;
  const Nulls: array of Boolean): Integer;
var
  Res: PPGresult;
begin
  Res := Run(SQL, Values, Nulls);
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

{ A routine of the schema's: its name, and its parameter types where another routine has its name too. }
const
  RoutineTitle = 'case when count(*) over (partition by p.proname) > 1 ' +
    'then p.proname || ''('' || oidvectortypes(p.proargtypes) || '')'' else p.proname end';

procedure TPostgresConnection.GetProcedureNames(const Package, Schema: string; List: TStrings);
begin
  ListNames('select ' + RoutineTitle + ' from pg_proc p join pg_namespace n on n.oid = p.pronamespace ' +
    'where n.nspname = $1 and p.prokind in (''f'', ''p'') order by 1', [SchemaOf(Schema)], List);
end;

procedure TPostgresConnection.Describe(const Proc, Schema: string; out Routine: TPostgresRoutine);
var
  Columns: TDvColumns;
  Rows, ParamRows: TDvRows;
  I, N, Open: Integer;
  Mode, Titles: string;
  HasOutput: Boolean;
begin
  Routine := Default(TPostgresRoutine);
  Open := Pos('(', Proc);
  if Open > 0 then
  begin
    // A routine named with its parameter types, as the list of routines names each of several of one name.
    Routine.Name := Trim(Copy(Proc, 1, Open - 1));
    Query('select p.oid, p.prokind, format_type(p.prorettype, null), ' + RoutineTitle + ' from pg_proc p ' +
      'where p.oid = to_regprocedure($1) and p.prokind in (''f'', ''p'')',
      [SqlName(SchemaOf(Schema)) + '.' + SqlName(Routine.Name) + Copy(Proc, Open, MaxInt)], Columns, Rows);
  end
  else
  begin
    Routine.Name := Proc;
    Query('select p.oid, p.prokind, format_type(p.prorettype, null), ' + RoutineTitle + ' from pg_proc p ' +
      'join pg_namespace n on n.oid = p.pronamespace where n.nspname = $1 and p.proname = $2 ' +
      'and p.prokind in (''f'', ''p'') order by p.oid', [SchemaOf(Schema), Proc], Columns, Rows);
  end;
  if Length(Rows) = 0 then
    raise EDatavellError.CreateFmt('The database has no stored procedure %s', [Proc]);
  if Length(Rows) > 1 then
  begin
    Titles := Rows[0].Values[3];
    for I := 1 to High(Rows) do
      Titles := Titles + ', ' + Rows[I].Values[3];
    raise EDatavellError.CreateFmt('The database has %d stored procedures named %s: name one with its parameter ' +
      'types, as %s', [Length(Rows), Proc, Titles]);
  end;
  Routine.IsProcedure := Rows[0].Values[1] = 'p';
  // Every parameter, with its mode: in, out, both, variadic, or a column of the table that it returns.
  Query('select coalesce(p.proargmodes[a.n], ''i''), coalesce(p.proargnames[a.n], ''''), format_type(a.t, null), ' +
    'a.n from pg_proc p, unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) with ordinality a(t, n) ' +
    'where p.oid = $1 order by a.n', [Rows[0].Values[0]], Columns, ParamRows);
  HasOutput := False;
  SetLength(Routine.Params, Length(ParamRows));
  SetLength(Routine.Types, Length(ParamRows));
  for I := 0 to High(ParamRows) do
  begin
    Mode := ParamRows[I].Values[0];
    if (Mode = 'o') or (Mode = 't') then
      Routine.Params[I].Direction := pdOutput
    else if Mode = 'b' then
      Routine.Params[I].Direction := pdInOut
    else
      Routine.Params[I].Direction := pdInput;
    HasOutput := HasOutput or (Routine.Params[I].Direction <> pdInput);
    Routine.Params[I].Name := ParamRows[I].Values[1];
    if Routine.Params[I].Name = '' then
      Routine.Params[I].Name := 'Param' + ParamRows[I].Values[3];
    Routine.Params[I].TypeName := ParamRows[I].Values[2];
    Routine.Params[I].Kind := KindOfTypeName(Routine.Params[I].TypeName);
    Routine.Types[I] := ParamRows[I].Values[2];
  end;
  // A function that declares no output parameters hands back its value as the result.
  if not Routine.IsProcedure and not HasOutput and (Rows[0].Values[2] <> 'void') and
    (Rows[0].Values[2] <> 'record') then
  begin
    N := Length(Routine.Params);
    SetLength(Routine.Params, N + 1);
    Routine.Params[N].Name := 'ReturnValue';
    Routine.Params[N].Direction := pdResult;
    Routine.Params[N].TypeName := Rows[0].Values[2];
    Routine.Params[N].Kind := KindOfTypeName(Rows[0].Values[2]);
  end;
end;

procedure TPostgresConnection.GetProcedureParams(const Proc, Package, Schema: string; out Params: TDvProcParams);
var
  Routine: TPostgresRoutine;
begin
  Describe(Proc, Schema, Routine);
  Params := Routine.Params;
end;

procedure TPostgresConnection.CallProcedure(const Proc, Package, Schema: string; const Values: array of string;
  const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows);
var
  Routine: TPostgresRoutine;
  Args, SQL: string;
  I, Inputs: Integer;
  Res: PPGresult;
begin
  Describe(Proc, Schema, Routine);
  Args := '';
  Inputs := 0;
  // Each value is cast to its parameter's type, so that the call reaches this routine and no other of its name.
  for I := 0 to High(Routine.Types) do
    case Routine.Params[I].Direction of
      pdInput, pdInOut:
        begin
          Inc(Inputs);
          Args := Args + ', $' + IntToStr(Inputs) + '::' + Routine.Types[I];
        end;
      // A procedure's output parameters stand in its call as nulls; a function's are left out.
      pdOutput:
        if Routine.IsProcedure then
          Args := Args + ', null::' + Routine.Types[I];
    end;
  if Inputs <> Length(Values) then
    raise EDatavellError.CreateFmt('The stored procedure %s takes %d input values, not %d',
      [Proc, Inputs, Length(Values)]);
  Delete(Args, 1, 2);
  if Routine.IsProcedure then
    SQL := 'call '
  else
    SQL := 'select * from ';
  SQL := SQL + SqlName(SchemaOf(Schema)) + '.' + SqlName(Routine.Name) + '(' + Args + ')';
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
