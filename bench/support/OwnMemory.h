#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "base/Files.h"

namespace bench {

/// A figure of this process's memory in megabytes, such as "VmRSS:", or "VmHWM:", its peak; 0 where there is none.
inline double OwnMegabytes(std::string_view field) {
    const std::string status = ReadFile("/proc/self/status");
    const size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::stod(status.substr(at + field.size())) / 1024;
}

/// Starts counting the peak of the resident size ("VmHWM:") again from what it is now.
inline void ResetOwnPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
