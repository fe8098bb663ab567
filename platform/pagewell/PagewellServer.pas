{ The HTTP server of a web application. Each client is read on a thread of its own, so that one that is slow, or
  sends nothing, keeps no other waiting; requests take turns with the application's modules, which are shared, but a
  request that waits on something of its own (a page's script) gives up its turn for that time (RunOutsideTurn). A request's head is read in blocks and searched for its end only where new bytes came, so reading takes
  time linear in its size; a head of more than MaxHeaderSize bytes, a body of more than MaxContentLength bytes (known
  from its Content-Length before any of it is read) and a client that does not finish its request within the time
  limits each get a clear 4xx answer. Every answer closes its connection. }
unit PagewellServer;

interface

uses
  SysUtils, Classes, sockets, ssockets, HTTPApp, ThreadedServer;

const
  { The most bytes of a request line and its header fields. }
  MaxHeaderSize = 64 * 1024;
  { The most bytes of a request's body. }
  MaxContentLength = 32 * 1024 * 1024;
  { How long, in milliseconds, a client may keep the server waiting on any one read or write. }
  ClientIOTimeout = 5000;
  { How long, in milliseconds, a client may take to send the head of its request. }
  HeaderTimeout = 10000;
  { The most clients read at once; one more is answered 503 at once. }
  MaxClients = 256;

type
  { Answers one request; what it raises becomes a 500 answer. Called by one thread at a time, but for what it runs
    through RunOutsideTurn. }
  TWebRequestHandler = procedure(Request: TWebRequest; Response: TWebResponse) of object;

  EHTTPRequestError = class(Exception)
  private
    FStatusCode: Integer;
  public
    constructor Create(AStatusCode: Integer; const Why: string);
    property StatusCode: Integer read FStatusCode;
  end;

  { A request's line and header fields, as read from the head of a request. }
  THTTPRequestHead = record
    Method, Path, Query, Version: string;
    { "Name: value" lines, names as sent. }
    Fields: TStringList;
    ContentLength: Int64;
  end;

  TPagewellServer = class
  private
    FServer: TThreadedServer;
    FHandler: TWebRequestHandler;
    FHandling: TRTLCriticalSection;
    procedure Serve(Data: TSocketStream);
    function GetPort: Word;
  public
    { Listens on the address and port at once; raises when it cannot. }
    constructor Create(const Address: string; APort: Word; Handler: TWebRequestHandler);
    destructor Destroy; override;
    { Accepts clients until Stop; each is served on a thread of its own. }
    procedure Run;
    procedure Stop;
    { Runs Call while other requests take their turns, then waits for the turn again; in place on a thread that
      answers no request. What the request shares with others may have changed meanwhile. }
    procedure RunOutsideTurn(Call: TThreadMethod);
    property Port: Word read GetPort;
  end;

{ The position just past the blank line that ends a request's head, searching from From (1-based) on, or 0 when
  the text holds none yet. Both CR LF and a bare LF end a line. }
function FindHeadEnd(const Text: string; Count, From: Integer): Integer;
{ Reads the head of a request, up to the blank line; raises EHTTPRequestError with the status the client gets. }
function ParseRequestHead(const Head: string): THTTPRequestHead;
{ The status line, fields and content of an answer. }
function ResponseText(Response: TWebResponse; WithContent: Boolean): string;

implementation

constructor EHTTPRequestError.Create(AStatusCode: Integer; const Why: string);
begin
  inherited Create(Why);
  FStatusCode := AStatusCode;
end;

function FindHeadEnd(const Text: string; Count, From: Integer): Integer;
var
  I: Integer;
begin
  if From < 1 then
    From := 1;
  for I := From to Count do
    if Text[I] = #10 then
    begin
      if (I > 1) and (Text[I - 1] = #10) then
        Exit(I + 1);
      if (I > 2) and (Text[I - 1] = #13) and (Text[I - 2] = #10) then
        Exit(I + 1);
    end;
  Result := 0;
end;

function ParseRequestHead(const Head: string): THTTPRequestHead;
var
  Lines: TStringList;
  Line, Target, Name, Value: string;
  I, Colon, Space: Integer;
  Length_: Int64;
begin
  Result.Fields := TStringList.Create;
  Result.ContentLength := 0;
  Lines := TStringList.Create;
  try
    Lines.Text := Head;
    // Blank lines before the request line are allowed.
    while (Lines.Count > 0) and (Lines[0] = '') do
      Lines.Delete(0);
    if Lines.Count = 0 then
      raise EHTTPRequestError.Create(400, 'The request has no request line.');
    Line := Lines[0];
    Space := Pos(' ', Line);
    if Space < 2 then
      raise EHTTPRequestError.Create(400, 'The request line names no method.');
    Result.Method := Copy(Line, 1, Space - 1);
    Line := Copy(Line, Space + 1, MaxInt);
    Space := Pos(' ', Line);
    if Space = 0 then
      raise EHTTPRequestError.Create(400, 'The request line names no HTTP version.');
    Target := Copy(Line, 1, Space - 1);
    Result.Version := Trim(Copy(Line, Space + 1, MaxInt));
    if (Target = '') or (Copy(Result.Version, 1, 5) <> 'HTTP/') then
      raise EHTTPRequestError.Create(400, 'The request line is not "method target HTTP/version".');
    if (Result.Version <> 'HTTP/1.0') and (Result.Version <> 'HTTP/1.1') then
      raise EHTTPRequestError.Create(505, 'This server speaks HTTP/1.0 and HTTP/1.1 only.');
    for I := 1 to Length(Result.Method) do
      if not (Result.Method[I] in ['A'..'Z', 'a'..'z', '0'..'9', '-', '_']) then
        raise EHTTPRequestError.Create(400, 'The request''s method is no name.');
    // An absolute target names this server by its host; its path is what counts.
    if (Pos('://', Target) > 0) and (Target[1] <> '/') then
    begin
      Target := Copy(Target, Pos('://', Target) + 3, MaxInt);
      if Pos('/', Target) = 0 then
        Target := '/'
      else
        Target := Copy(Target, Pos('/', Target), MaxInt);
    end;
    I := Pos('?', Target);
    if I > 0 then
    begin
      Result.Query := Copy(Target, I + 1, MaxInt);
      Target := Copy(Target, 1, I - 1);
    end;
    Result.Path := HTTPDecode(Target);
    for I := 1 to Lines.Count - 1 do
    begin
      Line := Lines[I];
      if Line = '' then
        Break;
      Colon := Pos(':', Line);
      if Colon < 2 then
        raise EHTTPRequestError.Create(400, 'A header field of the request has no name.');
      Name := Trim(Copy(Line, 1, Colon - 1));
      Value := Trim(Copy(Line, Colon + 1, MaxInt));
      Result.Fields.Add(Name + '=' + Value);
      if SameText(Name, 'Content-Length') then
      begin
        if not TryStrToInt64(Value, Length_) or (Length_ < 0) or (Value[1] in ['+', '-']) then
          raise EHTTPRequestError.Create(400, 'The request''s Content-Length is no length.');
        if (Result.ContentLength <> 0) and (Result.ContentLength <> Length_) then
          raise EHTTPRequestError.Create(400, 'The request gives two different Content-Lengths.');
        Result.ContentLength := Length_;
      end
      else if SameText(Name, 'Transfer-Encoding') and not SameText(Value, 'identity') then
        raise EHTTPRequestError.Create(501, 'This server reads no request sent in chunks; send its Content-Length.');
    end;
    if Result.ContentLength > MaxContentLength then
      raise EHTTPRequestError.Create(413, Format('The request''s body of %d bytes is longer than the %d bytes this ' +
        'server reads.', [Result.ContentLength, MaxContentLength]));
  except
    Result.Fields.Free;
    Result.Fields := nil;
    Lines.Free;
    raise;
  end;
  Lines.Free;
end;

function ResponseText(Response: TWebResponse; WithContent: Boolean): string;
var
  I: Integer;
  Name: string;
begin
  Result := Format('HTTP/1.1 %d %s'#13#10, [Response.StatusCode, StatusReason(Response.StatusCode)]);
  if Response.ContentType <> '' then
    Result := Result + 'Content-Type: ' + Response.ContentType + #13#10;
  Result := Result + 'Content-Length: ' + IntToStr(Length(Response.Content)) + #13#10;
  if Response.Location <> '' then
    Result := Result + 'Location: ' + Response.Location + #13#10;
  for I := 0 to Response.CustomHeaders.Count - 1 do
  begin
    Name := Trim(Response.CustomHeaders.Names[I]);
    if Name <> '' then
      Result := Result + Name + ': ' + Trim(Response.CustomHeaders.ValueFromIndex[I]) + #13#10;
  end;
  Result := Result + 'Connection: close'#13#10#13#10;
  if WithContent then
    Result := Result + Response.Content;
end;

threadvar
  { Whether this thread answers a request and holds the turn to do so. }
  HoldsTurn: Boolean;

{ TPagewellServer }

constructor TPagewellServer.Create(const Address: string; APort: Word; Handler: TWebRequestHandler);
begin
  inherited Create;
  FHandler := Handler;
  InitCriticalSection(FHandling);
  FServer := TThreadedServer.Create(Address, APort, MaxClients, ClientIOTimeout,
    'HTTP/1.1 503 Service Unavailable'#13#10'Content-Length: 0'#13#10'Connection: close'#13#10#13#10, Serve);
end;

destructor TPagewellServer.Destroy;
begin
  FServer.Free;
  DoneCriticalSection(FHandling);
  inherited Destroy;
end;

function TPagewellServer.GetPort: Word;
begin
  Result := FServer.Port;
end;

procedure TPagewellServer.Run;
begin
  FServer.Run;
end;

procedure TPagewellServer.Stop;
begin
  FServer.Stop;
end;

procedure TPagewellServer.RunOutsideTurn(Call: TThreadMethod);
begin
  if not HoldsTurn then
  begin
    Call;
    Exit;
  end;
  HoldsTurn := False;
  LeaveCriticalSection(FHandling);
  try
    Call;
  finally
    EnterCriticalSection(FHandling);
    HoldsTurn := True;
  end;
end;

function MilliSecondsSince(Start: QWord): QWord;
begin
  Result := GetTickCount64 - Start;
end;

procedure TPagewellServer.Serve(Data: TSocketStream);
const
  BlockSize = 16384;
var
  Buffer, Content, Text: string;
  Size, Count, HeadEnd, Searched, Have: Integer;
  Start: QWord;
  Head: THTTPRequestHead;
  Request: TWebRequest;
  Response: TWebResponse;
  Address: TSockAddr;

  procedure Answer(Response: TWebResponse; WithContent: Boolean);
  begin
    Text := ResponseText(Response, WithContent);
    Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  end;

  procedure Refuse(StatusCode: Integer; const Why: string);
  var
    Refusal: TWebResponse;
  begin
    Refusal := TWebResponse.Create;
    try
      Refusal.StatusCode := StatusCode;
      Refusal.ContentType := 'text/plain; charset=utf-8';
      Refusal.Content := Why + #10;
      Answer(Refusal, True);
    finally
      Refusal.Free;
    end;
    CloseGently(Data);
  end;

begin
  Start := GetTickCount64;
  SetLength(Buffer, BlockSize);
  Size := 0;
  HeadEnd := 0;
  Head.Fields := nil;
  // The head, block by block; each block is searched once, from just before it.
  repeat
    if Size + BlockSize > Length(Buffer) then
      SetLength(Buffer, 2 * Length(Buffer));
    Count := Data.Read(Buffer[Size + 1], BlockSize);
    if Count <= 0 then
    begin
      if (Count < 0) and (Size > 0) then
        Refuse(408, 'The request did not come in time.');
      Exit;
    end;
    Searched := Size - 3;
    Inc(Size, Count);
    HeadEnd := FindHeadEnd(Buffer, Size, Searched);
    if (HeadEnd = 0) and (Size > MaxHeaderSize) or (HeadEnd > MaxHeaderSize + 1) then
    begin
      Refuse(431, Format('The request''s line and header fields are longer than the %d bytes this server reads.',
        [MaxHeaderSize]));
      Exit;
    end;
    if (HeadEnd = 0) and (MilliSecondsSince(Start) > HeaderTimeout) then
    begin
      Refuse(408, 'The request did not come in time.');
      Exit;
    end;
  until HeadEnd > 0;
  try
    try
      Head := ParseRequestHead(Copy(Buffer, 1, HeadEnd - 1));
    except
      on E: EHTTPRequestError do
      begin
        Refuse(E.StatusCode, E.Message);
        Exit;
      end;
    end;
    // The body: what came with the head, then the rest straight into its place. A client that waits to be told
    // to send it is told so.
    Have := Size - HeadEnd + 1;
    if (Have < Head.ContentLength) and SameText(Head.Fields.Values['Expect'], '100-continue') then
    begin
      Text := 'HTTP/1.1 100 Continue'#13#10#13#10;
      Data.WriteBuffer(PAnsiChar(Text)^, Length(Text));
    end;
    if Have > Head.ContentLength then
      Have := Head.ContentLength;
    SetLength(Content, Head.ContentLength);
    if Have > 0 then
      Move(Buffer[HeadEnd], Content[1], Have);
    Buffer := '';
    while Have < Head.ContentLength do
    begin
      Count := Data.Read(Content[Have + 1], Head.ContentLength - Have);
      if Count <= 0 then
      begin
        if Count < 0 then
          Refuse(408, 'The request''s body did not come in time.');
        Exit;
      end;
      Inc(Have, Count);
    end;
    Address := Data.RemoteAddress;
    Request := TWebRequest.Create(Head.Method, Head.Path, Head.Query, Head.Fields.Values['Content-Type'], Content,
      Head.Fields.Values['Host'], NetAddrToStr(Address.sin_addr));
    ExtractCookieFields(Head.Fields.Values['Cookie'], Request.CookieFields);
    Content := '';
    Response := TWebResponse.Create;
    try
      EnterCriticalSection(FHandling);
      HoldsTurn := True;
      try
        try
          FHandler(Request, Response);
        except
          on E: Exception do
          begin
            Response.StatusCode := 500;
            Response.ContentType := 'text/html; charset=utf-8';
            Response.Content := '<html><body>' + HTMLEncode(E.Message) + '</body></html>';
          end;
        end;
      finally
        HoldsTurn := False;
        LeaveCriticalSection(FHandling);
      end;
      Answer(Response, Request.MethodType <> mtHead);
    finally
      Response.Free;
      Request.Free;
    end;
  finally
    Head.Fields.Free;
  end;
end;

end.
