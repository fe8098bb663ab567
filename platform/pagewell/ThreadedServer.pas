{ A listening socket whose clients are each served on a thread of their own, so that one that is slow, or sends
  nothing, keeps no other waiting: the accepting, the most clients served at once, the time limit of every read and
  write, and the end of a connection that lets its answer arrive; with the reason phrases of the HTTP status lines
  they answer with. The web application's server and the application server of the multi-tier driver both stand on
  it. }
unit ThreadedServer;

{$H+}

interface

uses
  SysUtils, Classes, sockets, ssockets;

type
  { Reads and answers one client, on the client's own thread; what it raises ends that client alone. The
    connection is closed once it returns. }
  TServeClient = procedure(Data: TSocketStream) of object;

  TThreadedServer = class
  private
    FServer: TInetServer;
    FServe: TServeClient;
    FMaxClients, FIOTimeout: Integer;
    FBusyAnswer: string;
    FClients: Integer;
    FStopping: Boolean;
    procedure Connected(Sender: TObject; Data: TSocketStream);
    function GetPort: Word;
  public
    { Listens on the address and port at once; raises when it cannot. Each read or write of a client waits
      IOTimeout milliseconds at most; a client that comes while MaxClients are served, or while the server stops,
      is sent BusyAnswer and closed. }
    constructor Create(const Address: string; APort: Word; MaxClients, IOTimeout: Integer;
      const BusyAnswer: string; Serve: TServeClient);
    { Stops, then waits for the clients still being served: each gives up at its next time limit. }
    destructor Destroy; override;
    { Accepts clients until Stop. }
    procedure Run;
    procedure Stop;
    property Port: Word read GetPort;
  end;

{ Ends the sending half of a client's connection, then reads what the client still sends for a moment, so that the
  answer reaches a client that is still sending rather than being lost to a reset. }
procedure CloseGently(Socket: TSocketStream);
{ The reason phrase of an HTTP status, as its status line gives it. }
function StatusReason(StatusCode: Integer): string;

implementation

type
  TClientThread = class(TThread)
  private
    FOwner: TThreadedServer;
    FData: TSocketStream;
  protected
    procedure Execute; override;
  public
    constructor Create(AOwner: TThreadedServer; AData: TSocketStream);
  end;

procedure CloseGently(Socket: TSocketStream);
const
  Linger = 1000;
  BlockSize = 16384;
var
  Block: array[0..BlockSize - 1] of AnsiChar;
  Start: QWord;
begin
  fpShutdown(Socket.Handle, SHUT_WR);
  Socket.IOTimeout := 100;
  Start := GetTickCount64;
  while (GetTickCount64 - Start < Linger) and (Socket.Read(Block, BlockSize) > 0) do ;
end;

function StatusReason(StatusCode: Integer): string;
begin
  case StatusCode of
    200: Result := 'OK';
    201: Result := 'Created';
    204: Result := 'No Content';
    301: Result := 'Moved Permanently';
    302: Result := 'Found';
    303: Result := 'See Other';
    304: Result := 'Not Modified';
    307: Result := 'Temporary Redirect';
    400: Result := 'Bad Request';
    401: Result := 'Unauthorized';
    403: Result := 'Forbidden';
    404: Result := 'Not Found';
    405: Result := 'Method Not Allowed';
    408: Result := 'Request Timeout';
    411: Result := 'Length Required';
    413: Result := 'Payload Too Large';
    414: Result := 'URI Too Long';
    431: Result := 'Request Header Fields Too Large';
    500: Result := 'Internal Server Error';
    501: Result := 'Not Implemented';
    503: Result := 'Service Unavailable';
    505: Result := 'HTTP Version Not Supported';
  else
    Result := 'Status';
  end;
end;

{ TThreadedServer }

constructor TThreadedServer.Create(const Address: string; APort: Word; MaxClients, IOTimeout: Integer;
  const BusyAnswer: string; Serve: TServeClient);
begin
  inherited Create;
  FServe := Serve;
  FMaxClients := MaxClients;
  FIOTimeout := IOTimeout;
  FBusyAnswer := BusyAnswer;
  FServer := TInetServer.Create(Address, APort);
  FServer.ReuseAddress := True;
  FServer.AcceptIdleTimeOut := 100;
  FServer.OnConnect := Connected;
  // Clients that come at once wait for their turn to be accepted, not for a retry.
  FServer.QueueSize := 128;
  FServer.Bind;
  FServer.Listen;
end;

destructor TThreadedServer.Destroy;
begin
  Stop;
  // None touches the server once it is told to stop.
  while InterlockedCompareExchange(FClients, 0, 0) > 0 do
    Sleep(10);
  FServer.Free;
  inherited Destroy;
end;

function TThreadedServer.GetPort: Word;
begin
  Result := FServer.Port;
end;

procedure TThreadedServer.Run;
begin
  FServer.StartAccepting;
end;

procedure TThreadedServer.Stop;
begin
  FStopping := True;
  FServer.StopAccepting(True);
end;

procedure TThreadedServer.Connected(Sender: TObject; Data: TSocketStream);
var
  Busy: Boolean;
begin
  // A client that leaves before its answer raises no signal in the server.
  Data.WriteFlags := MSG_NOSIGNAL;
  Data.IOTimeout := FIOTimeout;
  Busy := FStopping;
  if not Busy and (InterlockedIncrement(FClients) > FMaxClients) then
  begin
    InterlockedDecrement(FClients);
    Busy := True;
  end;
  if Busy then
  begin
    try
      Data.WriteBuffer(PAnsiChar(FBusyAnswer)^, Length(FBusyAnswer));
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

{ TClientThread }

constructor TClientThread.Create(AOwner: TThreadedServer; AData: TSocketStream);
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
      FOwner.FServe(FData);
    except
      on Exception do ;  // The client left or broke its request; nobody else is concerned.
    end;
  finally
    FData.Free;
    InterlockedDecrement(FOwner.FClients);
  end;
end;

end.
