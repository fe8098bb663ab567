#include <gmock/gmock.h>

#include "tests/support/PascalServerCheck.h"

// The multi-tier driver's line protocol, read by its server and its client, over many generated lines: what cannot
// be read is refused with the driver's error, and a client that sends a broken line, a line too long, or holds its
// connection without ending its line, stops no other; a server that answers nothing, or leaves in the middle of its
// answer, gives its client a clear error. The server answers the same requests posted over HTTP, under the same
// limits.
namespace ormic {
namespace {

/// Runs the driver's own code over generated texts, then feeds its server broken connections on the loopback
/// interface; says "FAIL" with the escaped input for each fault, then "done" and their number.
constexpr char LinesProgram[] = R"(program Lines;
uses SysUtils, Classes, BaseUnix, sockets, ssockets, TabryCommon, LinkvaultHTTPLayer, LinkvaultServer, ServerCheck;
type
  {$M+}
  IEcho = interface ['{3E1F6A52-8C0D-4F4B-B2D7-5A9C1E7F0B01}']
    function Echo(const Args: array of string): string;
  end;
  {$M-}
  TEcho = class(TComponent, IEcho)
  published
    function Echo(const Args: array of string): string;
  end;
function TEcho.Echo(const Args: array of string): string;
var
  Arg: string;
begin
  Result := IntToStr(Length(Args));
  for Arg in Args do
    Result := Result + '|' + Arg;
end;
const
  Pieces: array[0..14] of string = ('\', 't', 'n', 'r', '\\', #9, #10, #13, '.', 'call ', 'methods', 'TEcho.Echo',
    'error ', 'Gr'#$C3#$BC'n', ' ');
  Rounds = 20000;
var
  Server: TLinkvaultServer;
function OneLine(const Text: string): Boolean;
begin
  Result := (Pos(#10, Text) = 0) and (Pos(#13, Text) = 0);
end;
procedure CheckEscaping(const Text: string);
var
  Escaped: string;
begin
  Escaped := EscapeLinkvaultText(Text);
  if not OneLine(Escaped) or (Pos(#9, Escaped) > 0) then
    Fail('escaped text spans lines or fields', Text);
  if UnescapeLinkvaultText(Escaped) <> Text then
    Fail('escaped text comes back changed', Text);
  try
    UnescapeLinkvaultText(Text);
  except
    on ELinkvaultError do ;
    on E: Exception do Fail('unescaping raised ' + E.ClassName, Text);
  end;
end;
procedure CheckLines(const Text: string);
var
  Stream: TStringStream;
  Line, Read, Expected: string;
begin
  Stream := TStringStream.Create(Text);
  try
    Read := '';
    while ReadLinkvaultLine(Stream, Line) do
      Read := Read + Line + #10;
  finally
    Stream.Free;
  end;
  Expected := Text;
  if (Expected <> '') and (Expected[Length(Expected)] <> #10) then
    Expected := Expected + #10;
  Expected := StringReplace(Expected, #13, '', [rfReplaceAll]);
  if Read <> Expected then
    Fail('lines read differ from those sent', Text);
end;
procedure CheckAnswer(const Request: string);
var
  Lines: TStringList;
  I: Integer;
begin
  try
    Lines := Server.Answer(Request);
  except
    on E: Exception do
    begin
      Fail('answering raised ' + E.ClassName, Request);
      Exit;
    end;
  end;
  try
    for I := 0 to Lines.Count - 1 do
      if not OneLine(Lines[I]) then
        Fail('an answer spans lines', Request);
    if not SameText(Trim(Request), 'methods') and ((Lines.Count <> 1) or
        ((Copy(Lines[0], 1, 7) <> 'result ') and (Copy(Lines[0], 1, 6) <> 'error '))) then
      Fail('an answer is no result and no error', Request);
  finally
    Lines.Free;
  end;
end;
procedure ExpectOver(const Protocol, Request, Answer: string);
var
  Lines: TStringList;
begin
  try
    Lines := LinkvaultRequest(Protocol, '127.0.0.1', Port, Request);
    try
      if Trim(Lines.Text) <> Answer then
        Fail('the server answered ' + Trim(Lines.Text), Request);
    finally
      Lines.Free;
    end;
  except
    on E: Exception do Fail('the request failed: ' + E.Message, Request);
  end;
end;
procedure Expect(const Request, Answer: string);
begin
  ExpectOver('', Request, Answer);
end;
{ The server answers the request over HTTP with the status, and says why in the answer's body. }
procedure ExpectRefusal(const Request, Status: string);
var
  Answer: string;
begin
  Answer := Exchange(Request);
  if Copy(Answer, 1, Length(Status)) <> Status then
    Fail('the server answered ' + Copy(Answer, 1, 60) + ', not ' + Status + ', to', Request)
  else if Pos(#13#10#13#10'error ', Answer) = 0 then
    Fail('a refusal says not why', Answer);
end;
{ A socket listening on a port of its own, which Where gets: the system takes connections on it at once. }
function Listening(out Where: Word): LongInt;
var
  Address: TInetSockAddr;
  Size: TSockLen;
begin
  Result := fpSocket(AF_INET, SOCK_STREAM, 0);
  FillChar(Address, SizeOf(Address), 0);
  Address.sin_family := AF_INET;
  Address.sin_addr.s_addr := htonl($7F000001);
  fpBind(Result, @Address, SizeOf(Address));
  fpListen(Result, 8);
  Size := SizeOf(Address);
  fpGetSockName(Result, @Address, @Size);
  Where := ntohs(Address.sin_port);
end;
type
  { Takes one client, reads its request, sends the start of an answer and leaves. }
  TBreakingOff = class(TThread)
  private
    FListener: LongInt;
    FStart: string;
  protected
    procedure Execute; override;
  public
    constructor Create(Listener: LongInt; const Start: string);
  end;
constructor TBreakingOff.Create(Listener: LongInt; const Start: string);
begin
  FListener := Listener;
  FStart := Start;
  inherited Create(False);
end;
procedure TBreakingOff.Execute;
var
  Client: LongInt;
  Block: array[0..4095] of Byte;
begin
  Client := fpAccept(FListener, nil, nil);
  fpRecv(Client, @Block, SizeOf(Block), 0);
  fpSend(Client, PAnsiChar(FStart), Length(FStart), 0);
  fpShutdown(Client, SHUT_WR);
  CloseSocket(Client);
end;
{ The request to the server at Where fails with an error that says Wanted. }
procedure ExpectError(const Protocol: string; Where: Word; const Wanted: string);
begin
  try
    LinkvaultRequest(Protocol, '127.0.0.1', Where, 'methods').Free;
    Fail('a request came back without its answer', Protocol);
  except
    on E: ELinkvaultError do
      if Pos(Wanted, E.Message) = 0 then
        Fail('the request failed with "' + E.Message + '", not', Wanted);
    on E: Exception do Fail('the request raised ' + E.ClassName + ': ' + E.Message, Protocol);
  end;
end;
procedure CheckSilentServers;
var
  Silent, Breaking: LongInt;
  Where, Other: Word;
  Breaker: TBreakingOff;
  Protocol: string;
begin
  LinkvaultAnswerTimeout := 300;
  Silent := Listening(Where);
  for Protocol in ['tcp/ip', 'http'] do
    ExpectError(Protocol, Where, Format('The server at 127.0.0.1:%d gave no answer within 300 milliseconds',
      [Where]));
  CloseSocket(Silent);
  Breaking := Listening(Other);
  Breaker := TBreakingOff.Create(Breaking, 'TEcho.Echo'#10);
  ExpectError('', Other, 'ended the connection before its answer was complete');
  Breaker.WaitFor;
  Breaker.Free;
  Breaker := TBreakingOff.Create(Breaking, 'HTTP/1.0 200 OK'#13#10#13#10'TEcho.Echo'#10);
  ExpectError('http', Other, 'ended the connection before its answer was complete');
  Breaker.WaitFor;
  Breaker.Free;
  CloseSocket(Breaking);
  LinkvaultAnswerTimeout := 30000;
end;
type
  { Sends a line of its own over a connection of its own, and keeps the answer. }
  TSending = class(TThread)
  private
    FLine: string;
  protected
    procedure Execute; override;
  public
    Answer: string;
    constructor Create(const Line: string);
  end;
constructor TSending.Create(const Line: string);
begin
  FLine := Line;
  inherited Create(False);
end;
procedure TSending.Execute;
begin
  Answer := Exchange(FLine);
end;
{ A client of CommunicationProtocol=http is answered as one of the line protocol is, under the same limits; what the
  server refuses gets a clear 4xx answer, and clients that hold their connections, or send a head of 20 MB, keep
  nobody else waiting. }
procedure CheckHTTP;
const
  Head = 'POST /linkvault HTTP/1.0'#13#10;
var
  I: Integer;
  Text: string;
  Idle, Stalled: TInetSocket;
  Huge: TSending;
  Start: QWord;
begin
  ExpectOver('http', 'methods', 'TEcho.Echo');
  ExpectOver('http', LinkvaultCallText('TEcho.Echo', ['a'#10'b', '\', '']), 'result 3|a\nb|\\|');
  Text := Exchange('POST /linkvault HTTP/1.1'#13#10'Host: here'#13#10'Content-Length: 9'#13#10#13#10'methods'#13#10);
  if (Copy(Text, 1, 15) <> 'HTTP/1.0 200 OK') or (Copy(Text, Length(Text) - 13, 14) <> #10'TEcho.Echo'#10'.'#10) then
    Fail('a request of HTTP/1.1 is answered', Text);
  ExpectRefusal('GET /linkvault HTTP/1.0'#13#10#13#10, 'HTTP/1.0 405 Method Not Allowed');
  ExpectRefusal('POST /other HTTP/1.0'#13#10'Content-Length: 7'#13#10#13#10'methods', 'HTTP/1.0 404 Not Found');
  ExpectRefusal(Head + #13#10'methods', 'HTTP/1.0 411 Length Required');
  ExpectRefusal(Head + 'Content-Length: seven'#13#10#13#10'methods', 'HTTP/1.0 400 Bad Request');
  ExpectRefusal(Head + 'Transfer-Encoding: chunked'#13#10#13#10'7'#13#10'methods'#13#10'0'#13#10#13#10,
    'HTTP/1.0 501 Not Implemented');
  ExpectRefusal('POST /linkvault HTTP/2.0'#13#10#13#10, 'HTTP/1.0 505 HTTP Version Not Supported');
  // A body longer than the server reads is refused from its length, before it comes.
  ExpectRefusal(Head + Format('Content-Length: %d'#13#10#13#10, [LinkvaultMaxRequestLength + 1]),
    'HTTP/1.0 413 Payload Too Large');
  // Through the client, a refusal is the server's error.
  try
    LinkvaultRequest('http', '127.0.0.1', Port, StringOfChar('q', LinkvaultMaxRequestLength + 1)).Free;
    Fail('a request too long was answered', '');
  except
    on E: ELinkvaultError do
      if Pos('The request is longer than the', E.Message) <> 1 then
        Fail('a request too long failed with', E.Message);
    on E: Exception do Fail('a request too long raised ' + E.ClassName, E.Message);
  end;
  Idle := Connect;
  Idle.WriteBuffer(PAnsiChar(Head)^, Length(Head));
  Stalled := Connect;
  Text := Head + 'Content-Length: 100'#13#10#13#10'call TEcho.Echo';
  Stalled.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  Huge := TSending.Create(Head + 'X-Filler: ' + StringOfChar('h', 20 shl 20) + #13#10#13#10);
  for I := 1 to 5 do
  begin
    Start := GetTickCount64;
    ExpectOver('http', LinkvaultCallText('TEcho.Echo', ['x']), 'result 1|x');
    if GetTickCount64 - Start >= 1000 then
      Fail('a client over HTTP waited for its answer, in milliseconds', IntToStr(GetTickCount64 - Start));
  end;
  if not (StillHeld(Idle) and StillHeld(Stalled)) then
    Fail('a client over HTTP was answered only once the server gave up on one that holds its connection', '');
  Huge.WaitFor;
  if Copy(Huge.Answer, 1, 45) <> 'HTTP/1.0 431 Request Header Fields Too Large'#13 then
    Fail('a head of 20 MB is not refused', Copy(Huge.Answer, 1, 80));
  Huge.Free;
  Idle.Free;
  Stalled.Free;
  // A long body is read whole.
  Text := StringOfChar('z', 4 shl 20);
  ExpectOver('http', LinkvaultCallText('TEcho.Echo', [Text]), 'result 1|' + Text);
end;
var
  I: Integer;
  Text: string;
  Idle, Stalled: TInetSocket;
  Huge: TSending;
  Start: QWord;
begin
  RandSeed := 20261229;
  Server := TLinkvaultServer.Create(nil);
  Server.Port := Port;
  Server.RegisterServerClass(TEcho, TypeInfo(IEcho));
  for I := 1 to Rounds do
  begin
    Text := RandomText(Pieces, 12);
    CheckEscaping(Text);
    CheckLines(Text);
    Text := StringReplace(StringReplace(Text, #10, '', [rfReplaceAll]), #13, '', [rfReplaceAll]);
    if Random(2) = 0 then
      Text := 'call ' + Text;
    CheckAnswer(Text);
  end;

  Server.Active := True;
  // Connections that end without a line, or before reading their answer.
  for I := 1 to 200 do
    Send(RandomText(Pieces, 8));
  Send(StringOfChar('x', 1 shl 20));
  Send(LinkvaultCallText('TEcho.Echo', [StringOfChar('y', 1 shl 20)]) + #10);
  Expect('methods', 'TEcho.Echo');
  // Clients that send nothing, never end their line, send one longer than the server reads, or call a method with
  // an argument of 2 MB, keep nobody else waiting: the others are answered within a second, where a server that
  // waited for any of them would wait for ever, however busy the machine. The line too long is refused, and the
  // refusal reaches its client.
  Send(LinkvaultCallText('TEcho.Echo', [StringOfChar(#9, 2 shl 20)]) + #10);
  Idle := Connect;
  Stalled := Connect;
  Text := 'call TEcho.Echo';
  Stalled.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  Huge := TSending.Create(StringOfChar('z', LinkvaultMaxRequestLength + 1) + #10);
  for I := 1 to 5 do
  begin
    Start := GetTickCount64;
    Expect(LinkvaultCallText('TEcho.Echo', ['a'#10'b', '\']), 'result 2|a\nb|\\');
    if GetTickCount64 - Start >= 1000 then
      Fail('a client waited for its answer, in milliseconds', IntToStr(GetTickCount64 - Start));
  end;
  if not (StillHeld(Idle) and StillHeld(Stalled)) then
    Fail('a client was answered only once the server gave up on one that holds its connection', '');
  Huge.WaitFor;
  if Copy(Huge.Answer, 1, 33) <> 'error The request is longer than ' then
    Fail('a line too long is not refused', Copy(Huge.Answer, 1, 80));
  Huge.Free;
  Idle.Free;
  Stalled.Free;
  // A long line is read whole.
  Text := StringOfChar('z', 4 shl 20);
  Expect(LinkvaultCallText('TEcho.Echo', [Text]), 'result 1|' + Text);
  Expect('methods', 'TEcho.Echo');
  CheckHTTP;
  Server.Free;
  CheckSilentServers;
  Done;
end.
)";

TEST(LinkvaultLines, TheLineProtocolRefusesWhatItCannotReadAndABrokenOrSilentClientStopsNoOther) {
    const auto check = RunServerCheck(LinesProgram, {"pagewell", "datavell"});
    ASSERT_TRUE(check.Built) << check.Output;
    EXPECT_THAT(check.Output, testing::HasSubstr("done 0"));
}

}  // namespace
}  // namespace ormic
