#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/DesignIntf.h"

class QMenu;

/// The tree of a designed root as the Object TreeView shows it: one sprig per designed item (the root, each
/// component below the control it lies on, non-visual components below the root, each collection below its
/// component and its items below it), and one root sprig per designer. The sprigs hold no window: whoever shows
/// them implements ISprigDesigner and maps sprigs to its rows. Main thread only.
inline namespace dravel {

class TRootSprig;
class TSprig;

/// What a sprig looks like, as the index of its default image.
enum class TSprigKind { Root, Control, Component, Collection, CollectionItem };

/// What Delete does with a sprig's row: nothing; the designer deletes the sprig's component; or the sprig deletes
/// what it stands for itself (CustomDelete).
enum class TSprigDeleteStyle { Never = 0, Component = 1, Custom = 2 };

/// The window that shows a root sprig.
struct ISprigDesigner {
    /// Bracket a rebuild of the sprigs: before it nothing of the old tree is gone, after it the new one is whole.
    virtual void BeforeItemsModified() = 0;
    virtual void AfterItemsModified() = 0;
    /// The sprigs of the rows the user selected, in tree order.
    virtual std::vector<TSprig*> SelectedSprigs() = 0;

protected:
    ~ISprigDesigner() = default;
};

/// One designed item in the tree. Its children are owned by it; its address stays until its root rebuilds. The
/// members that the IDE's packages call are virtual: they have the form designer's library loaded, not linked.
/// Design packages derive their own sprigs (RegisterSprigType) from TComponentSprig, TTransientSprig or
/// TAbstractCollectionSprig and override the virtual hooks: where the sprig hangs, what it shows, what it accepts.
class TSprig {
public:
    TSprig(TRootSprig& root, TSprig* parent, Ref<IPersistentObject> item, TSprigKind kind, std::string caption);
    virtual ~TSprig() = default;

    /// The component, collection item or persistent that the sprig shows; a collection's sprig has its owner's
    /// collection part, when the designer offers one.
    const Ref<IPersistentObject>& Item() const { return FItem; }
    Ref<IDesignComponent> Component() const { return Supports<IDesignComponent>(FItem); }
    TSprigKind Kind() const { return FKind; }
    /// What the row shows; "Button1: TButton" unless the sprig says otherwise.
    virtual std::string Caption() const { return FCaption; }
    /// The name that the row of a component shows before its class: the component's name, or what stands in for a
    /// component without one.
    virtual std::string UniqueName() const;
    TSprig* Parent() const { return FParent; }
    TRootSprig& Root() const { return FRoot; }
    const Ref<IDesigner>& Designer() const;
    const std::vector<std::unique_ptr<TSprig>>& Children() const { return FChildren; }

    /// Whether the window sorts the children by caption; when not, they stand in the order of their ItemIndex,
    /// then of their making. A collection keeps its items' order.
    virtual bool SortsChildren() const { return FKind != TSprigKind::Collection; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool expanded) { FExpanded = expanded; }
    /// A hidden sprig has no row.
    virtual bool Hidden() const { return FHidden; }
    /// Something is missing for the item to work (a connection without a driver): the row says so.
    virtual bool Problem() const { return false; }
    /// For a collection: the property's name ("Panels"); for its items, their index.
    const std::string& PropertyName() const { return FPropertyName; }
    virtual int ItemIndex() const { return FItemIndex; }

    /// The item whose sprig this one hangs below: by default the control the component lies on, else the root. An
    /// item that has no sprig, or a loop, puts it below the root.
    virtual Ref<IPersistentObject> FigureParent() const;
    /// Adds the sprigs of its own below it once every component's sprig is placed: by default one for each
    /// collection property, with its items.
    virtual void FigureChildren();

    /// The sprig of that item, this one or one below it; with recursive false only this and its children.
    virtual TSprig* Find(const Ref<IInterface>& item, bool recursive = true);
    /// Whether this sprig is sprig or one of its ancestors: a sprig cannot be dropped on itself or its own offspring.
    virtual bool Parents(const TSprig& sprig) const;

    /// Whether the dragged sprig may become a child of this one, and making it so; answers whether anything changed.
    /// By default the dragged sprig decides, through DragOverTo and DragDropTo.
    virtual bool DragOver(const TSprig& dragged) const { return dragged.DragOverTo(*this); }
    virtual bool DragDrop(TSprig& dragged) { return dragged.DragDropTo(*this); }
    /// The dragged side: by default a control that is no root and no inherited one goes onto the root or a control
    /// that holds controls, and dropping it reparents it.
    virtual bool DragOverTo(const TSprig& parent) const;
    virtual bool DragDropTo(TSprig& parent);
    /// Adds the sprig's own commands to the tree's local menu while it is the one selected.
    virtual void PrepareMenu(QMenu&) {}
    /// The user chose this sprig's row alone. A sprig whose item the designer cannot select (an item that only its
    /// component shows) selects it itself and answers true; by default the designer selects the component.
    virtual bool Select() { return false; }

    /// Whether a new component of that class may be made below this sprig. By default the sprig type registered for
    /// the class decides (PaletteOverTo).
    virtual bool PaletteOver(std::string_view className) const;
    /// The new component's side, asked of a sprig of its type that stands for no item yet: by default any class the
    /// root accepts may go on the root, controls on a control that holds controls.
    virtual bool PaletteOverTo(const TSprig& parent, std::string_view className) const;
    /// Makes the tool's component below this sprig, and answers it; null when the tool made none.
    virtual Ref<IDesignComponent> Construct(IInternalPaletteItem& tool);

    /// The kinds of item that can be added below the sprig, by caption.
    virtual int AddTypeCount() const;
    virtual std::string GetAddType(int index) const;
    /// Adds an item of that kind; the tree shows it after the next rebuild.
    virtual void AddType(int index);

    /// What Delete does with the sprig: by default the designer deletes a component that is no root; the others
    /// stay.
    virtual TSprigDeleteStyle DeleteStyle() const;
    /// For the custom style: whether Delete is offered for the sprig, and deleting what it stands for, answering
    /// whether anything went.
    virtual bool CanCustomDelete() const { return true; }
    virtual bool CustomDelete() { return false; }

    /// Whether the sprig is an item of a collection that can go one place up or down, and moving it there; the tree
    /// shows it after the next rebuild.
    virtual bool CanMove(bool up) const;
    virtual void Move(bool up);

    TSprig& AddChild(std::unique_ptr<TSprig> child);

protected:
    void SetCaption(std::string caption) { FCaption = std::move(caption); }
    void SetPropertyName(std::string name) { FPropertyName = std::move(name); }
    void SetItemIndex(int index) { FItemIndex = index; }
    void SetHidden(bool hidden) { FHidden = hidden; }
    /// Moves a sprig of the same tree, with its children, below this one, at the end; for a list that a design
    /// package shows between a component and the components it holds. Nothing happens to this sprig's ancestors.
    void Adopt(TSprig& child);

private:
    friend class TRootSprig;
    friend class TComponentSprig;

    TRootSprig& FRoot;
    TSprig* FParent;
    Ref<IPersistentObject> FItem;
    TSprigKind FKind;
    std::string FCaption;
    std::string FPropertyName;
    int FItemIndex = -1;
    std::vector<std::unique_ptr<TSprig>> FChildren;
    bool FExpanded = false;
    bool FHidden = false;
};

/// The sprig of a component: what RegisterSprigType makes for components of a class. Its parent is placed by
/// FigureParent once all sprigs are made.
class TComponentSprig : public TSprig {
public:
    TComponentSprig(TRootSprig& root, Ref<IPersistentObject> item);
    /// "Button1: TButton", after the sprig's UniqueName.
    std::string Caption() const override;
    /// A menu's items, and an item's submenu, stand in the order the menu shows them.
    bool SortsChildren() const override { return !FIsMenu && TSprig::SortsChildren(); }

private:
    bool FIsMenu = false;
};

/// A sprig that stands for no component of the root (a connection that a data set only names): it has no item.
class TTransientSprig : public TSprig {
public:
    TTransientSprig(TRootSprig& root, std::string caption);
    Ref<IPersistentObject> FigureParent() const override { return nullptr; }
    void FigureChildren() override {}
};

/// The sprig of one collection property of its parent's item, with a sprig per item below it.
class TAbstractCollectionSprig : public TSprig {
public:
    TAbstractCollectionSprig(TRootSprig& root, Ref<IDesignComponent> owner, std::string propertyName);
    const Ref<IDesignComponent>& Owner() const { return FOwner; }
    Ref<IPersistentObject> FigureParent() const override { return FOwner; }
    void FigureChildren() override;

private:
    Ref<IDesignComponent> FOwner;
};

/// The sprig of a designed root, which holds its designer and rebuilds the tree below it from the designer's
/// components. Rebuilds asked for inside BeginUpdate and EndUpdate happen once, at the outermost EndUpdate.
class TRootSprig : public TSprig {
public:
    explicit TRootSprig(Ref<IDesigner> designer);
    ~TRootSprig() override;

    const Ref<IDesigner>& Designer() const { return FDesigner; }

    /// The window that shows the tree; null when none does. Attaching rebuilds when the tree is out of date.
    ISprigDesigner* SprigDesigner() const { return FSprigDesigner; }
    virtual void SetSprigDesigner(ISprigDesigner* sprigDesigner);

    /// Set when the designer's items changed since the last rebuild.
    bool RepopulateNeeded() const { return FRepopulateNeeded; }
    void SetRepopulateNeeded() { FRepopulateNeeded = true; }

    /// Rebuilds the sprigs from the designer now, keeping each item's expansion; the window is not told.
    void Repopulate();
    /// The designer's items changed: with a window, or when forced, it rebuilds inside the window's bracket; else it
    /// rebuilds when a window attaches. Inside an update bracket the rebuild waits for the end.
    virtual void ItemsModified(bool force);
    /// Remembers each item's expansion, which the next rebuild applies.
    virtual void StoreTreeState();

    void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    /// Makes those items the designer's selection; the items that are no components are left out, and an empty
    /// list clears it. With changed, the tree is rebuilt first.
    virtual void SelectItems(const std::vector<Ref<IPersistentObject>>& items, bool changed);

    /// Whether the class can be made below the tree's root: a registered class that is no root class.
    virtual bool AcceptsClass(std::string_view className) const;

    /// The Edit menu's commands go to the designer, whose selection the tree follows; Delete does what the
    /// selected sprigs' DeleteStyle says.
    virtual TEditState GetEditState();
    virtual bool EditAction(TEditAction action);
    /// Whether Delete takes anything of those sprigs, and taking it: the custom ones delete themselves, the
    /// designer deletes the components of the others, and those never deleted stay. Answers whether anything went.
    bool CanDeleteSprigs(const std::vector<TSprig*>& sprigs) const;
    bool DeleteSprigs(const std::vector<TSprig*>& sprigs);

    /// Up and Down for the one selected sprig; MoveSelected answers the sprig's index after the move.
    virtual bool CanMoveSelected(bool up) const;
    virtual int MoveSelected(bool up);

    /// A sprig of the type registered for the component's class, in no place of the tree yet.
    std::unique_ptr<TSprig> MakeSprig(const Ref<IDesignComponent>& component);

    /// The one selected sprig; null for none or several.
    virtual TSprig* SelectedSprig() const;

    /// Add for the one selected sprig that has add types.
    virtual bool CanAdd() const;
    virtual int SelectedAddTypeCount() const;
    virtual std::string SelectedAddType(int index) const;
    virtual void AddToSelected(int index);

private:
    TSprig* SelectedAdder() const;
    void Build();

    Ref<IDesigner> FDesigner;
    ISprigDesigner* FSprigDesigner = nullptr;
    bool FRepopulateNeeded = true;
    int FUpdateCount = 0;
    /// Expansion by item identity, taken before a rebuild.
    std::map<const void*, bool> FExpansion;
};

/// The root sprigs of all open designers, as the design notifications keep them.
class TRootSprigList {
public:
    virtual ~TRootSprigList() = default;

    /// Null when the designer has none.
    virtual TRootSprig* FindRoot(const Ref<IDesigner>& designer) const;
    size_t Count() const { return FRoots.size(); }

    virtual void DesignerOpened(const Ref<IDesigner>& designer);
    virtual void DesignerClosed(const Ref<IDesigner>& designer);
    /// A change of the designer's items: its root rebuilds or marks itself out of date.
    virtual void ItemsModified(const Ref<IDesigner>& designer);

private:
    TRootSprig& RootOf(const Ref<IDesigner>& designer);

    std::vector<std::unique_ptr<TRootSprig>> FRoots;
};

/// The caption of a component's sprig: "Button1: TButton".
std::string SprigCaption(IDesignComponent& component);

/// Adds an item to the text of a collection property as the form file holds it ("<item ... end>"), or throws when
/// the text is none.
std::string AppendCollectionItem(std::string_view collectionText);

}  // namespace dravel
