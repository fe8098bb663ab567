{ What the multi-tier driver and its server say to each other. A request is one line; the answer is lines, ended
  by a line holding a single "."; an answer whose first line begins with "error " carries the server's message.
  A server method is called by the line "call Class.Method", then a tab before each argument; its answer is one
  line, "result " and the method's result. Arguments and results are escaped so that each stays on its line.
  The transport is the socket itself unless a unit installs another (LinkvaultHTTPLayer speaks HTTP). }
unit TabryCommon;

{$H+}

interface

uses
  Classes, SysUtils, BaseUnix, sockets, ssockets;

const
  LinkvaultDefaultPort = 211;
  LinkvaultMethodsRequest = 'methods';
  LinkvaultCallRequest = 'call';
  LinkvaultResultPrefix = 'result ';
  { How long, in milliseconds, the server waits on a client that has not ended its request. }
  LinkvaultRequestTimeout = 5000;
  { The most bytes of a request the server reads. }
  LinkvaultMaxRequestLength = 16 * 1024 * 1024;

var
  { How long, in milliseconds, a client waits for more of the server's answer before it gives up on it. }
  LinkvaultAnswerTimeout: Integer = 30000;

type
  ELinkvaultError = class(Exception);
  TLinkvaultTransport = function(const Host: string; Port: Word; const Request: string): TStringList;

{ Sends the request to the server and answers the lines it gave, through the transport of the protocol ("tcp/ip"
  when empty). Raises ELinkvaultError for an unknown protocol or the server's error. }
function LinkvaultRequest(const Protocol, Host: string; Port: Word; const Request: string): TStringList;
procedure RegisterLinkvaultTransport(const Protocol: string; Transport: TLinkvaultTransport);
{ Reads one line from the stream, without its line end; false at its end. }
function ReadLinkvaultLine(Stream: TStream; out Line: string): Boolean;
{ The rest of the stream, read in blocks. }
function ReadLinkvaultStream(Stream: TStream): string;
{ The lines of an answer, up to the line that ends it. }
function LinkvaultAnswerLines(const Answer: string): TStringList;
{ What the server at Host:Port sends until it ends the connection. Raises ELinkvaultError when it sends nothing for
  LinkvaultAnswerTimeout milliseconds, or the connection fails. }
function ReadLinkvaultReply(Socket: TSocketStream; const Host: string; Port: Word): string;
{ The lines of a whole answer from Host:Port; raises ELinkvaultError when it lacks the line that ends it. }
function CompleteLinkvaultAnswer(const Answer, Host: string; Port: Word): TStringList;
{ A text as it travels on one line: backslash, tab, line feed and carriage return become \\, \t, \n and \r. }
function EscapeLinkvaultText(const Text: string): string;
{ The text of an escaped one; raises ELinkvaultError for a backslash that stands before nothing it escapes. }
function UnescapeLinkvaultText(const Text: string): string;
{ The request that calls the method ("Class.Method") with the arguments. }
function LinkvaultCallText(const MethodName: string; const Args: array of string): string;

implementation

var
  Protocols: TStringList;

function ReadLinkvaultLine(Stream: TStream; out Line: string): Boolean;
var
  C: AnsiChar;
begin
  Line := '';
  Result := False;
  while Stream.Read(C, 1) = 1 do
  begin
    Result := True;
    if C = #10 then
      Exit;
    if C <> #13 then
      Line := Line + C;
  end;
end;

const
  BlockSize = 16384;

{ Appends Count bytes to the first Size of Text, whose length grows by doubling. }
procedure AppendBlock(var Text: string; var Size: Integer; const Block; Count: Integer);
begin
  if Count <= 0 then
    Exit;
  if Size + Count > Length(Text) then
    SetLength(Text, 2 * (Size + Count));
  Move(Block, Text[Size + 1], Count);
  Inc(Size, Count);
end;

function ReadLinkvaultStream(Stream: TStream): string;
var
  Block: array[0..BlockSize - 1] of AnsiChar;
  Count, Size: Integer;
begin
  Result := '';
  Size := 0;
  repeat
    Count := Stream.Read(Block, BlockSize);
    AppendBlock(Result, Size, Block, Count);
  until Count <= 0;
  SetLength(Result, Size);
end;

function LinkvaultAnswerLines(const Answer: string): TStringList;
var
  Stream: TStringStream;
  Line: string;
begin
  Result := TStringList.Create;
  Stream := TStringStream.Create(Answer);
  try
    while ReadLinkvaultLine(Stream, Line) and (Line <> '.') do
      Result.Add(Line);
  finally
    Stream.Free;
  end;
end;

function Waited(Milliseconds: Integer): string;
begin
  if Milliseconds mod 1000 = 0 then
    Result := Format('%d seconds', [Milliseconds div 1000])
  else
    Result := Format('%d milliseconds', [Milliseconds]);
end;

function ReadLinkvaultReply(Socket: TSocketStream; const Host: string; Port: Word): string;
var
  Block: array[0..BlockSize - 1] of AnsiChar;
  Count, Size: Integer;
begin
  Result := '';
  Size := 0;
  Socket.IOTimeout := LinkvaultAnswerTimeout;
  repeat
    Count := Socket.Read(Block, BlockSize);
    if Count < 0 then
    begin
      if (Socket.LastError = ESysEAGAIN) or (Socket.LastError = ESysEWOULDBLOCK) then
        raise ELinkvaultError.CreateFmt('The server at %s:%d gave no answer within %s', [Host, Port,
          Waited(LinkvaultAnswerTimeout)]);
      raise ELinkvaultError.CreateFmt('The answer of the server at %s:%d broke off (error %d)',
        [Host, Port, Socket.LastError]);
    end;
    AppendBlock(Result, Size, Block, Count);
  until Count = 0;
  SetLength(Result, Size);
end;

function CompleteLinkvaultAnswer(const Answer, Host: string; Port: Word): TStringList;
var
  Stream: TStringStream;
  Line: string;
  Ended: Boolean;
begin
  Result := TStringList.Create;
  Stream := TStringStream.Create(Answer);
  try
    Ended := False;
    while not Ended and ReadLinkvaultLine(Stream, Line) do
      if Line = '.' then
        Ended := True
      else
        Result.Add(Line);
  finally
    Stream.Free;
  end;
  if not Ended then
  begin
    Result.Free;
    raise ELinkvaultError.CreateFmt('The server at %s:%d ended the connection before its answer was complete',
      [Host, Port]);
  end;
end;

function EscapeLinkvaultText(const Text: string): string;
var
  From, Stop, Into: PChar;
  Size: Integer;
begin
  // Written in place, in time linear in the text: a server method's argument may be megabytes long.
  Size := Length(Text);
  From := PChar(Text);
  Stop := From + Length(Text);
  while From < Stop do
  begin
    if From^ in ['\', #9, #10, #13] then
      Inc(Size);
    Inc(From);
  end;
  SetLength(Result, Size);
  From := PChar(Text);
  Into := PChar(Result);
  while From < Stop do
  begin
    case From^ of
      '\', #9, #10, #13:
        begin
          Into^ := '\';
          Inc(Into);
          case From^ of
            '\': Into^ := '\';
            #9: Into^ := 't';
            #10: Into^ := 'n';
            #13: Into^ := 'r';
          end;
        end;
    else
      Into^ := From^;
    end;
    Inc(Into);
    Inc(From);
  end;
end;

function UnescapeLinkvaultText(const Text: string): string;
var
  From, Stop, Into: PChar;
begin
  SetLength(Result, Length(Text));
  From := PChar(Text);
  Stop := From + Length(Text);
  Into := PChar(Result);
  while From < Stop do
  begin
    if From^ <> '\' then
      Into^ := From^
    else
    begin
      Inc(From);
      if From = Stop then
        raise ELinkvaultError.Create('A text of the multi-tier driver ends in a lone backslash');
      case From^ of
        '\': Into^ := '\';
        't': Into^ := #9;
        'n': Into^ := #10;
        'r': Into^ := #13;
      else
        raise ELinkvaultError.CreateFmt('A text of the multi-tier driver escapes "%s", which it does not know', [From^]);
      end;
    end;
    Inc(Into);
    Inc(From);
  end;
  SetLength(Result, Into - PChar(Result));
end;

function LinkvaultCallText(const MethodName: string; const Args: array of string): string;
var
  Arg: string;
begin
  Result := LinkvaultCallRequest + ' ' + EscapeLinkvaultText(MethodName);
  for Arg in Args do
    Result := Result + #9 + EscapeLinkvaultText(Arg);
end;

function SocketTransport(const Host: string; Port: Word; const Request: string): TStringList;
var
  Socket: TInetSocket;
  Text: string;
begin
  Socket := TInetSocket.Create(Host, Port);
  try
    Text := Request + #10;
    Socket.WriteBuffer(PAnsiChar(Text)^, Length(Text));
    // The server ends the connection once it has answered.
    Result := CompleteLinkvaultAnswer(ReadLinkvaultReply(Socket, Host, Port), Host, Port);
  finally
    Socket.Free;
  end;
end;

procedure RegisterLinkvaultTransport(const Protocol: string; Transport: TLinkvaultTransport);
begin
  Protocols.AddObject(LowerCase(Protocol), TObject(@Transport));
end;

function LinkvaultRequest(const Protocol, Host: string; Port: Word; const Request: string): TStringList;
var
  Index: Integer;
  Name: string;
begin
  Name := LowerCase(Protocol);
  if Name = '' then
    Name := 'tcp/ip';
  Index := Protocols.IndexOf(Name);
  if Index < 0 then
    raise ELinkvaultError.CreateFmt('The multi-tier driver speaks no protocol %s', [Protocol]);
  try
    Result := TLinkvaultTransport(Pointer(Protocols.Objects[Index]))(Host, Port, Request);
  except
    on E: ESocketError do
      raise ELinkvaultError.CreateFmt('The server at %s:%d cannot be reached: %s', [Host, Port, E.Message]);
  end;
  if (Result.Count > 0) and (Copy(Result[0], 1, 6) = 'error ') then
  begin
    Name := Copy(Result[0], 7, MaxInt);
    Result.Free;
    raise ELinkvaultError.Create(Name);
  end;
end;

initialization
  Protocols := TStringList.Create;
  RegisterLinkvaultTransport('tcp/ip', SocketTransport);
finalization
  Protocols.Free;
end.
