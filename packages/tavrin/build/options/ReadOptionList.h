#pragma once

#include "base/Text.h"
#include "tavrin/projects/xml/MSProjectFile.h"

namespace tavrin {

/// The properties of a group by name, whatever their conditions. The first of a name counts.
class TReadOptionList {
public:
    explicit TReadOptionList(const std::vector<TMSProperty>& properties = {});

    void AddNameValue(std::string_view name, std::string_view value) { FValues.emplace(name, value); }
    std::string ReadString(std::string_view name, std::string_view fallback = {}) const;
    int ReadInteger(std::string_view name, int fallback) const;
    /// Only the word "true" is true.
    bool ReadBool(std::string_view name, bool fallback) const;

private:
    TTextMap<std::string> FValues;
};

}  // namespace tavrin
