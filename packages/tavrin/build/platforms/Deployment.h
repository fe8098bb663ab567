#pragma once

#include <string_view>

#include "base/Interfaces.h"

/// What a project for another machine needs before it is compiled or run.
namespace tavrin {

struct ICustomProject;

/// Whether the platform has the remote profile that it needs. Offers the user to assign or update one.
bool EnsureProfile(bool forCompile, const Ref<IInterface>& project, std::string_view platform);
/// True also when there is nothing to deploy, as for this machine. An empty platform is the project's current one.
bool Deploy(const Ref<IInterface>& project, std::string_view platform = {});

/// The folder that the project's program is deployed to.
std::string DeployAppName(const Ref<ICustomProject>& project);

}  // namespace tavrin
