#include "SkyferryCloud.h"

#include <algorithm>
#include <optional>

#include "base/Format.h"
#include "base/StringList.h"

namespace {

constexpr char RegionsSection[] = "Regions";
constexpr std::string_view SecurePrefix = "https://";
/// What marks a failure wherever it stands in a reply.
constexpr std::string_view FailureMark = "Error:";
/// The characters of a reply that the deploy wizard keeps; as many bytes always fit.
constexpr size_t ReplyLimit = 255;

/// Why the deploy wizard would not read a region's reply back as it was meant, or nothing: it takes a reply that
/// holds the failure mark for a failure, cuts a reply at a NUL and after its 255th character, and ends the name at
/// the first "|".
std::optional<std::string> UnreadableRegion(std::string_view name, std::string_view endpoint) {
    const std::string reply = Concat({name, "|", endpoint});
    if (reply.find(FailureMark) != std::string::npos)
        return Format("The region %s holds \"%s\", which reads as a failure", endpoint, FailureMark);
    if (name.find('|') != std::string_view::npos)
        return Format("The name of the region %s holds \"|\"", endpoint);
    if (reply.find('\0') != std::string::npos)
        return Format("The region %s or its name holds a NUL character", endpoint);
    if (reply.size() > ReplyLimit)
        return Format("The region %s and its name are longer than %d bytes", endpoint, ReplyLimit);
    return std::nullopt;
}

bool MayUse(std::string_view accounts, std::string_view username) {
    const TStrings allowed = ParseDelimitedText(accounts);
    return allowed.empty() || std::ranges::find(allowed, username) != allowed.end();
}

}  // namespace

TCloudAnswer CloudFailure(std::string_view message) {
    return {.Replies = {Concat({"Error: ", message})}, .Failed = true};
}

TCloudAnswer ListRegions(const TMemIniFile& cloud, std::string_view fileName) {
    const TStrings endpoints = cloud.ReadSection(RegionsSection);
    if (endpoints.empty())
        return CloudFailure(Format("No regions are listed in %s", fileName));
    TCloudAnswer answer;
    for (const auto& endpoint : endpoints) {
        const std::string name = cloud.ReadString(RegionsSection, endpoint);
        if (const auto why = UnreadableRegion(name, endpoint))
            return CloudFailure(Format("%s in %s", *why, fileName));
        answer.Replies.push_back(Concat({name, "|", endpoint}));
    }
    return answer;
}

TCloudAnswer ListMachines(const TMemIniFile& cloud, std::string_view address, std::string_view username) {
    if (!address.starts_with(SecurePrefix))
        return CloudFailure(Format("The endpoint %s is not an https address", address));
    const std::string endpoint(address.substr(SecurePrefix.size()));
    if (!cloud.ValueExists(RegionsSection, endpoint))
        return CloudFailure(Format("The region %s is not known", endpoint));
    TCloudAnswer answer;
    for (const auto& [machine, accounts] : cloud.ReadSectionValues(endpoint)) {
        if (machine.find(FailureMark) != std::string::npos)
            return CloudFailure(Format("The machine %s holds \"%s\", which reads as a failure", machine, FailureMark));
        if (MayUse(accounts, username))
            answer.Replies.push_back(machine);
    }
    return answer;
}
