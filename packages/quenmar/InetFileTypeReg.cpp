/*
 * Keeps one process-wide list of web file types, which registration extends and the find functions
 * search in order of registration. The pointers they hand out stay good until DoneInetFileTypes
 * clears the list.
 */
#include "quenmar/InetFileTypeReg.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quenmar {
namespace {

// Held by pointer so that a type keeps its address when the vector grows.
std::vector<std::unique_ptr<TInetFileType>> Types;

bool Holds(const TStrings& list, std::string_view item) {
    return std::ranges::any_of(list, [&](const std::string& entry) { return SameText(entry, item); });
}

}  // namespace

// Registering "html" with ".htm" after "HTML" with ".html" leaves one type, spelled "HTML", with
// both extensions.
void RegisterInetFileType(std::string_view typeID, const TStrings& extensions) {
    auto* type = const_cast<TInetFileType*>(FindInetFileType(typeID));
    if (!type) {
        Types.push_back(std::make_unique<TInetFileType>(TInetFileType{std::string(typeID), {}}));
        type = Types.back().get();
    }
    for (const auto& extension : extensions)
        if (!Holds(type->Extensions, extension))
            type->Extensions.push_back(extension);
}

// The callback must not register a new type, since growing the vector would invalidate this loop.
void EnumInetFileTypes(const std::function<void(const TInetFileType&)>& proc) {
    for (const auto& type : Types)
        proc(*type);
}

const TInetFileType* FindInetFileType(std::string_view typeID) {
    const auto found = std::ranges::find_if(Types, [&](const auto& type) { return SameText(type->TypeID, typeID); });
    return found == Types.end() ? nullptr : found->get();
}

const TInetFileType* FindInetFileExt(std::string_view extension) {
    const auto found = std::ranges::find_if(Types, [&](const auto& type) { return Holds(type->Extensions, extension); });
    return found == Types.end() ? nullptr : found->get();
}

void DoneInetFileTypes() { Types.clear(); }

}  // namespace quenmar
