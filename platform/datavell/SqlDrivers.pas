{ The driver layer of Datavell: driver-level connections and their commands, the drivers and the stored connections
  (two INI files in the user's configuration folder), the connection factory that makes a connection from a driver
  name and its properties, and the parser that finds the table a query reads. A driver registers itself in its
  unit's initialization. }
unit SqlDrivers;

{$H+}

interface

uses
  Classes, SysUtils, IniFiles, DatavellSecrets;

type
  EDatavellError = class(Exception);

  { The kinds of tables a table listing includes. }
  TTableScopes = (tsSynonym, tsSysTable, tsTable, tsView);
  TTableScope = set of TTableScopes;

  { One column of a result: its name and the kind of values it declares. }
  TDvColumnKind = (ckText, ckInteger, ckFloat, ckBlob);
  TDvColumn = record
    Name: string;
    Kind: TDvColumnKind;
  end;
  TDvColumns = array of TDvColumn;

  { A row of a result; a null value is marked in Nulls. }
  TDvRow = record
    Values: array of string;
    Nulls: array of Boolean;
  end;
  TDvRows = array of TDvRow;

  { A parameter of a stored procedure as its database declares it: pdResult is a function's value. }
  TDvParamDirection = (pdInput, pdOutput, pdInOut, pdResult);
  TDvProcParam = record
    Name: string;
    Direction: TDvParamDirection;
    Kind: TDvColumnKind;
    TypeName: string;
  end;
  TDvProcParams = array of TDvProcParam;

  { A connection to one database, opened by its driver from a property list (Name=Value lines). }
  TDvConnection = class
  private
    FProperties: TStringList;
  public
    constructor Create(AProperties: TStrings); virtual;
    destructor Destroy; override;
    procedure Open; virtual; abstract;
    procedure Close; virtual; abstract;
    function Connected: Boolean; virtual; abstract;
    { Runs a statement and hands back the columns and rows it gives (none for a statement that gives none). }
    procedure Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows); virtual; abstract;
    { Runs a statement whose markers (ParamMarker 1, 2, ...) stand for the values, which travel apart from its text
      and so never change what it does; a value marked in Nulls is null. A driver without parameters raises. }
    procedure ExecuteParams(const SQL: string; const Values: array of string; const Nulls: array of Boolean;
      out Columns: TDvColumns; out Rows: TDvRows); virtual;
    { The marker that stands for the statement's value of the index (from 1) in ExecuteParams. }
    function ParamMarker(Index: Integer): string; virtual;
    { Runs a statement and answers how many rows it changed. }
    function ExecuteDirect(const SQL: string): Integer; virtual; abstract;
    { Runs a statement that gives no rows, its values apart from its text as in ExecuteParams; answers how many rows
      it changed. }
    function ExecuteParamsDirect(const SQL: string; const Values: array of string;
      const Nulls: array of Boolean): Integer; virtual;
    procedure GetTableNames(const Schema: string; Scope: TTableScope; List: TStrings); virtual; abstract;
    procedure GetFieldNames(const Table, Schema: string; List: TStrings); virtual; abstract;
    procedure GetIndexNames(const Table, Schema: string; List: TStrings); virtual; abstract;
    { The fields of the table's primary key, else of its first unique index. }
    procedure GetKeyFieldNames(const Table, Schema: string; List: TStrings); virtual; abstract;
    procedure GetProcedureNames(const Package, Schema: string; List: TStrings); virtual;
    { The parameters of a stored procedure, in their order. A driver without stored procedures raises. }
    procedure GetProcedureParams(const Proc, Package, Schema: string; out Params: TDvProcParams); virtual;
    { Runs the stored procedure with the values of its input parameters (pdInput and pdInOut, in order; a value
      marked in Nulls is null). The values travel apart from the statement's text. Its output parameters, or the
      rows it gives, come back as a result. }
    procedure CallProcedure(const Proc, Package, Schema: string; const Values: array of string;
      const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows); virtual;
    procedure GetPackageNames(List: TStrings); virtual;
    procedure GetSchemaNames(List: TStrings); virtual;
    procedure GetServerMethodNames(List: TStrings); virtual;
    { Runs the server method ("Class.Method") with the arguments and answers its result; raises the server's error.
      A driver that reaches no application server has no methods to call. }
    function CallServerMethod(const MethodName: string; const Args: array of string): string; virtual;
    function DefaultSchemaName: string; virtual;
    { The character that encloses identifiers in this database's SQL. }
    function QuoteChar: string; virtual;
    property Properties: TStringList read FProperties;
  end;
  TDvConnectionClass = class of TDvConnection;

  { Quotes identifiers for the SQL of a connection where they need it. }
  TDvMetaDataProvider = class
  private
    FConnection: TDvConnection;
  public
    constructor Create(AConnection: TDvConnection);
    procedure Open;
    { A name of capitals, digits and underscores stays bare; any other is enclosed, an embedded quote doubled. }
    function QuoteIdentifierIfNeeded(const Name: string): string;
  end;

  { A driver as the drivers file lists it. }
  TDvDriverInfo = record
    Name, LibraryName, VendorLib, DriverUnit: string;
  end;

  { The drivers and the stored connections: the files drivers.ini and connections.ini of the user's "datavell"
    configuration folder. A driver that registers itself is listed even when the drivers file lacks it. }
  TConnectionFactory = class
  private
    FDrivers: TMemIniFile;
    FConnections: TMemIniFile;
    FDriversAge, FConnectionsAge: LongInt;
    function DriversFile: string;
    function ConnectionsFile: string;
    { Reads the files again when they changed on disk, or the configuration folder moved. }
    procedure Current;
  public
    constructor Create;
    destructor Destroy; override;
    { Reads both files again. }
    procedure Open;
    procedure GetDriverNames(List: TStrings);
    procedure GetDelegateDriverNames(List: TStrings);
    procedure GetConnectionNames(List: TStrings; const DriverName: string);
    { The driver's own properties (DriverUnit, LibraryName, ...), with DriverName; false for an unknown driver. }
    function GetDriverProperties(const DriverName: string; List: TStrings): Boolean;
    { A stored connection's properties, DriverName among them; false when none is stored under the name. Its
      passwords are empty: they are kept apart (see SaveConnection). }
    function GetConnectionProperties(const ConnectionName: string; List: TStrings): Boolean;
    { The password parameters of a stored connection that were given when it was stored, and that its file holds
      empty: the desktop's secret store keeps them where it has one, else they are asked for when connecting. }
    procedure GetSecretParams(const ConnectionName: string; List: TStrings);
    function GetDriverInfo(const DriverName: string): TDvDriverInfo;
    { Stores the properties under the connection name and writes the file. A password parameter is never written
      there: its value goes to the desktop's secret store, when there is one, through the store's worker, so that
      the caller never waits on it; a store that fails is told as the worker tells it. }
    procedure SaveConnection(const ConnectionName: string; Properties: TStrings);
    procedure DeleteConnection(const ConnectionName: string);
    { A driver-level connection made of the properties, not yet open. }
    function GetConnection(Properties: TStrings): TDvConnection;
    property DriversFileName: string read DriversFile;
    property ConnectionsFileName: string read ConnectionsFile;
  end;

procedure RegisterDriver(const Name: string; AClass: TDvConnectionClass; const DriverUnit, LibraryName,
  VendorLib: string);
{ The one factory of the program. }
function ConnectionFactory: TConnectionFactory;
{ Whether the parameter holds a password ("Password", "ProxyPassword", ...), which is never stored in clear. }
function IsPasswordParam(const Name: string): Boolean;
{ The folder of the files: $XDG_CONFIG_HOME/datavell, else ~/.config/datavell. }
function DatavellConfigFolder: string;

{ The table that a query's text reads: the first name after its first FROM, its quotes removed. Empty for a text
  that reads no table; raises EDatavellError for a FROM without a name. }
function GetTableNameFromSQL(const SQL: string): string;
{ The text without its quotes: "a""b" gives a"b. }
function UnquoteIdentifier(const Name, QuoteChar: string): string;

{ A number as databases write it, whatever the program's format settings are (a program may take a locale that
  writes a decimal comma): a point before its fraction and no separator of thousands. }
function DatabaseFloatText(Value: Double): string;
{ The number a database wrote in the text; false where the text holds none. }
function TryDatabaseFloat(const Text: string; out Value: Double): Boolean;
{ As TryDatabaseFloat; raises EDatavellError where the text holds no number. }
function DatabaseFloat(const Text: string): Double;

implementation

type
  TRegisteredDriver = record
    Info: TDvDriverInfo;
    ConnectionClass: TDvConnectionClass;
  end;

var
  Drivers: array of TRegisteredDriver;
  Factory: TConnectionFactory;
  { Made once, before the program runs: DefaultFormatSettings is the program's to change. Only its separators are
    read. }
  DatabaseFormat: TFormatSettings;

function DatabaseFloatText(Value: Double): string;
begin
  Result := FloatToStr(Value, DatabaseFormat);
end;

function TryDatabaseFloat(const Text: string; out Value: Double): Boolean;
begin
  Result := TryStrToFloat(Text, Value, DatabaseFormat);
end;

function DatabaseFloat(const Text: string): Double;
begin
  if not TryDatabaseFloat(Text, Result) then
    raise EDatavellError.CreateFmt('The database gave "%s" for a number', [Text]);
end;

{ "1", "True" and "Yes" are true, as people write them; the INI unit takes only "1". }
function IniBool(Ini: TCustomIniFile; const Section, Ident: string; Default: Boolean): Boolean;
var
  Value: string;
begin
  Value := Trim(Ini.ReadString(Section, Ident, ''));
  if Value = '' then
    Result := Default
  else
    Result := SameText(Value, '1') or SameText(Value, 'True') or SameText(Value, 'Yes');
end;

function FindRegistered(const Name: string): Integer;
var
  I: Integer;
begin
  for I := 0 to High(Drivers) do
    if SameText(Drivers[I].Info.Name, Name) then
      Exit(I);
  Result := -1;
end;

procedure RegisterDriver(const Name: string; AClass: TDvConnectionClass; const DriverUnit, LibraryName,
  VendorLib: string);
var
  I: Integer;
begin
  I := FindRegistered(Name);
  if I < 0 then
  begin
    I := Length(Drivers);
    SetLength(Drivers, I + 1);
  end;
  Drivers[I].Info.Name := Name;
  Drivers[I].Info.DriverUnit := DriverUnit;
  Drivers[I].Info.LibraryName := LibraryName;
  Drivers[I].Info.VendorLib := VendorLib;
  Drivers[I].ConnectionClass := AClass;
end;

function ConnectionFactory: TConnectionFactory;
begin
  if Factory = nil then
    Factory := TConnectionFactory.Create;
  Result := Factory;
end;

{ The C library's: the run-time library's own reads the environment the program's entry point saw, which a shared
  library (the designer's) never had. }
function getenv(Name: PAnsiChar): PAnsiChar; cdecl; external 'c';

function Environment(const Name: string): string;
begin
  Result := string(getenv(PAnsiChar(Name)));
end;

function DatavellConfigFolder: string;
begin
  Result := Environment('XDG_CONFIG_HOME');
  if Result = '' then
    Result := IncludeTrailingPathDelimiter(Environment('HOME')) + '.config';
  Result := IncludeTrailingPathDelimiter(Result) + 'datavell';
end;

{ TDvConnection }

constructor TDvConnection.Create(AProperties: TStrings);
begin
  inherited Create;
  FProperties := TStringList.Create;
  if AProperties <> nil then
    FProperties.Assign(AProperties);
end;

destructor TDvConnection.Destroy;
begin
  FProperties.Free;
  inherited;
end;

procedure TDvConnection.ExecuteParams(const SQL: string; const Values: array of string;
  const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows);
begin
  if Length(Values) = 0 then
    Execute(SQL, Columns, Rows)
  else
  begin
    Columns := nil;
    Rows := nil;
    raise EDatavellError.CreateFmt('The driver %s takes no parameters', [ClassName]);
  end;
end;

function TDvConnection.ExecuteParamsDirect(const SQL: string; const Values: array of string;
  const Nulls: array of Boolean): Integer;
begin
  if Length(Values) = 0 then
    Result := ExecuteDirect(SQL)
  else
    raise EDatavellError.CreateFmt('The driver %s takes no parameters', [ClassName]);
end;

function TDvConnection.ParamMarker(Index: Integer): string;
begin
  Result := '?';
end;

procedure TDvConnection.GetProcedureNames(const Package, Schema: string; List: TStrings);
begin
  List.Clear;
end;

procedure TDvConnection.GetProcedureParams(const Proc, Package, Schema: string; out Params: TDvProcParams);
begin
  Params := nil;
  raise EDatavellError.CreateFmt('The driver %s runs no stored procedure %s', [ClassName, Proc]);
end;

procedure TDvConnection.CallProcedure(const Proc, Package, Schema: string; const Values: array of string;
  const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows);
begin
  Columns := nil;
  Rows := nil;
  raise EDatavellError.CreateFmt('The driver %s runs no stored procedure %s', [ClassName, Proc]);
end;

procedure TDvConnection.GetPackageNames(List: TStrings);
begin
  List.Clear;
end;

procedure TDvConnection.GetSchemaNames(List: TStrings);
begin
  List.Clear;
end;

procedure TDvConnection.GetServerMethodNames(List: TStrings);
begin
  List.Clear;
end;

function TDvConnection.CallServerMethod(const MethodName: string; const Args: array of string): string;
begin
  Result := '';
  raise EDatavellError.CreateFmt('The driver %s calls no server method %s', [ClassName, MethodName]);
end;

function TDvConnection.DefaultSchemaName: string;
begin
  Result := '';
end;

function TDvConnection.QuoteChar: string;
begin
  Result := '"';
end;

{ TDvMetaDataProvider }

constructor TDvMetaDataProvider.Create(AConnection: TDvConnection);
begin
  inherited Create;
  FConnection := AConnection;
end;

procedure TDvMetaDataProvider.Open;
begin
  if not FConnection.Connected then
    FConnection.Open;
end;

function TDvMetaDataProvider.QuoteIdentifierIfNeeded(const Name: string): string;
var
  Quote: string;
  C: Char;
  Bare: Boolean;
begin
  Quote := FConnection.QuoteChar;
  Bare := (Name <> '') and not (Name[1] in ['0'..'9']);
  for C in Name do
    if not (C in ['A'..'Z', '0'..'9', '_']) then
      Bare := False;
  if Bare or (Quote = '') then
    Exit(Name);
  Result := Quote + StringReplace(Name, Quote, Quote + Quote, [rfReplaceAll]) + Quote;
end;

{ TConnectionFactory }

constructor TConnectionFactory.Create;
begin
  inherited Create;
  Open;
end;

destructor TConnectionFactory.Destroy;
begin
  FDrivers.Free;
  FConnections.Free;
  inherited;
end;

function TConnectionFactory.DriversFile: string;
begin
  Result := IncludeTrailingPathDelimiter(DatavellConfigFolder) + 'drivers.ini';
end;

function TConnectionFactory.ConnectionsFile: string;
begin
  Result := IncludeTrailingPathDelimiter(DatavellConfigFolder) + 'connections.ini';
end;

procedure TConnectionFactory.Open;
begin
  FreeAndNil(FDrivers);
  FreeAndNil(FConnections);
  FDrivers := TMemIniFile.Create(DriversFile);
  FConnections := TMemIniFile.Create(ConnectionsFile);
  FDriversAge := FileAge(DriversFile);
  FConnectionsAge := FileAge(ConnectionsFile);
end;

procedure TConnectionFactory.Current;
begin
  if (FDrivers.FileName <> DriversFile) or (FConnections.FileName <> ConnectionsFile) or
    (FileAge(DriversFile) <> FDriversAge) or (FileAge(ConnectionsFile) <> FConnectionsAge) then
    Open;
end;

procedure TConnectionFactory.GetDriverNames(List: TStrings);
var
  Installed: TStringList;
  I: Integer;
begin
  Current;
  Installed := TStringList.Create;
  try
    FDrivers.ReadSection('Installed Drivers', Installed);
    List.BeginUpdate;
    try
      List.Clear;
      for I := 0 to High(Drivers) do
        List.Add(Drivers[I].Info.Name);
      for I := 0 to Installed.Count - 1 do
        if (List.IndexOf(Installed[I]) < 0) and IniBool(FDrivers, 'Installed Drivers', Installed[I], True) then
          List.Add(Installed[I]);
    finally
      List.EndUpdate;
    end;
  finally
    Installed.Free;
  end;
end;

procedure TConnectionFactory.GetDelegateDriverNames(List: TStrings);
var
  All: TStringList;
  I: Integer;
begin
  All := TStringList.Create;
  try
    GetDriverNames(All);
    List.Clear;
    for I := 0 to All.Count - 1 do
      if IniBool(FDrivers, All[I], 'DelegateDriver', False) then
        List.Add(All[I]);
  finally
    All.Free;
  end;
end;

procedure TConnectionFactory.GetConnectionNames(List: TStrings; const DriverName: string);
var
  Names: TStringList;
  I: Integer;
begin
  Current;
  Names := TStringList.Create;
  try
    FConnections.ReadSections(Names);
    List.BeginUpdate;
    try
      List.Clear;
      for I := 0 to Names.Count - 1 do
        if (DriverName = '') or SameText(FConnections.ReadString(Names[I], 'DriverName', ''), DriverName) then
          List.Add(Names[I]);
    finally
      List.EndUpdate;
    end;
  finally
    Names.Free;
  end;
end;

function TConnectionFactory.GetDriverInfo(const DriverName: string): TDvDriverInfo;
var
  I: Integer;
begin
  Current;
  I := FindRegistered(DriverName);
  if I >= 0 then
    Result := Drivers[I].Info
  else
  begin
    Result := Default(TDvDriverInfo);
    Result.Name := DriverName;
  end;
  Result.DriverUnit := FDrivers.ReadString(DriverName, 'DriverUnit', Result.DriverUnit);
  Result.LibraryName := FDrivers.ReadString(DriverName, 'LibraryName', Result.LibraryName);
  Result.VendorLib := FDrivers.ReadString(DriverName, 'VendorLib', Result.VendorLib);
end;

function TConnectionFactory.GetDriverProperties(const DriverName: string; List: TStrings): Boolean;
var
  Info: TDvDriverInfo;
  Stored: TStringList;
  I: Integer;
begin
  Result := (FindRegistered(DriverName) >= 0) or FDrivers.SectionExists(DriverName);
  List.Clear;
  if not Result then
    Exit;
  Info := GetDriverInfo(DriverName);
  List.Values['DriverName'] := Info.Name;
  List.Values['DriverUnit'] := Info.DriverUnit;
  List.Values['LibraryName'] := Info.LibraryName;
  List.Values['VendorLib'] := Info.VendorLib;
  Stored := TStringList.Create;
  try
    FDrivers.ReadSectionValues(DriverName, Stored);
    for I := 0 to Stored.Count - 1 do
      List.Values[Stored.Names[I]] := Stored.ValueFromIndex[I];
  finally
    Stored.Free;
  end;
end;

function IsPasswordParam(const Name: string): Boolean;
begin
  Result := Pos('password', LowerCase(Name)) > 0;
end;

const
  { The key of a stored connection that names its password parameters kept apart. }
  SecretParamsKey = 'SecretParams';

function TConnectionFactory.GetConnectionProperties(const ConnectionName: string; List: TStrings): Boolean;
var
  I: Integer;
begin
  Current;
  List.Clear;
  Result := (ConnectionName <> '') and FConnections.SectionExists(ConnectionName);
  if Result then
  begin
    FConnections.ReadSectionValues(ConnectionName, List);
    I := List.IndexOfName(SecretParamsKey);
    if I >= 0 then
      List.Delete(I);
  end;
end;

procedure TConnectionFactory.GetSecretParams(const ConnectionName: string; List: TStrings);
begin
  Current;
  List.Clear;
  if ConnectionName <> '' then
    List.CommaText := FConnections.ReadString(ConnectionName, SecretParamsKey, '');
end;

procedure TConnectionFactory.SaveConnection(const ConnectionName: string; Properties: TStrings);
var
  I: Integer;
  Name, Value: string;
  Secrets, Names: TStringList;
begin
  Current;
  if Trim(ConnectionName) = '' then
    raise EDatavellError.Create('A connection needs a name to be stored');
  FConnections.EraseSection(ConnectionName);
  Secrets := TStringList.Create;
  Names := TStringList.Create;
  try
    for I := 0 to Properties.Count - 1 do
    begin
      Name := Properties.Names[I];
      if (Name = '') or SameText(Name, SecretParamsKey) then
        Continue;
      Value := Properties.ValueFromIndex[I];
      if IsPasswordParam(Name) and (Value <> '') then
      begin
        Secrets.Add(Name + '=' + Value);
        Names.Add(Name);
        Value := '';
      end;
      FConnections.WriteString(ConnectionName, Name, Value);
    end;
    if Names.Count > 0 then
      FConnections.WriteString(ConnectionName, SecretParamsKey, Names.CommaText);
    // The store may take seconds to answer, or never: its worker keeps them, and a connection opened meanwhile
    // finds them there.
    ReplaceSecretsLater(ConnectionName, Secrets, ConnectionName);
  finally
    Names.Free;
    Secrets.Free;
  end;
  ForceDirectories(DatavellConfigFolder);
  FConnections.UpdateFile;
  FConnectionsAge := FileAge(ConnectionsFile);
end;

procedure TConnectionFactory.DeleteConnection(const ConnectionName: string);
var
  None: TStringList;
begin
  Current;
  FConnections.EraseSection(ConnectionName);
  None := TStringList.Create;
  try
    ReplaceSecretsLater(ConnectionName, None, ConnectionName);
  finally
    None.Free;
  end;
  ForceDirectories(DatavellConfigFolder);
  FConnections.UpdateFile;
  FConnectionsAge := FileAge(ConnectionsFile);
end;

function TConnectionFactory.GetConnection(Properties: TStrings): TDvConnection;
var
  Name: string;
  I: Integer;
begin
  Name := Properties.Values['DriverName'];
  if Name = '' then
    raise EDatavellError.Create('The connection names no driver');
  I := FindRegistered(Name);
  if I < 0 then
    raise EDatavellError.CreateFmt('The driver %s is not installed', [Name]);
  Result := Drivers[I].ConnectionClass.Create(Properties);
end;

{ Parsing }

function UnquoteIdentifier(const Name, QuoteChar: string): string;
var
  Q: Char;
begin
  Result := Trim(Name);
  if Length(Result) < 2 then
    Exit;
  Q := Result[1];
  if (Q in ['"', '`']) and (Result[Length(Result)] = Q) then
    Result := StringReplace(Copy(Result, 2, Length(Result) - 2), Q + Q, Q, [rfReplaceAll])
  else if (Q = '[') and (Result[Length(Result)] = ']') then
    Result := Copy(Result, 2, Length(Result) - 2)
  else if (QuoteChar <> '') and (Q = QuoteChar[1]) and (Result[Length(Result)] = Q) then
    Result := StringReplace(Copy(Result, 2, Length(Result) - 2), Q + Q, Q, [rfReplaceAll]);
end;

function GetTableNameFromSQL(const SQL: string): string;
var
  I, Start, Len: Integer;
  Q: Char;
  Word: string;
begin
  Result := '';
  Len := Length(SQL);
  I := 1;
  while I <= Len do
  begin
    case SQL[I] of
      '''', '"', '`':
        begin
          Q := SQL[I];
          Inc(I);
          while (I <= Len) and not ((SQL[I] = Q) and ((I = Len) or (SQL[I + 1] <> Q))) do
            if (SQL[I] = Q) then Inc(I, 2) else Inc(I);
          Inc(I);
        end;
      'A'..'Z', 'a'..'z', '_':
        begin
          Start := I;
          while (I <= Len) and (SQL[I] in ['A'..'Z', 'a'..'z', '0'..'9', '_', '$']) do
            Inc(I);
          Word := Copy(SQL, Start, I - Start);
          if SameText(Word, 'from') then
          begin
            while (I <= Len) and (SQL[I] <= ' ') do
              Inc(I);
            if I > Len then
              raise EDatavellError.Create('FROM names no table');
            Start := I;
            if SQL[I] in ['"', '`'] then
            begin
              Q := SQL[I];
              Inc(I);
              while I <= Len do
                if SQL[I] = Q then
                  if (I < Len) and (SQL[I + 1] = Q) then Inc(I, 2) else Break
                else
                  Inc(I);
              if I > Len then
                raise EDatavellError.Create('A quoted name does not end');
              Inc(I);
            end
            else if SQL[I] = '[' then
            begin
              while (I <= Len) and (SQL[I] <> ']') do
                Inc(I);
              Inc(I);
            end
            else
              while (I <= Len) and (SQL[I] in ['A'..'Z', 'a'..'z', '0'..'9', '_', '$', '.']) do
                Inc(I);
            if I = Start then
              raise EDatavellError.Create('FROM names no table');
            Exit(UnquoteIdentifier(Copy(SQL, Start, I - Start), ''));
          end;
        end;
    else
      Inc(I);
    end;
  end;
end;

initialization
  DatabaseFormat := DefaultFormatSettings;
  DatabaseFormat.DecimalSeparator := '.';
  DatabaseFormat.ThousandSeparator := #0;
finalization
  FreeAndNil(Factory);
end.
