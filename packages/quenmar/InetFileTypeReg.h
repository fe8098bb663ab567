#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"

/// The kinds of file that web pages are made of ("HTML", "XML", "XSL"), each with its extensions, dot included.
/// Identifiers and extensions compare ignoring case. Main thread only.
namespace quenmar {

struct TInetFileType {
    std::string TypeID;
    TStrings Extensions;
};

/// Finds the type or makes it, then adds the extensions it lacks.
void RegisterInetFileType(std::string_view typeID, const TStrings& extensions);
void EnumInetFileTypes(const std::function<void(const TInetFileType&)>& proc);
const TInetFileType* FindInetFileType(std::string_view typeID);
/// The first type that has the extension; null when none does.
const TInetFileType* FindInetFileExt(std::string_view extension);

void DoneInetFileTypes();

}  // namespace quenmar
