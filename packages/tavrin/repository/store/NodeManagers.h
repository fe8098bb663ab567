#pragma once

#include <string>
#include <string_view>

#include "base/xml/XmlDocument.h"

/// The XML of the object repository and of template libraries: one schema in two dialects. No other code spells its
/// names. A manager is a light view of one element.
namespace tavrin {

/// Where a child element keeps its value: in its attribute "Value", or as its text.
enum class TGalRepositoryNodeValueStyle { ValueAttribute, TextElement };

/// All in which the dialects differ.
struct TGalRepositoryDialect {
    const char* RootNode;
    TGalRepositoryNodeValueStyle ValueStyle;
    const char* IdAttribute;
    const char* CreatorIdAttribute;
    const char* ProjectNameNode;
    const char* FilesPathNode;
};

class TGalRepositoryNodeManagerBase {
public:
    TGalRepositoryNodeManagerBase(const TGalRepositoryDialect& dialect, Ref<IXMLNode> node)
        : FDialect(dialect), FNode(std::move(node)) {}

    const Ref<IXMLNode>& GetNode() const { return FNode; }
    /// Of the first child of that name; empty without one.
    std::string GetChildNodeValue(std::string_view name) const;
    /// Appends a child, even if there is one of that name.
    void AddChildNodeValue(std::string_view name, std::string_view value) const;

protected:
    void StoreValue(IXMLNode& child, std::string_view value) const;

    TGalRepositoryDialect FDialect;
    Ref<IXMLNode> FNode;
};

/// One link of an item's chain of categories.
class TGalRepositoryCategoryNodeManager : public TGalRepositoryNodeManagerBase {
public:
    using TGalRepositoryNodeManagerBase::TGalRepositoryNodeManagerBase;

    std::string GetCategoryId() const { return FNode->Attribute("Value"); }
    std::string GetParentId() const { return FNode->Attribute("Parent"); }
    std::string GetDisplayText() const { return FNode->Text(); }

    void SetCategoryId(std::string_view id) const { FNode->SetAttribute("Value", id); }
    void SetParentId(std::string_view id) const { FNode->SetAttribute("Parent", id); }
    void SetDisplayText(std::string_view text) const { FNode->SetText(text); }
};

/// What every item has. The setters of child values append, so they are for an element that was emptied.
class TGalRepositoryItemNodeManager : public TGalRepositoryNodeManagerBase {
public:
    using TGalRepositoryNodeManagerBase::TGalRepositoryNodeManagerBase;

    std::string GetItemId() const { return FNode->Attribute(FDialect.IdAttribute); }
    std::string GetItemCreatorId() const { return FNode->Attribute(FDialect.CreatorIdAttribute); }
    std::string GetItemName() const { return GetChildNodeValue("Name"); }
    std::string GetItemIconFile() const { return GetChildNodeValue("Icon"); }
    std::string GetItemDescription() const { return GetChildNodeValue("Description"); }
    std::string GetItemAuthor() const { return GetChildNodeValue("Author"); }
    std::string GetItemPersonality() const { return GetChildNodeValue("Personality"); }

    void SetItemCreatorId(std::string_view id) const { FNode->SetAttribute(FDialect.CreatorIdAttribute, id); }
    void SetItemName(std::string_view name) const { AddChildNodeValue("Name", name); }
    void SetItemIconFile(std::string_view fileName) const { AddChildNodeValue("Icon", fileName); }
    void SetItemDescription(std::string_view text) const { AddChildNodeValue("Description", text); }
    void SetItemAuthor(std::string_view author) const { AddChildNodeValue("Author", author); }
    void SetItemPersonality(std::string_view id) const { AddChildNodeValue("Personality", id); }

    /// The item's own category first, then its parent, and so on.
    std::vector<TGalRepositoryCategoryNodeManager> Categories() const;
    /// Appends that many empty links. The element that holds them is written even for none.
    std::vector<TGalRepositoryCategoryNodeManager> AddCategories(size_t count) const;
};

/// What the item of a project has besides.
class TGalRepositoryProjectNodeManager : public TGalRepositoryNodeManagerBase {
public:
    using TGalRepositoryNodeManagerBase::TGalRepositoryNodeManagerBase;

    static constexpr char FilesNodeName[] = "Files", FileNodeName[] = "File";
    static constexpr char FoldersNodeName[] = "Folders", FolderNodeName[] = "Folder";
    const char* GetProjectNameNodeName() const { return FDialect.ProjectNameNode; }

    std::string GetProjectName() const { return GetChildNodeValue(FDialect.ProjectNameNode); }
    std::string GetDefaultProjectName() const { return GetChildNodeValue("DefaultProjectName"); }
    std::string GetFilesPath() const { return GetChildNodeValue(FDialect.FilesPathNode); }

    void SetProjectName(std::string_view name) const { AddChildNodeValue(FDialect.ProjectNameNode, name); }
    void SetDefaultProjectName(std::string_view name) const { AddChildNodeValue("DefaultProjectName", name); }
    void SetFilesPath(std::string_view path) const { AddChildNodeValue(FDialect.FilesPathNode, path); }
};

struct TGalTemplateLibHeading {
    std::string Version = "1.0";
    std::string IDString, DisplayName, Description, Author;
};

/// The root element.
class TGalRepositoryNodeManager : public TGalRepositoryNodeManagerBase {
public:
    using TGalRepositoryNodeManagerBase::TGalRepositoryNodeManagerBase;

    TGalTemplateLibHeading GetHeading() const;
    /// Rewrites the values in place. Of the empty ones, only the version is written.
    void SetHeading(const TGalTemplateLibHeading& heading) const;

    /// The elements in which creators keep their own data, each with its creator's identifier.
    std::vector<std::pair<std::string, Ref<IXMLNode>>> Creators() const;
    Ref<IXMLNode> FindOrCreateCreator(std::string_view id) const;

    std::vector<TGalRepositoryItemNodeManager> Items() const;
    TGalRepositoryItemNodeManager FindOrCreateItem(std::string_view id) const;
    void RemoveItem(std::string_view id) const;
    /// Makes the two lists, if they are missing.
    void CreateLists() const;
};

/// Makes the managers of one dialect.
class TGalRepositoryNodeManagers {
public:
    explicit constexpr TGalRepositoryNodeManagers(TGalRepositoryDialect dialect) : FDialect(dialect) {}

    const char* GetRootNodeName() const { return FDialect.RootNode; }
    TGalRepositoryNodeManager CreateRepositoryNodeManager(const Ref<IXMLNode>& node) const { return {FDialect, node}; }
    TGalRepositoryItemNodeManager CreateItemNodeManager(const Ref<IXMLNode>& node) const { return {FDialect, node}; }
    TGalRepositoryProjectNodeManager CreateProjectNodeManager(const Ref<IXMLNode>& node) const {
        return {FDialect, node};
    }

private:
    TGalRepositoryDialect FDialect;
};

inline constexpr TGalRepositoryNodeManagers OrvoRepositoryNodeManagers({
    .RootNode = "LinteraObjectRepository",
    .ValueStyle = TGalRepositoryNodeValueStyle::ValueAttribute,
    .IdAttribute = "IDString",
    .CreatorIdAttribute = "CreatorIDString",
    .ProjectNameNode = "ProjectName",
    .FilesPathNode = "FilesPath",
});

inline constexpr TGalRepositoryNodeManagers TemplateLibNodeManagers({
    .RootNode = "TemplateLibrary",
    .ValueStyle = TGalRepositoryNodeValueStyle::TextElement,
    .IdAttribute = "id",
    .CreatorIdAttribute = "Creator",
    .ProjectNameNode = "ProjectFile",
    .FilesPathNode = "FilePath",
});

}  // namespace tavrin
