#pragma once

#include "base/IniFile.h"
#include "base/xml/XmlDocument.h"

inline namespace tessel {

/// An ini file's view of an element. A section is a child element, and each of its values a child of the same name:
///     <Source><Source Name="MainSource">Hello.spr</Source></Source>
/// Changes go straight into the document. Characters that an element's name cannot hold are written as "_x0020_".
class TXmlIniFile : public TCustomIniFile {
public:
    explicit TXmlIniFile(Ref<IXMLNode> node) : FNode(std::move(node)) {}

    std::optional<std::string> Find(std::string_view section, std::string_view name) const override;
    void WriteString(std::string_view section, std::string_view name, std::string_view value) override;
    void DeleteKey(std::string_view section, std::string_view name) override;
    void EraseSection(std::string_view section) override;
    TStrings ReadSections() const override;
    TStrings ReadSection(std::string_view section) const override;
    bool SectionExists(std::string_view section) const override { return static_cast<bool>(SectionNode(section)); }

    /// The element of a value, for its further attributes; nothing when there is no such value.
    Ref<IXMLNode> ValueNode(std::string_view section, std::string_view name) const;

private:
    Ref<IXMLNode> SectionNode(std::string_view section) const;

    Ref<IXMLNode> FNode;
};

}  // namespace tessel
