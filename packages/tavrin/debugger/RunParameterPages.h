#pragma once

/// The pages of the project options on which the user says how the program is started: host application,
/// parameters, working directory, launcher, source path and environment variables, for the platform shown.
namespace tavrin {

void InitRunParameterPages();
void DoneRunParameterPages();

}  // namespace tavrin
