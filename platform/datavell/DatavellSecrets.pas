{ The desktop's secret store, where stored connections keep their passwords: the freedesktop secret service on the
  session bus, spoken to through libdbus, which is loaded when first needed. Without libdbus, a session bus or a
  secret service, or while the store is locked, nothing is kept and nothing is found; nothing here ever asks the
  user. A secret is kept under the connection's and the parameter's names. }
unit DatavellSecrets;

{$H+}

interface

uses
  SysUtils, Classes;

type
  { A failure of the secret store, with a message for the user. }
  ESecretStore = class(Exception);
  { The desktop has no secret store at all: no libdbus, no session bus or no secret service on it. Nothing is kept
    then, by design, and nothing is told: the connection asks for what it lacks. }
  ESecretStoreAbsent = class(ESecretStore);

{ Keeps the secret; false when no store took it. }
function StoreSecret(const ConnectionName, ParamName, Secret: string): Boolean;
{ The secret kept under the names; false when none is, or no store answers. What was handed to the worker below
  counts as kept already, and a secret that the worker moved away or forgot in this process is still found, and
  kept again. }
function LookupSecret(const ConnectionName, ParamName: string; out Secret: string): Boolean;
{ Forgets every secret of the connection. }
procedure DeleteSecrets(const ConnectionName: string);

{ The same work, done in order by a thread of its own, so that no caller waits on the bus, which may take seconds
  to answer or not answer at all. What fails is raised as ESecretStore on the main thread, in a call queued with
  TThread.Queue: an application that runs queued calls shows it; Shown names the connection in the message. A
  desktop without a secret store is no failure (ESecretStoreAbsent). }

{ Keeps the secret. }
procedure StoreSecretLater(const ConnectionName, ParamName, Secret, Shown: string);
{ Moves the secrets of the parameters from one name to another; with Keep, they stay under the old name too. }
procedure MoveSecretsLater(const OldName, NewName: string; ParamNames: TStrings; Keep: Boolean; const Shown: string);
{ Forgets the secrets of the parameters. }
procedure ForgetSecretsLater(const ConnectionName: string; ParamNames: TStrings; const Shown: string);
{ Puts the secrets, Name=Value lines, in place of every secret kept under the name, as a stored connection saved
  anew has them; none forgets them all. Nothing of the old ones is remembered: they were replaced on purpose. }
procedure ReplaceSecretsLater(const ConnectionName: string; Secrets: TStrings; const Shown: string);
{ Puts back what this process moved away or forgot of the parameters' secrets, where the store has none: a form
  read again after its connection was deleted or its login changed, by an undo or unsaved, finds them kept. }
procedure RestoreSecretsLater(const ConnectionName: string; ParamNames: TStrings; const Shown: string);
{ Waits until the worker has done what it was given, at most Timeout milliseconds; false when it has not. For
  programs and threads that may wait: a window's code goes on from the queued call instead. }
function WaitForSecrets(Timeout: Cardinal): Boolean;

type
  { The parts of libdbus that the store speaks through, for those that speak to it. }
  PDBusConnection = Pointer;
  PDBusMessage = Pointer;
  TDBusBool = LongBool;

  TDBusError = record
    Name, Message: PAnsiChar;
    Flags: Cardinal;
    Padding: Pointer;
  end;
  PDBusError = ^TDBusError;

  { Larger than libdbus's own, which it fills in place. }
  TDBusMessageIter = record
    Data: array[0..15] of Int64;
  end;
  PDBusMessageIter = ^TDBusMessageIter;

  TDBus = record
    Loaded: Boolean;
    ErrorInit: procedure(Error: PDBusError); cdecl;
    ErrorFree: procedure(Error: PDBusError); cdecl;
    ErrorIsSet: function(Error: PDBusError): TDBusBool; cdecl;
    ConnectionOpenPrivate: function(Address: PAnsiChar; Error: PDBusError): PDBusConnection; cdecl;
    BusRegister: function(Connection: PDBusConnection; Error: PDBusError): TDBusBool; cdecl;
    BusSetUniqueName: function(Connection: PDBusConnection; Name: PAnsiChar): TDBusBool; cdecl;
    ConnectionSetExitOnDisconnect: procedure(Connection: PDBusConnection; Exit: TDBusBool); cdecl;
    ConnectionClose: procedure(Connection: PDBusConnection); cdecl;
    ConnectionReadWrite: function(Connection: PDBusConnection; Timeout: Integer): TDBusBool; cdecl;
    ConnectionGetIsAuthenticated: function(Connection: PDBusConnection): TDBusBool; cdecl;
    ConnectionUnref: procedure(Connection: PDBusConnection); cdecl;
    MessageNewMethodCall: function(Destination, Path, Iface, Method: PAnsiChar): PDBusMessage; cdecl;
    MessageUnref: procedure(Message: PDBusMessage); cdecl;
    SendWithReplyAndBlock: function(Connection: PDBusConnection; Message: PDBusMessage; Timeout: Integer;
      Error: PDBusError): PDBusMessage; cdecl;
    IterInitAppend: procedure(Message: PDBusMessage; Iter: PDBusMessageIter); cdecl;
    IterAppendBasic: function(Iter: PDBusMessageIter; ArgType: Integer; Value: Pointer): TDBusBool; cdecl;
    IterAppendFixedArray: function(Iter: PDBusMessageIter; ElementType: Integer; Value: Pointer;
      Count: Integer): TDBusBool; cdecl;
    IterOpenContainer: function(Iter: PDBusMessageIter; ArgType: Integer; Signature: PAnsiChar;
      Sub: PDBusMessageIter): TDBusBool; cdecl;
    IterCloseContainer: function(Iter, Sub: PDBusMessageIter): TDBusBool; cdecl;
    IterInit: function(Message: PDBusMessage; Iter: PDBusMessageIter): TDBusBool; cdecl;
    IterGetArgType: function(Iter: PDBusMessageIter): Integer; cdecl;
    IterGetBasic: procedure(Iter: PDBusMessageIter; Value: Pointer); cdecl;
    IterGetFixedArray: procedure(Iter: PDBusMessageIter; Value: Pointer; Count: PInteger); cdecl;
    IterRecurse: procedure(Iter, Sub: PDBusMessageIter); cdecl;
    IterNext: function(Iter: PDBusMessageIter): TDBusBool; cdecl;
  end;

const
  DBusTypeByte = Ord('y');
  DBusTypeBoolean = Ord('b');
  DBusTypeString = Ord('s');
  DBusTypeObjectPath = Ord('o');
  DBusTypeArray = Ord('a');
  DBusTypeVariant = Ord('v');
  DBusTypeStruct = Ord('r');
  DBusTypeDictEntry = Ord('e');

{ libdbus, loaded on first use; Loaded is false when the machine lacks it. }
function DBus: TDBus;
{ The address of the user's session bus, or empty when there is none. }
function SessionBusAddress: string;

implementation

uses
  dynlibs;

var
  Library_: TDBus;
  Tried: Boolean = False;
  Loading: TRTLCriticalSection;

function DBus: TDBus;
var
  Handle: TLibHandle;

  function Find(const Name: string): Pointer;
  begin
    Result := GetProcedureAddress(Handle, Name);
    if Result = nil then
      raise EInOutError.Create(Name);
  end;

begin
  EnterCriticalSection(Loading);
  try
    if not Tried then
    begin
      Tried := True;
      Handle := LoadLibrary('libdbus-1.so.3');
      if Handle <> NilHandle then
        try
          with Library_ do
          begin
            @ErrorInit := Find('dbus_error_init');
            @ErrorFree := Find('dbus_error_free');
            @ErrorIsSet := Find('dbus_error_is_set');
            @ConnectionOpenPrivate := Find('dbus_connection_open_private');
            @BusRegister := Find('dbus_bus_register');
            @BusSetUniqueName := Find('dbus_bus_set_unique_name');
            @ConnectionSetExitOnDisconnect := Find('dbus_connection_set_exit_on_disconnect');
            @ConnectionClose := Find('dbus_connection_close');
            @ConnectionReadWrite := Find('dbus_connection_read_write');
            @ConnectionGetIsAuthenticated := Find('dbus_connection_get_is_authenticated');
            @ConnectionUnref := Find('dbus_connection_unref');
            @MessageNewMethodCall := Find('dbus_message_new_method_call');
            @MessageUnref := Find('dbus_message_unref');
            @SendWithReplyAndBlock := Find('dbus_connection_send_with_reply_and_block');
            @IterInitAppend := Find('dbus_message_iter_init_append');
            @IterAppendBasic := Find('dbus_message_iter_append_basic');
            @IterAppendFixedArray := Find('dbus_message_iter_append_fixed_array');
            @IterOpenContainer := Find('dbus_message_iter_open_container');
            @IterCloseContainer := Find('dbus_message_iter_close_container');
            @IterInit := Find('dbus_message_iter_init');
            @IterGetArgType := Find('dbus_message_iter_get_arg_type');
            @IterGetBasic := Find('dbus_message_iter_get_basic');
            @IterGetFixedArray := Find('dbus_message_iter_get_fixed_array');
            @IterRecurse := Find('dbus_message_iter_recurse');
            @IterNext := Find('dbus_message_iter_next');
            Loaded := True;
          end;
        except
          on EInOutError do Library_.Loaded := False;
        end;
    end;
    Result := Library_;
  finally
    LeaveCriticalSection(Loading);
  end;
end;

{ The C library's: the run-time library's own reads the environment the program's entry point saw, which a shared
  library (the designer's) never had. }
function getenv(Name: PAnsiChar): PAnsiChar; cdecl; external 'c';

function SessionBusAddress: string;
var
  Runtime: string;
begin
  Result := string(getenv('DBUS_SESSION_BUS_ADDRESS'));
  if Result <> '' then
    Exit;
  // Where the session bus listens when nobody says; libdbus would otherwise try to start one.
  Runtime := string(getenv('XDG_RUNTIME_DIR'));
  if (Runtime <> '') and FileExists(IncludeTrailingPathDelimiter(Runtime) + 'bus') then
    Result := 'unix:path=' + IncludeTrailingPathDelimiter(Runtime) + 'bus';
end;

const
  ServiceName = 'org.freedesktop.secrets';
  ServicePath = '/org/freedesktop/secrets';
  ServiceInterface = 'org.freedesktop.Secret.Service';
  CollectionInterface = 'org.freedesktop.Secret.Collection';
  ItemInterface = 'org.freedesktop.Secret.Item';
  DefaultCollection = '/org/freedesktop/secrets/aliases/default';
  NoPrompt = '/';
  CallTimeout = 5000;
  { A lookup is waited for by whoever connects, the designer among them: a store that answers at all answers
    sooner. }
  LookupTimeout = 1000;
  Application = 'datavell';

type
  { One conversation with the secret service: a private connection to the session bus and a session in which
    secrets travel as they are (the bus is the user's own). Raises ESecretStore when any of it fails. }
  TSecretService = class
  private
    FBus: TDBus;
    FConnection: PDBusConnection;
    FSession: string;
    FTimeout: Integer;
    function NewCall(const Path, Iface, Method: string): PDBusMessage;
    { Sends the call, which it frees, and answers the reply, which the caller frees; Silent says what failed when
      no answer comes. }
    function Send(Message: PDBusMessage; const Silent: string = 'The secret service does not answer'): PDBusMessage;
    { Says who it is to the bus and hears it agree, within the time out: libdbus's own calls wait for that as long
      as the bus takes. }
    procedure Authenticate;
    { Says hello to the bus, as a connection must before it calls anyone, within the time out. }
    procedure Register;
  public
    { Speaks to the session bus at the address; each call waits at most Timeout milliseconds for its answer. }
    constructor Create(const Address: string; Timeout: Integer = CallTimeout);
    destructor Destroy; override;
    { The items whose attributes include these, unlocked ones only. }
    procedure Search(Attributes: TStrings; Items: TStrings);
    procedure CreateItem(const LabelText: string; Attributes: TStrings; const Secret: string);
    function GetSecret(const Item: string): string;
    procedure Delete(const Item: string);
  end;

procedure AppendString(const Bus: TDBus; Iter: PDBusMessageIter; ArgType: Integer; const Text: string);
var
  Value: PAnsiChar;
begin
  Value := PAnsiChar(Text);
  Bus.IterAppendBasic(Iter, ArgType, @Value);
end;

procedure AppendBytes(const Bus: TDBus; Iter: PDBusMessageIter; const Bytes: string);
var
  Sub: TDBusMessageIter;
  Value: PAnsiChar;
begin
  Bus.IterOpenContainer(Iter, DBusTypeArray, 'y', @Sub);
  Value := PAnsiChar(Bytes);
  Bus.IterAppendFixedArray(@Sub, DBusTypeByte, @Value, Length(Bytes));
  Bus.IterCloseContainer(Iter, @Sub);
end;

{ A dictionary of strings of the Name=Value lines. }
procedure AppendAttributes(const Bus: TDBus; Iter: PDBusMessageIter; Attributes: TStrings);
var
  Dict, Entry: TDBusMessageIter;
  I: Integer;
begin
  Bus.IterOpenContainer(Iter, DBusTypeArray, '{ss}', @Dict);
  for I := 0 to Attributes.Count - 1 do
  begin
    Bus.IterOpenContainer(@Dict, DBusTypeDictEntry, nil, @Entry);
    AppendString(Bus, @Entry, DBusTypeString, Attributes.Names[I]);
    AppendString(Bus, @Entry, DBusTypeString, Attributes.ValueFromIndex[I]);
    Bus.IterCloseContainer(@Dict, @Entry);
  end;
  Bus.IterCloseContainer(Iter, @Dict);
end;

function IterString(const Bus: TDBus; Iter: PDBusMessageIter): string;
var
  Value: PAnsiChar;
begin
  if not (Bus.IterGetArgType(Iter) in [DBusTypeString, DBusTypeObjectPath]) then
    raise ESecretStore.Create('The secret service answered no name');
  Value := nil;
  Bus.IterGetBasic(Iter, @Value);
  Result := Value;
end;

constructor TSecretService.Create(const Address: string; Timeout: Integer);
var
  Error: TDBusError;
  Message, Reply: PDBusMessage;
  Iter, Sub: TDBusMessageIter;
begin
  inherited Create;
  FTimeout := Timeout;
  if Address = '' then
    raise ESecretStoreAbsent.Create('There is no session bus');
  FBus := DBus;
  if not FBus.Loaded then
    raise ESecretStoreAbsent.Create('There is no session bus');
  FBus.ErrorInit(@Error);
  FConnection := FBus.ConnectionOpenPrivate(PAnsiChar(Address), @Error);
  if FConnection = nil then
  begin
    FBus.ErrorFree(@Error);
    raise ESecretStoreAbsent.Create('The session bus cannot be reached');
  end;
  FBus.ConnectionSetExitOnDisconnect(FConnection, False);
  Authenticate;
  Register;
  Message := NewCall(ServicePath, ServiceInterface, 'OpenSession');
  FBus.IterInitAppend(Message, @Iter);
  AppendString(FBus, @Iter, DBusTypeString, 'plain');
  FBus.IterOpenContainer(@Iter, DBusTypeVariant, 's', @Sub);
  AppendString(FBus, @Sub, DBusTypeString, '');
  FBus.IterCloseContainer(@Iter, @Sub);
  Reply := Send(Message);
  try
    FBus.IterInit(Reply, @Iter);
    FBus.IterNext(@Iter);
    FSession := IterString(FBus, @Iter);
  finally
    FBus.MessageUnref(Reply);
  end;
end;

destructor TSecretService.Destroy;
begin
  if FConnection <> nil then
  begin
    FBus.ConnectionClose(FConnection);
    FBus.ConnectionUnref(FConnection);
  end;
  inherited Destroy;
end;

function TSecretService.NewCall(const Path, Iface, Method: string): PDBusMessage;
begin
  Result := FBus.MessageNewMethodCall(ServiceName, PAnsiChar(Path), PAnsiChar(Iface), PAnsiChar(Method));
  if Result = nil then
    raise ESecretStore.Create('A call of the secret service cannot be made');
end;

procedure TSecretService.Authenticate;
var
  Deadline, Now_: QWord;
begin
  Deadline := GetTickCount64 + QWord(FTimeout);
  while not FBus.ConnectionGetIsAuthenticated(FConnection) do
  begin
    Now_ := GetTickCount64;
    if (Now_ >= Deadline) or not FBus.ConnectionReadWrite(FConnection, Integer(Deadline - Now_)) then
      raise ESecretStore.Create('The session bus does not answer');
  end;
end;

procedure TSecretService.Register;
var
  Message, Reply: PDBusMessage;
  Iter: TDBusMessageIter;
  Name: string;
begin
  // libdbus's own registration waits as long as 25 s for a bus that hangs.
  Message := FBus.MessageNewMethodCall('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
    'Hello');
  if Message = nil then
    raise ESecretStore.Create('A call of the session bus cannot be made');
  Reply := Send(Message, 'The session bus does not answer');
  try
    if not FBus.IterInit(Reply, @Iter) then
      raise ESecretStore.Create('The session bus answered no name');
    Name := IterString(FBus, @Iter);
  finally
    FBus.MessageUnref(Reply);
  end;
  FBus.BusSetUniqueName(FConnection, PAnsiChar(Name));
end;

function TSecretService.Send(Message: PDBusMessage; const Silent: string): PDBusMessage;
var
  Error: TDBusError;
  Why: string;
  Absent: Boolean;
begin
  FBus.ErrorInit(@Error);
  try
    Result := FBus.SendWithReplyAndBlock(FConnection, Message, FTimeout, @Error);
  finally
    FBus.MessageUnref(Message);
  end;
  if Result = nil then
  begin
    Why := Silent;
    Absent := False;
    if FBus.ErrorIsSet(@Error) then
    begin
      if Error.Message <> nil then
        Why := Why + ': ' + Error.Message;
      // Nobody on the bus offers the service.
      Absent := (Error.Name <> nil) and ((StrComp(Error.Name, 'org.freedesktop.DBus.Error.ServiceUnknown') = 0)
        or (StrComp(Error.Name, 'org.freedesktop.DBus.Error.NameHasNoOwner') = 0));
    end;
    FBus.ErrorFree(@Error);
    if Absent then
      raise ESecretStoreAbsent.Create(Why);
    raise ESecretStore.Create(Why);
  end;
end;

procedure TSecretService.Search(Attributes: TStrings; Items: TStrings);
var
  Message, Reply: PDBusMessage;
  Iter, Sub: TDBusMessageIter;
begin
  Items.Clear;
  Message := NewCall(ServicePath, ServiceInterface, 'SearchItems');
  FBus.IterInitAppend(Message, @Iter);
  AppendAttributes(FBus, @Iter, Attributes);
  Reply := Send(Message);
  try
    // The unlocked items come first; a locked one would need the user to unlock it.
    if FBus.IterInit(Reply, @Iter) and (FBus.IterGetArgType(@Iter) = DBusTypeArray) then
    begin
      FBus.IterRecurse(@Iter, @Sub);
      while FBus.IterGetArgType(@Sub) = DBusTypeObjectPath do
      begin
        Items.Add(IterString(FBus, @Sub));
        FBus.IterNext(@Sub);
      end;
    end;
  finally
    FBus.MessageUnref(Reply);
  end;
end;

procedure TSecretService.CreateItem(const LabelText: string; Attributes: TStrings; const Secret: string);
var
  Message, Reply: PDBusMessage;
  Iter, Dict, Entry, Variant_, Struct: TDBusMessageIter;
  Replace: Cardinal;
  Item, Prompt: string;
begin
  Message := NewCall(DefaultCollection, CollectionInterface, 'CreateItem');
  FBus.IterInitAppend(Message, @Iter);
  FBus.IterOpenContainer(@Iter, DBusTypeArray, '{sv}', @Dict);
  FBus.IterOpenContainer(@Dict, DBusTypeDictEntry, nil, @Entry);
  AppendString(FBus, @Entry, DBusTypeString, 'org.freedesktop.Secret.Item.Label');
  FBus.IterOpenContainer(@Entry, DBusTypeVariant, 's', @Variant_);
  AppendString(FBus, @Variant_, DBusTypeString, LabelText);
  FBus.IterCloseContainer(@Entry, @Variant_);
  FBus.IterCloseContainer(@Dict, @Entry);
  FBus.IterOpenContainer(@Dict, DBusTypeDictEntry, nil, @Entry);
  AppendString(FBus, @Entry, DBusTypeString, 'org.freedesktop.Secret.Item.Attributes');
  FBus.IterOpenContainer(@Entry, DBusTypeVariant, 'a{ss}', @Variant_);
  AppendAttributes(FBus, @Variant_, Attributes);
  FBus.IterCloseContainer(@Entry, @Variant_);
  FBus.IterCloseContainer(@Dict, @Entry);
  FBus.IterCloseContainer(@Iter, @Dict);
  FBus.IterOpenContainer(@Iter, DBusTypeStruct, nil, @Struct);
  AppendString(FBus, @Struct, DBusTypeObjectPath, FSession);
  AppendBytes(FBus, @Struct, '');
  AppendBytes(FBus, @Struct, Secret);
  AppendString(FBus, @Struct, DBusTypeString, 'text/plain; charset=utf8');
  FBus.IterCloseContainer(@Iter, @Struct);
  // libdbus's true is 1 exactly.
  Replace := 1;
  FBus.IterAppendBasic(@Iter, DBusTypeBoolean, @Replace);
  Reply := Send(Message);
  try
    FBus.IterInit(Reply, @Iter);
    Item := IterString(FBus, @Iter);
    FBus.IterNext(@Iter);
    Prompt := IterString(FBus, @Iter);
  finally
    FBus.MessageUnref(Reply);
  end;
  // A locked collection wants the user to unlock it first, which only the user's own session may ask.
  if (Item = NoPrompt) or (Prompt <> NoPrompt) then
    raise ESecretStore.Create('The secret store is locked');
end;

function TSecretService.GetSecret(const Item: string): string;
var
  Message, Reply: PDBusMessage;
  Iter, Struct, Bytes: TDBusMessageIter;
  Value: PAnsiChar;
  Count: Integer;
begin
  Message := NewCall(Item, ItemInterface, 'GetSecret');
  FBus.IterInitAppend(Message, @Iter);
  AppendString(FBus, @Iter, DBusTypeObjectPath, FSession);
  Reply := Send(Message);
  try
    if not FBus.IterInit(Reply, @Iter) or (FBus.IterGetArgType(@Iter) <> DBusTypeStruct) then
      raise ESecretStore.Create('The secret service answered no secret');
    FBus.IterRecurse(@Iter, @Struct);
    // The session, the parameters, then the value.
    FBus.IterNext(@Struct);
    FBus.IterNext(@Struct);
    if FBus.IterGetArgType(@Struct) <> DBusTypeArray then
      raise ESecretStore.Create('The secret service answered no secret');
    FBus.IterRecurse(@Struct, @Bytes);
    Value := nil;
    Count := 0;
    if FBus.IterGetArgType(@Bytes) = DBusTypeByte then
      FBus.IterGetFixedArray(@Bytes, @Value, @Count);
    SetString(Result, Value, Count);
  finally
    FBus.MessageUnref(Reply);
  end;
end;

procedure TSecretService.Delete(const Item: string);
begin
  FBus.MessageUnref(Send(NewCall(Item, ItemInterface, 'Delete')));
end;

function AttributesOf(const ConnectionName, ParamName: string): TStringList;
begin
  Result := TStringList.Create;
  Result.Values['application'] := Application;
  Result.Values['connection'] := ConnectionName;
  if ParamName <> '' then
    Result.Values['parameter'] := ParamName;
end;

{ The worker }

type
  TSecretTaskKind = (stKeep, stMove, stForget, stRestore, stReplace);

  TSecretTask = class
  public
    Kind: TSecretTaskKind;
    Key, Param, Secret, NewKey, Shown: string;
    { The session bus's, read where the task was given: the worker never reads the environment, which the
      program may change on its own thread meanwhile. }
    Address: string;
    Keep: Boolean;
    Params: TStringList;
    constructor Create(AKind: TSecretTaskKind; const AKey, AShown: string; AParams: TStrings);
    destructor Destroy; override;
  end;

  TSecretWorker = class(TThread)
  protected
    procedure Execute; override;
  end;

  { A failure on its way to the main thread. }
  TSecretFailure = class
  public
    Text: string;
    procedure Raise_;
  end;

var
  { Guards Tasks, Forgotten and Reported. }
  Guard: TRTLCriticalSection;
  { What the worker has still to do, the one under way first; each task leaves the list once it is done. }
  Tasks: TList;
  { Secrets moved away or forgotten in this process, as 'name'#9'parameter' = secret, so that an undone change, or a
    form read again without having been saved, still finds its own. }
  Forgotten: TStringList;
  { The connections and parameters whose failure was told already: once is enough. }
  Reported: TStringList;
  Worker: TSecretWorker;
  WorkArrived, WorkDone: PRTLEvent;
  { Set once the unit is finalized: from then on the work is done by the caller. }
  Finished: Boolean = False;

constructor TSecretTask.Create(AKind: TSecretTaskKind; const AKey, AShown: string; AParams: TStrings);
begin
  Kind := AKind;
  Address := SessionBusAddress;
  Key := AKey;
  Shown := AShown;
  Params := TStringList.Create;
  if AParams <> nil then
    Params.Assign(AParams);
end;

destructor TSecretTask.Destroy;
begin
  Params.Free;
  inherited Destroy;
end;

procedure TSecretFailure.Raise_;
var
  Message: string;
begin
  Message := Text;
  Free;
  raise ESecretStore.Create(Message);
end;

function ForgottenName(const ConnectionName, ParamName: string): string;
begin
  Result := ConnectionName + #9 + ParamName;
end;

procedure Remember(const ConnectionName, ParamName, Secret: string);
begin
  EnterCriticalSection(Guard);
  try
    Forgotten.Values[ForgottenName(ConnectionName, ParamName)] := Secret;
  finally
    LeaveCriticalSection(Guard);
  end;
end;

procedure Report(Task: TSecretTask; const Param: string; E: ESecretStore);
var
  Failure: TSecretFailure;
  Seen, Why: string;
begin
  // After the finalization nobody is there to be told.
  if (E is ESecretStoreAbsent) or Finished then
    Exit;
  Why := E.Message;
  Seen := Task.Shown + #9 + Param + #9 + Why;
  EnterCriticalSection(Guard);
  try
    if Reported.IndexOf(Seen) >= 0 then
      Exit;
    Reported.Add(Seen);
  finally
    LeaveCriticalSection(Guard);
  end;
  Failure := TSecretFailure.Create;
  case Task.Kind of
    stKeep:
      Failure.Text := Format('The %s of the connection %s was not kept in the desktop''s secret store: %s. The ' +
        'form file does not hold it either, so the connection will ask for it when it connects.',
        [Param, Task.Shown, Why]);
    stMove:
      Failure.Text := Format('The %s of the connection %s could not follow its new login in the desktop''s ' +
        'secret store: %s.', [Param, Task.Shown, Why]);
    stForget:
      Failure.Text := Format('The %s of the connection %s could not be removed from the desktop''s secret ' +
        'store: %s.', [Param, Task.Shown, Why]);
    stRestore:
      Failure.Text := Format('The %s of the connection %s could not be put back in the desktop''s secret ' +
        'store: %s.', [Param, Task.Shown, Why]);
    stReplace:
      if Param = '' then
        Failure.Text := Format('The secrets of the stored connection %s could not be removed from the desktop''s ' +
          'secret store: %s.', [Task.Shown, Why])
      else
        Failure.Text := Format('The %s of the stored connection %s was not kept in the desktop''s secret store: ' +
          '%s. The connections file does not hold it either, so the connection will ask for it when it connects.',
          [Param, Task.Shown, Why]);
  end;
  TThread.Queue(nil, Failure.Raise_);
end;

{ The secret of the parameter under the name, found in the store; empty Item when there is none. }
function Found(Service: TSecretService; const ConnectionName, ParamName: string; out Item: string): string;
var
  Attributes, Items: TStringList;
begin
  Result := '';
  Item := '';
  Attributes := AttributesOf(ConnectionName, ParamName);
  Items := TStringList.Create;
  try
    Service.Search(Attributes, Items);
    if Items.Count > 0 then
    begin
      Item := Items[0];
      Result := Service.GetSecret(Item);
    end;
  finally
    Items.Free;
    Attributes.Free;
  end;
end;

procedure Keep(Service: TSecretService; const ConnectionName, ParamName, Secret: string);
var
  Attributes: TStringList;
begin
  Attributes := AttributesOf(ConnectionName, ParamName);
  try
    Service.CreateItem(Format('%s of the database connection %s', [ParamName, ConnectionName]), Attributes, Secret);
  finally
    Attributes.Free;
  end;
end;

{ Forgets every secret kept under the name. }
procedure ForgetAll(Service: TSecretService; const ConnectionName: string);
var
  Attributes, Items: TStringList;
  I: Integer;
begin
  Attributes := AttributesOf(ConnectionName, '');
  Items := TStringList.Create;
  try
    Service.Search(Attributes, Items);
    for I := 0 to Items.Count - 1 do
      Service.Delete(Items[I]);
  finally
    Items.Free;
    Attributes.Free;
  end;
end;

{ The same, asked at once: for programs and threads that may wait. }

function StoreSecret(const ConnectionName, ParamName, Secret: string): Boolean;
var
  Service: TSecretService;
begin
  Result := False;
  try
    Service := TSecretService.Create(SessionBusAddress);
    try
      Keep(Service, ConnectionName, ParamName, Secret);
      Result := True;
    finally
      Service.Free;
    end;
  except
    on ESecretStore do ;
  end;
end;

function LookupInStore(const ConnectionName, ParamName: string; out Secret: string): Boolean;
var
  Service: TSecretService;
  Item: string;
begin
  Result := False;
  Secret := '';
  try
    Service := TSecretService.Create(SessionBusAddress, LookupTimeout);
    try
      Secret := Found(Service, ConnectionName, ParamName, Item);
      Result := Item <> '';
    finally
      Service.Free;
    end;
  except
    on ESecretStore do ;
  end;
end;

procedure DeleteSecrets(const ConnectionName: string);
var
  Service: TSecretService;
begin
  try
    Service := TSecretService.Create(SessionBusAddress);
    try
      ForgetAll(Service, ConnectionName);
    finally
      Service.Free;
    end;
  except
    on ESecretStore do ;
  end;
end;

procedure Forget(const ConnectionName, ParamName: string);
var
  Index: Integer;
begin
  EnterCriticalSection(Guard);
  try
    Index := Forgotten.IndexOfName(ForgottenName(ConnectionName, ParamName));
    if Index >= 0 then
      Forgotten.Delete(Index);
  finally
    LeaveCriticalSection(Guard);
  end;
end;

{ Whether a move or a forgetting left the secret behind in this process; it goes to Secret. }
function TakenAway(const ConnectionName, ParamName: string; out Secret: string): Boolean;
var
  Index: Integer;
begin
  EnterCriticalSection(Guard);
  try
    Index := Forgotten.IndexOfName(ForgottenName(ConnectionName, ParamName));
    Result := Index >= 0;
    if Result then
      Secret := Forgotten.ValueFromIndex[Index]
    else
      Secret := '';
  finally
    LeaveCriticalSection(Guard);
  end;
end;

{ Forgets every secret under the name, then keeps those of the task. }
procedure Replace(Service: TSecretService; Task: TSecretTask);
var
  I: Integer;
begin
  try
    ForgetAll(Service, Task.Key);
  except
    on E: ESecretStore do Report(Task, '', E);
  end;
  for I := 0 to Task.Params.Count - 1 do
    try
      Keep(Service, Task.Key, Task.Params.Names[I], Task.Params.ValueFromIndex[I]);
    except
      on E: ESecretStore do Report(Task, Task.Params.Names[I], E);
    end;
end;

procedure Run(Task: TSecretTask);
var
  Service: TSecretService;
  Param, Secret, Item: string;
  I: Integer;
begin
  try
    Service := TSecretService.Create(Task.Address);
  except
    on E: ESecretStore do
    begin
      if Task.Kind = stKeep then
        Report(Task, Task.Param, E)
      else if Task.Kind = stReplace then
      begin
        for I := 0 to Task.Params.Count - 1 do
          Report(Task, Task.Params.Names[I], E);
        if Task.Params.Count = 0 then
          Report(Task, '', E);
      end
      else
        for Param in Task.Params do
          Report(Task, Param, E);
      Exit;
    end;
  end;
  try
    case Task.Kind of
      stKeep:
        try
          Keep(Service, Task.Key, Task.Param, Task.Secret);
        except
          on E: ESecretStore do Report(Task, Task.Param, E);
        end;
      stReplace:
        Replace(Service, Task);
      stRestore:
        for Param in Task.Params do
          try
            if not TakenAway(Task.Key, Param, Secret) then
              Continue;
            Found(Service, Task.Key, Param, Item);
            if Item = '' then
              Keep(Service, Task.Key, Param, Secret);
            Forget(Task.Key, Param);
          except
            on E: ESecretStore do Report(Task, Param, E);
          end;
      stMove, stForget:
        for Param in Task.Params do
          try
            Secret := Found(Service, Task.Key, Param, Item);
            if (Item = '') and not TakenAway(Task.Key, Param, Secret) then
              Continue;
            if Task.Kind = stMove then
              Keep(Service, Task.NewKey, Param, Secret);
            if Task.Keep or (Item = '') then
              Continue;
            // Remembered before it goes, so that a lookup never misses it in between.
            Remember(Task.Key, Param, Secret);
            Service.Delete(Item);
          except
            on E: ESecretStore do Report(Task, Param, E);
          end;
    end;
  finally
    Service.Free;
  end;
end;

procedure TSecretWorker.Execute;
var
  Task: TSecretTask;
begin
  while not Terminated do
  begin
    EnterCriticalSection(Guard);
    try
      if Tasks.Count > 0 then
        Task := TSecretTask(Tasks[0])
      else
      begin
        Task := nil;
        RTLEventResetEvent(WorkArrived);
        RTLEventSetEvent(WorkDone);
      end;
    finally
      LeaveCriticalSection(Guard);
    end;
    if Task = nil then
    begin
      RTLEventWaitFor(WorkArrived);
      Continue;
    end;
    try
      Run(Task);
    except
      // Nothing the store does may end the worker.
    end;
    EnterCriticalSection(Guard);
    try
      Tasks.Delete(0);
    finally
      LeaveCriticalSection(Guard);
    end;
    Task.Free;
  end;
end;

procedure Hand(Task: TSecretTask);
begin
  EnterCriticalSection(Guard);
  try
    if Finished then
    begin
      LeaveCriticalSection(Guard);
      try
        Run(Task);
      finally
        Task.Free;
        EnterCriticalSection(Guard);
      end;
      Exit;
    end;
    Tasks.Add(Task);
    RTLEventResetEvent(WorkDone);
    if Worker = nil then
      Worker := TSecretWorker.Create(False);
    RTLEventSetEvent(WorkArrived);
  finally
    LeaveCriticalSection(Guard);
  end;
end;

procedure StoreSecretLater(const ConnectionName, ParamName, Secret, Shown: string);
var
  Task: TSecretTask;
begin
  Task := TSecretTask.Create(stKeep, ConnectionName, Shown, nil);
  Task.Param := ParamName;
  Task.Secret := Secret;
  Hand(Task);
end;

procedure MoveSecretsLater(const OldName, NewName: string; ParamNames: TStrings; Keep: Boolean; const Shown: string);
var
  Task: TSecretTask;
begin
  Task := TSecretTask.Create(stMove, OldName, Shown, ParamNames);
  Task.NewKey := NewName;
  Task.Keep := Keep;
  Hand(Task);
end;

procedure ForgetSecretsLater(const ConnectionName: string; ParamNames: TStrings; const Shown: string);
begin
  Hand(TSecretTask.Create(stForget, ConnectionName, Shown, ParamNames));
end;

procedure ReplaceSecretsLater(const ConnectionName: string; Secrets: TStrings; const Shown: string);
begin
  Hand(TSecretTask.Create(stReplace, ConnectionName, Shown, Secrets));
end;

procedure RestoreSecretsLater(const ConnectionName: string; ParamNames: TStrings; const Shown: string);
var
  Param, Secret: string;
  Any: Boolean;
begin
  Any := False;
  for Param in ParamNames do
    Any := Any or TakenAway(ConnectionName, Param, Secret);
  // Nothing to ask the store about: the usual case, a form read that lost nothing.
  if Any then
    Hand(TSecretTask.Create(stRestore, ConnectionName, Shown, ParamNames));
end;

function WaitForSecrets(Timeout: Cardinal): Boolean;
var
  Start: QWord;
begin
  Start := GetTickCount64;
  repeat
    EnterCriticalSection(Guard);
    try
      Result := Tasks.Count = 0;
    finally
      LeaveCriticalSection(Guard);
    end;
    if Result or (GetTickCount64 - Start >= Timeout) then
      Exit;
    RTLEventWaitFor(WorkDone, 50);
  until False;
end;

type
  { What the tasks not yet done make of a secret: nothing, it kept, it gone. }
  TPending = (pdNone, pdKept, pdGone);

{ What a task not yet done makes of the secret, which goes to Secret when it keeps one; a move to the name sends the
  question on to the name it comes from. }
function Pending(var ConnectionName: string; const ParamName: string; out Secret: string): TPending;
var
  I: Integer;
  Task: TSecretTask;
begin
  Result := pdNone;
  Secret := '';
  EnterCriticalSection(Guard);
  try
    for I := Tasks.Count - 1 downto 0 do
    begin
      Task := TSecretTask(Tasks[I]);
      if (Task.Kind = stKeep) and (Task.Key = ConnectionName) and (Task.Param = ParamName) then
      begin
        Secret := Task.Secret;
        Exit(pdKept);
      end;
      if (Task.Kind = stReplace) and (Task.Key = ConnectionName) then
      begin
        if Task.Params.IndexOfName(ParamName) < 0 then
          Exit(pdGone);
        Secret := Task.Params.Values[ParamName];
        Exit(pdKept);
      end;
      if (Task.Kind = stMove) and (Task.NewKey = ConnectionName) and (Task.Params.IndexOf(ParamName) >= 0) then
        ConnectionName := Task.Key;
    end;
  finally
    LeaveCriticalSection(Guard);
  end;
end;

function LookupSecret(const ConnectionName, ParamName: string; out Secret: string): Boolean;
var
  Name: string;
begin
  Name := ConnectionName;
  case Pending(Name, ParamName, Secret) of
    pdKept: Exit(True);
    pdGone: Exit(False);
  end;
  Result := LookupInStore(Name, ParamName, Secret);
  if Result then
    Exit;
  // Moved away or forgotten in this process, by a change that is undone now: it goes back to the store.
  Result := TakenAway(Name, ParamName, Secret) or TakenAway(ConnectionName, ParamName, Secret);
  if Result then
    StoreSecretLater(ConnectionName, ParamName, Secret, ConnectionName);
end;

initialization
  InitCriticalSection(Loading);
  InitCriticalSection(Guard);
  Tasks := TList.Create;
  Forgotten := TStringList.Create;
  Forgotten.NameValueSeparator := #1;
  Reported := TStringList.Create;
  WorkArrived := RTLEventCreate;
  WorkDone := RTLEventCreate;
finalization
  // What is still to do is done before the program ends, as long as the store answers. Forms freed after this
  // unit is finalized find the worker gone and their work done at once; the guard and the events stay.
  if Worker <> nil then
  begin
    WaitForSecrets(3 * CallTimeout);
    Worker.Terminate;
    RTLEventSetEvent(WorkArrived);
    Worker.WaitFor;
    FreeAndNil(Worker);
  end;
  EnterCriticalSection(Guard);
  Finished := True;
  LeaveCriticalSection(Guard);
end.
