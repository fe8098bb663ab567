#pragma once

#include "pellam/Pellam.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"

namespace pellam {

/// Makes the personality's package output directory (the setting that `option` names) and puts it at the front of
/// this session's PATH, which the programs that the IDE starts inherit. Nothing is asked and no setting keeps PATH.
/// A directory that cannot be made is reported, and then nothing else happens.
void CommonCreateDirectories(std::string_view personality,
                             tavrin::TCompilerEnvOption option = tavrin::TCompilerEnvOption::PackageOutputDir);

}  // namespace pellam
