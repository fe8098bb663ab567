{ The SQLite 3 driver of Datavell, over fpc's own import unit of the C library. Its property "Database" names the
  file; the file must exist unless "CreateDatabase" is True, so that a mistyped path is reported and not made. }
unit SqliteDriver;

{$H+}

interface

uses
  Classes, SysUtils, SqlDrivers, sqlite3;

type
  TSqliteConnection = class(TDvConnection)
  private
    FHandle: psqlite3;
    procedure Check(Code: Integer; const What: string);
    function Prepare(const SQL: string): psqlite3_stmt;
    procedure ListNames(const SQL: string; Column: Integer; List: TStrings);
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
    procedure GetSchemaNames(List: TStrings); override;
    function DefaultSchemaName: string; override;
  end;

const
  SqliteDriverName = 'Sqlite';

implementation

function SqlText(const S: string): string;
begin
  Result := '''' + StringReplace(S, '''', '''''', [rfReplaceAll]) + '''';
end;

function SqlName(const S: string): string;
begin
  Result := '"' + StringReplace(S, '"', '""', [rfReplaceAll]) + '"';
end;

destructor TSqliteConnection.Destroy;
begin
  Close;
  inherited;
end;

procedure TSqliteConnection.Check(Code: Integer; const What: string);
begin
  if Code in [SQLITE_OK, SQLITE_ROW, SQLITE_DONE] then
    Exit;
  if FHandle <> nil then
    raise EDatavellError.CreateFmt('%s: %s', [What, string(sqlite3_errmsg(FHandle))])
  else
    raise EDatavellError.CreateFmt('%s: %s', [What, string(sqlite3_errstr(Code))]);
end;

procedure TSqliteConnection.Open;
var
  FileName: string;
  Flags, Code: Integer;
begin
  if FHandle <> nil then
    Exit;
  FileName := Properties.Values['Database'];
  if FileName = '' then
    raise EDatavellError.Create('The connection names no database file (the parameter Database)');
  Flags := SQLITE_OPEN_READWRITE;
  if SameText(Properties.Values['CreateDatabase'], 'True') then
    Flags := Flags or SQLITE_OPEN_CREATE
  else if not FileExists(FileName) then
    raise EDatavellError.CreateFmt('The database file %s does not exist', [FileName]);
  Code := sqlite3_open_v2(PAnsiChar(FileName), @FHandle, Flags, nil);
  if Code <> SQLITE_OK then
  begin
    try
      Check(Code, Format('The database file %s cannot be opened', [FileName]));
    finally
      sqlite3_close(FHandle);
      FHandle := nil;
    end;
  end;
end;

procedure TSqliteConnection.Close;
begin
  if FHandle <> nil then
    sqlite3_close(FHandle);
  FHandle := nil;
end;

function TSqliteConnection.Connected: Boolean;
begin
  Result := FHandle <> nil;
end;

function TSqliteConnection.Prepare(const SQL: string): psqlite3_stmt;
begin
  if FHandle = nil then
    Open;
  Result := nil;
  Check(sqlite3_prepare_v2(FHandle, PAnsiChar(SQL), -1, @Result, nil), 'The statement cannot be prepared');
end;

function KindOf(DeclaredType: PAnsiChar): TDvColumnKind;
var
  T: string;
begin
  T := UpperCase(string(DeclaredType));
  if Pos('INT', T) > 0 then
    Result := ckInteger
  else if (Pos('REAL', T) > 0) or (Pos('FLOA', T) > 0) or (Pos('DOUB', T) > 0) or (Pos('NUM', T) > 0) or
    (Pos('DEC', T) > 0) then
    Result := ckFloat
  else if Pos('BLOB', T) > 0 then
    Result := ckBlob
  else
    Result := ckText;
end;

procedure TSqliteConnection.Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows);
begin
  ExecuteParams(SQL, [], [], Columns, Rows);
end;

function TSqliteConnection.ParamMarker(Index: Integer): string;
begin
  Result := '?' + IntToStr(Index);
end;

procedure TSqliteConnection.ExecuteParams(const SQL: string; const Values: array of string;
  const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows);
var
  Statement: psqlite3_stmt;
  Count, I, N, Code: Integer;
begin
  Columns := nil;
  Rows := nil;
  Statement := Prepare(SQL);
  try
    if sqlite3_bind_parameter_count(Statement) <> Length(Values) then
      raise EDatavellError.CreateFmt('The statement takes %d values, not %d',
        [sqlite3_bind_parameter_count(Statement), Length(Values)]);
    for I := 0 to High(Values) do
      if (I <= High(Nulls)) and Nulls[I] then
        Check(sqlite3_bind_null(Statement, I + 1), 'A value cannot be bound')
      else
        Check(sqlite3_bind_text(Statement, I + 1, PAnsiChar(Values[I]), Length(Values[I]), sqlite3_destructor_type(SQLITE_TRANSIENT)),
          'A value cannot be bound');
    Count := sqlite3_column_count(Statement);
    SetLength(Columns, Count);
    for I := 0 to Count - 1 do
    begin
      Columns[I].Name := string(sqlite3_column_name(Statement, I));
      Columns[I].Kind := KindOf(sqlite3_column_decltype(Statement, I));
    end;
    N := 0;
    repeat
      Code := sqlite3_step(Statement);
      Check(Code, 'The statement failed');
      if Code <> SQLITE_ROW then
        Break;
      SetLength(Rows, N + 1);
      SetLength(Rows[N].Values, Count);
      SetLength(Rows[N].Nulls, Count);
      for I := 0 to Count - 1 do
      begin
        Rows[N].Nulls[I] := sqlite3_column_type(Statement, I) = SQLITE_NULL;
        if not Rows[N].Nulls[I] then
          SetString(Rows[N].Values[I], sqlite3_column_text(Statement, I), sqlite3_column_bytes(Statement, I));
      end;
      Inc(N);
    until False;
  finally
    sqlite3_finalize(Statement);
  end;
end;

function TSqliteConnection.ExecuteParamsDirect(const SQL: string; const Values: array of string;
  const Nulls: array of Boolean): Integer;
var
  Columns: TDvColumns;
  Rows: TDvRows;
begin
  ExecuteParams(SQL, Values, Nulls, Columns, Rows);
  Result := sqlite3_changes(FHandle);
end;

function TSqliteConnection.ExecuteDirect(const SQL: string): Integer;
var
  Columns: TDvColumns;
  Rows: TDvRows;
begin
  Execute(SQL, Columns, Rows);
  Result := sqlite3_changes(FHandle);
end;

procedure TSqliteConnection.ListNames(const SQL: string; Column: Integer; List: TStrings);
var
  Columns: TDvColumns;
  Rows: TDvRows;
  I: Integer;
begin
  Execute(SQL, Columns, Rows);
  List.BeginUpdate;
  try
    List.Clear;
    for I := 0 to High(Rows) do
      List.Add(Rows[I].Values[Column]);
  finally
    List.EndUpdate;
  end;
end;

function Schema_(const Schema: string): string;
begin
  if Schema = '' then
    Result := 'main'
  else
    Result := Schema;
end;

procedure TSqliteConnection.GetTableNames(const Schema: string; Scope: TTableScope; List: TStrings);
var
  Kinds: string;
begin
  Kinds := '';
  if (tsTable in Scope) or (Scope = []) then
    Kinds := '''table''';
  if tsView in Scope then
    Kinds := Kinds + ',''view''';
  if Kinds[1] = ',' then
    Delete(Kinds, 1, 1);
  if tsSysTable in Scope then
    ListNames(Format('select name from %s.sqlite_master where type in (%s) order by name',
      [SqlName(Schema_(Schema)), Kinds]), 0, List)
  else
    ListNames(Format('select name from %s.sqlite_master where type in (%s) and name not like ''sqlite\_%%'' ' +
      'escape ''\'' order by name', [SqlName(Schema_(Schema)), Kinds]), 0, List);
end;

procedure TSqliteConnection.GetFieldNames(const Table, Schema: string; List: TStrings);
begin
  ListNames(Format('select name from pragma_table_info(%s, %s)', [SqlText(Table), SqlText(Schema_(Schema))]), 0,
    List);
end;

procedure TSqliteConnection.GetIndexNames(const Table, Schema: string; List: TStrings);
begin
  ListNames(Format('select name from pragma_index_list(%s, %s) order by seq desc',
    [SqlText(Table), SqlText(Schema_(Schema))]), 0, List);
end;

procedure TSqliteConnection.GetKeyFieldNames(const Table, Schema: string; List: TStrings);
var
  Indexes: TStringList;
begin
  ListNames(Format('select name from pragma_table_info(%s, %s) where pk > 0 order by pk',
    [SqlText(Table), SqlText(Schema_(Schema))]), 0, List);
  if List.Count > 0 then
    Exit;
  Indexes := TStringList.Create;
  try
    ListNames(Format('select name from pragma_index_list(%s, %s) where "unique" order by seq desc',
      [SqlText(Table), SqlText(Schema_(Schema))]), 0, Indexes);
    if Indexes.Count > 0 then
      ListNames(Format('select name from pragma_index_info(%s, %s) order by seqno',
        [SqlText(Indexes[0]), SqlText(Schema_(Schema))]), 0, List);
  finally
    Indexes.Free;
  end;
end;

procedure TSqliteConnection.GetSchemaNames(List: TStrings);
begin
  ListNames('select name from pragma_database_list order by seq', 0, List);
end;

function TSqliteConnection.DefaultSchemaName: string;
begin
  Result := 'main';
end;

initialization
  RegisterDriver(SqliteDriverName, TSqliteConnection, 'SqliteDriver', 'libsqlite3.so.0', 'libsqlite3.so.0');
end.
