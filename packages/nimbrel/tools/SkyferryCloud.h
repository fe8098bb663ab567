#pragma once

#include <string>
#include <string_view>

#include "base/IniFile.h"
#include "base/Text.h"

/// What Skyferry answers from the user's description of a cloud ("cloud.ini"): the replies, one line each, and
/// whether they are a failure, whose one reply starts with "Error:".
struct TCloudAnswer {
    TStrings Replies;
    bool Failed = false;
};

/// The regions of the service, "Name|endpoint" each; `fileName` is where the description was read, for the failure.
TCloudAnswer ListRegions(const TMemIniFile& cloud, std::string_view fileName);
/// The machines of the region at that https address that the user may use.
TCloudAnswer ListMachines(const TMemIniFile& cloud, std::string_view address, std::string_view username);
/// A failure with that message.
TCloudAnswer CloudFailure(std::string_view message);
