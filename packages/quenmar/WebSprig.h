#pragma once

#include <memory>
#include <optional>
#include <string>

#include "form-designer/sprigs/Sprigs.h"

/// The structure view's nodes of the web components of a page: each below the list of the container that holds it,
/// in the list's order, reordered or moved to another container by drag and drop; a data-set adapter below its data
/// set.
namespace quenmar {

class TAbstractWebEditorHelper;
class TAbstractWebNewEditorHelper;

/// The helper's other commands ("Restore Defaults") in a node's local menu, each enabled as the helper says. A
/// command does nothing once its node is gone (life expired).
void PrepareHelperMenu(QMenu& menu, TAbstractWebEditorHelper& helper, std::weak_ptr<void> life);

/// A web component. Its index is its place in its container's list; dropped onto another web component it takes
/// that one's place, onto a container elsewhere it moves into it.
class TWebComponentSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    int ItemIndex() const override;
    bool DragOverTo(const TSprig& parent) const override;
    bool DragDropTo(TSprig& parent) override;
    /// A component without a name is named by its display name, which its class gives through the display-name
    /// interface (asked once, as the query "DisplayName"); else as any component.
    std::string UniqueName() const override;

    /// Whether the component's class is a web component's, or one that holds web components.
    static bool IsWebComponent(const Ref<IDesignComponent>& component);
    static bool IsWebContainer(const Ref<IDesignComponent>& component);

protected:
    /// Whether the children of this node stand between the node and a list of its own (a page's "WebPageItems").
    virtual bool IsComponentListContainer() const { return false; }
    /// Ends with the node: what its menu's commands hold on to.
    std::shared_ptr<void> FLife = std::make_shared<int>(0);

private:
    mutable std::optional<std::string> FDisplayName;
};

/// A web component that holds others (a form, a field group, a grid): they stand below it in their order. Its add
/// list, "New Component...", makes web components inside it.
class TWebComponentContainerSprig : public TWebComponentSprig {
public:
    TWebComponentContainerSprig(TRootSprig& root, Ref<IPersistentObject> item);
    ~TWebComponentContainerSprig() override;
    bool SortsChildren() const override { return false; }
    int AddTypeCount() const override;
    std::string GetAddType(int index) const override;
    void AddType(int index) override;
    void PrepareMenu(QMenu& menu) override;
    /// A sub-component of an adapter goes with its adapter only: Delete takes nothing of it.
    TSprigDeleteStyle DeleteStyle() const override;
    bool CanCustomDelete() const override { return false; }

protected:
    /// What the add list makes, in place of web components.
    void SetHelper(std::unique_ptr<TAbstractWebNewEditorHelper> helper);

private:
    std::unique_ptr<TAbstractWebNewEditorHelper> FHelper;
};

/// An XML display group: marked while it shows no XML broker. Its add list makes its display fields: "New
/// Component...", "Add Fields..." and "Add All Fields" of its broker's fields.
class TXMLDisplayGroupSprig : public TWebComponentContainerSprig {
public:
    TXMLDisplayGroupSprig(TRootSprig& root, Ref<IPersistentObject> item);
    bool Problem() const override;
};

/// An XML display reference group: marked while it refers to no display component.
class TXMLDisplayReferenceGroupSprig : public TWebComponentContainerSprig {
public:
    using TWebComponentContainerSprig::TWebComponentContainerSprig;
    bool Problem() const override;
};

/// A component whose web components stand below a node for each of its lists.
class TWebComponentListContainerSprig : public TWebComponentSprig {
public:
    using TWebComponentSprig::TWebComponentSprig;
    void FigureChildren() override;

protected:
    bool IsComponentListContainer() const override { return true; }
};

/// An adapter page producer: its web components below "WebPageItems".
class TWebComponentRootContainerSprig : public TWebComponentListContainerSprig {
public:
    using TWebComponentListContainerSprig::TWebComponentListContainerSprig;
};

/// One list of a component's items, "<Collection.WebPageItems>" or "<Collection.Data>", in the items' order. The list
/// is its owner's: Delete takes nothing of it. Its add list and its local menu's commands are its helper's.
class TAbstractWebComponentListSprig : public TAbstractCollectionSprig {
public:
    TAbstractWebComponentListSprig(TRootSprig& root, Ref<IDesignComponent> owner, std::string propertyName);
    ~TAbstractWebComponentListSprig() override;
    std::string Caption() const override { return PropertyName(); }
    std::string Name() const;
    bool SortsChildren() const override { return false; }
    int AddTypeCount() const override;
    std::string GetAddType(int index) const override;
    void AddType(int index) override;
    void PrepareMenu(QMenu& menu) override;
    TSprigDeleteStyle DeleteStyle() const override { return TSprigDeleteStyle::Custom; }
    bool CanCustomDelete() const override { return false; }
    bool CustomDelete() override { return false; }

protected:
    /// The helper that the list's commands go to, which the list of each kind makes for itself.
    void SetHelper(std::unique_ptr<TAbstractWebNewEditorHelper> helper);

private:
    std::unique_ptr<TAbstractWebNewEditorHelper> FHelper;
    std::shared_ptr<void> FLife = std::make_shared<int>(0);
};

/// One list of web components of a container: "<Collection.WebPageItems>". A web component dropped on it moves
/// into that container, at the end; "New Component..." makes one there.
class TSimpleWebComponentListSprig : public TAbstractWebComponentListSprig {
public:
    TSimpleWebComponentListSprig(TRootSprig& root, Ref<IDesignComponent> owner, std::string propertyName);
    /// Takes the web components of the container that its node holds, in their order.
    void FigureChildren() override;
    bool DragOver(const TSprig& dragged) const override;
    bool DragDrop(TSprig& dragged) override;
};

/// The node types of the containers and lists; a web component's own node, which knows adapters, is the site
/// editors' to register.
void RegisterWebSprigs();

}  // namespace quenmar
