#pragma once

#include <string_view>

#include "base/Interfaces.h"

/// What a project for another machine needs before it is compiled or run.
namespace tavrin {

/// Whether the platform has the remote profile that it needs. Offers the user to assign or update one.
bool EnsureProfile(bool forCompile, const Ref<IInterface>& project, std::string_view platform);
/// True also when there is nothing to deploy, as for this machine. An empty platform is the project's current one.
bool Deploy(const Ref<IInterface>& project, std::string_view platform = {});

// TODO(build): DeployAppName (the "RemoteDir" of the item "DeployApp", after the target "_CalculateDeployApp") needs
// EvaluateMSBuild.

}  // namespace tavrin
