#pragma once

#include <string>

#include "base/Settings.h"

/// Every key below the key, with its values, in order: what a start reads of it.
inline std::string Dump(const TSettingsStore& store, const std::string& key) {
    std::string text = "[" + key + "]\n";
    for (const std::string& name : store.ValueNames(key))
        text += name + "=" + store.Find(key, name)->Data + "\n";
    for (const std::string& subKey : store.SubKeyNames(key))
        text += Dump(store, JoinKey(key, subKey));
    return text;
}
