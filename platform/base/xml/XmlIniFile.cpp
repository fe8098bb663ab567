/*
 * Reads and writes sections and named values straight in the child elements of FNode, with no copy
 * kept aside. ElementName and SectionName translate between section names and element names, and
 * lookups go through SectionNode and ValueNode, which ignore case and take the first match.
 */
#include "base/xml/XmlIniFile.h"

inline namespace tessel {
namespace {

constexpr std::string_view NameAttribute = "Name";
constexpr std::string_view EscapeStart = "_x00";
constexpr size_t EscapeLength = std::string_view("_x0020_").size();

// Works byte by byte, so a character of several bytes becomes several escapes. A digit, dot or
// hyphen is escaped only in first place: "1st" gives "_x0031_st".
std::string ElementName(std::string_view section) {
    std::string name;
    for (size_t at = 0; at < section.size(); ++at) {
        char c = section[at];
        bool plain = IsAsciiLetter(c) || c == '_' || (at > 0 && (IsDigit(c) || c == '.' || c == '-'));
        // An underscore that would itself read as the start of an escape is escaped too, or
        // SectionName would decode text that was literal.
        if (plain && !section.substr(at).starts_with(EscapeStart))
            name += c;
        else
            name += Concat({EscapeStart, IntToHex(static_cast<unsigned char>(c), 2), "_"});
    }
    return name;
}

std::string SectionName(std::string_view element) {
    std::string name;
    while (!element.empty()) {
        std::optional<std::string> byte;
        // Anything short of a whole escape with two valid hex digits is kept as it stands, one
        // byte at a time.
        if (element.starts_with(EscapeStart) && element.size() >= EscapeLength && element[EscapeLength - 1] == '_')
            byte = HexToBytes(element.substr(EscapeStart.size(), 2));
        name += byte.value_or(std::string(1, element[0]));
        element.remove_prefix(byte ? EscapeLength : 1);
    }
    return name;
}

}  // namespace

Ref<IXMLNode> TXmlIniFile::SectionNode(std::string_view section) const {
    for (const auto& child : FNode->ChildNodes())
        if (SameText(SectionName(child->NodeName()), section))
            return child;
    return nullptr;
}

Ref<IXMLNode> TXmlIniFile::ValueNode(std::string_view section, std::string_view name) const {
    if (auto parent = SectionNode(section))
        for (const auto& child : parent->ChildNodes())
            if (auto key = child->FindAttribute(NameAttribute); key && SameText(*key, name))
                return child;
    return nullptr;
}

std::optional<std::string> TXmlIniFile::Find(std::string_view section, std::string_view name) const {
    if (auto value = ValueNode(section, name))
        return value->Text();
    return std::nullopt;
}

void TXmlIniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    auto node = ValueNode(section, name);
    if (!node) {
        auto parent = SectionNode(section);
        if (!parent)
            parent = FNode->AddChild(ElementName(section));
        // Takes the section element's own name, since an existing one may differ in case from the
        // argument.
        node = parent->AddChild(parent->NodeName());
        node->SetAttribute(NameAttribute, name);
    }
    // An element that was there already keeps its other attributes.
    node->SetText(value);
}

void TXmlIniFile::DeleteKey(std::string_view section, std::string_view name) {
    // Of duplicates only the first goes, and the next one then answers to Find.
    if (auto node = ValueNode(section, name))
        node->ParentNode()->RemoveChild(node);
}

void TXmlIniFile::EraseSection(std::string_view section) {
    FNode->RemoveChild(SectionNode(section));
}

TStrings TXmlIniFile::ReadSections() const {
    TStrings sections;
    for (const auto& child : FNode->ChildNodes())
        sections.push_back(SectionName(child->NodeName()));
    return sections;
}

TStrings TXmlIniFile::ReadSection(std::string_view section) const {
    TStrings names;
    if (auto parent = SectionNode(section))
        for (const auto& child : parent->ChildNodes())
            if (auto name = child->FindAttribute(NameAttribute))
                names.push_back(*name);
    return names;
}

}  // namespace tessel
