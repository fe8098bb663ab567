#include "tests/support/Sanitized.h"

#include "base/Environment.h"
#include "base/Paths.h"

#ifdef LINTERA_SANITIZER_RUNTIME
namespace {

/// Puts the value first in the variable's list of the environment, before what it held.
void Prepend(TStrings& environment, const std::string& name, std::string value) {
    const std::string prefix = name + "=";
    std::erase_if(environment, [&](const std::string& entry) {
        if (!entry.starts_with(prefix))
            return false;
        if (entry.size() > prefix.size())
            value += ":" + entry.substr(prefix.size());
        return true;
    });
    environment.push_back(prefix + value);
}

}  // namespace
#endif

TStrings ProgramEnvironment() {
    TStrings environment = EnvironmentBlock();
#ifdef LINTERA_SANITIZER_RUNTIME
    // The runtime must be loaded before anything else. It stands between the program and the libraries the program
    // loads itself, which the program's run path then no longer finds: they are found by their folder.
    Prepend(environment, "LD_PRELOAD", LINTERA_SANITIZER_RUNTIME);
    Prepend(environment, "LD_LIBRARY_PATH", JoinPath(InstallDirectory(), "lib"));
#endif
    return environment;
}
