#pragma once

/// The pages on which the user says how a program is started: host application, parameters, working directory,
/// launcher, source path, environment variables and symbol tables. The project options show them for the platform of
/// the configuration shown; the Load Process dialog shows its own variants.
namespace tavrin {

void InitRunParameterPages();
void DoneRunParameterPages();

}  // namespace tavrin
