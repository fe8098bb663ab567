/*
 * Compiles two Pascal programs, starts one as a server process and runs the other against it, then
 * compares the client's whole output. The steps depend on each other: the server has to be
 * listening before its methods can be listed, the list is what the ServerProxy unit is generated
 * from, and the client program uses that unit, so it can be compiled only afterwards. One server
 * process answers both client runs, one for each protocol. The server lives as long as its input
 * pipe is open, and closing the pipe is how the test ends it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "fennick/LinkvaultProxyWriter.h"
#include "tests/compiler/Workshop.h"
#include "tests/support/Loopback.h"

// A program calls the methods of an application server through the client classes generated for that server.
namespace ormic {
namespace {

// The port is the first argument. "listening" is written after Active is set and flushed at once,
// because output to a pipe is otherwise held back while ReadLn blocks, and the test would wait in
// vain. Concat puts the number of arguments first, so that an empty list ("0") differs from a list
// of one empty string ("1[]"). Count, with its var Integer, and ButtonClick, which the interface
// does not name, exist to be refused. The message of Fail holds a line feed, which must not break
// the answer.
constexpr char ServerProgram[] = R"(program Server;
uses cthreads, SysUtils, Classes, LinkvaultServer;
type
  {$M+}
  IServerMethods1 = interface ['{7D0B0E1A-3C55-4B7E-9A51-2E60F1C0A001}']
    function Concat(const Args: array of string): string;
    function ReverseString(const Args: array of string): string;
    function Count(var Total: Integer): string;
    function Fail(const Args: array of string): string;
  end;
  {$M-}
  TServerMethods1 = class(TComponent, IServerMethods1)
  published
    function Concat(const Args: array of string): string;
    function ReverseString(const Args: array of string): string;
    function Count(var Total: Integer): string;
    function Fail(const Args: array of string): string;
    procedure ButtonClick(Sender: TObject);
  end;
function TServerMethods1.Concat(const Args: array of string): string;
var
  Arg: string;
begin
  Result := IntToStr(Length(Args));
  for Arg in Args do
    Result := Result + '[' + Arg + ']';
end;
function TServerMethods1.ReverseString(const Args: array of string): string;
var
  I: Integer;
begin
  Result := '';
  for I := Length(Args[0]) downto 1 do
    Result := Result + Args[0][I];
end;
function TServerMethods1.Fail(const Args: array of string): string;
begin
  raise Exception.CreateFmt('No stock of %s'#10'left', [Args[0]]);
end;
function TServerMethods1.Count(var Total: Integer): string;
begin
  Total := 1;
  Result := '';
end;
procedure TServerMethods1.ButtonClick(Sender: TObject);
begin
  WriteLn('clicked');
end;
var
  Server: TLinkvaultServer;
begin
  Server := TLinkvaultServer.Create(nil);
  Server.Port := StrToInt(ParamStr(1));
  Server.RegisterServerClass(TServerMethods1, TypeInfo(IServerMethods1));
  Server.Active := True;
  WriteLn('listening');
  Flush(Output);
  // It serves until its input ends.
  ReadLn;
  Server.Free;
end.
)";

constexpr char ClientProgram[] = R"(program Client;
uses SysUtils, Classes, DB, FmtBCD, SqlData, LinkvaultDriver, LinkvaultHTTPLayer, SqliteDriver, ServerProxy;
const
  Refused: array[0..2] of string = ('TServerMethods1.Free', 'TServerMethods1.ButtonClick', 'TServerMethods1.Count');
var
  Connection, Lite: TSQLConnection;
  Client: TServerMethods1Client;
  Method: TSqlServerMethod;
  Name: string;
begin
  Connection := TSQLConnection.Create(nil);
  Connection.DriverName := 'Linkvault';
  Connection.Params.Values['HostName'] := '127.0.0.1';
  Connection.Params.Values['Port'] := ParamStr(1);
  Connection.Params.Values['CommunicationProtocol'] := ParamStr(3);
  Client := TServerMethods1Client.Create(Connection);
  WriteLn(Client.ReverseString(['stressed']));
  WriteLn(Client.Concat(['a b', 'tab'#9'and\', '', 'line'#10'.', 'error x']));
  WriteLn(Client.Concat([]));
  try
    Client.Fail(['widgets']);
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  Method := TSqlServerMethod.Create(nil);
  Method.SQLConnection := Connection;
  Method.ServerMethodName := 'TServerMethods1.Missing';
  try
    Method.ExecSQL;
  except
    on E: Exception do WriteLn(E.Message);
  end;
  // A number goes in one format, whatever the program's own.
  DefaultFormatSettings.DecimalSeparator := ',';
  DefaultFormatSettings.ThousandSeparator := '.';
  Method.ServerMethodName := 'TServerMethods1.Concat';
  Method.Params.CreateParam(ftFloat, 'Ratio', ptInput).AsFloat := 2.5;
  Method.Params.CreateParam(ftCurrency, 'Price', ptInput).AsCurrency := 1234.5;
  Method.Params.CreateParam(ftFMTBcd, 'Exact', ptInput).AsFMTBCD := DoubleToBCD(0.125);
  Method.ExecSQL;
  WriteLn(Method.ResultParam.AsString, ' in a program that writes ', FloatToStr(2.5));
  Method.Params.Clear;
  // Only the methods its interface names, of the shape the protocol carries, are called: not what the class
  // inherits, nor an event handler, nor a method whose parameters are no list of strings.
  for Name in Refused do
  begin
    Method.ServerMethodName := Name;
    try
      Method.ExecSQL;
    except
      on E: Exception do WriteLn(E.Message);
    end;
  end;
  Lite := TSQLConnection.Create(nil);
  Lite.DriverName := 'Sqlite';
  Lite.Params.Values['Database'] := ParamStr(2);
  Lite.Params.Values['CreateDatabase'] := 'True';
  Method.SQLConnection := Lite;
  Method.ServerMethodName := 'TServerMethods1.Concat';
  try
    Method.ExecSQL;
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.
)";

/// The methods the server lists, as the connection editor reads them for the client classes.
TStrings ListedMethods(int port) {
    // A socket that could not be created is -1, on which connect fails too, so the one check below
    // covers both. The empty list then returned fails the caller's comparison.
    const int socketHandle = socket(AF_INET, SOCK_STREAM, 0);
    // Port and address go in network byte order; the members not named here are zero.
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (connect(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(socketHandle);
        return {};
    }
    (void)!write(socketHandle, "methods\n", 8);
    std::string answer;
    char buffer[512];
    // An answer can come in several pieces, so they are gathered until read gives 0, when the
    // server closes its end, or a negative number on an error.
    for (ssize_t count; (count = read(socketHandle, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, count);
    close(socketHandle);
    TStrings lines = SplitLines(answer);
    // Whole elements are compared: a line that is just a dot goes, while TServerMethods1.Concat
    // stays.
    std::erase(lines, ".");
    std::erase(lines, "");
    return lines;
}

TEST_F(Workshop, AProgramCallsTheServersMethodsThroughItsGeneratedClientClasses) {
    Write("Server.dpr", ServerProgram);
    const auto server = Compile("Server.dpr");
    ASSERT_TRUE(server) << Join(Messages, "\n");
    const int port = FreePort();
    // The input is a pipe that stays open, so the server's ReadLn blocks; with an input already at
    // its end the server would stop at once.
    TChildProcess running({.Arguments = {server->ExeFileName, std::to_string(port)}, .PipeInput = true});
    std::string said;
    // A read may end in the middle of a line, so the text is gathered before it is searched. No
    // output within the time, or an empty one, fails the test with what was said so far.
    while (said.find("listening\n") == std::string::npos) {
        const auto output = running.Read(std::chrono::seconds(20));
        ASSERT_TRUE(output && !output->empty()) << "The server did not start: " << said;
        said += *output;
    }
    const TStrings methods = ListedMethods(port);
    // Count and ButtonClick are missing from the list although both are published: the first has
    // the wrong parameters, the second is not in the interface. An assertion, because the client
    // unit is generated from this list.
    ASSERT_THAT(methods, testing::ElementsAre("TServerMethods1.Concat", "TServerMethods1.ReverseString",
                                              "TServerMethods1.Fail"));
    Write("ServerProxy.pas", fennick::WriteClientClasses("ServerProxy", methods));

    Write("Client.dpr", ClientProgram);
    const auto client = Compile("Client.dpr");
    ASSERT_TRUE(client) << Join(Messages, "\n");
    // The client reaches the server over its line protocol, and over HTTP alike.
    for (const char* protocol : {"tcp/ip", "http"}) {
        // The order of the arguments is that of ParamStr(1) to ParamStr(3) in the client.
        const auto run = RunProcess({{client->ExeFileName, std::to_string(port), Temporary / "lite.db", protocol}});
        // Trim takes off the line end of the last WriteLn. The five arguments of the second line
        // hold what a line protocol could trip over: a tab, a trailing backslash, an empty string,
        // a line of just a dot and a text beginning with "error". The line feed in the message of
        // Fail arrives as a space.
        EXPECT_EQ(Trim(run.Output),
                  "desserts\n"
                  "5[a b][tab\tand\\][][line\n.][error x]\n"
                  "0\n"
                  "ELinkvaultError: No stock of widgets left\n"
                  "The server has no method TServerMethods1.Missing\n"
                  "3[2.5][1234.5][0.125] in a program that writes 2,5\n"
                  "The server has no method TServerMethods1.Free\n"
                  "TServerMethods1.ButtonClick is no server method: IServerMethods1 does not name it\n"
                  "TServerMethods1.Count cannot be called: a server method is a function(const Args: array of string): "
                  "string\n"
                  "The driver TSqliteConnection calls no server method TServerMethods1.Concat")
            << protocol;
    }
    // The end of input lets ReadLn return; the server is then freed and should leave with exit
    // code 0.
    running.CloseInput();
    EXPECT_EQ(running.Wait(std::chrono::seconds(20)), 0);
}

}  // namespace
}  // namespace ormic
