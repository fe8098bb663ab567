/*
 * Builds and runs a Pascal program, held here as text, and judges Pagewell's request handling by
 * what that program prints. The program first calls the reading routines directly, 20000 rounds on
 * random text pieced together from fragments that matter to a parser, such as half an escape or a
 * boundary. It then runs the server on a thread of its own and talks to it over sockets. The port
 * is set before that thread starts, and AwaitServer comes before the first request. Finished is
 * set before the program halts, so an exception in the serving thread on the way out is not
 * reported as a fault.
 */
#include <gmock/gmock.h>

#include "tests/support/PascalServerCheck.h"

// How a web application reads its requests, over many generated ones: their fields come out as they were sent,
// what cannot be read is refused with a clear status, and a client that sends a broken request, or holds its
// connection without finishing its request, stops no other.
namespace quenmar {
namespace {

/// Runs Pagewell's own reading over generated requests, then feeds the program's server broken, large and
/// unfinished requests on the loopback interface; says "FAIL" with the input for each fault, then "done" and their
/// number.
constexpr char RequestsProgram[] = R"(program Requests;
uses SysUtils, Classes, Math, ssockets, HTTPApp, ReqMulti, PagewellApp, PagewellServer, ServerCheck;
const
  Pieces: array[0..13] of string = ('%', '%4', '%41', '%zz', '+', '&', '=', '--B', #13#10, #13#10#13#10, '"',
    'name="', 'filename="', 'Gr'#$C3#$BC'n');
  HeadPieces: array[0..9] of string = ('GET', 'POST', ' ', '/', 'HTTP/1.1', 'HTTP/1.0', #13#10, ':',
    'Content-Length', 'Transfer-Encoding');
  Rounds = 20000;
var
  Finished: Boolean = False;
function RandomName: string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to Random(6) do
    Result := Result + Chr(Ord('a') + Random(26));
end;
procedure CheckDecoding(const Text: string);
var
  Fields: TStringList;
begin
  if HTTPDecode(HTTPEncode(Text)) <> Text then
    Fail('an encoded text comes back changed', Text);
  Fields := TStringList.Create;
  try
    try
      HTTPDecode(Text);
      ExtractQueryFields(Text, Fields);
      ExtractMultipartFields('multipart/form-data; boundary=B', Text, Fields);
      ExtractMultipartFields('multipart/form-data; boundary=' + Text, Text, Fields);
      TWebRequest.Create('POST', Text, Text, 'application/x-www-form-urlencoded', Text, '', '').Free;
    except
      on E: Exception do Fail('reading raised ' + E.ClassName, Text);
    end;
  finally
    Fields.Free;
  end;
end;
{ A head is read or refused with a status, whatever it holds; one of random fields reads back as sent. }
procedure CheckHead(const Text: string);
var
  Head: THTTPRequestHead;
  Name, Value, Sent: string;
begin
  try
    Head := ParseRequestHead(Text);
    Head.Fields.Free;
  except
    on EHTTPRequestError do ;
    on E: Exception do Fail('reading a head raised ' + E.ClassName, Text);
  end;
  if FindHeadEnd(Text + #13#10#13#10, Length(Text) + 4, 1) = 0 then
    Fail('the end of a head is not found', Text);
  Name := RandomName;
  Value := StringReplace(StringReplace(StringReplace(RandomText(Pieces, 4), #13, '', [rfReplaceAll]), #10, '',
    [rfReplaceAll]), #0, '', [rfReplaceAll]);
  Sent := 'GET /a%20b?q=' + HTTPEncode(Value) + ' HTTP/1.1'#13#10 + Name + ': ' + Value + #13#10#13#10;
  try
    Head := ParseRequestHead(Sent);
    try
      if (Head.Method <> 'GET') or (Head.Path <> '/a b') or (HTTPDecode(Head.Query) <> 'q=' + Value) or
          (Head.Fields.Values[Name] <> Trim(Value)) then
        Fail('a head reads back changed', Sent);
    finally
      Head.Fields.Free;
    end;
  except
    on E: Exception do Fail('a sound head is refused: ' + E.Message, Sent);
  end;
end;
{ A form of random fields sent both ways, as a query and as multipart content, reads back the same. }
procedure CheckFields;
var
  Names, Values: array of string;
  Query, Content: string;
  Fields: TStringList;
  I: Integer;
begin
  SetLength(Names, Random(5));
  SetLength(Values, Length(Names));
  Query := '';
  Content := '';
  for I := 0 to High(Names) do
  begin
    Names[I] := RandomName;
    Values[I] := RandomText(Pieces, 6);
    while Pos('--', Values[I]) > 0 do
      Values[I] := StringReplace(Values[I], '--', '-', [rfReplaceAll]);
    if I > 0 then
      Query := Query + '&';
    Query := Query + HTTPEncode(Names[I]) + '=' + HTTPEncode(Values[I]);
    Content := Content + '--B'#13#10'Content-Disposition: form-data; name="' + Names[I] + '"'#13#10#13#10 +
      Values[I] + #13#10;
  end;
  Content := Content + '--B--'#13#10;
  Fields := TStringList.Create;
  try
    ExtractQueryFields(Query, Fields);
    for I := 0 to High(Names) do
      if (I >= Fields.Count) or (Fields[I] <> Names[I] + '=' + Values[I]) then
        Fail('a query field comes back changed', Query);
    Fields.Clear;
    ExtractMultipartFields('multipart/form-data; boundary=B', Content, Fields);
    if Fields.Count <> Length(Names) then
      Fail('multipart fields are lost', Content);
    for I := 0 to Fields.Count - 1 do
      if (I > High(Names)) or (Fields[I] <> Names[I] + '=' + Values[I]) then
        Fail('a multipart field comes back changed', Content);
  finally
    Fields.Free;
  end;
end;
{ A request of many small parts is read part by part, not copied again for each. }
procedure CheckManyParts;
const
  Count = 200000;
  Part = '--B'#13#10'Content-Disposition: form-data; name="f"'#13#10#13#10'v'#13#10;
var
  Content: string;
  Fields: TStringList;
  I: Integer;
begin
  SetLength(Content, Count * Length(Part));
  for I := 0 to Count - 1 do
    Move(Part[1], Content[I * Length(Part) + 1], Length(Part));
  Content := Content + '--B--'#13#10;
  Fields := TStringList.Create;
  try
    ExtractMultipartFields('multipart/form-data; boundary=B', Content, Fields);
    if Fields.Count <> Count then
      Fail('parts of a long request are lost', IntToStr(Fields.Count));
    Fields.Clear;
    ExtractQueryFields(StringReplace(Content, #13#10, '&', [rfReplaceAll]), Fields);
  finally
    Fields.Free;
  end;
end;
type
  TServing = class(TThread)
  protected
    procedure Execute; override;
  end;
procedure TServing.Execute;
begin
  try
    Application.Run;
  except
    on E: Exception do
      if not Finished then
        Fail('the server stopped: ' + E.ClassName, E.Message);
  end;
end;
function Status(const Answer: string): string;
begin
  Result := Copy(Answer, 10, 3);
end;
procedure ExpectPage(const Why: string);
begin
  if Copy(Exchange('GET /nothing HTTP/1.0'#13#10#13#10), 1, 12) <> 'HTTP/1.1 404' then
    Fail('no page is served ' + Why, '');
end;
function Holding(const Text: string): TInetSocket;
begin
  Result := Connect;
  if Text <> '' then
    Result.WriteBuffer(PAnsiChar(Text)^, Length(Text));
end;
const
  Big = 'GET /nothing HTTP/1.1'#13#10'Host: 127.0.0.1'#13#10'X-Big: ';
  { Requests that the server refuses with the status, before reading what it does not need. }
  Refused: array[0..7] of record Request, Status: string; end = (
    (Request: 'GET / HTTP/1.0'#13#10'Content-Length: 99999999999'#13#10#13#10; Status: '413'),
    (Request: 'POST / HTTP/1.0'#13#10'Content-Length: 33554433'#13#10#13#10; Status: '413'),
    (Request: 'GET / HTTP/1.0'#13#10'Content-Length: -5'#13#10#13#10; Status: '400'),
    (Request: 'GET / HTTP/1.0'#13#10'Content-Length: 5'#13#10'Content-Length: 6'#13#10#13#10; Status: '400'),
    (Request: 'POST / HTTP/1.1'#13#10'Transfer-Encoding: chunked'#13#10#13#10'5'#13#10; Status: '501'),
    (Request: 'GET / HTTP/2.0'#13#10#13#10; Status: '505'),
    (Request: 'GET'#13#10#13#10; Status: '400'),
    (Request: 'GET / HTTP/1.0'#13#10': nameless'#13#10#13#10; Status: '400'));
var
  I: Integer;
  Idle, Stalled, Midway: TInetSocket;
  Text, Body, Answer: string;
begin
  RandSeed := 20261229;
  for I := 1 to Rounds do
  begin
    CheckDecoding(RandomText(Pieces, 12));
    CheckFields;
    CheckHead(RandomText(HeadPieces, 12));
  end;
  CheckManyParts;

  Application.Port := Port;
  TServing.Create(False);
  AwaitServer;
  ExpectPage('at first');
  for I := 1 to 100 do
    Send(RandomText(Pieces, 10));
  Send('POST / HTTP/1.0'#13#10'Content-Length: 10'#13#10#13#10'abc');
  Send('POST / HTTP/1.0'#13#10'Content-Type: multipart/form-data; boundary='#13#10'Content-Length: 3'#13#10#13#10'abc');
  ExpectPage('after broken requests');
  for I := 0 to High(Refused) do
  begin
    Answer := Exchange(Refused[I].Request);
    if Status(Answer) <> Refused[I].Status then
      Fail('the answer is not ' + Refused[I].Status + ' but ' + Copy(Answer, 1, 40), Refused[I].Request);
  end;
  // Large heads and bodies within the limits are read whole; a head over them is refused, a huge one too.
  if Status(Exchange(Big + StringOfChar('h', 60000) + #13#10#13#10)) <> '404' then
    Fail('a head of 60 KB is not read', '');
  Text := StringOfChar('b', 1 shl 20);
  if Status(Exchange('POST /nothing HTTP/1.0'#13#10'Content-Length: ' + IntToStr(Length(Text)) + #13#10#13#10 +
      Text)) <> '404' then
    Fail('a body of a megabyte is not read', '');
  // A client that waits to be told to send its body is told so.
  Idle := Holding('POST /nothing HTTP/1.1'#13#10'Expect: 100-continue'#13#10'Content-Length: 1'#13#10#13#10);
  SetLength(Text, 25);
  SetLength(Text, Max(0, Idle.Read(Text[1], 25)));
  Body := 'b';
  Idle.WriteBuffer(Body[1], 1);
  SetLength(Answer, 12);
  SetLength(Answer, Max(0, Idle.Read(Answer[1], 12)));
  if (Text <> 'HTTP/1.1 100 Continue'#13#10#13#10) or (Answer <> 'HTTP/1.1 404') then
    Fail('a client that waits to send its body is not told to', Text + Answer);
  Idle.Free;
  if Status(Exchange(Big + StringOfChar('h', 100000) + #13#10#13#10)) <> '431' then
    Fail('a head of 100 KB is not refused', '');
  if Status(Exchange(Big + StringOfChar('h', 20 shl 20) + #13#10#13#10)) <> '431' then
    Fail('a head of 20 MB is not refused', '');
  // Clients that send nothing, or stop in the middle of their head, keep nobody else waiting.
  Idle := Holding('');
  Stalled := Holding('GET / HTTP/1.0'#13#10);
  Midway := Holding(Big + StringOfChar('h', 40000));
  ExpectPage('while clients hold their connections');
  if not (StillHeld(Idle) and StillHeld(Stalled) and StillHeld(Midway)) then
    Fail('a client was served only once the server gave up on one that holds its connection', '');
  // Until their time runs out: one that began its request is told so.
  SetLength(Text, 64);
  SetLength(Text, Max(0, Stalled.Read(Text[1], 64)));
  if Status(Text) <> '408' then
    Fail('a client that stops in the middle of its request is not told its time ran out', Text);
  Idle.Free;
  Stalled.Free;
  Midway.Free;
  Finished := True;
  Done;
  Halt(0);
end.
)";

// The generated values are trimmed to what each format can carry, or sound input would be reported
// as a fault. Multipart values have "--" reduced to "-", because a line break followed by --B
// inside a value would end its part. Header values lose their line breaks, which would end the
// field, and are compared trimmed, while the same value in the query must come back exact. The
// random seed is fixed, so a failing input turns up again in the next run. The form of 200000
// parts has no time limit of its own: copying the rest for each part would show as a very slow
// run.
TEST(RequestReading, FieldsComeOutAsSentAndABrokenOrSilentClientStopsNoOther) {
    // The server part depends on its order. Broken requests go first, and a plain page must still
    // be served after them. Status() reads three characters from the tenth on, so "HTTP/1.1 404"
    // gives 404, which here means that the request was read whole and merely named no page. A head
    // with 60000 filler characters gets that far, one with 100000 gets 431. Three clients then
    // hold their connections, and StillHeld is asked right after another client got its page:
    // otherwise that page might have come only once the server had dropped them. The read on
    // Stalled then waits for the 408.
    const auto check = RunServerCheck(RequestsProgram, {"pagewell"});
    // Ends the test when the program could not be built: nothing has run then, so looking for its
    // closing line would add a second, misleading failure. The output is printed with the failure,
    // since it is what there is to tell why the build failed.
    ASSERT_TRUE(check.Built) << check.Output;
    // The closing line carries the number of faults, and 0 is the only number that fits, as a
    // count such as 10 reads "done 1" at that place. The line is written at the very end, so a
    // program that stops or crashes halfway fails here too, even if it reported no fault before.
    // On a mismatch the matcher prints the whole output, and with it each FAIL line and the input
    // that caused it, which is the place to start looking.
    EXPECT_THAT(check.Output, testing::HasSubstr("done 0"));
}

}  // namespace
}  // namespace quenmar
