/*
 * Turns a designer's components into a tree of sprigs and carries out drags, additions, moves and
 * deletions on it. Build makes a sprig for each component, hangs it below the sprig of the
 * component it names as parent, then has the sprigs add their collections and items. Edits go to
 * the designer or into the text of a property, and the tree is then marked out of date and made
 * anew by Repopulate. A rebuild destroys the sprigs below the root, so a TSprig pointer must not
 * be kept across one. Work on selected sprigs therefore runs between BeginUpdate and EndUpdate,
 * which puts the rebuild off until the outermost update ends.
 */
#include "form-designer/sprigs/Sprigs.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "form-designer/properties/PropCollection.h"
#include "form-designer/surface/SurfaceLayout.h"
#include "plugin-api/DesignEditors.h"

inline namespace dravel {

namespace {

/// Far more items than a collection holds; it ends a walk over a designer that answers every index.
constexpr int MaxCollectionItems = 100000;

}  // namespace

// An unnamed component still gets a readable row: with the class TButton the caption is
// "<Components>: TButton", with the name Ok it is "Ok: TButton".
std::string SprigCaption(IDesignComponent& component) {
    std::string name = component.GetName();
    if (name.empty())
        name = "<Components>";
    return name + ": " + component.GetClassName();
}

// Works on the text alone: "<>" becomes "<", "item", "end>" on three lines, and a collection with
// items keeps them and gets an empty one after the last. Text that is no collection throws before
// anything is cut, because the next step takes one character off each end without looking at it.
std::string AppendCollectionItem(std::string_view collectionText) {
    const auto text = Trim(collectionText);
    if (!IsCollectionText(text))
        throw Exception("The value is no collection: " + std::string(collectionText));
    const auto body = Trim(std::string_view(text).substr(1, text.size() - 2));
    std::string result = "<";
    if (!body.empty())
        result.append("\n").append(body);
    return result + "\nitem\nend>";
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

/// One item of a collection, by its index.
class TCollectionItemSprig : public TSprig {
public:
    // The item is copied into the base rather than moved, since the caption in the same argument
    // list still reads its class name. The caption holds the index as it was at this moment, for
    // example "0 - TColumn", so a changed order shows only after a rebuild.
    TCollectionItemSprig(TRootSprig& root, Ref<IPersistentObject> item, std::string propertyName, int index)
        : TSprig(root, nullptr, item, TSprigKind::CollectionItem, std::to_string(index) + " - " + item->GetClassName()) {
        SetPropertyName(std::move(propertyName));
        SetItemIndex(index);
    }
    // The tree ends at the item: the base's search for collection properties is not made here.
    void FigureChildren() override {}
};

}  // namespace

// The base gets an empty caption, which is filled in here once the item is known to be a component
// or not. Without a class registry, or with a class unknown to it, the sprig simply does not count
// as a menu.
TComponentSprig::TComponentSprig(TRootSprig& root, Ref<IPersistentObject> item)
    : TSprig(root, nullptr, item, TSprigKind::Component, {}) {
    if (const auto component = Component()) {
        if (component->IsControl())
            FKind = TSprigKind::Control;
        FCaption = SprigCaption(*component);
        const auto designers = Designers();
        const auto classes = designers ? designers->GetClasses() : nullptr;
        const TClassDescription* described = classes ? classes->FindClass(component->GetClassName()) : nullptr;
        FIsMenu = described && (described->InheritsFrom("TMenu") || described->InheritsFrom("TMenuItem"));
    } else if (Item()) {
        FCaption = Item()->GetNamePath() + ": " + Item()->GetClassName();
    }
}

// Reads the name at each call, so a renamed component shows its new name without a rebuild; the
// stored caption serves only items that are no components.
std::string TComponentSprig::Caption() const {
    const auto component = Component();
    return component ? UniqueName() + ": " + component->GetClassName() : TSprig::Caption();
}

// Has no item, so Find never returns it and its expansion is not remembered across a rebuild.
TTransientSprig::TTransientSprig(TRootSprig& root, std::string caption)
    : TSprig(root, nullptr, nullptr, TSprigKind::Component, std::move(caption)) {}

// The base is initialised before FOwner, so the owner is still there for GetPart when it is moved
// afterwards. A null owner gives a collection without an item, which also gets no children.
TAbstractCollectionSprig::TAbstractCollectionSprig(TRootSprig& root, Ref<IDesignComponent> owner,
                                                   std::string propertyName)
    : TSprig(root, nullptr, owner ? owner->GetPart(propertyName) : nullptr, TSprigKind::Collection, propertyName),
      FOwner(std::move(owner)) {
    SetPropertyName(std::move(propertyName));
}

// Asks the owner for "Columns[0]", "Columns[1]" and so on, for a property named Columns, until an
// index has no part. The indexes are thus without gaps and match the order of the children.
void TAbstractCollectionSprig::FigureChildren() {
    if (!FOwner)
        return;
    for (int index = 0; index < MaxCollectionItems; ++index) {
        auto part = FOwner->GetPart(PropertyName() + "[" + std::to_string(index) + "]");
        if (!part)
            break;
        AddChild(std::make_unique<TCollectionItemSprig>(Root(), std::move(part), PropertyName(), index));
    }
}

// Must do no more with the root than bind the reference: TRootSprig passes itself here before its
// own members are constructed.
TSprig::TSprig(TRootSprig& root, TSprig* parent, Ref<IPersistentObject> item, TSprigKind kind, std::string caption)
    : FRoot(root), FParent(parent), FItem(std::move(item)), FKind(kind), FCaption(std::move(caption)) {}

const Ref<IDesigner>& TSprig::Designer() const {
    return FRoot.Designer();
}

// A null answer is allowed: Build then hangs the sprig below the root.
Ref<IPersistentObject> TSprig::FigureParent() const {
    const auto component = Component();
    return component ? component->GetParentComponent() : nullptr;
}

// A collection is recognised by the text of its value, not by its class. Its items are figured
// right here, because Build calls FigureChildren only on the root and the component sprigs, not on
// what they add.
void TSprig::FigureChildren() {
    const auto item = Component();
    if (!item)
        return;
    for (const auto& property : item->GetProperties()) {
        if (property.Kind != TPropertyKind::Class || !IsCollectionText(Trim(item->GetPropValue(property.Name))))
            continue;
        AddChild(std::make_unique<TAbstractCollectionSprig>(FRoot, item, property.Name)).FigureChildren();
    }
}

// The child stays at its address while the pointer to it changes hands, so the returned reference
// and earlier raw pointers remain valid.
TSprig& TSprig::AddChild(std::unique_ptr<TSprig> child) {
    child->FParent = this;
    return *FChildren.emplace_back(std::move(child));
}

// Does nothing for a sprig of another tree, for one without a parent, for one already below this
// one, and for an ancestor of this one, which would close a loop.
void TSprig::Adopt(TSprig& child) {
    if (&child.FRoot != &FRoot || !child.FParent || child.FParent == this || child.Parents(*this))
        return;
    auto& siblings = child.FParent->FChildren;
    const auto found = std::ranges::find_if(siblings, [&](const auto& sibling) { return sibling.get() == &child; });
    if (found == siblings.end())
        return;
    // Taken out before the erase, which would otherwise destroy the child that is being moved.
    std::unique_ptr<TSprig> moved = std::move(*found);
    siblings.erase(found);
    AddChild(std::move(moved));
}

// Compares identities, not references. A null item is turned away first, as it would otherwise
// match the first sprig that has no item. Without recursion the direct children are still looked
// at.
TSprig* TSprig::Find(const Ref<IInterface>& item, bool recursive) {
    const void* identity = item.Identity();
    if (!identity)
        return nullptr;
    if (FItem.Identity() == identity)
        return this;
    for (const auto& child : FChildren) {
        if (child->FItem.Identity() == identity)
            return child.get();
        if (recursive)
            if (TSprig* found = child->Find(item, true))
                return found;
    }
    return nullptr;
}

// The walk starts at the sprig itself, so a sprig counts as its own parent; the drag checks use
// this to refuse a drop onto itself.
bool TSprig::Parents(const TSprig& sprig) const {
    for (const TSprig* walk = &sprig; walk; walk = walk->FParent)
        if (walk == this)
            return true;
    return false;
}

// By this rule only controls move, and only onto the root or another control. The root, inherited
// components, a drop into the sprig's own subtree and a drop on its present parent are refused
// before the designer is asked.
bool TSprig::DragOverTo(const TSprig& parent) const {
    const auto target = parent.Component();
    const auto component = Component();
    if (!target || !component || component->IsRoot() || !component->IsControl() || component->GetInherited())
        return false;
    if (!target->IsRoot() && !target->IsControl())
        return false;
    if (Parents(parent) || FParent == &parent)
        return false;
    return FRoot.Designer()->CanReparent({component}, target);
}

// Asks again rather than relying on an earlier DragOverTo, and changes the designer only; the
// sprig itself is not moved in the tree.
bool TSprig::DragDropTo(TSprig& parent) {
    if (!DragOverTo(parent))
        return false;
    FRoot.Designer()->Reparent({Component()}, parent.Component());
    return true;
}

// Unnamed components all answer "<Components>", so look sprigs up by item identity and not by this
// text.
std::string TSprig::UniqueName() const {
    const auto component = Component();
    if (!component)
        return FItem ? FItem->GetNamePath() : std::string();
    std::string name = component->GetName();
    return name.empty() ? std::string("<Components>") : name;
}

// The root and sprigs without a component cannot be deleted by this rule.
TSprigDeleteStyle TSprig::DeleteStyle() const {
    const auto component = Component();
    return component && !component->IsRoot() ? TSprigDeleteStyle::Component : TSprigDeleteStyle::Never;
}

// This sprig is the target, but the decision belongs to the class being dropped. The probe is made
// with a null component, so a registered factory and its PaletteOverTo have to work without one.
bool TSprig::PaletteOver(std::string_view className) const {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    const TClassDescription* made = classes ? classes->FindClass(className) : nullptr;
    // The sprig type of the class answers for its components before there is one.
    if (const auto factory = made ? FindSprigType(*made) : nullptr)
        if (const auto probe = factory(TSprigSite{FRoot, nullptr}))
            return probe->PaletteOverTo(*this, className);
    // The qualified call takes the general rule on purpose: an override in this sprig's type would
    // answer for its own class being dropped, not for this class.
    return TSprig::PaletteOverTo(*this, className);
}

// The root takes each class the designer accepts; elsewhere both sides must be controls and the
// target's class a container.
bool TSprig::PaletteOverTo(const TSprig& parent, std::string_view className) const {
    const auto target = parent.Component();
    if (!target || !FRoot.AcceptsClass(className))
        return false;
    if (target->IsRoot())
        return true;
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    const TClassDescription* made = classes ? classes->FindClass(className) : nullptr;
    return made && made->IsControl && target->IsControl() &&
           design::TSurfaceLayout::IsContainerClass(target->GetClassName(), classes);
}

// Returns null when the row has no component to add to, and whatever the tool returned otherwise,
// null included.
Ref<IDesignComponent> TSprig::Construct(IInternalPaletteItem& tool) {
    const auto parent = Component();
    if (!parent)
        return nullptr;
    if (parent->IsRoot() || parent->IsControl())
        return tool.CreateComponent(FRoot.Designer(), parent, TRect{});
    // A row of a component that holds no others: the new component is made on the root, and its sprig then takes
    // the row as its parent, as when it is dragged there (an adapter takes the data set it was dropped on).
    auto made = tool.CreateComponent(FRoot.Designer(), FRoot.Designer()->GetRootComponent(), TRect{});
    // This sprig never enters the tree and is gone after the statement; it only lends its drag
    // rules. If it refuses the row, the new component stays on the root.
    if (auto sprig = made ? FRoot.MakeSprig(made) : nullptr; sprig && sprig->DragOverTo(*this))
        sprig->DragDropTo(*this);
    return made;
}

// Needs the parent's item as well, since AddType writes the property through it.
int TSprig::AddTypeCount() const {
    return FKind == TSprigKind::Collection && FParent && FParent->FItem ? 1 : 0;
}

std::string TSprig::GetAddType(int index) const {
    if (index < 0 || index >= AddTypeCount())
        throw Exception("There is no such kind of item to add");
    return "Add Item";
}

// GetAddType is called only for its exception on a bad index. The item is added by rewriting the
// whole property text of the owner.
void TSprig::AddType(int index) {
    GetAddType(index);
    const auto& owner = FParent->FItem;
    owner->SetPropValue(FPropertyName, AppendCollectionItem(owner->GetPropValue(FPropertyName)));
    FRoot.Designer()->Modified();
}

// The item's parent is the collection and the one above it the owner, whose property gets written,
// so both must be there. Of three items, index 0 can only go down, and index 2 only up, as 2 + 1 <
// 3 fails.
bool TSprig::CanMove(bool up) const {
    if (FKind != TSprigKind::CollectionItem || !FParent || !FParent->FParent || !FParent->FParent->FItem)
        return false;
    return up ? FItemIndex > 0 : FItemIndex >= 0 && FItemIndex + 1 < int(FParent->FChildren.size());
}

void TSprig::Move(bool up) {
    if (!CanMove(up))
        throw Exception(up ? "The item is the first of its collection" : "The item is the last of its collection");
    const auto& owner = FParent->FParent->FItem;
    TCollectionText items(owner->GetPropValue(FPropertyName));
    // The text is read afresh and may hold fewer items than the tree was built with.
    if (FItemIndex >= int(items.Items().size()))
        throw Exception("The collection has changed: " + FPropertyName);
    items.Move(size_t(FItemIndex), size_t(FItemIndex + (up ? -1 : 1)));
    owner->SetPropValue(FPropertyName, items.Text());
    FRoot.Designer()->Modified();
}

// ---------------------------------------------------------------------------------------------------------------

TRootSprig::TRootSprig(Ref<IDesigner> designer)
    : TSprig(*this, nullptr, nullptr, TSprigKind::Root, {}), FDesigner(std::move(designer)) {
    SetExpanded(true);
}

TRootSprig::~TRootSprig() = default;

// Catches up on a rebuild that was put off while nobody was attached. A null pointer detaches and
// leaves the tree as it is.
void TRootSprig::SetSprigDesigner(ISprigDesigner* sprigDesigner) {
    FSprigDesigner = sprigDesigner;
    if (FSprigDesigner && FRepopulateNeeded)
        ItemsModified(true);
}

// States are added to those already kept, and a sprig without an item is passed over because it
// has no key.
void TRootSprig::StoreTreeState() {
    const auto walk = [this](auto& self, const TSprig& sprig) -> void {
        if (sprig.Item())
            FExpansion[sprig.Item().Identity()] = sprig.Expanded();
        for (const auto& child : sprig.Children())
            self(self, *child);
    };
    walk(walk, *this);
}

// The states must be stored before the children are cleared. The flag is reset before Build, so
// that a need marked during Build is not wiped out.
void TRootSprig::Repopulate() {
    StoreTreeState();
    FChildren.clear();
    FRepopulateNeeded = false;
    Build();
    const auto apply = [this](auto& self, TSprig& sprig) -> void {
        if (const auto found = FExpansion.find(sprig.Item().Identity()); found != FExpansion.end())
            sprig.SetExpanded(found->second);
        for (const auto& child : sprig.Children())
            self(self, *child);
    };
    // The root is left out because it outlives the rebuild and keeps its own state.
    for (const auto& child : FChildren)
        apply(apply, *child);
}

// The component must not be null. A registered type may decline by returning null, and the general
// component sprig then steps in. The result has no parent yet.
std::unique_ptr<TSprig> TRootSprig::MakeSprig(const Ref<IDesignComponent>& component) {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    std::unique_ptr<TSprig> sprig;
    if (const TClassDescription* description = classes ? classes->FindClass(component->GetClassName()) : nullptr)
        if (const auto factory = FindSprigType(*description))
            sprig = factory(TSprigSite{*this, component});
    if (!sprig)
        sprig = std::make_unique<TComponentSprig>(*this, component);
    return sprig;
}

// Expects no children from an earlier build, which Repopulate sees to. Without a root component
// the tree stays empty.
void TRootSprig::Build() {
    const auto rootComponent = FDesigner->GetRootComponent();
    FItem = rootComponent;
    FCaption = rootComponent ? SprigCaption(*rootComponent) : std::string();
    if (!rootComponent)
        return;

    // Parents come before their children in creation order only by chance: make every component's sprig first,
    // then hang each below the sprig of the item it names.
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    // Holds the root from the start, so components that name the root component as their parent
    // find this sprig.
    std::map<const void*, TSprig*> byItem{{rootComponent.Identity(), this}};
    std::vector<std::unique_ptr<TSprig>> made;
    for (const auto& component : FDesigner->GetComponents()) {
        if (!component || component == rootComponent)
            continue;
        std::unique_ptr<TSprig> sprig = MakeSprig(component);
        byItem[component.Identity()] = sprig.get();
        made.push_back(std::move(sprig));
    }
    std::vector<TSprig*> all{this};
    for (auto& sprig : made) {
        // The owner found may itself still wait in the list without a parent, which is fine as its
        // address does not change. If A names B and B names A, A goes below B first; B then finds
        // itself above A and goes below the root.
        const auto parent = sprig->FigureParent();
        const auto found = parent ? byItem.find(parent.Identity()) : byItem.end();
        TSprig* owner = found != byItem.end() ? found->second : this;
        // A component whose parent chain loops back to itself is shown below the root, not lost.
        if (sprig->Parents(*owner))
            owner = this;
        all.push_back(&owner->AddChild(std::move(sprig)));
    }
    // Runs only once all components are linked, over a separate list, so the collections added
    // here are not visited again.
    for (TSprig* sprig : all)
        sprig->FigureChildren();
    // The sort is stable: children with equal indexes keep the order in which they were added.
    for (TSprig* sprig : all)
        if (!sprig->SortsChildren())
            std::ranges::stable_sort(sprig->FChildren, [](const auto& first, const auto& second) {
                return first->ItemIndex() < second->ItemIndex();
            });
}

// The need is marked first, so it survives the early return. During an update, EndUpdate picks it
// up; with no sprig designer attached and no force, SetSprigDesigner does.
void TRootSprig::ItemsModified(bool force) {
    FRepopulateNeeded = true;
    if (Updating() || (!FSprigDesigner && !force))
        return;
    if (!FSprigDesigner) {
        Repopulate();
        return;
    }
    FSprigDesigner->BeforeItemsModified();
    // Pairs the two notices even when Repopulate throws.
    TFinally after([this] { FSprigDesigner->AfterItemsModified(); });
    Repopulate();
}

// Only the end of the outermost update rebuilds, and a surplus call is ignored. Without a sprig
// designer the need stays marked.
void TRootSprig::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FRepopulateNeeded && FSprigDesigner)
        ItemsModified(true);
}

// Items that are no components are skipped, and if none is left the designer's selection is
// cleared. A change is only marked here, not rebuilt at once.
void TRootSprig::SelectItems(const std::vector<Ref<IPersistentObject>>& items, bool changed) {
    if (changed)
        SetRepopulateNeeded();
    TDesignSelection selection;
    for (const auto& item : items)
        if (auto component = Supports<IDesignComponent>(item))
            selection.push_back(std::move(component));
    if (selection.empty())
        FDesigner->ClearSelection();
    else
        FDesigner->SetSelection(selection);
}

// A class unknown to the registry is refused, as is one that is itself a root.
bool TRootSprig::AcceptsClass(std::string_view className) const {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    const TClassDescription* description = classes ? classes->FindClass(className) : nullptr;
    return description && !description->IsRoot;
}

namespace {

/// Whether every one of the sprigs is a component that the designer deletes, as it deletes its own selection.
bool OnlyComponents(const std::vector<TSprig*>& sprigs) {
    // An empty list passes too, which leaves an empty selection to the designer.
    return std::ranges::all_of(sprigs, [](const TSprig* sprig) {
        return sprig->DeleteStyle() == TSprigDeleteStyle::Component;
    });
}

}  // namespace

// The designer's answer stands except for CanDelete, which is worked out anew when a selected
// sprig is not one of its plain components.
TEditState TRootSprig::GetEditState() {
    TEditState state = FDesigner->GetEditState();
    if (FSprigDesigner)
        if (const auto selected = FSprigDesigner->SelectedSprigs(); !selected.empty() && !OnlyComponents(selected))
            state.Set(TEditAbility::CanDelete, CanDeleteSprigs(selected));
    return state;
}

// Takes the same branch as GetEditState, so that Delete acts on the sprigs the state was worked
// out for; other actions go straight to the designer.
bool TRootSprig::EditAction(TEditAction action) {
    if (action == TEditAction::Delete && FSprigDesigner)
        if (const auto selected = FSprigDesigner->SelectedSprigs(); !selected.empty() && !OnlyComponents(selected))
            return DeleteSprigs(selected);
    return FDesigner->EditAction(action);
}

// One sprig that can go is enough. Inherited components do not count, so a selection of nothing
// else answers false.
bool TRootSprig::CanDeleteSprigs(const std::vector<TSprig*>& sprigs) const {
    bool components = false;
    for (const TSprig* sprig : sprigs) {
        if (sprig->DeleteStyle() == TSprigDeleteStyle::Custom && sprig->CanCustomDelete())
            return true;
        if (sprig->DeleteStyle() == TSprigDeleteStyle::Component) {
            const auto component = sprig->Component();
            components = components || (component && !component->GetInherited());
        }
    }
    return components;
}

// Components are held by reference from the start, so their deletion no longer depends on the
// sprigs.
bool TRootSprig::DeleteSprigs(const std::vector<TSprig*>& sprigs) {
    TDesignSelection components;
    std::vector<TSprig*> custom;
    for (TSprig* sprig : sprigs) {
        if (sprig->DeleteStyle() == TSprigDeleteStyle::Custom)
            custom.push_back(sprig);
        else if (sprig->DeleteStyle() == TSprigDeleteStyle::Component)
            if (auto component = sprig->Component())
                components.push_back(std::move(component));
    }
    // Keeps a reported change from rebuilding the tree while the lists still point into it.
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    // In the loop below, the call stands before the flag in the "or", so a first success does not
    // skip the remaining sprigs.
    bool deleted = false;
    // The sprigs that delete themselves go first, while every sprig is whole.
    for (TSprig* sprig : custom)
        deleted = sprig->CustomDelete() || deleted;
    if (deleted)
        SetRepopulateNeeded();
    if (components.empty())
        return deleted;
    FDesigner->SetSelection(components);
    // Goes to the designer itself, not to this class's EditAction, and deletes the selection just
    // set in one action.
    return FDesigner->EditAction(TEditAction::Delete) || deleted;
}

// Exactly one sprig must be selected. With the second item of a collection selected, the
// collection is returned, so the new item goes to its end and not after the selected one.
TSprig* TRootSprig::SelectedAdder() const {
    if (!FSprigDesigner)
        return nullptr;
    const auto selected = FSprigDesigner->SelectedSprigs();
    if (selected.size() != 1)
        return nullptr;
    TSprig* sprig = selected.front();
    // An item of a collection adds to its collection.
    if (sprig->Kind() == TSprigKind::CollectionItem)
        sprig = sprig->Parent();
    return sprig && sprig->AddTypeCount() > 0 ? sprig : nullptr;
}

// Null for none or several selected; the pointer holds only until the next rebuild.
TSprig* TRootSprig::SelectedSprig() const {
    if (!FSprigDesigner)
        return nullptr;
    const auto selected = FSprigDesigner->SelectedSprigs();
    return selected.size() == 1 ? selected.front() : nullptr;
}

bool TRootSprig::CanMoveSelected(bool up) const {
    const TSprig* sprig = SelectedSprig();
    return sprig && sprig->CanMove(up);
}

int TRootSprig::MoveSelected(bool up) {
    TSprig* sprig = SelectedSprig();
    if (!sprig)
        throw Exception("Select the item to move");
    // The item's place after the move: index 2 moved up gives 1. The sprig's own index still tells
    // the old place until the rebuild.
    const int index = sprig->ItemIndex() + (up ? -1 : 1);
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    sprig->Move(up);
    SetRepopulateNeeded();
    return index;
}

bool TRootSprig::CanAdd() const {
    return SelectedAdder();
}

int TRootSprig::SelectedAddTypeCount() const {
    const TSprig* adder = SelectedAdder();
    return adder ? adder->AddTypeCount() : 0;
}

std::string TRootSprig::SelectedAddType(int index) const {
    const TSprig* adder = SelectedAdder();
    if (!adder)
        throw Exception("Select the item to add to");
    return adder->GetAddType(index);
}

void TRootSprig::AddToSelected(int index) {
    TSprig* adder = SelectedAdder();
    if (!adder)
        throw Exception("Select the item to add to");
    // A change reported while the adder works is only marked; a rebuild at that point would
    // destroy the adder in the middle of its call.
    BeginUpdate();
    TFinally end([this] { EndUpdate(); });
    adder->AddType(index);
    SetRepopulateNeeded();
}

// ---------------------------------------------------------------------------------------------------------------

TRootSprig* TRootSprigList::FindRoot(const Ref<IDesigner>& designer) const {
    for (const auto& root : FRoots)
        if (root->Designer() == designer)
            return root.get();
    return nullptr;
}

// Makes the root on first use, without building its tree. The reference survives further additions
// to the list, but not DesignerClosed.
TRootSprig& TRootSprigList::RootOf(const Ref<IDesigner>& designer) {
    if (TRootSprig* root = FindRoot(designer))
        return *root;
    return *FRoots.emplace_back(std::make_unique<TRootSprig>(designer));
}

// Only marks the tree, which is built when a change or a sprig designer calls for it.
void TRootSprigList::DesignerOpened(const Ref<IDesigner>& designer) {
    if (designer)
        RootOf(designer).SetRepopulateNeeded();
}

// Destroys the root with its whole tree, so pointers from FindRoot or RootOf end here.
void TRootSprigList::DesignerClosed(const Ref<IDesigner>& designer) {
    std::erase_if(FRoots, [&](const auto& root) { return root->Designer() == designer; });
}

// Not forced, so a root without a sprig designer is just marked.
void TRootSprigList::ItemsModified(const Ref<IDesigner>& designer) {
    if (designer)
        RootOf(designer).ItemsModified(false);
}

}  // namespace dravel
