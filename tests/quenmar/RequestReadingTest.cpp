#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "tests/support/Loopback.h"

// How a web application reads its requests, over many generated ones: their fields come out as they were sent,
// what cannot be read is refused, and a client that sends a broken request stops no other.
namespace quenmar {
namespace {

/// Runs Pagewell's own reading over generated requests, then feeds the program's server broken requests on the
/// loopback interface; says "FAIL" with the input for each fault, then "done" and their number.
constexpr char RequestsProgram[] = R"(program Requests;
uses SysUtils, Classes, ssockets, HTTPApp, ReqMulti, PagewellApp;
const
  Pieces: array[0..13] of string = ('%', '%4', '%41', '%zz', '+', '&', '=', '--B', #13#10, #13#10#13#10, '"',
    'name="', 'filename="', 'Gr'#$C3#$BC'n');
  Rounds = 20000;
var
  Failures: Integer = 0;
  Port: Word;
procedure Fail(const What, Input: string);
begin
  Inc(Failures);
  if Failures <= 20 then
    WriteLn('FAIL ', What, ': ', HTTPEncode(Copy(Input, 1, 200)));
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
    Values[I] := RandomText(6);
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
    begin
      WriteLn('FAIL the server stopped: ', E.ClassName, ' ', E.Message);
      Flush(Output);
    end;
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
function Ask(const Request: string): string;
var
  Socket: TInetSocket;
  Buffer: array[0..4095] of Char;
  Count: Integer;
  Piece: string;
begin
  Result := '';
  Socket := Connect;
  try
    Socket.WriteBuffer(PAnsiChar(Request)^, Length(Request));
    repeat
      Count := Socket.Read(Buffer, SizeOf(Buffer));
      if Count > 0 then
      begin
        SetString(Piece, PChar(@Buffer[0]), Count);
        Result := Result + Piece;
      end;
    until Count <= 0;
  finally
    Socket.Free;
  end;
end;
procedure ExpectPage(const Why: string);
begin
  if Copy(Ask('GET /nothing HTTP/1.0'#13#10#13#10), 1, 12) <> 'HTTP/1.1 404' then
    Fail('no page is served ' + Why, '');
end;
var
  I: Integer;
  Stalled: TInetSocket;
  Text: string;
begin
  RandSeed := 20261229;
  Port := StrToInt(ParamStr(1));
  for I := 1 to Rounds do
  begin
    CheckDecoding(RandomText(12));
    CheckFields;
  end;
  CheckManyParts;

  Application.Port := Port;
  TServing.Create(False);
  repeat
    Sleep(20);
    try
      Connect.Free;
      Break;
    except
      on ESocketError do ;
    end;
  until False;
  ExpectPage('at first');
  for I := 1 to 100 do
    Send(RandomText(10));
  Send('GET / HTTP/1.0'#13#10'Content-Length: -5'#13#10#13#10);
  Send('POST / HTTP/1.0'#13#10'Content-Length: 10'#13#10#13#10'abc');
  Send('POST / HTTP/1.0'#13#10'Content-Type: multipart/form-data; boundary='#13#10'Content-Length: 3'#13#10#13#10'abc');
  ExpectPage('after broken requests');
  // A client that never ends its request stops nobody else.
  Stalled := Connect;
  Text := 'GET / HTTP/1.0'#13#10;
  Stalled.WriteBuffer(PAnsiChar(Text)^, Length(Text));
  ExpectPage('while a client stalls');
  Stalled.Free;
  WriteLn('done ', Failures);
  Flush(Output);
  Halt(0);
end.
)";

TEST(RequestReading, FieldsComeOutAsSentAndABrokenClientStopsNoOther) {
    TTempDirectory folder;
    WriteFile(folder / "Requests.dpr", RequestsProgram);
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    ForceDirectories(folder / "units");
    const auto build =
        RunProcess({.Arguments = {"fpc", "-Sd", "-Cg", "-v0we", "-l-", "-Fu" + JoinPath(libraries, "pagewell"),
                                  "-Facthreads,cwstring", "-FU" + (folder / "units"), "Requests.dpr"},
                    .Directory = folder.Path()});
    ASSERT_EQ(build.ExitCode, 0) << build.Output;

    TChildProcess running({.Arguments = {folder / "Requests", std::to_string(FreePort())}});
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
}  // namespace quenmar
