#include "nimbrel/DeployAmazonEC2.h"
#include "nimbrel/tools/SkyferryCloud.h"

#include <cstdlib>

using namespace nimbrel;

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

/// A failure is one reply, which says so.
void IsFailure(const TCloudAnswer& answer) {
    Require(answer.Replies.size() == 1 && answer.Replies[0].starts_with("Error: "));
}

}  // namespace

/// Any text is read as the description of a cloud. Every region that Skyferry lists, read as the deploy wizard reads
/// its reply, is known by its https address; and only a failure reads as one.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    TMemIniFile cloud;
    cloud.SetText({data, size});
    const TCloudAnswer regions = ListRegions(cloud, "cloud.ini");
    if (regions.Failed) {
        IsFailure(regions);
        return 0;
    }
    for (const auto& reply : regions.Replies) {
        const std::string read = CutReply(reply);
        Require(!IsErrorReply(read));
        const auto region = ParseRegionReply(read);
        Require(region.has_value() && cloud.ValueExists("Regions", region->Endpoint));
        for (const char* user : {"alice", "bob,carol"}) {
            const TCloudAnswer machines = ListMachines(cloud, "https://" + region->Endpoint, user);
            if (machines.Failed)
                IsFailure(machines);
            else
                for (const auto& machine : machines.Replies)
                    Require(!IsErrorReply(CutReply(machine)));
        }
    }
    return 0;
}
