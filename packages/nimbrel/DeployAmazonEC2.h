#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Object.h"
#include "base/Text.h"
#include "base/Threads.h"

/// The requests to the connection program beside the IDE, which asks the cloud service. The program gets the request
/// and the endpoint as arguments and the account on its standard input (the user name, then the password, a line
/// each), and answers one UTF-8 line per reply. Nothing here waits: the replies come back to the main thread.
namespace nimbrel {

/// Replies longer than this many characters are cut.
inline constexpr size_t ReplyLimit = 255;
/// A region's endpoint keeps at most this many characters.
inline constexpr size_t EndpointLimit = 256;

/// The text of a reply as the program wrote it: up to the first NUL, at most ReplyLimit characters.
std::string CutReply(std::string_view line);
/// Whether a reply, or an entry made from one, reports an error.
bool IsErrorReply(std::string_view text);

/// One region of the service: "name|endpoint" in a reply, "name (endpoint)" on screen.
struct TRegionEntry {
    std::string Name;
    std::string Endpoint;

    std::string DisplayText() const;
    bool operator==(const TRegionEntry&) const = default;
};
/// Nothing for an empty reply. Without "|" the whole reply is the endpoint and the name is empty.
std::optional<TRegionEntry> ParseRegionReply(std::string_view reply);

/// One run of the program. Its replies and its end reach the handlers on the main thread, never after the request
/// has been destroyed; destroying it, or Cancel, ends the program.
class TCloudRequest : public virtual TObject {
public:
    using TLineHandler = std::function<void(const std::string&)>;
    using TDoneHandler = std::function<void(bool cancelled)>;

    /// Throws EOSError when the program cannot be started.
    TCloudRequest(std::string_view program, const TStrings& arguments, std::string_view input, TLineHandler onLine,
                  TDoneHandler onDone);
    ~TCloudRequest() override;

    bool Running() const { return !FDone; }
    void Cancel();

private:
    struct TRun;
    std::shared_ptr<TRun> FRun;
    std::unique_ptr<TWorkerThread> FReader;
    TLineHandler FOnLine;
    TDoneHandler FOnDone;
    bool FDone = false;
};

/// The program's full name: "Skyferry" in the installation's bin folder, beside the IDE.
std::string CloudProgramFileName();

/// The machines of the account in a region: each reply is a machine's network name, or holds "Error:". Without the
/// program, says so in an error box and answers nothing.
std::unique_ptr<TCloudRequest> GetMachines(std::string_view username, std::string_view password,
                                           std::string_view endpointAddress, TCloudRequest::TLineHandler onLine,
                                           TCloudRequest::TDoneHandler onDone);
/// The regions of the service: each reply is "name|endpoint", or "Error:" and a text.
std::unique_ptr<TCloudRequest> GetRegions(std::string_view username, std::string_view password,
                                          TCloudRequest::TLineHandler onLine, TCloudRequest::TDoneHandler onDone);

/// The arguments of a request, in order: the request, two placeholders that send the account to standard input,
/// the reply channel (standard output) and the endpoint address.
TStrings RequestArguments(std::string_view request, std::string_view endpointAddress);

}  // namespace nimbrel
