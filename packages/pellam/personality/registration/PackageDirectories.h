#pragma once

#include "pellam/Pellam.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"

namespace pellam {

/// Makes the personality's package output directory (the setting that `option` names), and sees that programs
/// started from the IDE find what is built into it: unless the user turned the check off, it offers to keep the
/// directory at the front of the PATH that the IDE's settings give every session, and it puts the directory on this
/// session's PATH in any case. A directory that cannot be made is reported, and then nothing else happens.
void CommonCreateDirectories(std::string_view personality, bool checkPath,
                             tavrin::TCompilerEnvOption option = tavrin::TCompilerEnvOption::PackageOutputDir);

/// The question of the check, with the search path wrapped so that it reads.
std::string PathPrompt(std::string_view personalityName, std::string_view path, std::string_view directory);

}  // namespace pellam
