#pragma once

#include "base/xml/XmlDocument.h"

/// Searching and copying XML elements. An empty node is no error unless a routine says so.
namespace tavrin {

using TNodeArray = std::vector<Ref<IXMLNode>>;

/// The words with one space between them. What stands in quotes is one word.
std::string CollapseWhitespace(std::string_view text);

/// Answers the node; throws EXMLDocError, naming the section, when it is empty.
Ref<IXMLNode> Expect(Ref<IXMLNode> node, std::string_view name);

/// The outermost elements of exactly that name, the node itself included, in document order.
TNodeArray FindNodes(const Ref<IXMLNode>& node, std::string_view name);
/// The first of them.
Ref<IXMLNode> FindNode(const Ref<IXMLNode>& node, std::string_view name);
Ref<IXMLNode> FindChildNode(const Ref<IXMLNode>& node, std::string_view name);
/// The children of that name, ignoring case.
TNodeArray GetElementsByTagName(const Ref<IXMLNode>& node, std::string_view name);

std::string NodeValueToString(const Ref<IXMLNode>& node);
std::optional<TXmlAttribute> FindAttributeNode(const Ref<IXMLNode>& node, std::string_view name);
/// Throws EXMLDocError when it is missing.
TXmlAttribute ExpectAttributeNode(const Ref<IXMLNode>& node, std::string_view name);

/// Appends a copy of the elements, their attributes and the text of those that hold nothing else.
Ref<IXMLNode> CopyNode(const Ref<IXMLNode>& source, const Ref<IXMLNode>& destParent);

}  // namespace tavrin
