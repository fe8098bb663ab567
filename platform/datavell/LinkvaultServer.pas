{ The application server side of the multi-tier driver: a component that answers on localhost with the published
  methods of the server classes registered with it. }
unit LinkvaultServer;

{$mode delphi}{$H+}

interface

uses
  Classes, SysUtils, ssockets, TabryCommon;

type
  TLinkvaultServer = class(TComponent)
  private
    FPort: Word;
    FClasses: TList;
    FServer: TInetServer;
    FThread: TThread;
    procedure SetActive(Value: Boolean);
    function GetActive: Boolean;
    procedure Connected(Sender: TObject; Data: TSocketStream);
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

function TLinkvaultServer.Answer(const Request: string): TStringList;
begin
  Result := TStringList.Create;
  if SameText(Trim(Request), LinkvaultMethodsRequest) then
    GetMethodNames(Result)
  else
    Result.Add('error The server answers no request ' + Trim(Request));
end;

procedure TLinkvaultServer.Connected(Sender: TObject; Data: TSocketStream);
var
  Request, Text: string;
  Lines: TStringList;
begin
  try
    if not ReadLinkvaultLine(Data, Request) then
      Exit;
    Lines := Answer(Request);
    try
      Text := Lines.Text + '.' + #10;
    finally
      Lines.Free;
    end;
    Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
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
