#include "nimbrel/DeployTypes.h"

#include <algorithm>
#include <ranges>

#include "base/Format.h"

namespace nimbrel {
namespace {

/// The text of the first child of that name, ignoring case; empty without one.
std::string ChildText(const IXMLNode& node, std::string_view name) {
    for (const auto& child : node.ChildNodes())
        if (SameText(child->NodeName(), name))
            return child->Text();
    return {};
}

void AddTextChild(IXMLNode& parent, std::string_view name, std::string_view text) {
    parent.AddChild(name)->SetText(text);
}

auto NamedIgnoringCase(std::string_view filename) {
    return [filename](const TFileDeployItem& file) { return SameText(file.Filename, filename); };
}

}  // namespace

std::string TFileDeployItem::ToString() const {
    return Format("  Filename: %s\r\n  Destination: %s", Filename, Destination);
}

TStorageOptions::TStorageOptions(const Ref<IXMLNode>& section) {
    if (section)
        LoadFrom(*section);
}

void TStorageOptions::RemoveFile(std::string_view filename) {
    if (const auto found = std::ranges::find_if(FFiles, NamedIgnoringCase(filename)); found != FFiles.end())
        FFiles.erase(found);
}

void TStorageOptions::ReplaceFile(std::string_view oldFilename, std::string_view filename,
                                  std::string_view destination) {
    if (const auto found = std::ranges::find_if(FFiles, NamedIgnoringCase(oldFilename)); found != FFiles.end()) {
        found->Filename = filename;
        found->Destination = destination;
    }
}

void TStorageOptions::LoadFrom(const IXMLNode& section) {
    for (const auto& child : section.ChildNodes()) {
        if (SameText(child->NodeName(), "Authentication")) {
            FUsername = ChildText(*child, "Username");
            FPassword = ChildText(*child, "Password");
            FInfrastructure = ChildText(*child, "Infrastructure");
        } else if (SameText(child->NodeName(), "Files")) {
            for (const auto& file : child->ChildNodes())
                if (!file->ChildNodes().empty())
                    FFiles.push_back({ChildText(*file, "Filename"), ChildText(*file, "Destination")});
        }
    }
}

void TStorageOptions::SaveTo(IXMLNode& section) const {
    for (const auto& child : std::views::reverse(section.ChildNodes()))
        section.RemoveChild(child);
    const auto files = section.AddChild("Files");
    for (const auto& file : FFiles) {
        const auto node = files->AddChild("File");
        AddTextChild(*node, "Filename", file.Filename);
        AddTextChild(*node, "Destination", file.Destination);
    }
    const auto authentication = section.AddChild("Authentication");
    AddTextChild(*authentication, "Username", FUsername);
    AddTextChild(*authentication, "Infrastructure", FInfrastructure);
}

std::string TStorageOptions::ToString() const {
    std::string text = Format("Username: %s\r\nPassword: %s\r\nInfrastructure: %s", FUsername, "********",
                              FInfrastructure);
    text += "\r\nFiles:";
    for (const auto& file : FFiles)
        text += "\r\n" + file.ToString();
    return text;
}

}  // namespace nimbrel
