#pragma once

#include <string>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"

namespace bench {

/// Writes the package cache's entry for the design package `file`, the `package`th of a bench's copies, as a first
/// start leaves it for a package that loads on demand: its group, flags and file stamp, and `components` components
/// of its own on the palette page "Samples <package>".
inline void WriteCachedPackage(TRegistryIniFile& settings, const std::string& file, int package, int components) {
    const std::string key = "Package Cache\\" + ExtractFileName(file);
    const auto info = GetFileInfo(file);
    settings.WriteBool(key, "Demand Load Package", true);
    settings.WriteString(key, "Package Group", file);
    settings.WriteInteger(key, "Package Flags", 201326594);
    settings.WriteInteger(key, "Package Age", ToPackedDate(info->Modified));
    settings.WriteString(key, "Package Time", std::to_string(info->Modified));
    settings.WriteString(key, "Package Size", std::to_string(info->Size));
    settings.WriteInteger(key, "Cache Version", 1);
    for (int component = 0; component < components; ++component)
        settings.WriteBool(
            key + "\\Components",
            Format("Samples %d|Gauges%d|Classes.TPersistent|TGauge%d_%d|0", package, package, package, component),
            true);
}

}  // namespace bench
