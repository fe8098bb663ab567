#include <gmock/gmock.h>

#include "tests/compiler/Workshop.h"
#include "tests/support/Loopback.h"

// The multi-tier driver's line protocol, read by its server and its client, over many generated lines: what cannot
// be read is refused with the driver's error, and a client that sends a broken line stops no other.
namespace ormic {
namespace {

/// Runs the driver's own code over generated texts, then feeds its server broken connections on the loopback
/// interface; says "FAIL" with the escaped input for each fault, then "done" and their number.
constexpr char LinesProgram[] = R"(program Lines;
uses cthreads, SysUtils, Classes, ssockets, TabryCommon, LinkvaultServer;
type
  TEcho = class(TComponent)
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
  Failures: Integer = 0;
  Server: TLinkvaultServer;
  Port: Word;
procedure Fail(const What, Input: string);
begin
  Inc(Failures);
  if Failures <= 20 then
    WriteLn('FAIL ', What, ': ', EscapeLinkvaultText(Copy(Input, 1, 200)));
end;
function RandomText(MaxPieces: Integer): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Random(MaxPieces + 1) do
    if Random(4) = 0 then
      Result := Result + Chr(Random(256))
    else
      Result := Result + Pieces[Random(Length(Pieces))];
end;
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
function Connect: TInetSocket;
begin
  Result := TInetSocket.Create('127.0.0.1', Port);
end;
procedure Send(const Text: string);
var
  Socket: TInetSocket;
begin
  Socket := Connect;
  try
    if Text <> '' then
      Socket.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  finally
    Socket.Free;
  end;
end;
procedure Expect(const Request, Answer: string);
var
  Lines: TStringList;
begin
  try
    Lines := LinkvaultRequest('', '127.0.0.1', Port, Request);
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
var
  I: Integer;
  Text: string;
  Stalled: TInetSocket;
begin
  RandSeed := 20261229;
  Port := StrToInt(ParamStr(1));
  Server := TLinkvaultServer.Create(nil);
  Server.Port := Port;
  Server.RegisterServerClass(TEcho);
  for I := 1 to Rounds do
  begin
    Text := RandomText(12);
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
    Send(RandomText(8));
  Send(StringOfChar('x', 1 shl 20));
  Send(LinkvaultCallText('TEcho.Echo', [StringOfChar('y', 1 shl 20)]) + #10);
  Expect('methods', 'TEcho.Echo');
  // A client that never ends its line stops nobody else.
  Stalled := Connect;
  Text := 'call TEcho.Echo';
  Stalled.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  Expect(LinkvaultCallText('TEcho.Echo', ['a'#10'b', '\']), 'result 2|a\nb|\\');
  Stalled.Free;
  // A long line is read whole.
  Text := StringOfChar('z', 4 shl 20);
  Expect(LinkvaultCallText('TEcho.Echo', [Text]), 'result 1|' + Text);
  Server.Free;
  WriteLn('done ', Failures);
end.
)";

TEST_F(Workshop, TheLineProtocolRefusesWhatItCannotReadAndABrokenClientStopsNoOther) {
    Write("Lines.dpr", LinesProgram);
    const auto program = Compile("Lines.dpr");
    ASSERT_TRUE(program) << Join(Messages, "\n");
    TChildProcess running({.Arguments = {program->ExeFileName, std::to_string(FreePort())}});
    std::string said;
    // It stops by itself; a server that hangs on a broken client is stopped here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (said.find("done ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const auto output = running.Read(std::chrono::seconds(5));
        if (!output)
            break;
        said += *output;
    }
    running.Kill();
    EXPECT_THAT(said, testing::HasSubstr("done 0")) << "exit " << running.Wait(std::chrono::seconds(5)).value_or(-1);
}

}  // namespace
}  // namespace ormic
