#pragma once

#include <string>

/// Asking for a new thread object.
namespace pellam {

/// "New Thread Object": the class name of the thread and, where `allowNamed`, the name under which the debugger
/// lists it. Both come back empty first; the thread name stays empty unless the user asked for a named thread.
/// Answers whether the user confirmed.
bool CreateNewThreadModule(std::string& className, std::string& threadName, bool allowNamed);

}  // namespace pellam
