#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/xml/SaxReader.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/projects/xml/Node.h"

namespace tavrin::xml {

/// Builds a tree of the registered node classes. An element holds either children or text. Comments go with the
/// element that follows them, or else with the one that they end.
class TXmlReader : public TSAXReader {
public:
    /// Throws EParseException, or what a node class refuses.
    std::unique_ptr<TNode> Read(std::string_view xml);

protected:
    /// The innermost open element, or null.
    TNode* GetCurrentNode() const { return FOpen.empty() ? nullptr : FOpen.back(); }
    void StartElement(const TXmlName& name) override;
    void Comment(std::string_view text) override;

private:
    void ReadAttribute(const TXmlName& name, std::string_view value) override;
    void EndElement(const TXmlName& name) override;
    void Characters(std::string_view text) override;
    void CData(std::string_view text) override;
    void JoinText();
    void StoreText();

    std::unique_ptr<TNode> FRoot;
    TNodes FOpen;
    /// The text of the innermost element up to its last CDATA section, and the untrimmed text after that.
    std::string FValue;
    std::string FText;
    /// Those read since the last tag.
    TStrings FComments;
};

/// Also takes a comment "__id" as the id of the next element.
class TProjectXmlReader : public TXmlReader {
private:
    void Comment(std::string_view text) override;
    void StartElement(const TXmlName& name) override;

    std::string FCurrentId;
};

/// Gives project files their form: tabs, starting with one, CR LF, and no declaration. It changes no node.
class TXmlWriter {
public:
    /// Throws EProjectFileException when a name could not be read again.
    static std::string Write(const TNode& root);

private:
    void WriteNode(const TNode& node, size_t depth);
    void WriteStartTag(const TNode& node);
    void WriteComments(const TStrings& comments, size_t depth);

    std::string FText;
};

/// The text in a CDATA section, or in several if it holds "]]>". A value of this form is written as it stands.
std::string CDataSection(std::string_view text);

}  // namespace tavrin::xml
