/*
 * Builds a Pascal program and runs it twice, once on a private session bus and once with a bus
 * address that leads nowhere. In the first run the program plays both sides: one thread owns the
 * name org.freedesktop.secrets and answers the calls arriving over the bus, while the main thread
 * saves, writes, opens and deletes connections. The two share the list of kept items under a
 * critical section, and the main thread can make the service hang or refuse. Secrets are handed to
 * a worker, so a check of what was finally kept has to wait for that worker first.
 */
#include <gmock/gmock.h>

#include "tests/support/PascalServerCheck.h"

// A stored connection's password never lies in the connections file: the desktop's secret store keeps it, and where
// there is none, the connection asks for it when it connects. A stored connection saved and a form's connection
// written hand their passwords to the store without waiting for it, and hear when the store fails; a form's
// connection keeps its secret under a name of its own, which no other connection shares, and takes it along when it
// is deleted.
namespace ormic {
namespace {

/// With "store", serves a secret service of its own on the session bus, the way the desktop's keeps secrets, and
/// stores and connects through it; without, finds no secret store. Says "FAIL" for each fault, then "done" and their
/// number.
constexpr char ConnectionsProgram[] = R"(program Connections;
uses SysUtils, Classes, dynlibs, SqlDrivers, SqlData, SqliteDriver, DatavellSecrets, ServerCheck, FormStreams;
type
  { The secret service's side of the bus, which the store only calls. }
  TServerCalls = record
    RequestName: function(Connection: PDBusConnection; Name: PAnsiChar; Flags: Cardinal; Error: PDBusError): Integer; cdecl;
    ReadWrite: function(Connection: PDBusConnection; Timeout: Integer): TDBusBool; cdecl;
    PopMessage: function(Connection: PDBusConnection): PDBusMessage; cdecl;
    GetMember, GetPath: function(Message: PDBusMessage): PAnsiChar; cdecl;
    GetType: function(Message: PDBusMessage): Integer; cdecl;
    NewReturn: function(Message: PDBusMessage): PDBusMessage; cdecl;
    NewError: function(Message: PDBusMessage; Name, Text: PAnsiChar): PDBusMessage; cdecl;
    Send: function(Connection: PDBusConnection; Message: PDBusMessage; Serial: Pointer): TDBusBool; cdecl;
    Flush: procedure(Connection: PDBusConnection); cdecl;
  end;
  TFakeService = class(TThread)
  private
    FBus: TDBus;
    FCalls: TServerCalls;
    FConnection: PDBusConnection;
    { "connection|parameter=secret", the item being its place; read by the test's thread under FGuard. }
    FItems: TStringList;
    FGuard: TRTLCriticalSection;
    FHolding: Boolean;
    FGate: PRTLEvent;
    procedure Answer(Message: PDBusMessage);
  protected
    procedure Execute; override;
  public
    Ready: Boolean;
    { While Refusing, a call to keep a secret fails. }
    Refusing: Boolean;
    constructor Create;
    { From now on a call to keep a secret waits, as a bus that hangs does, until Release. A release that came before
      any call waited leaves nothing behind for the next hold. }
    procedure Hold;
    procedure Release;
    { The secret kept under the connection's and the parameter's names, or empty. }
    function Kept(const ConnectionName, ParamName: string): string;
  end;
const
  MethodCall = 1;
  ItemPrefix = '/org/freedesktop/secrets/collection/login/';
var
  Folder: string;
constructor TFakeService.Create;
var
  Handle: TLibHandle;
  Error: TDBusError;
begin
  FBus := DBus;
  Handle := LoadLibrary('libdbus-1.so.3');
  with FCalls do
  begin
    @RequestName := GetProcedureAddress(Handle, 'dbus_bus_request_name');
    @ReadWrite := GetProcedureAddress(Handle, 'dbus_connection_read_write');
    @PopMessage := GetProcedureAddress(Handle, 'dbus_connection_pop_message');
    @GetMember := GetProcedureAddress(Handle, 'dbus_message_get_member');
    @GetPath := GetProcedureAddress(Handle, 'dbus_message_get_path');
    @GetType := GetProcedureAddress(Handle, 'dbus_message_get_type');
    @NewReturn := GetProcedureAddress(Handle, 'dbus_message_new_method_return');
    @NewError := GetProcedureAddress(Handle, 'dbus_message_new_error');
    @Send := GetProcedureAddress(Handle, 'dbus_connection_send');
    @Flush := GetProcedureAddress(Handle, 'dbus_connection_flush');
  end;
  FItems := TStringList.Create;
  InitCriticalSection(FGuard);
  FGate := RTLEventCreate;
  FBus.ErrorInit(@Error);
  FConnection := FBus.ConnectionOpenPrivate(PAnsiChar(SessionBusAddress), @Error);
  // The primary owner, at once.
  Ready := (FConnection <> nil) and FBus.BusRegister(FConnection, @Error) and
    (FCalls.RequestName(FConnection, 'org.freedesktop.secrets', 4, @Error) = 1);
  inherited Create(False);
end;
function TFakeService.Kept(const ConnectionName, ParamName: string): string;
begin
  EnterCriticalSection(FGuard);
  try
    Result := FItems.Values[ConnectionName + '|' + ParamName];
  finally
    LeaveCriticalSection(FGuard);
  end;
end;
procedure TFakeService.Hold;
begin
  RTLEventResetEvent(FGate);
  FHolding := True;
end;
procedure TFakeService.Release;
begin
  FHolding := False;
  RTLEventSetEvent(FGate);
end;
function IterText(const Bus: TDBus; Iter: PDBusMessageIter): string;
var
  Value: PAnsiChar;
begin
  Value := nil;
  Bus.IterGetBasic(Iter, @Value);
  Result := Value;
end;
procedure Add(const Bus: TDBus; Iter: PDBusMessageIter; ArgType: Integer; const Text: string);
var
  Value: PAnsiChar;
begin
  Value := PAnsiChar(Text);
  Bus.IterAppendBasic(Iter, ArgType, @Value);
end;
procedure AddBytes(const Bus: TDBus; Iter: PDBusMessageIter; const Bytes: string);
var
  Sub: TDBusMessageIter;
  Value: PAnsiChar;
begin
  Bus.IterOpenContainer(Iter, DBusTypeArray, 'y', @Sub);
  Value := PAnsiChar(Bytes);
  Bus.IterAppendFixedArray(@Sub, DBusTypeByte, @Value, Length(Bytes));
  Bus.IterCloseContainer(Iter, @Sub);
end;
{ The dictionary of strings at the iterator as "name=value" lines. }
procedure ReadAttributes(const Bus: TDBus; Iter: PDBusMessageIter; Into: TStrings);
var
  Dict, Entry: TDBusMessageIter;
  Name: string;
begin
  Bus.IterRecurse(Iter, @Dict);
  while Bus.IterGetArgType(@Dict) = DBusTypeDictEntry do
  begin
    Bus.IterRecurse(@Dict, @Entry);
    Name := IterText(Bus, @Entry);
    Bus.IterNext(@Entry);
    Into.Values[Name] := IterText(Bus, @Entry);
    Bus.IterNext(@Dict);
  end;
end;
function KeyOf(Attributes: TStrings): string;
begin
  Result := Attributes.Values['connection'] + '|' + Attributes.Values['parameter'];
end;
procedure TFakeService.Answer(Message: PDBusMessage);
var
  Member, Path, Secret, Key: string;
  Reply: PDBusMessage;
  Iter, Out_, Sub, Dict, Entry, Variant_, Struct, Bytes: TDBusMessageIter;
  Attributes: TStringList;
  Value: PAnsiChar;
  Count, I: Integer;
begin
  Member := FCalls.GetMember(Message);
  Path := FCalls.GetPath(Message);
  if (Member = 'CreateItem') and not Refusing and FHolding then
    RTLEventWaitFor(FGate);
  EnterCriticalSection(FGuard);
  Reply := FCalls.NewReturn(Message);
  FBus.IterInit(Message, @Iter);
  FBus.IterInitAppend(Reply, @Out_);
  Attributes := TStringList.Create;
  try
    if Member = 'OpenSession' then
    begin
      FBus.IterOpenContainer(@Out_, DBusTypeVariant, 's', @Sub);
      Add(FBus, @Sub, DBusTypeString, '');
      FBus.IterCloseContainer(@Out_, @Sub);
      Add(FBus, @Out_, DBusTypeObjectPath, '/org/freedesktop/secrets/session/1');
    end
    else if (Member = 'CreateItem') and Refusing then
    begin
      FBus.MessageUnref(Reply);
      Reply := FCalls.NewError(Message, 'org.freedesktop.Secret.Error.IsLocked', 'The collection is locked');
    end
    else if Member = 'CreateItem' then
    begin
      FBus.IterRecurse(@Iter, @Dict);
      while FBus.IterGetArgType(@Dict) = DBusTypeDictEntry do
      begin
        FBus.IterRecurse(@Dict, @Entry);
        if IterText(FBus, @Entry) = 'org.freedesktop.Secret.Item.Attributes' then
        begin
          FBus.IterNext(@Entry);
          FBus.IterRecurse(@Entry, @Variant_);
          ReadAttributes(FBus, @Variant_, Attributes);
        end;
        FBus.IterNext(@Dict);
      end;
      FBus.IterNext(@Iter);
      FBus.IterRecurse(@Iter, @Struct);
      FBus.IterNext(@Struct);
      FBus.IterNext(@Struct);
      FBus.IterRecurse(@Struct, @Bytes);
      Value := nil;
      Count := 0;
      if FBus.IterGetArgType(@Bytes) = DBusTypeByte then
        FBus.IterGetFixedArray(@Bytes, @Value, @Count);
      SetString(Secret, Value, Count);
      Key := KeyOf(Attributes);
      if Attributes.Values['application'] <> 'datavell' then
        Fail('a secret is stored without its application', Attributes.CommaText);
      if FItems.IndexOfName(Key) >= 0 then
        FItems.Delete(FItems.IndexOfName(Key));
      FItems.Add(Key + '=' + Secret);
      Add(FBus, @Out_, DBusTypeObjectPath, ItemPrefix + IntToStr(FItems.Count - 1));
      Add(FBus, @Out_, DBusTypeObjectPath, '/');
    end
    else if Member = 'SearchItems' then
    begin
      ReadAttributes(FBus, @Iter, Attributes);
      FBus.IterOpenContainer(@Out_, DBusTypeArray, 'o', @Sub);
      for I := 0 to FItems.Count - 1 do
        if (FItems.Names[I] <> '') and ((Attributes.Values['parameter'] = '') and
            (Copy(FItems.Names[I], 1, Length(Attributes.Values['connection']) + 1) =
              Attributes.Values['connection'] + '|') or (FItems.Names[I] = KeyOf(Attributes))) then
          Add(FBus, @Sub, DBusTypeObjectPath, ItemPrefix + IntToStr(I));
      FBus.IterCloseContainer(@Out_, @Sub);
      FBus.IterOpenContainer(@Out_, DBusTypeArray, 'o', @Sub);
      FBus.IterCloseContainer(@Out_, @Sub);
    end
    else if Member = 'GetSecret' then
    begin
      I := StrToInt(Copy(Path, Length(ItemPrefix) + 1, MaxInt));
      FBus.IterOpenContainer(@Out_, DBusTypeStruct, nil, @Struct);
      Add(FBus, @Struct, DBusTypeObjectPath, '/org/freedesktop/secrets/session/1');
      AddBytes(FBus, @Struct, '');
      AddBytes(FBus, @Struct, FItems.ValueFromIndex[I]);
      Add(FBus, @Struct, DBusTypeString, 'text/plain');
      FBus.IterCloseContainer(@Out_, @Struct);
    end
    else if Member = 'Delete' then
    begin
      // Items keep their places: a deleted one is left empty.
      FItems[StrToInt(Copy(Path, Length(ItemPrefix) + 1, MaxInt))] := '';
      Add(FBus, @Out_, DBusTypeObjectPath, '/');
    end
    else
    begin
      FBus.MessageUnref(Reply);
      Reply := FCalls.NewError(Message, 'org.freedesktop.DBus.Error.UnknownMethod', PAnsiChar(Member));
    end;
  finally
    Attributes.Free;
    LeaveCriticalSection(FGuard);
  end;
  FCalls.Send(FConnection, Reply, nil);
  FCalls.Flush(FConnection);
  FBus.MessageUnref(Reply);
end;
procedure TFakeService.Execute;
var
  Message: PDBusMessage;
begin
  while Ready and not Terminated and FCalls.ReadWrite(FConnection, 100) do
    repeat
      Message := FCalls.PopMessage(FConnection);
      if Message = nil then
        Break;
      if FCalls.GetType(Message) = MethodCall then
        Answer(Message);
      FBus.MessageUnref(Message);
    until False;
end;
type
  TLogin = class
    Asked: Integer;
    procedure Login(Database: TSQLConnection; LoginParams: TStrings);
  end;
procedure TLogin.Login(Database: TSQLConnection; LoginParams: TStrings);
begin
  Inc(Asked);
  LoginParams.Values['Password'] := 'typed';
end;
function Stored(const Password: string): TStringList;
begin
  Result := TStringList.Create;
  Result.Values['DriverName'] := 'Sqlite';
  Result.Values['Database'] := Folder + 'shop.db';
  Result.Values['CreateDatabase'] := 'True';
  Result.Values['User_Name'] := 'ann';
  Result.Values['Password'] := Password;
end;
{ The password the driver got when the stored connection connected, or the error it raised. }
function Connecting(Login: TLogin; Prompt: Boolean = False; FromOldFile: Boolean = False): string;
var
  Connection: TSQLConnection;
begin
  Connection := TSQLConnection.Create(nil);
  try
    Connection.ConnectionName := 'Shop';
    Connection.ConnectionData.Refresh;
    if Login <> nil then
      Connection.OnLogin := Login.Login;
    Connection.LoginPrompt := Prompt;
    try
      Connection.Open;
      Result := Connection.DBConnection.Properties.Values['Password'];
      if not FromOldFile and (Connection.Params.Values['Password'] <> '') then
        Fail('the password is left in the connection''s parameters', Connection.Params.Text);
    except
      on E: Exception do Result := E.Message;
    end;
  finally
    Connection.Free;
  end;
end;
function FileText(const FileName: string): string;
begin
  with TStringList.Create do
  try
    LoadFromFile(FileName);
    Result := Text;
  finally
    Free;
  end;
end;
procedure Expect(const What, Got, Wanted: string);
begin
  if Got <> Wanted then
    Fail(What + ' is "' + Got + '", not', Wanted);
end;
{ A connection designed in a form, with its parameters typed in and no stored connection. }
function Designed(const Password: string): TSQLConnection;
begin
  Result := TSQLConnection.Create(nil);
  Result.Name := 'Orders';
  Result.DriverName := 'Sqlite';
  Result.Params.Values['Database'] := Folder + 'orders.db';
  Result.Params.Values['CreateDatabase'] := 'True';
  Result.Params.Add('Password=' + Password);
end;
{ The connection that a form file holds, read as the program reads it. }
function FromForm(const Form: string): TSQLConnection;
begin
  Result := FromFormText(Form) as TSQLConnection;
end;
{ The password the driver got when the connection connected, or the error it raised; frees the connection. }
function Opened(Connection: TSQLConnection; Login: TLogin): string;
begin
  try
    if Login <> nil then
      Connection.OnLogin := Login.Login;
    try
      Connection.Open;
      Result := Connection.DBConnection.Properties.Values['Password'];
    except
      on E: Exception do Result := E.Message;
    end;
  finally
    Connection.Free;
  end;
end;
{ A designed connection's password is never written in its form file, which is read back without it. }
function WrittenAndRead(const Password: string): TSQLConnection;
var
  Connection: TSQLConnection;
  Text: string;
begin
  Connection := Designed(Password);
  try
    Text := FormText(Connection);
    if Pos(Password, Text) > 0 then
      Fail('the form file holds the password', Text);
    Expect('the designed connection''s password after writing', Connection.Params.Values['Password'], Password);
    Result := FromForm(Text);
  finally
    Connection.Free;
  end;
end;
{ A form file written before passwords were kept apart, which holds the password. }
function OldForm(const Password: string): string;
var
  Connection: TSQLConnection;
begin
  Connection := Designed('');
  try
    Result := StringReplace(FormText(Connection), '''Password=''', '''Password=' + Password + '''', []);
    if Pos(Password, Result) = 0 then
      Fail('the old form holds no password', Result);
  finally
    Connection.Free;
  end;
end;
type
  TComponentAccess = class(TComponent);
{ The name that a form's connection of the user kept its secrets under before each had its own: the login it
  opens. }
function LoginKey(const User, Database: string): string;
begin
  Result := 'form:Sqlite://' + User + '@:/' + Folder + Database;
end;
{ The name the connection that the form file holds keeps its secrets under: its own. }
function KeyIn(const Form: string): string;
var
  At: Integer;
begin
  At := Pos('SecretID = ''', Form);
  if At = 0 then
    Exit('');
  Result := 'form:' + Copy(Form, At + Length('SecretID = '''), 36);
end;
{ The error the store's worker sends to the main thread, or empty when none comes. }
function Reported: string;
begin
  Result := '';
  if not WaitForSecrets(20000) then
    Exit('the worker did not end its work');
  try
    CheckSynchronize(100);
  except
    on E: Exception do Result := E.Message;
  end;
end;
procedure Settle;
begin
  if not WaitForSecrets(20000) then
    Fail('the secret store''s worker did not end its work', '');
end;
{ Writing the form hands the password over without waiting; a failure reaches the main thread. }
procedure CheckWriting(Service: TFakeService);
var
  Connection: TSQLConnection;
  Text: string;
begin
  Service.Hold;
  Connection := Designed('slow');
  Text := FormText(Connection);
  if Pos('slow', Text) > 0 then
    Fail('the form file holds the password', Text);
  if KeyIn(Text) = '' then
    Fail('the form file names no secret of the connection''s own', Text);
  if Service.Kept(KeyIn(Text), 'Password') = 'slow' then
    Fail('the form was written only once the store had answered', '');
  Expect('the password a form''s connection got while the store hangs', Opened(FromForm(Text), nil), 'slow');
  Service.Release;
  Settle;
  Expect('the secret kept after the store answered', Service.Kept(KeyIn(Text), 'Password'), 'slow');
  // The form is written again and again (each change can be undone): the store hears of the password once.
  Service.Refusing := True;
  FormText(Connection);
  Expect('what a form written again tells', Reported, '');
  Connection.Params.Values['Password'] := 'refused';
  FormText(Connection);
  Text := Reported;
  if (Pos('The Password of the connection Orders was not kept in the desktop''s secret store', Text) = 0) or
      (Pos('locked', Text) = 0) then
    Fail('a password the store refused is not told', Text);
  Service.Refusing := False;
  Connection.Free;
end;
{ Saving a stored connection hands its password over without waiting; a failure reaches the main thread. }
procedure CheckSaving(Service: TFakeService);
var
  Text: string;
begin
  Service.Hold;
  ConnectionFactory.SaveConnection('Shop', Stored('slow'));
  if Pos('slow', FileText(ConnectionFactory.ConnectionsFileName)) > 0 then
    Fail('the connections file holds the password', '');
  if Service.Kept('Shop', 'Password') = 'slow' then
    Fail('the connection was saved only once the store had answered', '');
  Expect('the password a stored connection got while the store hangs', Connecting(nil), 'slow');
  Service.Release;
  Settle;
  Expect('the secret kept after the store answered', Service.Kept('Shop', 'Password'), 'slow');
  Service.Refusing := True;
  ConnectionFactory.SaveConnection('Shop', Stored('refused'));
  Text := Reported;
  if (Pos('The Password of the stored connection Shop was not kept in the desktop''s secret store', Text) = 0) or
      (Pos('locked', Text) = 0) then
    Fail('a password the store refused is not told', Text);
  Service.Refusing := False;
end;
{ A connection in a form of the designer, with its password kept. }
function DesignedIn(Root: TComponent; const User, Password: string): TSQLConnection;
begin
  Result := TSQLConnection.Create(Root);
  Result.DriverName := 'Sqlite';
  Result.Params.Values['Database'] := Folder + 'orders.db';
  Result.Params.Values['CreateDatabase'] := 'True';
  Result.Params.Values['User_Name'] := User;
  Result.Params.Add('Password=' + Password);
  TComponentAccess(Root).SetDesigning(True);
  FormText(Result);
  Settle;
end;
{ A secret follows its connection's login, and goes with the connection deleted from its form, unless another
  connection has it; undone, the deletion brings it back. }
procedure CheckOrphans(Service: TFakeService);
var
  Root, Other: TComponent;
  Connection, Twin: TSQLConnection;
  Text, OldLogin, Key, Copied: string;
begin
  Root := TComponent.Create(nil);
  Connection := DesignedIn(Root, 'ann', 'first');
  OldLogin := FormText(Connection);
  Key := KeyIn(OldLogin);
  Connection.Params.Values['Password'] := '';
  Connection.Params.Values['User_Name'] := 'bob';
  Text := FormText(Connection);
  Settle;
  Expect('the name of a connection whose login changed', KeyIn(Text), Key);
  Expect('the secret of a connection whose login changed', Service.Kept(Key, 'Password'), 'first');
  Expect('the password of the changed connection', Opened(FromForm(Text), nil), 'first');
  Connection.Free;
  Settle;
  Expect('the secret of a deleted connection', Service.Kept(Key, 'Password'), '');
  // Undone, the deletion reads the connection again, which finds its secret kept once more.
  Connection := FromForm(Text);
  Settle;
  Expect('the secret of a deletion undone', Service.Kept(Key, 'Password'), 'first');
  Expect('the password of a deletion undone', Opened(Connection, nil), 'first');
  Expect('the password of a login change undone', Opened(FromForm(OldLogin), nil), 'first');
  // Two forms with the same login: each connection has a secret of its own, and deleting one leaves the other its
  // secret.
  Other := TComponent.Create(nil);
  Connection := DesignedIn(Root, 'carl', 'mine');
  Twin := DesignedIn(Other, 'carl', 'theirs');
  Twin.Params.Values['Password'] := 'changed';
  FormText(Twin);
  Settle;
  Key := KeyIn(FormText(Connection));
  Expect('the secret of a connection whose twin changed its password', Service.Kept(Key, 'Password'), 'mine');
  Expect('the secret of the twin', Service.Kept(KeyIn(FormText(Twin)), 'Password'), 'changed');
  Connection.Free;
  Settle;
  Expect('the secret another connection still has', Service.Kept(KeyIn(FormText(Twin)), 'Password'), 'changed');
  // A copy of the twin in the designer, pasted, takes a name of its own and its secret along.
  Text := FormText(Twin);
  Connection := FromForm(Text);
  TComponentAccess(Connection).SetDesigning(True);
  Copied := FormText(Connection);
  Settle;
  if KeyIn(Copied) = KeyIn(Text) then
    Fail('a pasted connection shares its secret', Copied);
  Expect('the secret of a pasted connection', Service.Kept(KeyIn(Copied), 'Password'), 'changed');
  Connection.Params.Values['Password'] := 'pasted';
  FormText(Connection);
  Settle;
  Expect('the secret of a pasted connection''s original', Service.Kept(KeyIn(Text), 'Password'), 'changed');
  Connection.Free;
  // Closing a form deletes nothing.
  Other.Free;
  Settle;
  Expect('the secret of a closed form', Service.Kept(KeyIn(Text), 'Password'), 'changed');
  // A form written when secrets were kept under their login still finds its own, and written again, keeps them
  // under a name of its own, leaving them to the other forms of that login.
  StoreSecret(LoginKey('dora', 'orders.db'), 'Password', 'older');
  Text := FormText(DesignedIn(Root, 'dora', 'older'));
  Settle;
  Text := StringReplace(Text, 'SecretID = ''' + Copy(KeyIn(Text), 6, 36) + '''', '', []);
  Expect('the password of a form whose secret is kept under its login', Opened(FromForm(Text), nil), 'older');
  Connection := FromForm(Text);
  TComponentAccess(Connection).SetDesigning(True);
  Copied := FormText(Connection);
  Settle;
  if KeyIn(Copied) = '' then
    Fail('a form written again names no secret of its own', Copied);
  Expect('the secret of a form written again', Service.Kept(KeyIn(Copied), 'Password'), 'older');
  Expect('the secret under its login', Service.Kept(LoginKey('dora', 'orders.db'), 'Password'), 'older');
  Connection.Free;
  if Twin = nil then ;
  Root.Free;
end;
var
  Service: TFakeService;
  Properties: TStringList;
  Login: TLogin;
  Connection: TSQLConnection;
  Text, Secret: string;
begin
  Folder := IncludeTrailingPathDelimiter(GetEnvironmentVariable('XDG_CONFIG_HOME'));
  Login := TLogin.Create;
  Properties := Stored('s3cret');
  ConnectionFactory.SaveConnection('Shop', Properties);
  Settle;
  Text := FileText(ConnectionFactory.ConnectionsFileName);
  if (Pos('s3cret', Text) > 0) or (Pos('User_Name=ann', Text) = 0) then
    Fail('the connections file holds', Text);
  ConnectionFactory.GetConnectionProperties('Shop', Properties);
  Expect('the stored password', Properties.Values['Password'], '');
  if ParamStr(2) = 'store' then
  begin
    Service := TFakeService.Create;
    if not Service.Ready then
      Fail('the secret service could not take its name', '');
    // Stored again, now that there is a secret store.
    ConnectionFactory.SaveConnection('Shop', Stored('s3cret'));
    if Pos('s3cret', FileText(ConnectionFactory.ConnectionsFileName)) > 0 then
      Fail('the connections file holds the password', '');
    Expect('the password the driver got', Connecting(nil), 's3cret');
    // A password given in the form wins.
    Expect('a login prompt''s password', Connecting(Login, True), 'typed');
    ConnectionFactory.SaveConnection('Shop', Stored(''));
    if LookupSecret('Shop', 'Password', Secret) then
      Fail('a password removed from the connection is still kept', Secret);
    ConnectionFactory.SaveConnection('Shop', Stored('again'));
    ConnectionFactory.DeleteConnection('Shop');
    if LookupSecret('Shop', 'Password', Secret) then
      Fail('a deleted connection''s password is still kept', Secret);
    // A connection designed in a form keeps its password in the store, where the program finds it.
    Expect('the password a form''s connection got', Opened(WrittenAndRead('f0rm'), nil), 'f0rm');
    // An old form file is read with its password, and cleaned when it is written again.
    Connection := FromForm(OldForm('old'));
    Text := FormText(Connection);
    if Pos('old', Text) > 0 then
      Fail('a form file written again still holds the password', Text);
    Expect('an old form''s password', Opened(Connection, nil), 'old');
    Expect('a cleaned form''s password', Opened(FromForm(Text), nil), 'old');
    Settle;
    CheckWriting(Service);
    CheckSaving(Service);
    CheckOrphans(Service);
    Service.Terminate;
    Service.WaitFor;
  end
  else
  begin
    Text := Connecting(nil);
    if Pos('needs its Password', Text) = 0 then
      Fail('a missing password is not asked for', Text);
    Expect('the password asked for', Connecting(Login), 'typed');
    Expect('how often it was asked', IntToStr(Login.Asked), '1');
    // A file written before passwords were kept apart still connects with its password.
    with TStringList.Create do
    begin
      Add('[Shop]');
      AddStrings(Stored('old'));
      SaveToFile(ConnectionFactory.ConnectionsFileName);
      Free;
    end;
    ConnectionFactory.Open;
    Expect('an old file''s password', Connecting(nil, False, True), 'old');
    // Without a store, a form's connection asks for the password it was designed with, and nothing is told.
    Connection := WrittenAndRead('f0rm');
    Expect('what a desktop without a secret store tells', Reported, '');
    Text := Opened(Connection, nil);
    if Pos('Orders needs its Password', Text) = 0 then
      Fail('a designed connection''s password is not asked for', Text);
    Connection := WrittenAndRead('f0rm');
    Settle;
    Expect('the password a form''s connection asked for', Opened(Connection, Login), 'typed');
    Expect('an old form''s password', Opened(FromForm(OldForm('old')), nil), 'old');
  end;
  Done;
end.
)";

/// A session bus of the test's own, on which only the program's own secret service may answer.
class TPrivateBus {
public:
    /// Its configuration goes into the folder.
    explicit TPrivateBus(const TTempDirectory& folder) {
        // The policy lets any client own any name, which the program needs to take
        // org.freedesktop.secrets for its fake service. No service directories are named, so the
        // bus has nothing to start by itself when that name is called: without the fake service
        // the call finds no owner, rather than a desktop's real secret store. With unix:dir the
        // daemon makes up the name of its socket inside the folder, so the address is known only
        // once the daemon has said it.
        WriteFile(folder / "bus.conf",
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:dir=" +
                      folder.Path() +
                      "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                      "<allow own=\"*\"/></policy></busconfig>");
        // The daemon reads the configuration when it starts, so the file has to be written before
        // this. With --nofork the daemon remains the very process started here, instead of leaving
        // a detached one behind that this object would know nothing of. The 1 in --print-address
        // is the file descriptor for the address, standard output, which is the pipe that the loop
        // below reads.
        FDaemon = std::make_unique<TChildProcess>(TProcessOptions{
            .Arguments = {"dbus-daemon", "--config-file=" + (folder / "bus.conf"), "--nofork", "--print-address=1"}});
        // Its warnings come on the same pipe: the address is the line that begins with "unix:".
        std::string said;
        // Ends with the address found or, through the break, with Address still empty. The
        // constructor reports no failure of its own, so whoever makes a bus has to look at Address
        // before using it.
        while (Address.empty()) {
            // The limit holds for one read and not for the whole start: a daemon that first writes
            // warnings gets another ten seconds after each piece of output.
            const auto output = FDaemon->Read(std::chrono::seconds(10));
            // Nothing came within the time, or the output has ended. Either way no address will
            // follow, and going on would repeat the same read.
            if (!output || output->empty())
                break;
            // The pieces are joined before they are split into lines, since a read can stop
            // anywhere, even within the address.
            said += *output;
            // All the text so far is split again each time, so its last line may be unfinished. A
            // line counts only when a line feed follows it in the text. If a read ends after
            // "unix:path=/tmp/x", that piece already begins with "unix:" but has no line feed
            // behind it and is passed over; the next read completes it. Without this test a
            // shortened address would be taken, and the program would fail to connect to it.
            for (const auto& line : SplitLines(said))
                if (line.starts_with("unix:") && said.find(line + "\n") != std::string::npos)
                    Address = line;
        }
    }
    // The address clients connect to, as the daemon printed it, without the line feed. Empty when
    // the daemon did not start or said no address in time.
    std::string Address;

private:
    // Holds the daemon for as long as the bus object lives. A pointer, because the process can be
    // started only in the constructor's body, after the configuration has been written; a plain
    // member would have to be constructed before that.
    std::unique_ptr<TChildProcess> FDaemon;
};

// Builds the program and runs it in one mode, with its files below the folder and the given bus as
// its session bus. The caller keeps the folder, and the bus if there is one, alive until this
// returns. The mode and the address have to agree: "store" makes the program start its fake
// service on that bus, and it reports a fault if it cannot take the name there; another mode
// expects that no store answers.
TServerCheck RunConnections(const TTempDirectory& folder, const std::string& busAddress, const std::string& mode) {
    // The program takes this folder from XDG_CONFIG_HOME and puts its databases shop.db and
    // orders.db into it. It does not create the folder itself, so the folder has to be there
    // before the run.
    ForceDirectories(folder / "config");
    // The program compares the mode with ParamStr(2), so a change in how the arguments are laid
    // out would quietly send the "store" run down the branch for a desktop without a store. Both
    // variables are set for the program alone: the first keeps its files away from the
    // configuration of whoever runs the tests, the second decides which bus the secret store and
    // the fake service meet on.
    return RunServerCheck(ConnectionsProgram, {"datavell"}, {mode},
                          {"XDG_CONFIG_HOME=" + (folder / "config"), "DBUS_SESSION_BUS_ADDRESS=" + busAddress});
}

// Both runs begin alike: the connection Shop is saved with the password s3cret while no fake
// service is running yet, and the file must then hold User_Name=ann but not the password. Reading
// the properties back must give an empty password. Only after that do the runs part. So the first
// run also shows that a store which appears later is found, as the connection is simply saved
// again once the service has its name.
TEST(StoredConnections, APasswordIsKeptInTheDesktopsSecretStoreOrAskedForButNeverWrittenInTheFile) {
    {
        // The inner block ends the first run's bus and folder before the second run begins. Within
        // it the order of the two declarations matters: objects are destroyed in reverse, so the
        // bus goes before the folder that holds its configuration and its socket.
        TTempDirectory folder;
        // Both the program's secret store and its fake service connect to this bus, each over a
        // connection of its own, so a secret really travels through the daemon and back into the
        // same process. The service's thread waits at most 100 milliseconds for a message at a
        // time, which lets it notice that it is to end.
        const TPrivateBus bus(folder);
        // An assertion, since without an address the run could not reach a store and would report
        // many faults that only hide this one.
        ASSERT_THAT(bus.Address, testing::StartsWith("unix:"));
        // To check that nobody waits for the store, the program lets the service hang, saves or
        // writes a connection, and sees that the secret is not kept yet while opening the
        // connection already gets the password. The service waits at its gate before it enters the
        // critical section; the other way round, the main thread's look at the kept items would
        // block as well. Then the gate opens, the worker finishes and the secret must be there.
        // The refusing service is next: its error, with the word "locked", has to reach the main
        // thread.
        const auto withStore = RunConnections(folder, bus.Address, "store");
        // A program that does not compile has no result to judge, so the test stops here and shows
        // the output instead of only missing the last line.
        ASSERT_TRUE(withStore.Built) << withStore.Output;
        // The zero is the number of faults, so this also covers the last part of that run, about
        // secrets with no connection left. A form's connection keeps its secret under "form:" and
        // the 36 characters of its SecretID, not under its login. That is why two forms of the
        // user carl stay apart: one keeps "mine" when the other changes "theirs" to "changed".
        // Deleting a connection empties its item, reading it back from the form text restores it,
        // and a pasted copy gets a SecretID of its own. Freeing the whole form deletes nothing.
        EXPECT_THAT(withStore.Output, testing::HasSubstr("done 0"));
    }
    // A new folder, so the second run finds neither a connections file nor a database from the
    // first and has to save Shop itself.
    TTempDirectory folder;
    // Nothing listens at this path, so connecting to the bus fails and there is no secret store.
    // The address is set all the same, because one taken over from the environment could lead to
    // the desktop's real store. In this run opening Shop without a login handler must fail with
    // "needs its Password"; with a handler the driver gets "typed", asked for exactly once. Files
    // and forms that still hold the password "old" must connect with it, and a form's connection
    // written without a store must raise no error about that.
    const auto without = RunConnections(folder, "unix:path=" + (folder / "nobus"), "none");
    // The text is missing too when the program was not built or broke off before its end, so this
    // one check covers those cases, and the output shown with it tells them apart. The lines
    // beginning with "FAIL" name the faults.
    EXPECT_THAT(without.Output, testing::HasSubstr("done 0"));
}

}  // namespace
}  // namespace ormic
