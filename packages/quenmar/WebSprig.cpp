/*
 * Builds the structure view's nodes for web components and carries out what is done on them:
 * adding, dragging and menu commands. A container node or list node owns a helper, and its add
 * list and menu go through that helper, which asks the node for its component and designer. Drops
 * write the "Container" and "Index" properties of the dragged component, then mark the designer as
 * modified. A list node is made by its container's FigureChildren and then takes over the web
 * component nodes that already stand below that container, so the container's own children must be
 * figured first.
 */
#include "quenmar/WebSprig.h"

#include <algorithm>

#include <QAction>
#include <QMenu>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "plugin-api/DesignEditors.h"
#include "ui/Connect.h"
#include "ui/QtText.h"
#include "quenmar/SiteEdit.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

constexpr char WebComponentClass[] = "TWebComponent";
/// What holds web components: a page producer or a web component.
const TGuid& WebComponentContainer() {
    // Parsed on the first call and kept, so that later calls only hand out the same reference.
    static const TGuid guid = *TGuid::Parse("{5CDEB0F2-EEF9-11D2-AFB1-00C04FB16EC3}");
    return guid;
}
constexpr char ComponentListClass[] = "TWebComponentList";
/// What names a component that has no name of its own.
const TGuid& WebDisplayName() {
    static const TGuid guid = *TGuid::Parse("{CB84BC91-4C65-11D4-A48B-00C04F6BB853}");
    return guid;
}
constexpr char AdapterSubComponentClass[] = "TAdapterSubComponent";

// Null when the component, the designers, their class list or the description is missing, so
// callers test one pointer only.
const TClassDescription* Described(const Ref<IDesignComponent>& component) {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    return component && classes ? classes->FindClass(component->GetClassName()) : nullptr;
}

// Two nulls do not count as the same component: DragDropTo relies on this when neither the dragged
// component nor its target has a parent.
bool SameComponent(const Ref<IDesignComponent>& first, const Ref<IDesignComponent>& second) {
    return first && second && first.Identity() == second.Identity();
}

/// Puts the web component into the container's list, at its end.
void MoveInto(const Ref<IDesignComponent>& moved, const Ref<IDesignComponent>& container) {
    moved->SetPropValue("Container", container->GetName());
}

/// Makes web components inside the container of a structure node, as the page editor's "New Component..." does.
class TSprigWebComponentsHelper : public TAbstractWebNewEditorHelper {
public:
    // The container comes as a function, asked on each ChildComponent call, because a container
    // node answers with its own component and a list node with its owner. Only a reference to the
    // node is stored, so the constructor may be given a node that is still being built.
    TSprigWebComponentsHelper(const TSprig& sprig, std::function<Ref<IDesignComponent>()> container)
        : FSprig(sprig), FContainer(std::move(container)) {}
    // Web components are neither fields nor actions: CanAdd and the parent property say what they are.
    TWebItemKind Kind() const override { return TWebItemKind::Fields; }
    bool CanAdd(std::string_view className) const override {
        return ClassInheritsFrom(className, WebComponentClass);
    }
    std::string_view ParentPropertyName() const override { return "Container"; }
    Ref<IDesignComponent> ChildComponent() override { return FContainer(); }
    Ref<IDesigner> GetDesigner() override { return FSprig.Designer(); }

private:
    // The node owns this helper, which therefore must not be handed to anything that outlives the
    // node.
    const TSprig& FSprig;
    std::function<Ref<IDesignComponent>()> FContainer;
};

constexpr char XMLDisplayFieldClass[] = "TXMLDisplayField";

/// The display fields of an XML display group, named after its broker's fields: they are web components of the
/// group, in its order.
class TSprigXMLFieldsHelper : public TAbstractWebFieldsEditorHelper {
public:
    explicit TSprigXMLFieldsHelper(const TSprig& sprig)
        : TAbstractWebFieldsEditorHelper(TWebItemKind::Fields), FSprig(sprig) {}
    bool CanAdd(std::string_view className) const override {
        return ClassInheritsFrom(className, XMLDisplayFieldClass);
    }
    std::string_view ParentPropertyName() const override { return "Container"; }
    Ref<IDesignComponent> ChildComponent() override { return FSprig.Component(); }
    Ref<IDesigner> GetDesigner() override { return FSprig.Designer(); }
    std::vector<Ref<IDesignComponent>> Items() override {
        std::vector<Ref<IDesignComponent>> items;
        const auto group = ChildComponent();
        const auto designer = GetDesigner();
        if (!group || !designer)
            return items;
        // The designer's components are searched as a whole, so both tests are needed: the parent
        // leaves out fields of other groups, the class leaves out other web components of this
        // one.
        for (const auto& component : designer->GetComponents())
            if (SameComponent(component->GetParentComponent(), group) &&
                ClassInheritsFrom(component->GetClassName(), XMLDisplayFieldClass))
                items.push_back(component);
        // Indexes compare as numbers, so 10 follows 2. One that cannot be read counts as 0, and
        // equal ones keep the designer's order.
        std::ranges::stable_sort(items, [](const auto& a, const auto& b) {
            return StrToIntDef(a->GetPropValue("Index"), 0) < StrToIntDef(b->GetPropValue("Index"), 0);
        });
        return items;
    }

private:
    const TSprig& FSprig;
};

}  // namespace

// Each command keeps its item's position and a reference to the helper, not a copy. The life token
// is tested before that reference is touched, so it must expire no later than the helper's owner
// goes.
void PrepareHelperMenu(QMenu& menu, TAbstractWebEditorHelper& helper, std::weak_ptr<void> life) {
    for (int index = 0; index < helper.GetOtherItemCount(); ++index) {
        auto* command = menu.addAction(ToQt(helper.GetOtherItem(index)));
        command->setObjectName(ToQt("WebOtherItem" + std::to_string(index)));
        command->setEnabled(helper.GetOtherItemState(index) & VerbEnabled);
        Connect(command, &QAction::triggered, command, [&helper, life, index] {
            if (!life.expired())
                helper.ExecuteOtherItem(index);
        });
    }
}

// Once the component has a name, the display name is passed over, even if it was asked for
// earlier.
std::string TWebComponentSprig::UniqueName() const {
    const auto component = Component();
    if (!component || !component->GetName().empty())
        return TComponentSprig::UniqueName();
    if (!FDisplayName) {
        // Stored before the query, so that a class without the interface or a query that throws
        // leaves an empty answer behind. Empty means asked without success, and the query is not
        // repeated.
        FDisplayName = std::string();
        const auto* description = Described(component);
        if (description && description->Implements(WebDisplayName()))
            try {
                FDisplayName = component->GetPropValue("?DisplayName");
            } catch (const Exception&) {
                // It names itself no better than any component.
            }
    }
    return FDisplayName->empty() ? TComponentSprig::UniqueName() : *FDisplayName;
}

bool TWebComponentSprig::IsWebComponent(const Ref<IDesignComponent>& component) {
    return component && ClassInheritsFrom(component->GetClassName(), WebComponentClass);
}

// Goes by the interface that the class implements, not by its ancestry, so a component can be both
// a web component and a container. Without a class description the answer is false.
bool TWebComponentSprig::IsWebContainer(const Ref<IDesignComponent>& component) {
    const auto* description = Described(component);
    return description && description->Implements(WebComponentContainer());
}

// The list node's FigureChildren sorts by this value; a missing or unreadable index sorts as 0.
int TWebComponentSprig::ItemIndex() const {
    const auto component = Component();
    return IsWebComponent(component) ? StrToIntDef(component->GetPropValue("Index"), 0) : 0;
}

// A node refuses itself and nodes below another root. IsWebComponent also answers false for null,
// so whoever gets true here may use Component() without a further test.
bool TWebComponentSprig::DragOverTo(const TSprig& parent) const {
    return &parent != this && &parent.Root() == &Root() && IsWebComponent(Component()) && !Parents(parent);
}

bool TWebComponentSprig::DragDropTo(TSprig& parent) {
    // A list node can pass DragOverTo but is no TWebComponentSprig, so a drop on it is refused
    // here; its own DragDrop does that move.
    if (!DragOverTo(parent) || !dynamic_cast<TWebComponentSprig*>(&parent))
        return false;
    const auto moved = Component();
    const auto target = parent.Component();
    if (!target)
        return false;
    const auto from = moved->GetParentComponent();
    // A container that stands in the same list as the dragged component is treated as a neighbour:
    // the drop reorders the two and does not put one inside the other.
    if (IsWebContainer(target) && !SameComponent(target->GetParentComponent(), from)) {
        // It is already in this container, so nothing is written and the designer is not marked as
        // modified.
        if (SameComponent(target, from))
            return false;
        MoveInto(moved, target);
    } else if (IsWebComponent(target)) {
        // A component of another list goes into that list first, then takes the target's place there.
        const auto into = target->GetParentComponent();
        if (!into)
            return false;
        if (!SameComponent(into, from))
            MoveInto(moved, into);
        // The target's index is read after any move between lists. Dropped from elsewhere onto
        // item 1 of a list of three, the component first goes to the end and is then given index
        // 1.
        moved->SetPropValue("Index", target->GetPropValue("Index"));
    } else {
        return false;
    }
    Designer()->Modified();
    return true;
}

// The helper gets this node before its construction has ended, which works because it only stores
// the reference and the function until it is used.
TWebComponentContainerSprig::TWebComponentContainerSprig(TRootSprig& root, Ref<IPersistentObject> item)
    : TWebComponentSprig(root, std::move(item)),
      FHelper(std::make_unique<TSprigWebComponentsHelper>(*this, [this] { return Component(); })) {}

TWebComponentContainerSprig::~TWebComponentContainerSprig() = default;

// The former helper is destroyed here. Call this before a menu is prepared: its commands refer to
// the helper they were made with, and FLife tells only of the node's end, not of a change of
// helper.
void TWebComponentContainerSprig::SetHelper(std::unique_ptr<TAbstractWebNewEditorHelper> helper) {
    FHelper = std::move(helper);
}

int TWebComponentContainerSprig::AddTypeCount() const { return Component() ? FHelper->GetAddItemCount() : 0; }
std::string TWebComponentContainerSprig::GetAddType(int index) const {
    // Without a component the count is 0, so any index throws before the helper is asked.
    if (index < 0 || index >= AddTypeCount())
        throw Exception("There is no such kind of item to add");
    return FHelper->GetAddItem(index);
}
void TWebComponentContainerSprig::AddType(int index) {
    // Called for its range check alone: a bad index throws here and never reaches ExecuteAddItem.
    GetAddType(index);
    FHelper->ExecuteAddItem(index);
}

void TWebComponentContainerSprig::PrepareMenu(QMenu& menu) {
    if (Component())
        PrepareHelperMenu(menu, *FHelper, FLife);
}

// Custom leaves the decision to CanCustomDelete, which this class answers with false. Other
// components keep the inherited style.
TSprigDeleteStyle TWebComponentContainerSprig::DeleteStyle() const {
    const auto component = Component();
    if (component && ClassInheritsFrom(component->GetClassName(), AdapterSubComponentClass))
        return TSprigDeleteStyle::Custom;
    return TWebComponentSprig::DeleteStyle();
}

TXMLDisplayGroupSprig::TXMLDisplayGroupSprig(TRootSprig& root, Ref<IPersistentObject> item)
    : TWebComponentContainerSprig(root, std::move(item)) {
    // Replaces the helper that the base constructor has just made; the add list and menu methods
    // need no override, since they go through whichever helper is set.
    SetHelper(std::make_unique<TSprigXMLFieldsHelper>(*this));
}

// A node without a component is not marked, as there is no property to look at.
bool TXMLDisplayGroupSprig::Problem() const {
    const auto component = Component();
    return component && component->GetPropValue("XMLBroker").empty();
}

bool TXMLDisplayReferenceGroupSprig::Problem() const {
    const auto component = Component();
    return component && component->GetPropValue("DisplayComponent").empty();
}

void TWebComponentListContainerSprig::FigureChildren() {
    // This must run first: the list nodes made below pick their items from the children that this
    // node already has.
    TWebComponentSprig::FigureChildren();
    const auto component = Component();
    if (!component)
        return;
    for (const auto& property : component->GetProperties()) {
        if (property.Kind != TPropertyKind::Class || !SameText(property.TypeName, ComponentListClass))
            continue;
        // A list node already made for the property is kept, so figuring the children again adds
        // no second one. Property names compare ignoring case.
        const bool made = std::ranges::any_of(Children(), [&](const auto& child) {
            return dynamic_cast<const TSimpleWebComponentListSprig*>(child.get()) &&
                   SameText(child->PropertyName(), property.Name);
        });
        // The node is added before it figures its children, because it finds the web components
        // through Parent() and gives up without one.
        if (!made)
            AddChild(std::make_unique<TSimpleWebComponentListSprig>(Root(), component, property.Name)).FigureChildren();
    }
}

// No helper is made here: the constructor of a derived class must call SetHelper before the add
// list or the menu is used, since those methods test the owner but not the helper.
TAbstractWebComponentListSprig::TAbstractWebComponentListSprig(TRootSprig& root, Ref<IDesignComponent> owner,
                                                               std::string propertyName)
    : TAbstractCollectionSprig(root, std::move(owner), std::move(propertyName)) {}

TAbstractWebComponentListSprig::~TAbstractWebComponentListSprig() = default;

void TAbstractWebComponentListSprig::SetHelper(std::unique_ptr<TAbstractWebNewEditorHelper> helper) {
    FHelper = std::move(helper);
}

int TAbstractWebComponentListSprig::AddTypeCount() const { return Owner() ? FHelper->GetAddItemCount() : 0; }
std::string TAbstractWebComponentListSprig::GetAddType(int index) const {
    if (index < 0 || index >= AddTypeCount())
        throw Exception("There is no such kind of item to add");
    return FHelper->GetAddItem(index);
}
void TAbstractWebComponentListSprig::AddType(int index) {
    // Throws on an index outside the add list, so the helper sees valid ones only.
    GetAddType(index);
    FHelper->ExecuteAddItem(index);
}

void TAbstractWebComponentListSprig::PrepareMenu(QMenu& menu) {
    if (Owner())
        PrepareHelperMenu(menu, *FHelper, FLife);
}

std::string TAbstractWebComponentListSprig::Name() const { return Format("<Collection.%s>", PropertyName()); }

TSimpleWebComponentListSprig::TSimpleWebComponentListSprig(TRootSprig& root, Ref<IDesignComponent> owner,
                                                           std::string propertyName)
    : TAbstractWebComponentListSprig(root, std::move(owner), std::move(propertyName)) {
    // New items go into the owner, the component whose property this list is.
    SetHelper(std::make_unique<TSprigWebComponentsHelper>(*this, [this] { return Owner(); }));
}

void TSimpleWebComponentListSprig::FigureChildren() {
    TSprig* container = Parent();
    if (!container)
        return;
    // The nodes are gathered first and adopted afterwards, so that the loop over the container's
    // children is finished before any of them changes its parent.
    std::vector<TSprig*> held;
    for (const auto& child : container->Children())
        if (dynamic_cast<TWebComponentSprig*>(child.get()) && TWebComponentSprig::IsWebComponent(child->Component()))
            held.push_back(child.get());
    // The owner's children are sorted only after every node has figured its own: sort what was taken here.
    std::ranges::stable_sort(held, [](TSprig* first, TSprig* second) { return first->ItemIndex() < second->ItemIndex(); });
    // Adopted in sorted order, which stays as it is because SortsChildren answers false for list
    // nodes.
    for (TSprig* sprig : held)
        Adopt(*sprig);
}

bool TSimpleWebComponentListSprig::DragOver(const TSprig& dragged) const {
    const auto* web = dynamic_cast<const TWebComponentSprig*>(&dragged);
    // DragOverTo comes before the use of the dragged component, as it makes sure that there is
    // one. A component that the owner already holds is refused, so a drop here never serves to
    // reorder.
    return web && web->DragOverTo(*this) && Owner() && !SameComponent(dragged.Component()->GetParentComponent(), Owner());
}

bool TSimpleWebComponentListSprig::DragDrop(TSprig& dragged) {
    // The same test as while dragging, made again so that a refused drop changes nothing and does
    // not mark the designer.
    if (!DragOver(dragged))
        return false;
    MoveInto(dragged.Component(), Owner());
    Designer()->Modified();
    return true;
}

// Ties component class names to node types. The list node is not among them, because it stands for
// a property and is made directly by FigureChildren of its container.
void RegisterWebSprigs() {
    RegisterSprigType("TWebContainerComponent", SprigTypeOf<TWebComponentContainerSprig>(),
                      "quenmar::TWebComponentContainerSprig");
    RegisterSprigType("TCustomAdapterPageProducer", SprigTypeOf<TWebComponentRootContainerSprig>(),
                      "quenmar::TWebComponentRootContainerSprig");
    RegisterSprigType("TXMLDisplayGroup", SprigTypeOf<TXMLDisplayGroupSprig>(), "quenmar::TXMLDisplayGroupSprig");
    RegisterSprigType("TXMLDisplayReferenceGroup", SprigTypeOf<TXMLDisplayReferenceGroupSprig>(),
                      "quenmar::TXMLDisplayReferenceGroupSprig");
}

}  // namespace quenmar
