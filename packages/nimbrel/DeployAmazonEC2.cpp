/*
 * Runs a program as a child process to ask for cloud machines or regions, and hands its output
 * back line by line. GetMachines and GetRegions go through Request, which makes its checks before
 * a TCloudRequest starts the child and writes the account to its standard input. A worker thread
 * splits the output and posts each line, then the end, to the request's handlers. The caller owns
 * the request and must keep it for as long as it wants replies.
 */
#include "nimbrel/DeployAmazonEC2.h"

#include <mutex>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Utf8.h"
#include "nimbrel/DeployResStrs.h"
#include "ui/Dialogs.h"

namespace nimbrel {

/// What the main thread and the reading thread share.
struct TCloudRequest::TRun {
    // Guards Cancelled; Child is set before the reading thread starts and is not replaced
    // afterwards.
    std::mutex Lock;
    std::unique_ptr<TChildProcess> Child;
    bool Cancelled = false;
};

// Cuts at the first NUL, then drops one trailing carriage return, and applies ReplyLimit last, so
// "ab\r" gives "ab" and the carriage return does not count towards the limit.
std::string CutReply(std::string_view line) {
    if (const size_t nul = line.find('\0'); nul != std::string_view::npos)
        line = line.substr(0, nul);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(LeftChars(line, ReplyLimit));
}

// Matches anywhere in the text and by exact case: "x Error: y" counts, "error:" does not.
bool IsErrorReply(std::string_view text) {
    return text.find("Error:") != std::string_view::npos;
}

std::string TRegionEntry::DisplayText() const {
    return Format("%s (%s)", Name, Endpoint);
}

// Splits at the first bar: "a|b|c" gives name "a" and endpoint "b|c", while "host" alone gives an
// empty name and endpoint "host". The limit cuts the endpoint, not the name.
std::optional<TRegionEntry> ParseRegionReply(std::string_view reply) {
    if (reply.empty())
        return std::nullopt;
    const size_t bar = reply.find('|');
    if (bar == std::string_view::npos)
        return TRegionEntry{{}, std::string(LeftChars(reply, EndpointLimit))};
    return TRegionEntry{std::string(reply.substr(0, bar)), std::string(LeftChars(reply.substr(bar + 1), EndpointLimit))};
}

TCloudRequest::TCloudRequest(std::string_view program, const TStrings& arguments, std::string_view input,
                             TLineHandler onLine, TDoneHandler onDone)
    : FRun(std::make_shared<TRun>()), FOnLine(std::move(onLine)), FOnDone(std::move(onDone)) {
    TStrings command{std::string(program)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    FRun->Child = std::make_unique<TChildProcess>(TProcessOptions{.Arguments = command, .PipeInput = true});
    try {
        FRun->Child->Write(input);
    } catch (const EOSError&) {
        // It ended before it read the account; what it wrote tells why.
    }
    FRun->Child->CloseInput();

    // The thread shares ownership of the run but holds the request weakly, so a posted call that
    // finds the request gone does nothing.
    const TWeak<TCloudRequest> self(this);
    FReader = std::make_unique<TWorkerThread>("Cloud request", [run = FRun, self](TWorkerThread&) {
        const auto deliver = [&](std::string line) {
            Post(self.Get(), [self, line = CutReply(line)] {
                if (auto* request = self.Get(); request && request->FOnLine)
                    request->FOnLine(line);
            });
        };
        std::string pending;
        while (const std::optional<std::string> output = run->Child->Read()) {
            pending += *output;
            // A piece of output need not end at a line break: "ab\ncd" followed by "e\n" delivers
            // "ab" and "cde".
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                deliver(pending.substr(0, end));
        }
        if (!pending.empty())
            deliver(pending);
        run->Child->Wait();
        bool cancelled;
        {
            const std::lock_guard lock(run->Lock);
            cancelled = run->Cancelled;
        }
        Post(self.Get(), [self, cancelled] {
            if (auto* request = self.Get()) {
                // Set ahead of the handler, so that a Cancel from inside it returns at once.
                request->FDone = true;
                if (request->FOnDone)
                    request->FOnDone(cancelled);
            }
        });
    });
}

TCloudRequest::~TCloudRequest() {
    // Expiring first makes calls already posted find no request. The kill precedes the reader's
    // release because its loop runs until the child's output ends.
    Expire();
    {
        const std::lock_guard lock(FRun->Lock);
        FRun->Cancelled = true;
    }
    FRun->Child->Kill();
    FReader.reset();
}

void TCloudRequest::Cancel() {
    if (FDone)
        return;
    {
        const std::lock_guard lock(FRun->Lock);
        // Set before the kill, so that the reader finds it once the child's end wakes it. Cancel
        // itself does not wait; the done handler still comes later and is told of the
        // cancellation.
        FRun->Cancelled = true;
    }
    FRun->Child->Kill();
}

std::string CloudProgramFileName() {
    return JoinPath(JoinPath(InstallDirectory(), "bin"), sCloudProgram);
}

TStrings RequestArguments(std::string_view request, std::string_view endpointAddress) {
    // The user name and password go to standard input, where no other user can read them; "1" is standard output.
    return {std::string(request), "-", "-", "1", std::string(endpointAddress)};
}

namespace {

// Null means refused: the reason has been shown and neither handler will be called. Otherwise user
// "u" and password "p" reach the child as "u\np\n".
std::unique_ptr<TCloudRequest> Request(std::string_view request, std::string_view username, std::string_view password,
                                       std::string_view endpointAddress, TCloudRequest::TLineHandler onLine,
                                       TCloudRequest::TDoneHandler onDone) {
    const auto refuse = [](std::string text) {
        TMessageBox{.Text = std::move(text), .Type = TMsgDlgType::Error, .Buttons = TModalResult::Close}.Show();
        return nullptr;
    };
    const std::string program = CloudProgramFileName();
    if (!FileExists(program))
        return refuse(Format(sProgramMissing, program));
    // The account goes over as one line each: a line break would hand the program a different account.
    const auto hasLineBreak = [](std::string_view text) { return text.find_first_of("\r\n") != text.npos; };
    if (hasLineBreak(username) || hasLineBreak(password))
        return refuse(sAccountLineBreak);
    return std::make_unique<TCloudRequest>(program, RequestArguments(request, endpointAddress),
                                           Concat({username, "\n", password, "\n"}), std::move(onLine),
                                           std::move(onDone));
}

}  // namespace

std::unique_ptr<TCloudRequest> GetMachines(std::string_view username, std::string_view password,
                                           std::string_view endpointAddress, TCloudRequest::TLineHandler onLine,
                                           TCloudRequest::TDoneHandler onDone) {
    return Request("inst", username, password, endpointAddress, std::move(onLine), std::move(onDone));
}

std::unique_ptr<TCloudRequest> GetRegions(std::string_view username, std::string_view password,
                                          TCloudRequest::TLineHandler onLine, TCloudRequest::TDoneHandler onDone) {
    // This request has no endpoint to give, so a fixed word fills that argument's place.
    return Request("region", username, password, "unused", std::move(onLine), std::move(onDone));
}

}  // namespace nimbrel
