#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Interfaces.h"

/// An editable XML tree, for one thread at a time. Names are exact and include their prefix. White space between
/// elements is dropped on reading and made anew on writing; the text of an element is kept as it is.
inline namespace tessel {

struct EXMLDocError : Exception {
    using Exception::Exception;
};

struct TXmlAttribute {
    std::string Name, Value;
};

/// An element. It keeps its document's tree alive. Once removed it reads as empty, and changing it throws.
struct IXMLNode : virtual IInterface {
    virtual std::string NodeName() const = 0;
    virtual void SetNodeName(std::string_view name) = 0;
    virtual std::string NamespaceURI() const = 0;
    /// The element as text, without a declaration.
    virtual std::string Xml() const = 0;

    /// The text directly inside, CDATA sections included.
    virtual std::string Text() const = 0;
    /// Replaces that text; child elements stay.
    virtual void SetText(std::string_view text) = 0;
    /// Whether it holds text and no elements.
    virtual bool IsTextElement() const = 0;

    virtual std::vector<TXmlAttribute> Attributes() const = 0;
    virtual std::optional<std::string> FindAttribute(std::string_view name) const = 0;
    virtual void SetAttribute(std::string_view name, std::string_view value) = 0;
    virtual void RemoveAttribute(std::string_view name) = 0;

    /// Empty for the root.
    virtual Ref<IXMLNode> ParentNode() const = 0;
    /// The child elements.
    virtual std::vector<Ref<IXMLNode>> ChildNodes() const = 0;
    /// The first child of that name, or nothing.
    virtual Ref<IXMLNode> FindChild(std::string_view name) const = 0;
    /// Throws EXMLDocError when the name cannot be an element's.
    virtual Ref<IXMLNode> AddChild(std::string_view name) = 0;
    /// Appends a copy of an element of any document, with all that it holds.
    virtual Ref<IXMLNode> AddCopy(const IXMLNode& source) = 0;
    /// Does nothing unless it is a child.
    virtual void RemoveChild(const Ref<IXMLNode>& child) = 0;
    /// Removes children and text; the attributes stay.
    virtual void Clear() = 0;

    std::string Attribute(std::string_view name) const { return FindAttribute(name).value_or(""); }
    /// The text of the first child of that name; empty without one.
    std::string ChildText(std::string_view name) const;
    Ref<IXMLNode> FindOrAddChild(std::string_view name);
    Ref<IXMLNode> AddTextChild(std::string_view name, std::string_view text);
};

struct IXMLDocument : virtual IInterface {
    /// The root; nothing in a new document.
    virtual Ref<IXMLNode> DocumentElement() const = 0;
    /// The root if it has that name, else nothing.
    virtual Ref<IXMLNode> FindRoot(std::string_view name) const = 0;
    /// As FindRoot, but a root of that name is made, in the place of any other.
    virtual Ref<IXMLNode> FindOrAddRoot(std::string_view name) = 0;
    /// Makes one of the document's elements the root, and removes all that was around it.
    virtual void SetDocumentElement(const Ref<IXMLNode>& element) = 0;

    /// Whether it changed since it was loaded or saved.
    virtual bool Modified() const = 0;
    /// Indented by tabs, with CR LF and without a declaration.
    virtual std::string Xml() const = 0;
    /// Writes UTF-8 with a declaration. The file is replaced as a whole or not at all: it holds the new bytes on
    /// return, and they reach the disk aside (WriteFileAside); should they not get there, the old file is back, the
    /// failure shown and the document modified again.
    virtual void SaveToFile(std::string_view fileName) = 0;
};

Ref<IXMLDocument> NewXMLDocument();
/// These throw EParseException when the XML is malformed.
Ref<IXMLDocument> LoadXMLData(std::string_view xml);
Ref<IXMLDocument> LoadXMLDocument(std::string_view fileName);

}  // namespace tessel
