#include "tavrin/repository/XMLUtils.h"

#include "base/Format.h"
#include "base/Text.h"

namespace tavrin {

std::string CollapseWhitespace(std::string_view text) {
    std::string result;
    char quote = 0;
    for (char c : TrimView(text)) {
        if (quote ? c == quote : c == '"' || c == '\'')
            quote = quote ? 0 : c;
        if (quote || !IsBlank(c))
            result += c;
        else if (!result.ends_with(' '))
            result += ' ';
    }
    return result;
}

Ref<IXMLNode> Expect(Ref<IXMLNode> node, std::string_view name) {
    if (!node)
        throw EXMLDocError(Format("XML Project section, %s, not found", name));
    return node;
}

TNodeArray FindNodes(const Ref<IXMLNode>& node, std::string_view name) {
    if (!node)
        return {};
    if (node->NodeName() == name)
        return {node};
    TNodeArray found;
    for (const auto& child : node->ChildNodes())
        std::ranges::move(FindNodes(child, name), std::back_inserter(found));
    return found;
}

Ref<IXMLNode> FindNode(const Ref<IXMLNode>& node, std::string_view name) {
    if (!node || node->NodeName() == name)
        return node;
    for (const auto& child : node->ChildNodes())
        if (auto found = FindNode(child, name))
            return found;
    return nullptr;
}

Ref<IXMLNode> FindChildNode(const Ref<IXMLNode>& node, std::string_view name) {
    return node ? node->FindChild(name) : nullptr;
}

TNodeArray GetElementsByTagName(const Ref<IXMLNode>& node, std::string_view name) {
    TNodeArray children = node ? node->ChildNodes() : TNodeArray();
    std::erase_if(children, [&](const auto& child) { return !SameText(child->NodeName(), name); });
    return children;
}

std::string NodeValueToString(const Ref<IXMLNode>& node) {
    return node ? node->Text() : "";
}

std::optional<TXmlAttribute> FindAttributeNode(const Ref<IXMLNode>& node, std::string_view name) {
    if (auto value = node ? node->FindAttribute(name) : std::nullopt)
        return TXmlAttribute{std::string(name), *value};
    return std::nullopt;
}

TXmlAttribute ExpectAttributeNode(const Ref<IXMLNode>& node, std::string_view name) {
    if (auto attribute = FindAttributeNode(node, name))
        return *attribute;
    throw EXMLDocError(Format("Unable to locate attribute %s, in XML node %s", name, node ? node->NodeName() : ""));
}

Ref<IXMLNode> CopyNode(const Ref<IXMLNode>& source, const Ref<IXMLNode>& destParent) {
    if (!source)
        return nullptr;
    std::string name = source->NodeName();
    auto children = source->ChildNodes();
    auto copy = destParent->AddChild(name);
    if (copy->NamespaceURI() != source->NamespaceURI()) {
        size_t colon = name.find(':');
        copy->SetAttribute(colon == name.npos ? "xmlns" : "xmlns:" + name.substr(0, colon), source->NamespaceURI());
    }
    for (const auto& attribute : source->Attributes())
        copy->SetAttribute(attribute.Name, attribute.Value);
    if (source->IsTextElement())
        copy->SetText(source->Text());
    for (const auto& child : children)
        CopyNode(child, copy);
    return copy;
}

}  // namespace tavrin
