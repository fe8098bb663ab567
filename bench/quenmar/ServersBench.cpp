#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "bench/support/FailingAlone.h"
#include "tests/support/PascalServerCheck.h"

// How long a small request waits for its answer while two other clients hold their connections, one sending nothing
// and one in the middle of a large head: the web application's server and the application server should each answer
// within 100 ms. How long the web application takes to refuse heads of 2 and 20 MB, which grows with their size
// and no faster, and to read valid heads of 4, 16 and 64 kB (the most it reads), which grows with them no faster.
//
// Last measured (release; 15 cores under a load of 22 to 30; three runs): a small request answered in 1.08 ms by the
// web application and 0.44 ms by the application server while the two others hold; heads of 2 and 20 MB refused in
// 0.97 to 2.97 ms and 8.9 to 15.2 ms, some six times for ten times the bytes; valid heads of 4, 16 and 64 kB read in
// 0.43 to 1.76 ms, 0.60 to 1.41 ms and 1.97 to 2.78 ms, where the time of a small head is most of it the connection's.
namespace {

constexpr char WebProgram[] = R"(program Check;
uses SysUtils, PagewellApp, ServerCheck;
begin
  Application.Port := Port;
  Application.Run;
end.
)";

constexpr char LinkvaultProgram[] = R"(program Check;
uses SysUtils, Classes, LinkvaultServer, ServerCheck;
type
  {$M+}
  IEcho = interface ['{3E1F6A52-8C0D-4F4B-B2D7-5A9C1E7F0B02}']
    function Echo(const Args: array of string): string;
  end;
  {$M-}
  TEcho = class(TComponent, IEcho)
  public
    function Echo(const Args: array of string): string;
  end;
function TEcho.Echo(const Args: array of string): string;
begin
  Result := 'echo';
end;
var
  Server: TLinkvaultServer;
begin
  Server := TLinkvaultServer.Create(nil);
  Server.Port := Port;
  Server.RegisterServerClass(TEcho, TypeInfo(IEcho));
  Server.Active := True;
  WriteLn('Listening');
  Flush(Output);
  repeat
    Sleep(1000);
  until False;
end.
)";

/// A server program, built and started on a free port, running until it is destroyed.
struct TServer {
    TServer(std::string_view program, const std::vector<std::string>& libraries) : Port(FreePort()) {
        if (const auto failure = CompileServerCheck(Folder, program, libraries))
            throw std::runtime_error(*failure);
        Process =
            std::make_unique<TChildProcess>(TProcessOptions{.Arguments = {Folder / "Check", std::to_string(Port)}});
        std::string said;
        while (said.find("Listening") == std::string::npos) {
            const auto output = Process->Read(std::chrono::seconds(20));
            if (!output || output->empty())
                throw std::runtime_error("The server did not start: " + said);
            said += *output;
        }
    }
    TTempDirectory Folder;
    int Port;
    std::unique_ptr<TChildProcess> Process;
};

int Connected(int port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("The server cannot be reached");
    return sock;
}

void SendAll(int sock, std::string_view text) {
    while (!text.empty()) {
        const ssize_t sent = send(sock, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;  // The server stopped reading: it has answered.
        text.remove_prefix(sent);
    }
}

std::string Exchange(int port, std::string_view request) {
    const int sock = Connected(port);
    SendAll(sock, request);
    std::string answer;
    char buffer[16384];
    for (ssize_t count; (count = read(sock, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, count);
    close(sock);
    return answer;
}

/// Two clients that hold their connections while they live: one silent, one in the middle of a large head.
struct THolders {
    explicit THolders(int port, std::string_view head) : Silent(Connected(port)), Midway(Connected(port)) {
        SendAll(Midway, head);
    }
    ~THolders() {
        close(Silent);
        close(Midway);
    }
    int Silent, Midway;
};

void AnswerWhileOthersHold(benchmark::State& state, const TServer& server, std::string_view request,
                           std::string_view heldHead, std::string_view answer) {
    const THolders holders(server.Port, heldHead);
    for (auto _ : state)
        if (!Exchange(server.Port, request).starts_with(answer))
            state.SkipWithError("The server gave another answer");
}

void WebAnswersWhileOthersHold(benchmark::State& state) {
    static const TServer server(WebProgram, {"pagewell"});
    AnswerWhileOthersHold(state, server, "GET /nothing HTTP/1.0\r\n\r\n",
                          "GET / HTTP/1.1\r\nX-Big: " + std::string(40000, 'h'), "HTTP/1.1 404");
}
BENCHMARK_ALONE(WebAnswersWhileOthersHold)->Unit(benchmark::kMillisecond)->Iterations(200);

void LinkvaultAnswersWhileOthersHold(benchmark::State& state) {
    static const TServer server(LinkvaultProgram, {"pagewell", "datavell"});
    AnswerWhileOthersHold(state, server, "methods\n", "call TEcho.Echo\t" + std::string(1 << 20, 'z'), "TEcho.Echo");
}
BENCHMARK_ALONE(LinkvaultAnswersWhileOthersHold)->Unit(benchmark::kMillisecond)->Iterations(200);

void WebRefusesALargeHead(benchmark::State& state) {
    static const TServer server(WebProgram, {"pagewell"});
    const std::string head = "GET / HTTP/1.1\r\nX-Big: " + std::string(size_t(state.range(0)) << 20, 'h') + "\r\n\r\n";
    for (auto _ : state)
        if (!Exchange(server.Port, head).starts_with("HTTP/1.1 431"))
            state.SkipWithError("The head was not refused");
}
BENCHMARK_ALONE(WebRefusesALargeHead)->Unit(benchmark::kMillisecond)->Arg(2)->Arg(20)->Iterations(5);

/// A valid head of that many kilobytes, in short fields as a client with many cookies and proxies sends them.
void WebReadsALargeHead(benchmark::State& state) {
    static const TServer server(WebProgram, {"pagewell"});
    const size_t size = size_t(state.range(0)) << 10;
    std::string head = "GET /nothing HTTP/1.0\r\nHost: localhost\r\n";
    for (int field = 0;; ++field) {
        const std::string line = "X-Field-" + std::to_string(field) + ": a value of about thirty bytes\r\n";
        if (head.size() + line.size() + 2 > size)
            break;
        head += line;
    }
    head += "\r\n";
    for (auto _ : state)
        if (!Exchange(server.Port, head).starts_with("HTTP/1.1 404"))
            state.SkipWithError("The head was not read");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(head.size()));
}
BENCHMARK_ALONE(WebReadsALargeHead)->Unit(benchmark::kMillisecond)->Arg(4)->Arg(16)->Arg(64)->Iterations(100);

}  // namespace
