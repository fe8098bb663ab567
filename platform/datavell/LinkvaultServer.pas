{ The application server side of the multi-tier driver: a component that answers on localhost with the server
  methods of the classes registered with it, and runs them when a client calls them. A class names its server
  methods in an interface compiled with type information ($M+, with a GUID), registered with it; a method of that
  interface is served only when its type information shows the shape of TLinkvaultMethod (its arguments come as
  strings, in the caller's order, and it answers a string), and every other method is refused by its name, so no
  event handler or other published method of the class can be reached. An exception a method raises reaches the
  caller with its message. Each call runs on a new instance of its class (a component's is made with no owner).
  Each client is read and answered on a thread of its own, so one that is slow or sends nothing keeps no other
  waiting; calls run one at a time. A client of CommunicationProtocol=http sends its request as the body of a POST
  to /linkvault and takes the answer as the body of the reply, under the same limits: its head is read up to
  LinkvaultMaxHeadLength bytes, its body up to LinkvaultMaxRequestLength, each read waits LinkvaultRequestTimeout,
  and what the server refuses gets a 4xx answer that says why. }
unit LinkvaultServer;

{$H+}

interface

uses
  Classes, SysUtils, StrUtils, TypInfo, sockets, ssockets, TabryCommon, ThreadedServer;

const
  { The most clients read at once; one more is answered with an error at once. }
  LinkvaultMaxClients = 256;
  { The most bytes of the request line and header fields of a request over HTTP. }
  LinkvaultMaxHeadLength = 64 * 1024;
  { Where a request over HTTP is posted. }
  LinkvaultHTTPPath = '/linkvault';

type
  TLinkvaultMethod = function(const Args: array of string): string of object;

  TLinkvaultServer = class(TComponent)
  private
    FPort: Word;
    FClasses: TList;
    FServer: TThreadedServer;
    FThread: TThread;
    FCalling: TRTLCriticalSection;
    procedure SetActive(Value: Boolean);
    function GetActive: Boolean;
    procedure Serve(Data: TSocketStream);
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
    FServer: TThreadedServer;
  protected
    procedure Execute; override;
  public
    constructor Create(AServer: TThreadedServer);
  end;

  { What a client sends, read in blocks as it comes: a line or a number of bytes at a time, in time linear in their
    length. What a block brings beyond them is kept for the next. }
  TClientReader = class
  private
    FStream: TStream;
    FData: string;
    { The bytes of FData that hold what came, and the first of them not yet taken (from 1). }
    FSize, FStart: Integer;
    { Whether a read failed or waited too long, rather than finding the client's side ended. }
    FFailed: Boolean;
    { False when the client ended its side, or a read failed or waited too long. }
    function Fill: Boolean;
  public
    { The bytes of the lines read since the count was last set. }
    Taken: Integer;
    constructor Create(AStream: TStream);
    { The next line, without its line end (and without carriage returns), which a line at the end of what the
      client sent before ending its side may lack; false when nothing came, or a read failed or waited too long
      before the line ended. Raises ELinkvaultError with TooLong
      once the line is longer than MaxLength bytes, without reading the rest. }
    function ReadLine(out Line: string; MaxLength: Integer; const TooLong: string): Boolean;
    { The next Count bytes; false when the client stopped before sending them all. }
    function ReadBytes(Count: Integer; out Text: string): Boolean;
  end;

  { A request over HTTP that the server refuses: the status and why. }
  EHTTPRefusal = class(Exception)
  public
    Status: Integer;
    constructor Create(AStatus: Integer; const Why: string);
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

constructor TAcceptThread.Create(AServer: TThreadedServer);
begin
  FServer := AServer;
  inherited Create(False);
end;

procedure TAcceptThread.Execute;
begin
  FServer.Run;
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

constructor TClientReader.Create(AStream: TStream);
begin
  FStream := AStream;
  FStart := 1;
end;

function TClientReader.Fill: Boolean;
const
  BlockSize = 16384;
var
  Count: Integer;
begin
  // What was taken goes once it is half of what is kept, so that nothing is moved more than once on average.
  if (FStart > 1) and (FStart > FSize div 2) then
  begin
    if FStart <= FSize then
      Move(FData[FStart], FData[1], FSize - FStart + 1);
    Dec(FSize, FStart - 1);
    FStart := 1;
  end;
  if FSize + BlockSize > Length(FData) then
    SetLength(FData, 2 * (FSize + BlockSize));
  Count := FStream.Read(FData[FSize + 1], BlockSize);
  FFailed := Count < 0;
  Result := Count > 0;
  if Result then
    Inc(FSize, Count);
end;

function TClientReader.ReadLine(out Line: string; MaxLength: Integer; const TooLong: string): Boolean;
var
  Scan, Offset: Integer;
  Ended, Filled: Boolean;
begin
  Scan := FStart;
  repeat
    while (Scan <= FSize) and (FData[Scan] <> #10) do
      Inc(Scan);
    if Scan - FStart > MaxLength then
      raise ELinkvaultError.Create(TooLong);
    Ended := Scan <= FSize;
    if not Ended then
    begin
      // Kept as an offset: filling may move what is kept.
      Offset := Scan - FStart;
      Filled := Fill;
      Scan := FStart + Offset;
      if not Filled then
        Break;
    end;
  until Ended;
  Result := Ended or (not FFailed and (Scan > FStart));
  Line := StringReplace(Copy(FData, FStart, Scan - FStart), #13, '', [rfReplaceAll]);
  Inc(Taken, Scan - FStart + 1);
  FStart := Scan + 1;
  if FStart > FSize + 1 then
    FStart := FSize + 1;
end;

function TClientReader.ReadBytes(Count: Integer; out Text: string): Boolean;
begin
  while FSize - FStart + 1 < Count do
    if not Fill then
      Exit(False);
  Text := Copy(FData, FStart, Count);
  Inc(FStart, Count);
  Result := True;
end;

constructor EHTTPRefusal.Create(AStatus: Integer; const Why: string);
begin
  inherited Create(Why);
  Status := AStatus;
end;

{ Whether the line is the request line of HTTP: a method of capitals, a target and the protocol's version. A request
  of the line protocol begins with a word in small letters. }
function IsHTTPRequestLine(const Line: string): Boolean;
var
  Words: TStringArray;
  C: Char;
begin
  Words := Line.Split([' ']);
  if (Length(Words) <> 3) or (Words[0] = '') or (Copy(Words[2], 1, 5) <> 'HTTP/') then
    Exit(False);
  for C in Words[0] do
    if not (C in ['A'..'Z']) then
      Exit(False);
  Result := True;
end;

{ The answer to a request over HTTP; it closes the connection. }
function HTTPAnswer(Status: Integer; const Body: string; const Extra: string = ''): string;
begin
  Result := Format('HTTP/1.0 %d %s'#13#10'Content-Type: text/plain; charset=utf-8'#13#10'Content-Length: %d'#13#10 +
    '%sConnection: close'#13#10#13#10, [Status, StatusReason(Status), Length(Body), Extra]) + Body;
end;

{ Reads and answers the rest of a request over HTTP, whose request line came first. }
procedure ServeHTTP(Server: TLinkvaultServer; Data: TSocketStream; Reader: TClientReader; const RequestLine: string);
var
  Words: TStringArray;
  Line, Name, Value, Body, Text: string;
  Colon, BodyLength: Integer;
  Lines: TStringList;
  Refused: Boolean;
begin
  Refused := False;
  try
    Words := RequestLine.Split([' ']);
    if (Words[2] <> 'HTTP/1.0') and (Words[2] <> 'HTTP/1.1') then
      raise EHTTPRefusal.Create(505, Format('The server speaks HTTP/1.0 and HTTP/1.1, not %s', [Words[2]]));
    BodyLength := -1;
    Reader.Taken := Length(RequestLine) + 1;
    // The head: header fields up to the empty line, all of them within the limit.
    repeat
      try
        if not Reader.ReadLine(Line, LinkvaultMaxHeadLength - Reader.Taken, '') then
          Exit;
      except
        on ELinkvaultError do
          raise EHTTPRefusal.Create(431, Format('The request''s line and header fields are longer than the %d ' +
            'bytes the server reads', [LinkvaultMaxHeadLength]));
      end;
      if Reader.Taken > LinkvaultMaxHeadLength then
        raise EHTTPRefusal.Create(431, Format('The request''s line and header fields are longer than the %d ' +
          'bytes the server reads', [LinkvaultMaxHeadLength]));
      if Line = '' then
        Break;
      Colon := Pos(':', Line);
      if Colon < 2 then
        raise EHTTPRefusal.Create(400, Format('The header field "%s" has no name', [Copy(Line, 1, 80)]));
      Name := Trim(Copy(Line, 1, Colon - 1));
      Value := Trim(Copy(Line, Colon + 1, MaxInt));
      if SameText(Name, 'Content-Length') then
      begin
        if (BodyLength >= 0) or not TryStrToInt(Value, BodyLength) or (BodyLength < 0) then
          raise EHTTPRefusal.Create(400, 'The request''s Content-Length is no length of bytes');
      end
      else if SameText(Name, 'Transfer-Encoding') then
        raise EHTTPRefusal.Create(501, Format('The server reads no body of the transfer encoding %s: give its ' +
          'Content-Length', [Value]))
    until False;
    if Words[0] <> 'POST' then
      raise EHTTPRefusal.Create(405, Format('The server takes a request as the body of a POST to %s, not %s',
        [LinkvaultHTTPPath, Words[0]]));
    if Words[1] <> LinkvaultHTTPPath then
      raise EHTTPRefusal.Create(404, Format('The server answers at %s, not %s', [LinkvaultHTTPPath, Words[1]]));
    if BodyLength < 0 then
      raise EHTTPRefusal.Create(411, 'The request gives no Content-Length');
    // Known before any of it is read, a body too long is not read.
    if BodyLength > LinkvaultMaxRequestLength then
      raise EHTTPRefusal.Create(413, Format('The request is longer than the %d bytes the server reads',
        [LinkvaultMaxRequestLength]));
    if not Reader.ReadBytes(BodyLength, Body) then
      Exit;
    // The body is the request of the line protocol.
    Colon := Pos(#10, Body);
    if Colon > 0 then
      SetLength(Body, Colon - 1);
    Lines := Server.Answer(StringReplace(Body, #13, '', [rfReplaceAll]));
    try
      Text := HTTPAnswer(200, Lines.Text + '.'#10);
    finally
      Lines.Free;
    end;
  except
    on E: EHTTPRefusal do
    begin
      Refused := True;
      Text := HTTPAnswer(E.Status, 'error ' + E.Message + #10'.'#10, IfThen(E.Status = 405, 'Allow: POST'#13#10, ''));
    end;
  end;
  Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  if Refused then
    CloseGently(Data);
end;

procedure TLinkvaultServer.Serve(Data: TSocketStream);
var
  Request, Text: string;
  Lines: TStringList;
  Reader: TClientReader;
begin
  Reader := TClientReader.Create(Data);
  try
    try
      if not Reader.ReadLine(Request, LinkvaultMaxRequestLength, Format('The request is longer than the %d ' +
          'bytes the server reads', [LinkvaultMaxRequestLength])) then
        Exit;
    except
      on E: ELinkvaultError do
      begin
        Text := 'error ' + E.Message + #10'.'#10;
        Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
        CloseGently(Data);
        Exit;
      end;
    end;
    if IsHTTPRequestLine(Request) then
    begin
      ServeHTTP(Self, Data, Reader, Request);
      Exit;
    end;
    Lines := Answer(Request);
    try
      Text := Lines.Text + '.' + #10;
    finally
      Lines.Free;
    end;
    Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  finally
    Reader.Free;
  end;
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
    FServer := TThreadedServer.Create('127.0.0.1', FPort, LinkvaultMaxClients, LinkvaultRequestTimeout,
      'error The server is busy with other clients'#10'.'#10, Serve);
    FThread := TAcceptThread.Create(FServer);
  end
  else
  begin
    FServer.Stop;
    FThread.WaitFor;
    FreeAndNil(FThread);
    // Clients still being read give up at their time limit; each uses the server until it ends.
    FreeAndNil(FServer);
  end;
end;

end.
