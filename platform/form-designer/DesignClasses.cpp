/*
 * Turns a library's JSON description into class descriptions that can be looked up by name, and
 * keeps one set for each library path. The constructor parses the whole description at once, and
 * lookups afterwards only read. Sets enter the shared map through ClassesOfLibrary, which makes
 * them on demand, or through KeepClassesOfLibrary, which takes ones made already; whichever comes
 * first stays.
 */
#include "form-designer/DesignClasses.h"

#include <map>

#include "base/Json.h"
#include "base/Text.h"

namespace designer {
namespace {

TPropertyKind KindOf(std::string_view kind) {
    static const std::map<std::string_view, TPropertyKind> kinds{
        {"integer", TPropertyKind::Integer}, {"int64", TPropertyKind::Int64},
        {"char", TPropertyKind::Char},       {"enumeration", TPropertyKind::Enumeration},
        {"boolean", TPropertyKind::Boolean}, {"float", TPropertyKind::Float},
        {"string", TPropertyKind::String},   {"set", TPropertyKind::Set},
        {"class", TPropertyKind::Class},     {"method", TPropertyKind::Method}};
    const auto found = kinds.find(kind);
    // Kind names match in exact case, and one that is not in the table becomes Other instead of
    // failing the whole description.
    return found == kinds.end() ? TPropertyKind::Other : found->second;
}

TStrings Texts(const TJsonValue& list) {
    TStrings texts;
    for (const auto& item : list.Items())
        texts.push_back(item.Text());
    return texts;
}

std::vector<TPropertyDescription> Properties(const TJsonValue& list) {
    std::vector<TPropertyDescription> properties;
    properties.reserve(list.Count());
    for (const auto& item : list.Items()) {
        TPropertyDescription property{.Name = item["name"].Text(),
                                      .Kind = KindOf(item["kind"].Text()),
                                      .TypeName = item["type"].Text()};
        property.Names = Texts(property.Kind == TPropertyKind::Set ? item["set"] : item["enum"]);
        if (const auto* value = item.Find("default"))
            property.Default = value->Text();
        property.ReadOnly = item["readOnly"].AsBoolean();
        for (const auto& param : item["params"].Items())
            property.Params.push_back(
                {.Name = param["name"].Text(), .TypeName = param["type"].Text(), .Modifier = param["modifier"].Text()});
        property.ResultType = item["result"].Text();
        // Nested properties are read by this same function; the recursion ends at a list without
        // items.
        property.Properties = Properties(item["properties"]);
        properties.push_back(std::move(property));
    }
    return properties;
}

}  // namespace

// FIndex maps the lower-case name to the class's place in FClasses, which is the size before the
// push: a first class TButton is stored as tbutton with 0, and a later TBUTTON is dropped.
TDesignClasses::TDesignClasses(std::string_view description) {
    const TJsonValue document = ParseJson(description);
    for (const auto& item : document["classes"].Items()) {
        TClassDescription described{.Name = item["name"].Text(),
                                    .UnitName = item["unit"].Text(),
                                    .Ancestors = Texts(item["ancestors"]),
                                    .Page = item["page"].Text(),
                                    .IsControl = item["control"].AsBoolean(),
                                    .IsRoot = item["root"].AsBoolean(),
                                    .Properties = Properties(item["properties"])};
        // A text that does not parse as a GUID is skipped, and one that the class already
        // implements is not added again.
        for (const auto& guid : item["interfaces"].Items())
            if (const auto parsed = TGuid::Parse(guid.Text()); parsed && !described.Implements(*parsed))
                described.Interfaces.push_back(*parsed);
        described.ActionCategory = item["actionCategory"].Text();
        // A class registered twice (by two packages) is described once, as it was first.
        if (FIndex.emplace(LowerCase(described.Name), FClasses.size()).second)
            FClasses.push_back(std::move(described));
    }
}

const TClassDescription* TDesignClasses::FindClass(std::string_view name) {
    const auto found = FIndex.find(LowerCase(name));
    // The pointer leads into FClasses, so it is valid only while this object lives; the caller
    // must keep a Ref for as long as it uses the result.
    return found == FIndex.end() ? nullptr : &FClasses[found->second];
}

namespace {

/// Read on the application's thread only.
std::map<std::string, Ref<IDesignClasses>>& Libraries() {
    static std::map<std::string, Ref<IDesignClasses>> libraries;
    return libraries;
}

}  // namespace

Ref<IDesignClasses> ClassesOfLibrary(const std::string& libraryPath, const std::function<std::string()>& describe) {
    // The entry is made empty before describe runs; if reading throws, it stays null and the next
    // call tries again.
    auto& classes = Libraries()[libraryPath];
    if (!classes)
        classes = New<TDesignClasses>(describe());
    return classes;
}

Ref<IDesignClasses> ClassesReadOfLibrary(const std::string& libraryPath) {
    // Unlike the subscript, find adds no entry for a path merely asked about; an entry left null
    // by a failed reading also counts as not read.
    const auto found = Libraries().find(libraryPath);
    return found == Libraries().end() ? nullptr : found->second;
}

void KeepClassesOfLibrary(const std::string& libraryPath, Ref<IDesignClasses> classes) {
    if (auto& kept = Libraries()[libraryPath]; !kept)
        kept = std::move(classes);
}

}  // namespace designer
