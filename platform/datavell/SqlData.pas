{ The components of Datavell: the connection, the data sets that read through it (query, table, stored procedure,
  server method and the data set of free command text), the monitor that traces what a connection runs, and the
  connection data that a connection keeps its properties in. Every class is registered in the initialization. }
unit SqlData;

{$H+}

interface

uses
  Classes, SysUtils, Variants, DB, SqlDrivers, DatavellSecrets;

type
  TSQLCommandType = (ctQuery = 1, ctTable, ctStoredProc, ctServerMethod);

  TSQLConnection = class;
  TSQLMonitor = class;

  { The properties of a connection (Name=Value lines, DriverName among them) and the delegate connection a driver
    may hand its work to; Modified while they differ from what the connections file stores. }
  TConnectionData = class(TPersistent)
  private
    FConnectionName: string;
    FDriverName: string;
    FProperties: TStringList;
    FDelegate: TConnectionData;
    FModified: Boolean;
    FOnChange: TNotifyEvent;
    procedure PropertiesChanged(Sender: TObject);
    function GetDelegate: TConnectionData;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Assign(Source: TPersistent); override;
    { Takes the properties the connections file stores under the connection name. }
    procedure Refresh;
    procedure RemoveDelegate;
    function HasDelegate: Boolean;
    property ConnectionName: string read FConnectionName write FConnectionName;
    property DriverName: string read FDriverName write FDriverName;
    property Properties: TStringList read FProperties;
    { Made on first use. }
    property Delegate: TConnectionData read GetDelegate;
    property Modified: Boolean read FModified write FModified;
    { After each change of the properties. }
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

  { Asks for what the connection needs to log in: the handler fills in LoginParams, the connection's parameters,
    its password most of all. }
  TSQLConnectionLoginEvent = procedure(Database: TSQLConnection; LoginParams: TStrings) of object;

  TSQLConnection = class(TComponent)
  private
    FConnectionData: TConnectionData;
    FDBConnection: TDvConnection;
    FLoginPrompt: Boolean;
    FOnLogin: TSQLConnectionLoginEvent;
    FTableScope: TTableScope;
    FStreamedConnected: Boolean;
    FMonitors: TList;
    FProxyStorageId: string;
    FSecretParams: TStringList;
    { What its secrets are kept under, its own (SecretID in the form file); empty in a form written before each
      connection had its own, whose secrets are kept under the login they open. }
    FSecretID: string;
    { The name its secrets were last kept under, and the values it last handed to the store under it. }
    FKeptKey: string;
    FKept: TStringList;
    function GetConnected: Boolean;
    procedure SetConnected(Value: Boolean);
    function GetConnectionName: string;
    procedure SetConnectionName(const Value: string);
    function GetDriverName: string;
    procedure SetDriverName(const Value: string);
    function GetParams: TStrings;
    procedure SetParams(Value: TStrings);
    procedure Trace(const SQL: string);
    procedure ParamsChanged(Sender: TObject);
    procedure FillPasswords(Properties: TStrings);
    function FormSecretKey: string;
    procedure ReadSecretParams(Reader: TReader);
    procedure WriteSecretParams(Writer: TWriter);
    procedure ReadSecretID(Reader: TReader);
    procedure WriteSecretID(Writer: TWriter);
  protected
    procedure Loaded; override;
    procedure DefineProperties(Filer: TFiler); override;
    { The form file never holds a password: it goes to the desktop's secret store, under a name of the
      connection's own that the file keeps (SecretID), and the file names the parameters kept apart
      (SecretParams). Two connections never share a secret: one read in the designer while another of the process
      has its name (a copy pasted, a form file copied) takes a name of its own when written, and its secrets along.
      A form whose secrets are kept under their login, as older ones are, takes a name too, and a copy of them. The
      store's work is done by a worker, so that writing never waits on it. }
    procedure WriteState(Writer: TWriter); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Open;
    procedure Close;
    { Runs a statement that gives no rows; answers how many it changed. }
    function ExecuteDirect(const SQL: string): Integer;
    procedure Execute(const SQL: string; out Columns: TDvColumns; out Rows: TDvRows);
    { Runs a statement whose markers (ParamMarker) stand for the values, which travel apart from its text. }
    procedure ExecuteParams(const SQL: string; const Values: array of string; const Nulls: array of Boolean;
      out Columns: TDvColumns; out Rows: TDvRows);
    { As ExecuteParams, for a statement that gives no rows; answers how many it changed. }
    function ExecuteParamsDirect(const SQL: string; const Values: array of string;
      const Nulls: array of Boolean): Integer;
    { The driver's marker for the value of the index (from 1); "?" while not connected. }
    function ParamMarker(Index: Integer): string;
    procedure GetTableNames(List: TStrings; const SchemaName: string; SystemTables: Boolean = False);
    procedure GetFieldNames(const TableName, SchemaName: string; List: TStrings);
    procedure GetIndexNames(const TableName, SchemaName: string; List: TStrings);
    procedure GetKeyFieldNames(const TableName, SchemaName: string; List: TStrings);
    procedure GetProcedureNames(const PackageName, SchemaName: string; List: TStrings);
    procedure GetProcedureParams(const ProcName, PackageName, SchemaName: string; out Params: TDvProcParams);
    procedure CallProcedure(const ProcName, PackageName, SchemaName: string; const Values: array of string;
      const Nulls: array of Boolean; out Columns: TDvColumns; out Rows: TDvRows);
    procedure GetPackageNames(List: TStrings);
    procedure GetSchemaNames(List: TStrings);
    procedure GetCommandTypes(List: TStrings);
    procedure GetServerMethodNames(List: TStrings);
    function CallServerMethod(const MethodName: string; const Args: array of string): string;
    function GetDefaultSchemaName: string;
    function QuoteChar: string;
    property ConnectionData: TConnectionData read FConnectionData;
    { The driver-level connection while connected. }
    property DBConnection: TDvConnection read FDBConnection;
  published
    { What the designer asks of a live connection: a first line naming the list, the arguments on the lines below;
      the answer has one entry a line. }
    function DesignQuery(const Request: string): string;
    property ConnectionName: string read GetConnectionName write SetConnectionName;
    property DriverName: string read GetDriverName write SetDriverName;
    property LoginPrompt: Boolean read FLoginPrompt write FLoginPrompt default False;
    property Params: TStrings read GetParams write SetParams;
    property TableScope: TTableScope read FTableScope write FTableScope default [tsTable, tsView];
    property ProxyStorageId: string read FProxyStorageId write FProxyStorageId;
    property Connected: Boolean read GetConnected write SetConnected default False;
    { Called when connecting with LoginPrompt set, or when a password of the connection (stored, or written in a
      form) is kept by no secret store of this desktop. }
    property OnLogin: TSQLConnectionLoginEvent read FOnLogin write FOnLogin;
  end;

  { A data set over the rows that its command gives, read whole when it opens. }
  TCustomSQLDataSet = class(TDataSet)
  private
    FSQLConnection: TSQLConnection;
    FCommandText: string;
    FCommandType: TSQLCommandType;
    FSchemaName: string;
    FSortFieldNames: string;
    FMaxBlobSize: Integer;
    FParams: TParams;
    FTabryCommandType: string;
    FColumns: TDvColumns;
    FRows: TDvRows;
    FCursor: Integer;
    FOpen: Boolean;
    procedure SetSQLConnection(Value: TSQLConnection);
    procedure SetParamsList(Value: TParams);
    { The first row whose KeyFields hold KeyValues, as Locate takes them; -1 when none does. }
    function FindRow(const KeyFields: string; const KeyValues: Variant; Options: TLocateOptions): Integer;
    procedure MoveToRow(Row: Integer);
  protected
    function SQLText: string; virtual;
    { The columns and rows that opening the data set shows: those its command gives. }
    procedure Fetch(out Columns: TDvColumns; out Rows: TDvRows); virtual;
    function CheckConnection: TSQLConnection;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    function AllocRecordBuffer: TRecordBuffer; override;
    procedure FreeRecordBuffer(var Buffer: TRecordBuffer); override;
    procedure GetBookmarkData(Buffer: TRecordBuffer; Data: Pointer); override;
    function GetBookmarkFlag(Buffer: TRecordBuffer): TBookmarkFlag; override;
    function GetRecord(Buffer: TRecordBuffer; GetMode: TGetMode; DoCheck: Boolean): TGetResult; override;
    function GetRecordSize: Word; override;
    function GetRecordCount: Integer; override;
    function GetRecNo: Integer; override;
    { Makes the record of the number (from 1) the current one; raises for a number that no record has. }
    procedure SetRecNo(Value: Integer); override;
    procedure InternalClose; override;
    procedure InternalFirst; override;
    procedure InternalLast; override;
    procedure InternalOpen; override;
    procedure WidenStringFields;
    { The values of the record that the fields show; false when there is none. }
    function ActiveRow(out Row: TDvRow): Boolean; virtual;
    { Only a client data set keeps changes of its rows; the others show what their command gives. }
    function GetCanModify: Boolean; override;
    procedure InternalHandleException; override;
    procedure InternalInitFieldDefs; override;
    procedure InternalInitRecord(Buffer: TRecordBuffer); override;
    procedure InternalGotoBookmark(ABookmark: Pointer); override;
    procedure InternalSetToRecord(Buffer: TRecordBuffer); override;
    function IsCursorOpen: Boolean; override;
    procedure SetBookmarkFlag(Buffer: TRecordBuffer; Value: TBookmarkFlag); override;
    procedure SetBookmarkData(Buffer: TRecordBuffer; Data: Pointer); override;
    function PSIsSQLBased: Boolean; override;
    property CommandText: string read FCommandText write FCommandText;
    property CommandType: TSQLCommandType read FCommandType write FCommandType default ctQuery;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    function GetFieldData(Field: TField; Buffer: Pointer): Boolean; override;
    { Runs the command as a statement that gives no rows; answers how many rows it changed. }
    function ExecSQL(ExecDirect: Boolean = False): Integer; virtual;
    function GetQuoteChar: string;
    function ParamByName(const Value: string): TParam;
    { Makes the first row whose KeyFields (";" separated) hold KeyValues (one value, or an array of one for each)
      the current one; false, staying where it is, when none does. }
    function Locate(const KeyFields: string; const KeyValues: Variant; Options: TLocateOptions): Boolean; override;
    { The values of ResultFields (";" separated) in the first row whose KeyFields hold KeyValues, as Locate finds it
      with no options: one value, or an array of one for each field; Null when no row does. The current record
      stays. }
    function Lookup(const KeyFields: string; const KeyValues: Variant; const ResultFields: string): Variant;
      override;
  published
    { What the designer asks a data set to do: "Execute" runs its command, "KeyFields" lists a table's key fields
      with the table open, "TableOf" the table its command text reads, "QuoteChar" its quote character. }
    function DesignQuery(const Request: string): string;
    property SQLConnection: TSQLConnection read FSQLConnection write SetSQLConnection;
    property SchemaName: string read FSchemaName write FSchemaName;
    property MaxBlobSize: Integer read FMaxBlobSize write FMaxBlobSize default 0;
    property Params: TParams read FParams write SetParamsList;
    property Active;
    property BeforeOpen;
    property AfterOpen;
    property BeforeClose;
    property AfterClose;
  end;

  TSQLDataSet = class(TCustomSQLDataSet)
  published
    property CommandText;
    property CommandType;
    property SortFieldNames: string read FSortFieldNames write FSortFieldNames;
    property TabryCommandType: string read FTabryCommandType write FTabryCommandType;
  end;

  { The data set that a client data set reads through. }
  TInternalSQLDataSet = class(TCustomSQLDataSet)
  public
    property CommandText;
    property CommandType;
  end;

  { What a client data set's row is beside its values: Id names it for as long as the data set is open, Fetched
    tells that it was read from the database, whose values Original keeps as they were read or last applied. }
  TClientRowState = record
    Id: Integer;
    Fetched: Boolean;
    Original: TDvRow;
  end;

  { One change of a client data set's rows, as it is undone: the row that it changed (Id), where it stood
    (Position), its values before (Before) and, for a deletion, the state of the row deleted. }
  TClientChange = record
    Kind: TUpdateKind;
    Id: Integer;
    Position: Integer;
    Before: TDvRow;
    State: TClientRowState;
  end;

  { A data set that reads through an internal data set of its own (DataSet): its CommandText is that one's
    command, run on its SQLConnection. Its rows can be edited, inserted and deleted: it keeps them and the
    changes made since they were read, which ApplyUpdates sends to the table its command reads, CancelUpdates
    forgets and UndoLastChange takes back one at a time. Closing it forgets them too. }
  TSQLClientDataSet = class(TCustomSQLDataSet)
  private
    FDataSet: TInternalSQLDataSet;
    FStates: array of TClientRowState;
    FDeleted: array of TClientRowState;
    FLog: array of TClientChange;
    FEditRow: TDvRow;
    FNextId: Integer;
    function GetCommandText: string;
    procedure SetCommandText(const Value: string);
    function GetChangeCount: Integer;
    function RowChanged(Index: Integer): Boolean;
    function IndexOfId(Id: Integer): Integer;
    function NewState(const Row: TDvRow; Fetched: Boolean): TClientRowState;
    procedure InsertRow(Position: Integer; const Row: TDvRow; const State: TClientRowState);
    procedure RemoveRow(Position: Integer);
    procedure Log(Kind: TUpdateKind; Id, Position: Integer; const Before: TDvRow; const State: TClientRowState);
    procedure Undo(const Change: TClientChange; out Position: Integer);
    procedure ShowRow(Position: Integer);
    function TableName: string;
    function Apply(Connection: TSQLConnection; const Table: string; const Keys: array of Integer; Kind: TUpdateKind;
      const Row, Original: TDvRow): string;
  protected
    function SQLText: string; override;
    procedure Fetch(out Columns: TDvColumns; out Rows: TDvRows); override;
    function GetCanModify: Boolean; override;
    procedure InternalOpen; override;
    procedure InternalClose; override;
    procedure InternalInitFieldDefs; override;
    procedure InternalEdit; override;
    procedure InternalInsert; override;
    procedure InternalCancel; override;
    procedure InternalPost; override;
    procedure InternalDelete; override;
    procedure SetFieldData(Field: TField; Buffer: Pointer); override;
    function ActiveRow(out Row: TDvRow): Boolean; override;
  public
    constructor Create(AOwner: TComponent); override;
    { Sends the changes to the table that CommandText reads, in one transaction: deletions, then the rows changed
      and inserted, each found by the table's key (else by all the values it was read with) and, for a changed
      row, by what its changed columns held when read, so that what another user changed or deleted since is not
      written over. A change that fails stays; when more fail than
      MaxErrors (-1: any number), none is sent and the first failure is raised. Answers how many failed. }
    function ApplyUpdates(MaxErrors: Integer): Integer;
    { Forgets every change since the rows were read or last applied. }
    procedure CancelUpdates;
    { Takes the last change back; with FollowChange the row it changed becomes the current one. False when there
      is none. }
    function UndoLastChange(FollowChange: Boolean): Boolean;
    { The rows inserted, changed or deleted since they were read or last applied. }
    property ChangeCount: Integer read GetChangeCount;
    property DataSet: TInternalSQLDataSet read FDataSet;
  published
    property CommandText: string read GetCommandText write SetCommandText;
  end;

  TSQLQuery = class(TCustomSQLDataSet)
  private
    FSQL: TStringList;
    procedure SetSQL(Value: TStrings);
    function GetSQL: TStrings;
  protected
    function SQLText: string; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property SQL: TStrings read GetSQL write SetSQL;
  end;

  { The rows of one table, in the order of IndexFieldNames. With a MasterSource and MasterFields it is the detail of
    that master: it shows the rows whose IndexFieldNames (else fields named as the master's) hold the values of the
    master's current record in MasterFields (both lists ";" separated, paired in order), and follows the master as
    it moves. }
  TSQLTable = class(TCustomSQLDataSet)
  private
    FTableName: string;
    FIndexName: string;
    FIndexFieldNames: string;
    FMasterLink: TMasterDataLink;
    function GetMasterFields: string;
    procedure SetMasterFields(const Value: string);
    function GetMasterSource: TDataSource;
    procedure SetMasterSource(Value: TDataSource);
    procedure MasterChanged(Sender: TObject);
    function MasterCondition(const Quote: string; out Values: TStringArray): string;
    function SelectText(out Values: TStringArray): string;
  protected
    function SQLText: string; override;
    procedure Fetch(out Columns: TDvColumns; out Rows: TDvRows); override;
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure GetKeyFieldNames(List: TStrings);
  published
    property TableName: string read FTableName write FTableName;
    property IndexName: string read FIndexName write FIndexName;
    property IndexFieldNames: string read FIndexFieldNames write FIndexFieldNames;
    property MasterFields: string read GetMasterFields write SetMasterFields;
    property MasterSource: TDataSource read GetMasterSource write SetMasterSource;
  end;

  { Runs a stored procedure of its connection's database. Params are the procedure's, as the database declares them
    (read when first needed, or when StoredProcName changes on a live connection): the input ones (ptInput,
    ptInputOutput) are its arguments, in order, and ExecProc sets the output ones (ptOutput, ptInputOutput,
    ptResult) from what it answers. Opening it shows the rows that it gives. }
  TSQLStoredProc = class(TCustomSQLDataSet)
  private
    FStoredProcName: string;
    FPackageName: string;
    procedure SetStoredProcName(const Value: string);
    procedure Call(out Columns: TDvColumns; out Rows: TDvRows);
  protected
    function SQLText: string; override;
    procedure Fetch(out Columns: TDvColumns; out Rows: TDvRows); override;
  public
    constructor Create(AOwner: TComponent); override;
    { Runs the procedure; answers 0, as its changes are not counted. }
    function ExecSQL(ExecDirect: Boolean = False): Integer; override;
    procedure ExecProc;
    { Reads the procedure's parameters from the database again; a parameter of the same name keeps its value. }
    procedure FetchParams;
  published
    property StoredProcName: string read FStoredProcName write SetStoredProcName;
    property PackageName: string read FPackageName write FPackageName;
  end;

  { Calls ServerMethodName on the application server of its connection: the input parameters (ptInput or
    ptUnknown, in order) are its arguments, and its result is the value of the ptResult parameter, "ReturnValue"
    unless one of another name exists. A number travels with '.' before its fraction, whatever the program's own
    format. }
  TSqlServerMethod = class(TCustomSQLDataSet)
  private
    FServerMethodName: string;
  public
    constructor Create(AOwner: TComponent); override;
    { Runs the method; answers 0, as it changes no rows. }
    function ExecSQL(ExecDirect: Boolean = False): Integer; override;
    procedure ExecuteMethod;
    function ResultParam: TParam;
  published
    property ServerMethodName: string read FServerMethodName write FServerMethodName;
  end;

  { Keeps the statements its connection runs, and appends them to FileName when AutoSave is on. }
  TSQLMonitor = class(TComponent)
  private
    FSQLConnection: TSQLConnection;
    FFileName: string;
    FActive: Boolean;
    FAutoSave: Boolean;
    FTraceList: TStringList;
    procedure SetSQLConnection(Value: TSQLConnection);
    function GetTraceList: TStrings;
  protected
    procedure Notification(AComponent: TComponent; Operation: TOperation); override;
    procedure Trace(const SQL: string);
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure SaveToFile(const AFileName: string);
    property TraceList: TStrings read GetTraceList;
  published
    property SQLConnection: TSQLConnection read FSQLConnection write SetSQLConnection;
    property FileName: string read FFileName write FFileName;
    property Active: Boolean read FActive write FActive default False;
    property AutoSave: Boolean read FAutoSave write FAutoSave default False;
  end;

resourcestring
  SMissingConnection = 'The data set has no SQLConnection';
  SCommandTypeNames = 'Query,Table,StoredProc,ServerMethod';

implementation

uses
  FmtBCD;

var
  { Every connection of the process, so that a secret two of them share stays while either needs it. }
  Connections: TList;
  ConnectionsGuard: TRTLCriticalSection;

{$I SqlDataSets.inc}
{$I SqlClientDataSet.inc}
{$I SqlDesignQuery.inc}

initialization
  InitCriticalSection(ConnectionsGuard);
  Connections := TList.Create;
  RegisterClasses([TSQLConnection, TSQLDataSet, TSQLQuery, TSQLStoredProc, TSQLTable, TSqlServerMethod,
    TSQLMonitor, TDataSource, TSQLClientDataSet]);
  // The fields a form keeps for its data sets.
  RegisterClasses([TStringField, TLargeintField, TFloatField, TBlobField]);
finalization
  // Forms free their connections after this unit is finalized: they find no list, and the guard stays.
  EnterCriticalSection(ConnectionsGuard);
  FreeAndNil(Connections);
  LeaveCriticalSection(ConnectionsGuard);
end.
