{ The application server side of the multi-tier driver: a component that answers on localhost with the published
  methods of the server classes registered with it, and runs them when a client calls them. A server method has the
  shape of TLinkvaultMethod: its arguments come as strings, in the caller's order, and it answers a string; an
  exception it raises reaches the caller with its message. Each call runs on a new instance of its class (a
  component's is made with no owner), on the server's own thread. }
unit LinkvaultServer;

{$H+}

interface

uses
  Classes, SysUtils, sockets, ssockets, TabryCommon;

type
  TLinkvaultMethod = function(const Args: array of string): string of object;

  TLinkvaultServer = class(TComponent)
  private
    FPort: Word;
    FClasses: TList;
    FServer: TInetServer;
    FThread: TThread;
    procedure SetActive(Value: Boolean);
    function GetActive: Boolean;
    procedure Connected(Sender: TObject; Data: TSocketStream);
    function FindMethod(const MethodName: string; out AClass: TClass): CodePointer;
    function Call(const Request: string): string;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure RegisterServerClass(AClass: TClass);
    { "Class.Method" for each published method of the registered classes, in order. }
    procedure GetMethodNames(List: TStrings);
    function Answer(const Request: string): TStringList;
  published
    property Port: Word read FPort write FPort default LinkvaultDefaultPort;
    property Active: Boolean read GetActive write SetActive default False;
  end;

implementation

type
  TMethodNameEntry = packed record
    Name: PShortString;
    Address: CodePointer;
  end;
  PMethodNameTable = ^TMethodNameTable;
  TMethodNameTable = packed record
    Count: DWord;
    Entries: packed array[0..0] of TMethodNameEntry;
  end;

  TAcceptThread = class(TThread)
  private
    FServer: TInetServer;
  protected
    procedure Execute; override;
  public
    constructor Create(AServer: TInetServer);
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
end;

destructor TLinkvaultServer.Destroy;
begin
  Active := False;
  FClasses.Free;
  inherited;
end;

procedure TLinkvaultServer.RegisterServerClass(AClass: TClass);
begin
  if FClasses.IndexOf(AClass) < 0 then
    FClasses.Add(AClass);
end;

procedure TLinkvaultServer.GetMethodNames(List: TStrings);
var
  I: Integer;
  J: DWord;
  Table: PMethodNameTable;
begin
  List.Clear;
  for I := 0 to FClasses.Count - 1 do
  begin
    Table := PMethodNameTable(PVmt(FClasses[I])^.vMethodTable);
    if Table <> nil then
      for J := 0 to Table^.Count - 1 do
        List.Add(TClass(FClasses[I]).ClassName + '.' + Table^.Entries[J].Name^);
  end;
end;

{ Only the registered classes' own published methods are found: nothing a client names reaches another method. }
function TLinkvaultServer.FindMethod(const MethodName: string; out AClass: TClass): CodePointer;
var
  I: Integer;
  J: DWord;
  Table: PMethodNameTable;
begin
  for I := 0 to FClasses.Count - 1 do
  begin
    AClass := TClass(FClasses[I]);
    Table := PMethodNameTable(PVmt(AClass)^.vMethodTable);
    if Table <> nil then
      for J := 0 to Table^.Count - 1 do
        if SameText(AClass.ClassName + '.' + Table^.Entries[J].Name^, MethodName) then
          Exit(Table^.Entries[J].Address);
  end;
  AClass := nil;
  Result := nil;
end;

function TLinkvaultServer.Call(const Request: string): string;
var
  Parts: TStringArray;
  Args: array of string;
  Name: string;
  I: Integer;
  AClass: TClass;
  Instance: TObject;
  Method: TMethod;
begin
  Parts := Request.Split([#9]);
  if Length(Parts) = 0 then
    raise ELinkvaultError.Create('The call names no server method');
  Name := UnescapeLinkvaultText(Parts[0]);
  Method.Code := FindMethod(Name, AClass);
  if Method.Code = nil then
    raise ELinkvaultError.CreateFmt('The server has no method %s', [Name]);
  SetLength(Args, Length(Parts) - 1);
  for I := 1 to High(Parts) do
    Args[I - 1] := UnescapeLinkvaultText(Parts[I]);
  if AClass.InheritsFrom(TComponent) then
    Instance := TComponentClass(AClass).Create(nil)
  else
    Instance := AClass.Create;
  try
    Method.Data := Instance;
    Result := LinkvaultResultPrefix + EscapeLinkvaultText(TLinkvaultMethod(Method)(Args));
  finally
    Instance.Free;
  end;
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
  Request, Text: string;
  Lines: TStringList;
begin
  try
    try
      // A client that leaves before its answer, or never ends its request, stops no other: writing to it raises
      // no signal, and reading from it gives up.
      Data.WriteFlags := MSG_NOSIGNAL;
      Data.IOTimeout := LinkvaultRequestTimeout;
      if not ReadLinkvaultRequest(Data, Request) then
        Exit;
      Lines := Answer(Request);
      try
        Text := Lines.Text + '.' + #10;
      finally
        Lines.Free;
      end;
      Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
    except
      on Exception do ;
    end;
  finally
    Data.Free;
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
    FServer := TInetServer.Create('127.0.0.1', FPort);
    FServer.ReuseAddress := True;
    FServer.AcceptIdleTimeOut := 100;
    FServer.OnConnect := Connected;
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
  end;
end;

end.
