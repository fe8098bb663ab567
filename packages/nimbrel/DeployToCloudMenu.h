#pragma once

/// The command Project > Deploy to the Cloud..., there while the package is loaded.
namespace nimbrel {

void RegisterDeployToCloudMenu();
void DoneDeployToCloudMenu();
/// Runs the wizard for the active project and saves its settings; what the command does.
void DeployActiveProject();

}  // namespace nimbrel
