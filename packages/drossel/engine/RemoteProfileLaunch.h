#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace dravel {
struct IOTARemoteProfile;
}

namespace drossel {

/// How a start through a remote profile went.
enum class TProfileLaunch { Launched, Local, Cancelled };

/// The remote profile that the project runs with on the platform; none when no package offers remote profiles or the
/// project names none for the platform.
Ref<IOTARemoteProfile> RunProfile(const Ref<IInterface>& project, std::string_view platform);

/// Runs launch, which starts the profile's debug server or the program itself through the profile. When that fails,
/// the user is told why and, when the program can be started on this machine instead, asked whether it should: Local
/// on Yes, Cancelled on anything else.
TProfileLaunch LaunchThroughProfile(IOTARemoteProfile& profile, bool canLaunchLocally,
                                    const std::function<bool(std::string& error)>& launch);

}  // namespace drossel
