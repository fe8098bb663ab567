{ The application server side of the multi-tier driver: a component that answers on localhost with the server
  methods of the classes registered with it, and runs them when a client calls them. A class names its server
  methods in an interface compiled with type information ($M+, with a GUID), registered with it; a method of that
  interface is served only when its type information shows the shape of TLinkvaultMethod (its arguments come as
  strings, in the caller's order, and it answers a string), and every other method is refused by its name, so no
  event handler or other published method of the class can be reached. An exception a method raises reaches the
  caller with its message. Each call runs on a new instance of its class (a component's is made with no owner).
  Each client is read and answered on a thread of its own, so one that is slow or sends nothing keeps no other
  waiting; calls run one at a time. }
unit LinkvaultServer;

{$H+}

interface

uses
  Classes, SysUtils, TypInfo, sockets, ssockets, TabryCommon;

const
  { The most clients read at once; one more is answered with an error at once. }
  LinkvaultMaxClients = 256;

type
  TLinkvaultMethod = function(const Args: array of string): string of object;

  TLinkvaultServer = class(TComponent)
  private
    FPort: Word;
    FClasses: TList;
    FServer: TInetServer;
    FThread: TThread;
    FCalling: TRTLCriticalSection;
    FClients: Integer;
    procedure SetActive(Value: Boolean);
    function GetActive: Boolean;
    procedure Connected(Sender: TObject; Data: TSocketStream);
    function Call(const Request: string): string;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    { Serves the methods of the interface (a $M+ interface with a GUID) that the class implements. Raises
      ELinkvaultError when the type is no such interface or the class does not implement it. }
    procedure RegisterServerClass(AClass: TClass; Methods: PTypeInfo);
    { "Class.Method" for each server method of the registered classes, in order; methods that cannot be served
      are left out. }
    procedure GetMethodNames(List: TStrings);
    function Answer(const Request: string): TStringList;
  published
    property Port: Word read FPort write FPort default LinkvaultDefaultPort;
    property Active: Boolean read GetActive write SetActive default False;
  end;

implementation

type
{$M+}
  { The shape a server method has, as its type information shows it. }
  ILinkvaultMethodShape = interface
    function Method(const Args: array of string): string;
  end;
{$M-}

  TServerClass = class
    ClassType: TClass;
    Methods: PTypeInfo;
  end;

  { A method of a registered interface, and where a caller finds it. }
  TServerMethod = record
    Entry: PIntfMethodEntry;
    { Its place in the interface's table of methods, its ancestors' first. }
    Slot: Integer;
  end;

  TAcceptThread = class(TThread)
  private
    FServer: TInetServer;
  protected
    procedure Execute; override;
  public
    constructor Create(AServer: TInetServer);
  end;

  TClientThread = class(TThread)
  private
    FOwner: TLinkvaultServer;
    FData: TSocketStream;
    procedure Serve;
  protected
    procedure Execute; override;
  public
    constructor Create(AOwner: TLinkvaultServer; AData: TSocketStream);
  end;

function MethodTable(Methods: PTypeInfo): PIntfMethodTable;
begin
  Result := PInterfaceData(GetTypeData(Methods))^.MethodTable;
end;

function ParentOf(Methods: PTypeInfo): PTypeInfo;
begin
  Result := GetTypeData(Methods)^.IntfParent;
end;

{ The number of methods that come before the interface's own: those of its ancestors. }
function InheritedSlots(Methods: PTypeInfo): Integer;
begin
  Result := 0;
  Methods := ParentOf(Methods);
  while Methods <> nil do
  begin
    Inc(Result, MethodTable(Methods)^.Count);
    Methods := ParentOf(Methods);
  end;
end;

function SameType(A, B: PPTypeInfo): Boolean;
begin
  if (A = nil) or (B = nil) then
    Exit(A = B);
  Result := (A^^.Kind = B^^.Kind) and SameText(A^^.Name, B^^.Name);
end;

{ Whether the method takes and answers what TLinkvaultMethod does, from their type information. }
function HasServerShape(Entry: PIntfMethodEntry): Boolean;
var
  Shape: PIntfMethodEntry;
  I: Integer;
begin
  Shape := MethodTable(TypeInfo(ILinkvaultMethodShape))^.Method[0];
  if (Entry^.Kind <> Shape^.Kind) or (Entry^.CC <> Shape^.CC) or (Entry^.ParamCount <> Shape^.ParamCount) or
      not SameType(Entry^.ResultType, Shape^.ResultType) then
    Exit(False);
  // The first parameter is the interface itself.
  for I := 1 to Shape^.ParamCount - 1 do
    if (Entry^.Param[I]^.Flags <> Shape^.Param[I]^.Flags) or
        not SameType(Entry^.Param[I]^.ParamType, Shape^.Param[I]^.ParamType) then
      Exit(False);
  Result := True;
end;

{ The interface's method of that name, its ancestors' too, but none of IInterface's own. }
function FindInterfaceMethod(Methods: PTypeInfo; const Name: string; out Method: TServerMethod): Boolean;
var
  Table: PIntfMethodTable;
  I: Integer;
begin
  while (Methods <> nil) and (ParentOf(Methods) <> nil) do
  begin
    Table := MethodTable(Methods);
    if Table^.RTTICount = Table^.Count then
      for I := 0 to Table^.Count - 1 do
        if SameText(Table^.Method[I]^.Name, Name) then
        begin
          Method.Entry := Table^.Method[I];
          Method.Slot := InheritedSlots(Methods) + I;
          Exit(True);
        end;
    Methods := ParentOf(Methods);
  end;
  Result := False;
end;

constructor TAcceptThread.Create(AServer: TInetServer);
begin
  FServer := AServer;
  inherited Create(False);
end;

procedure TAcceptThread.Execute;
begin
  FServer.StartAccepting;
end;

constructor TLinkvaultServer.Create(AOwner: TComponent);
begin
  inherited;
  FClasses := TList.Create;
  FPort := LinkvaultDefaultPort;
  InitCriticalSection(FCalling);
end;

destructor TLinkvaultServer.Destroy;
var
  I: Integer;
begin
  Active := False;
  for I := 0 to FClasses.Count - 1 do
    TObject(FClasses[I]).Free;
  FClasses.Free;
  DoneCriticalSection(FCalling);
  inherited;
end;

procedure TLinkvaultServer.RegisterServerClass(AClass: TClass; Methods: PTypeInfo);
var
  Entry: TServerClass;
  I: Integer;
begin
  if (Methods = nil) or (Methods^.Kind <> tkInterface) then
    raise ELinkvaultError.CreateFmt('The server methods of %s are to be named by an interface', [AClass.ClassName]);
  if (MethodTable(Methods)^.RTTICount <> MethodTable(Methods)^.Count) or
      not (ifHasGuid in GetTypeData(Methods)^.IntfFlags) then
    raise ELinkvaultError.CreateFmt('The interface %s has no GUID or was compiled without type information ' +
      '({$M+})', [Methods^.Name]);
  if AClass.GetInterfaceEntry(GetTypeData(Methods)^.GUID) = nil then
    raise ELinkvaultError.CreateFmt('%s does not implement %s', [AClass.ClassName, Methods^.Name]);
  for I := 0 to FClasses.Count - 1 do
    if TServerClass(FClasses[I]).ClassType = AClass then
      Exit;
  Entry := TServerClass.Create;
  Entry.ClassType := AClass;
  Entry.Methods := Methods;
  FClasses.Add(Entry);
end;

procedure TLinkvaultServer.GetMethodNames(List: TStrings);
var
  I, J: Integer;
  Methods: PTypeInfo;
  Table: PIntfMethodTable;
  Names: TStringList;
begin
  List.Clear;
  Names := TStringList.Create;
  try
    for I := 0 to FClasses.Count - 1 do
    begin
      Names.Clear;
      // Ancestors' methods first, as they come in the interface.
      Methods := TServerClass(FClasses[I]).Methods;
      while (Methods <> nil) and (ParentOf(Methods) <> nil) do
      begin
        Table := MethodTable(Methods);
        if Table^.RTTICount = Table^.Count then
          for J := Table^.Count - 1 downto 0 do
            if HasServerShape(Table^.Method[J]) then
              Names.Insert(0, TServerClass(FClasses[I]).ClassType.ClassName + '.' + Table^.Method[J]^.Name);
        Methods := ParentOf(Methods);
      end;
      List.AddStrings(Names);
    end;
  finally
    Names.Free;
  end;
end;

function TLinkvaultServer.Call(const Request: string): string;
var
  Parts: TStringArray;
  Args: array of string;
  Name, ClassName, MethodName, Answered: string;
  I, Dot: Integer;
  Server: TServerClass;
  Method: TServerMethod;
  Instance: TObject;
  Intf: Pointer;
  Code: TMethod;
  Counted: Boolean;
begin
  Parts := Request.Split([#9]);
  if Length(Parts) = 0 then
    raise ELinkvaultError.Create('The call names no server method');
  Name := UnescapeLinkvaultText(Parts[0]);
  Dot := Pos('.', Name);
  ClassName := Copy(Name, 1, Dot - 1);
  MethodName := Copy(Name, Dot + 1, MaxInt);
  Server := nil;
  for I := 0 to FClasses.Count - 1 do
    if (Dot > 1) and SameText(TServerClass(FClasses[I]).ClassType.ClassName, ClassName) then
      Server := TServerClass(FClasses[I]);
  if (Server = nil) or not FindInterfaceMethod(Server.Methods, MethodName, Method) then
  begin
    if (Server <> nil) and (Server.ClassType.MethodAddress(MethodName) <> nil) then
      raise ELinkvaultError.CreateFmt('%s is no server method: %s does not name it', [Name, Server.Methods^.Name]);
    raise ELinkvaultError.CreateFmt('The server has no method %s', [Name]);
  end;
  if not HasServerShape(Method.Entry) then
    raise ELinkvaultError.CreateFmt('%s cannot be called: a server method is a function(const Args: array of ' +
      'string): string', [Name]);
  SetLength(Args, Length(Parts) - 1);
  for I := 1 to High(Parts) do
    Args[I - 1] := UnescapeLinkvaultText(Parts[I]);
  // Calls run one at a time; reading their arguments and writing their results do not wait for each other.
  EnterCriticalSection(FCalling);
  try
    if Server.ClassType.InheritsFrom(TComponent) then
      Instance := TComponentClass(Server.ClassType).Create(nil)
    else
      Instance := Server.ClassType.Create;
    Counted := Instance is TInterfacedObject;
    Intf := nil;
    try
      if not Instance.GetInterface(GetTypeData(Server.Methods)^.GUID, Intf) then
        raise ELinkvaultError.CreateFmt('%s does not implement %s', [Server.ClassType.ClassName,
          Server.Methods^.Name]);
      // The interface's own table leads to the class's method, which takes the interface as its Self.
      Code.Code := PCodePointer(PPointer(Intf)^)[Method.Slot];
      Code.Data := Intf;
      Answered := TLinkvaultMethod(Code)(Args);
    finally
      if Intf <> nil then
        IInterface(Intf)._Release;
      // A counted object ended with its last reference.
      if not Counted then
        Instance.Free;
    end;
  finally
    LeaveCriticalSection(FCalling);
  end;
  Result := LinkvaultResultPrefix + EscapeLinkvaultText(Answered);
end;
function TLinkvaultServer.Answer(const Request: string): TStringList;
var
  Text: string;
begin
  Result := TStringList.Create;
  Text := TrimLeft(Request);
  try
    if SameText(Trim(Text), LinkvaultMethodsRequest) then
      GetMethodNames(Result)
    else if SameText(Copy(Text, 1, Length(LinkvaultCallRequest) + 1), LinkvaultCallRequest + ' ') then
      Result.Add(Call(Copy(Text, Length(LinkvaultCallRequest) + 2, MaxInt)))
    else
      Result.Add('error The server answers no request ' + Trim(Text));
  except
    on E: Exception do
    begin
      Result.Clear;
      // The message is the answer's one line.
      Result.Add('error ' + StringReplace(StringReplace(E.Message, #13, ' ', [rfReplaceAll]), #10, ' ',
        [rfReplaceAll]));
    end;
  end;
end;

procedure TLinkvaultServer.Connected(Sender: TObject; Data: TSocketStream);
var
  Text: string;
begin
  // A client that leaves before its answer raises no signal in the server.
  Data.WriteFlags := MSG_NOSIGNAL;
  Data.IOTimeout := LinkvaultRequestTimeout;
  if InterlockedIncrement(FClients) > LinkvaultMaxClients then
  begin
    InterlockedDecrement(FClients);
    Text := 'error The server is busy with other clients'#10'.'#10;
    try
      Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
    except
      on Exception do ;
    end;
    Data.Free;
    Exit;
  end;
  try
    TClientThread.Create(Self, Data);
  except
    InterlockedDecrement(FClients);
    Data.Free;
  end;
end;

constructor TClientThread.Create(AOwner: TLinkvaultServer; AData: TSocketStream);
begin
  FOwner := AOwner;
  FData := AData;
  FreeOnTerminate := True;
  inherited Create(False, 256 * 1024);
end;

procedure TClientThread.Execute;
begin
  try
    try
      Serve;
    except
      on Exception do ;  // The client left or broke its request; nobody else is concerned.
    end;
  finally
    FData.Free;
    InterlockedDecrement(FOwner.FClients);
  end;
end;

procedure TClientThread.Serve;
var
  Request, Text: string;
  Lines: TStringList;
  TooLong: Boolean;
begin
  TooLong := False;
  try
    if not ReadLinkvaultRequest(FData, Request, LinkvaultMaxRequestLength) then
      Exit;
  except
    on E: ELinkvaultError do
    begin
      Text := 'error ' + E.Message + #10'.'#10;
      TooLong := True;
    end;
  end;
  if not TooLong then
  begin
    Lines := FOwner.Answer(Request);
    try
      Text := Lines.Text + '.' + #10;
    finally
      Lines.Free;
    end;
  end;
  FData.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  if TooLong then
    CloseGently(FData);
end;

function TLinkvaultServer.GetActive: Boolean;
begin
  Result := FServer <> nil;
end;

procedure TLinkvaultServer.SetActive(Value: Boolean);
begin
  if Value = Active then
    Exit;
  if Value then
  begin
    // Only this machine reaches it.
    FServer := TInetServer.Create('127.0.0.1', FPort);
    FServer.ReuseAddress := True;
    FServer.AcceptIdleTimeOut := 100;
    FServer.OnConnect := Connected;
    // Clients that come at once wait for their turn to be accepted, not for a retry.
    FServer.QueueSize := 128;
    FServer.Bind;
    FServer.Listen;
    FThread := TAcceptThread.Create(FServer);
  end
  else
  begin
    FServer.StopAccepting(True);
    FThread.WaitFor;
    FreeAndNil(FThread);
    FreeAndNil(FServer);
    // Clients still being read give up at their time limit; each uses the server until it ends.
    while InterlockedCompareExchange(FClients, 0, 0) > 0 do
      Sleep(10);
  end;
end;

end.
