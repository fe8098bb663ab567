/*
 * Keeps an XML document as a pugixml tree and hands out reference-counted objects for its
 * elements. The document and its elements share one TTree, so an element keeps the tree alive
 * after the document is released. Wrap gives a node its object, and Remove detaches the objects of
 * a subtree before pugixml frees the nodes. Loading fills the tree through the streaming reader
 * without marking it modified; later changes set the flag, and saving clears it.
 */
#include "base/xml/XmlDocument.h"

#include <pugixml.hpp>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/WritesAside.h"
#include "base/xml/SaxReader.h"

inline namespace tessel {
namespace {

class TElement;

/// What a document and its elements share. A node has at most one TElement at a time, and loses it when it is removed.
struct TTree : std::enable_shared_from_this<TTree> {
    Ref<IXMLNode> Wrap(pugi::xml_node node);
    void Remove(pugi::xml_node node);
    void Orphan(pugi::xml_node node);

    pugi::xml_document Document;
    // Holds plain pointers that own nothing: Wrap adds an entry, and the element's destructor or
    // Orphan takes it out.
    std::unordered_map<pugi::xml_node_struct*, TElement*> Elements;
    bool Modified = false;
};

bool IsElement(pugi::xml_node node) {
    return node.type() == pugi::node_element;
}

bool IsText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Blanks in a CDATA section are content, not layout.
bool IsLayout(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata && TrimView(node.value()).empty();
}

void RemoveChildrenIf(pugi::xml_node parent, bool (*matches)(pugi::xml_node)) {
    for (pugi::xml_node next = parent.first_child(); next;) {
        // The next sibling is fetched first, because removing the child frees it.
        pugi::xml_node child = std::exchange(next, next.next_sibling());
        if (matches(child))
            parent.remove_child(child);
    }
}

std::string CheckedName(std::string_view name) {
    if (!IsValidXmlName(name))
        throw EXMLDocError(Format("\"%s\" is not a valid XML name", name));
    return std::string(name);
}

std::string Print(pugi::xml_node node) {
    struct TWriter : pugi::xml_writer {
        void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
        std::string Text;
    } writer;
    node.print(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
    return AdjustLineBreaks(writer.Text, CRLF);
}

// A handle to one node. Once orphaned, FNode is empty: pugixml answers reads of it with empty
// results, while Edit throws.
class TElement : public IXMLNode {
public:
    TElement(std::shared_ptr<TTree> tree, pugi::xml_node node) : FTree(std::move(tree)), FNode(node) {}
    // An orphaned element looks up a null key, which Wrap never stores, so nothing is erased.
    ~TElement() override { FTree->Elements.erase(FNode.internal_object()); }

    static pugi::xml_node NodeOf(const IXMLNode* element) {
        // The cast to a reference throws std::bad_cast for another implementation of IXMLNode.
        return element ? dynamic_cast<const TElement&>(*element).FNode : pugi::xml_node();
    }
    void Orphan() { FNode = {}; }

    std::string NodeName() const override { return FNode.name(); }
    std::string Xml() const override { return Print(FNode); }

    void SetNodeName(std::string_view name) override {
        std::string checked = CheckedName(name);
        Edit().set_name(checked.c_str());
    }

    // For "p:item" it looks for "xmlns:p", for "item" for "xmlns", from the element itself
    // upwards, so the nearest declaration wins. Without one the result is empty.
    std::string NamespaceURI() const override {
        std::string_view name = FNode.name();
        size_t colon = name.find(':');
        std::string declaration = colon == name.npos ? "xmlns" : Concat({"xmlns:", name.substr(0, colon)});
        for (pugi::xml_node node = FNode; node; node = node.parent())
            if (auto attribute = node.attribute(declaration.c_str()))
                return attribute.value();
        return {};
    }

    std::string Text() const override {
        std::string text;
        for (pugi::xml_node child : FNode)
            if (IsText(child))
                text += child.value();
        return text;
    }

    void SetText(std::string_view text) override {
        // Setting the same text leaves Modified alone. A removed element goes on to Edit, which
        // throws, even when the new text is empty.
        if (FNode && text == Text())
            return;
        std::string valid = ValidXmlText(text);
        RemoveChildrenIf(Edit(), IsText);
        // Child elements and comments stay, and the text goes in front of them: "z" set on
        // "<a>x<b/>y</a>" gives "<a>z<b/></a>".
        if (!valid.empty())
            FNode.prepend_child(pugi::node_pcdata).set_value(valid.c_str());
    }

    bool IsTextElement() const override { return FNode.find_child(IsText) && !FNode.find_child(IsElement); }

    std::vector<TXmlAttribute> Attributes() const override {
        std::vector<TXmlAttribute> result;
        for (pugi::xml_attribute attribute : FNode.attributes())
            result.push_back({attribute.name(), attribute.value()});
        return result;
    }

    std::optional<std::string> FindAttribute(std::string_view name) const override {
        if (auto attribute = FNode.attribute(std::string(name).c_str()))
            return attribute.value();
        return std::nullopt;
    }

    void SetAttribute(std::string_view name, std::string_view value) override {
        // A missing attribute differs even from an empty value, so setting "" still adds it.
        if (FindAttribute(name) == value)
            return;
        std::string checked = CheckedName(name);
        pugi::xml_attribute attribute = Edit().attribute(checked.c_str());
        (attribute ? attribute : FNode.append_attribute(checked.c_str())).set_value(ValidXmlText(value).c_str());
    }

    void RemoveAttribute(std::string_view name) override {
        if (FindAttribute(name))
            Edit().remove_attribute(std::string(name).c_str());
    }

    // The root's parent is the document node, which is no element, so the root gets null.
    Ref<IXMLNode> ParentNode() const override { return FTree->Wrap(FNode.parent()); }

    std::vector<Ref<IXMLNode>> ChildNodes() const override {
        std::vector<Ref<IXMLNode>> result;
        for (pugi::xml_node child : FNode)
            if (IsElement(child))
                result.push_back(FTree->Wrap(child));
        return result;
    }

    Ref<IXMLNode> FindChild(std::string_view name) const override {
        return FTree->Wrap(FNode.child(std::string(name).c_str()));
    }

    Ref<IXMLNode> AddChild(std::string_view name) override {
        std::string checked = CheckedName(name);
        return FTree->Wrap(EditChildren().append_child(checked.c_str()));
    }

    Ref<IXMLNode> AddCopy(const IXMLNode& source) override {
        return FTree->Wrap(EditChildren().append_copy(NodeOf(&source)));
    }

    void RemoveChild(const Ref<IXMLNode>& child) override {
        if (pugi::xml_node node = NodeOf(child.Get()); node && node.parent() == FNode)
            FTree->Remove(node);
    }

    // Goes through the tree's Remove, so that objects held for any descendants are detached.
    // Attributes stay.
    void Clear() override {
        while (pugi::xml_node child = FNode.first_child())
            FTree->Remove(child);
    }

private:
    pugi::xml_node Edit() {
        if (!FNode)
            throw EXMLDocError("The XML element has been removed from its document");
        FTree->Modified = true;
        return FNode;
    }

    /// A blank that kept an empty element open would spoil the indentation of its children.
    pugi::xml_node EditChildren() {
        // The reader keeps a blank that is an element's sole child, as in "<a> </a>"; it goes when
        // a child is added.
        if (IsLayout(Edit().first_child()))
            FNode.remove_child(FNode.first_child());
        return FNode;
    }

    std::shared_ptr<TTree> FTree;
    pugi::xml_node FNode;
};

// The same node yields the same object as long as someone holds it. shared_from_this needs the
// tree to be owned by a shared_ptr, as TDocument does.
Ref<IXMLNode> TTree::Wrap(pugi::xml_node node) {
    if (!IsElement(node))
        return nullptr;
    if (auto known = Elements.find(node.internal_object()); known != Elements.end())
        return known->second;
    auto element = New<TElement>(shared_from_this(), node);
    Elements.emplace(node.internal_object(), element.Get());
    return element;
}

// Orphan must run first, while the node and its children can still be read. An empty node is
// accepted and just sets Modified, which SetDocumentElement relies on when there was no root.
void TTree::Remove(pugi::xml_node node) {
    Orphan(node);
    node.parent().remove_child(node);
    Modified = true;
}

// Descendants are visited too, since their memory goes with the removed node.
void TTree::Orphan(pugi::xml_node node) {
    if (auto entry = Elements.extract(node.internal_object()))
        entry.mapped()->Orphan();
    for (pugi::xml_node child : node)
        Orphan(child);
}

/// Fills a tree from the streaming reader, which unlike the tree's own parser refuses all that is malformed.
class TTreeReader : TSAXReader {
public:
    explicit TTreeReader(pugi::xml_node document) : FCurrent(document) {}
    using TSAXReader::Parse;

private:
    void StartElement(const TXmlName& name) override { FCurrent = FCurrent.append_child(name.Qualified().c_str()); }
    // A declaration becomes an ordinary attribute, "xmlns" or "xmlns:p", which is where
    // NamespaceURI looks for it.
    void DeclareNamespace(std::string_view prefix, std::string_view uri) override {
        ReadAttribute(prefix.empty() ? TXmlName{.Local = "xmlns"} : TXmlName{.Prefix = "xmlns", .Local = prefix}, uri);
    }
    void ReadAttribute(const TXmlName& name, std::string_view value) override {
        FCurrent.append_attribute(name.Qualified().c_str()).set_value(std::string(value).c_str());
    }
    void EndElement(const TXmlName&) override {
        // Judged at the end, when the children are complete. In "<a>\n\t<b/>\n</a>" both blanks go
        // and the element b stays, while a blank that is the sole child is kept as text.
        if (FCurrent.first_child() != FCurrent.last_child())
            RemoveChildrenIf(FCurrent, IsLayout);
        FCurrent = FCurrent.parent();
    }
    void Characters(std::string_view text) override { Append(pugi::node_pcdata, text); }
    void CData(std::string_view text) override { Append(pugi::node_cdata, text); }
    void Comment(std::string_view text) override { Append(pugi::node_comment, text); }

    void Append(pugi::xml_node_type type, std::string_view text) {
        FCurrent.append_child(type).set_value(std::string(text).c_str());
    }

    pugi::xml_node FCurrent;
};

class TDocument : public IXMLDocument {
public:
    TDocument() = default;
    explicit TDocument(std::string_view xml) { TTreeReader(FTree->Document).Parse(xml); }

    Ref<IXMLNode> DocumentElement() const override { return FTree->Wrap(Root()); }
    Ref<IXMLNode> FindRoot(std::string_view name) const override {
        return name == Root().name() ? DocumentElement() : nullptr;
    }

    Ref<IXMLNode> FindOrAddRoot(std::string_view name) override {
        if (auto root = FindRoot(name))
            return root;
        // Checked before the old root is removed, so that a bad name leaves the document as it
        // was.
        std::string checked = CheckedName(name);
        if (Root())
            FTree->Remove(Root());
        FTree->Modified = true;
        return FTree->Wrap(FTree->Document.append_child(checked.c_str()));
    }

    void SetDocumentElement(const Ref<IXMLNode>& element) override {
        pugi::xml_node old = Root(), node = TElement::NodeOf(element.Get());
        if (node == old)
            return;
        // Moving keeps the node itself, so objects held for it stay valid. It fails for an empty
        // node or one of another document. The old root goes afterwards because the new one may
        // lie inside it and would be freed with it.
        if (!FTree->Document.append_move(node))
            throw EXMLDocError("The XML element does not belong to the document");
        FTree->Remove(old);
    }

    bool Modified() const override { return FTree->Modified; }
    std::string Xml() const override { return Print(FTree->Document); }

    void SaveToFile(std::string_view fileName) override {
        // Print writes no XML declaration, so it is added here. The callback holds the tree
        // weakly: it can mark it modified again, but does not keep it alive.
        WriteFileAside(fileName, Concat({R"(<?xml version="1.0" encoding="utf-8"?>)", CRLF, Xml()}),
                       TSafeFileStream::TAccess::Usual, [tree = std::weak_ptr(FTree)] {
                           if (const auto kept = tree.lock())
                               kept->Modified = true;
                       });
        FTree->Modified = false;
    }

private:
    pugi::xml_node Root() const { return FTree->Document.document_element(); }

    std::shared_ptr<TTree> FTree = std::make_shared<TTree>();
};

}  // namespace

// A missing child and an empty one both give "".
std::string IXMLNode::ChildText(std::string_view name) const {
    auto child = FindChild(name);
    return child ? child->Text() : "";
}

Ref<IXMLNode> IXMLNode::FindOrAddChild(std::string_view name) {
    auto child = FindChild(name);
    return child ? child : AddChild(name);
}

// Adds a new child even when one of that name exists.
Ref<IXMLNode> IXMLNode::AddTextChild(std::string_view name, std::string_view text) {
    auto child = AddChild(name);
    child->SetText(text);
    return child;
}

Ref<IXMLDocument> NewXMLDocument() {
    return New<TDocument>();
}

Ref<IXMLDocument> LoadXMLData(std::string_view xml) {
    return New<TDocument>(xml);
}

Ref<IXMLDocument> LoadXMLDocument(std::string_view fileName) {
    return LoadXMLData(ReadDocumentFile(fileName));
}

}  // namespace tessel
