/*
 * Supplies the Object Inspector with rows, pages, an instance list and hot commands for what is
 * selected in a form designer. Design notifications set the selection and its designer; from these
 * Rebuild makes the property rows, BuildInstanceList the list of components and BuildHotCommands
 * the commands. The mode of the current page decides which properties count, and the arrange mode
 * whether they stand by themselves or under category rows. The inspector is handed the selection
 * once its rows are complete. InitDesignerPropSelection makes and registers the one shared
 * instance, and DoneDesignerPropSelection takes it back.
 */
#include "pellam/packages/designer/DesignerPropSelection.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/StringList.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/personality/registration/TesselHelp.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace pellam {

using tavrin::PropInspServices;
using tavrin::TCategoryProperty;

namespace {

Ref<TDesignerPropSelection> Instance;
// -1 here and 0 below stand for "not registered"; DoneDesignerPropSelection puts both back.
int NotificationIndex = -1;
TEventBase::THandlerId TypedOnSelectionUse = 0;

// A property that does not offer IPropertyKind has no kind. The Properties page then refuses it,
// and the Events page takes it only as a reference.
std::optional<TPropertyKind> KindOf(IProperty& property) {
    if (auto* kind = dynamic_cast<IPropertyKind*>(&property))
        return kind->GetKind();
    return std::nullopt;
}

}  // namespace

// Pages

bool TPropInspPropertiesMode::ValidProp(IProperty& property) const {
    const auto kind = KindOf(property);
    // The kind has to be present: an empty optional is unequal to Method too and would let the
    // property through.
    return kind && *kind != TPropertyKind::Method;
}

bool TPropInspEventsMode::ValidProp(IProperty& property) const {
    // A reference is shown so that the referenced component's events can be reached below it. Every component a
    // reference can name lies on a designed root, which has no owner of its own.
    if (tavrin::EnvironmentOptions().ObjInspReferenceOnEvents.Value() && Supports<IReferenceProperty>(&property))
        return true;
    // An empty optional is unequal to Method, so a property without a kind is refused here without
    // a test of its own.
    return KindOf(property) == TPropertyKind::Method;
}

// The instance list

void TInstanceList::SetItemIndex(int index) {
    // The current index and one out of range are ignored, so the designer is asked only for a real
    // change.
    if (index == FItemIndex || index < 0 || index >= GetCount())
        return;
    FItemIndex = index;
    // The designer may be gone by now; then the index changes and nothing is selected.
    if (const auto designer = FDesigner.Lock())
        designer->SelectComponent(FEntries[index].Object);
}

std::string TInstanceList::GetActiveName() {
    // Both are tested because ItemDeleted can clear the active object while the count still has
    // its old value.
    if (!FActiveObject || FSelectedCount == 0)
        return "(nothing selected)";
    if (FSelectedCount > 1)
        return Format("%d items selected", FSelectedCount);
    const std::string name = FActiveObject->GetName();
    return name.empty() ? "<Unnamed>" : name;
}

std::string TInstanceList::GetActiveValue() {
    return FActiveObject && FSelectedCount == 1 ? FActiveObject->GetClassName() : std::string();
}

// The selection

TDesignerPropSelection::TDesignerPropSelection()
    : FPages(New<tavrin::TInspPages>(TStrings{"Properties", "Events"})), FInstances(New<TInstanceList>()) {
    // In the order of the page names above. The saved "SelectedItem" list follows this order as
    // well, so changing it would give each page the other's row.
    FModes.push_back(std::make_unique<TPropInspPropertiesMode>());
    FModes.push_back(std::make_unique<TPropInspEventsMode>());
    FProperties.reserve(40);
    // The inspector stores its place on the old page before the rows change.
    FPages->OnChanging = [](int) {
        if (const auto services = PropInspServices())
            services->UpdateState();
    };
    FPages->OnChanged = [this] { Rebuild(); };
}

TDesignerPropSelection::~TDesignerPropSelection() {
    // The pages are held by reference and may outlive this object, whose address the OnChanged
    // handler keeps.
    FPages->OnChanging = nullptr;
    FPages->OnChanged = nullptr;
}

void TDesignerPropSelection::SetCurrentSubItem(const Ref<IProperty>& item) {
    // Setting the same item again keeps its sub rows, unless its editor says that they can change
    // by themselves; then they are read anew.
    if (item == FCurrentSubItem) {
        auto* editor = tavrin::FormDesigner().PropertyEditorOf(item.Get());
        if (!editor || !editor->HasVolatileSubProperties())
            return;
    }
    FCurrentSubItem = item;
    FSubProperties.clear();
    if (!item)
        return;
    // A category passes without being asked for its kind, as it only groups others. The remaining
    // children follow the rule of the current page, like the top rows.
    for (const auto& child : item->GetProperties())
        if (Supports<tavrin::IIsCategory>(child) || Mode().ValidProp(*child))
            FSubProperties.push_back(child);
}

// The page's flag counts only while the rows stand under categories; arranged by name nothing is
// expanded by it.
bool TDesignerPropSelection::GetExpandAll() {
    return GetArrangeMode() == TInspArrangeMode::ByCategory && Mode().ExpandAll;
}

void TDesignerPropSelection::SetExpandedItems(std::string_view paths) {
    FExpandedItems = paths;
    // A given set of paths ends "expand all", but only for the current page, while the paths serve
    // both pages.
    Mode().ExpandAll = false;
}

TInspArrangeMode TDesignerPropSelection::GetArrangeMode() {
    // The stored mode is read on first use, and the handler added here follows later changes of
    // the option. The flag keeps the handler from being added twice. The handler takes over the
    // value and does not rebuild the rows.
    if (!FArrangeModeRead) {
        FArrangeModeRead = true;
        FArrangeMode = tavrin::StoredArrangeMode();
        tavrin::EnvironmentOptions().EvObjInspOptionsChanged.Add(this,
                                                                 [this] { FArrangeMode = tavrin::StoredArrangeMode(); });
    }
    return FArrangeMode;
}

void TDesignerPropSelection::SetArrangeMode(TInspArrangeMode mode) {
    // Going through GetArrangeMode makes sure that the stored mode has been read; a first read
    // after this point would overwrite the new value.
    if (mode == GetArrangeMode())
        return;
    FArrangeMode = mode;
    tavrin::StoreArrangeMode(mode);
    Rebuild();
    if (const auto services = PropInspServices())
        services->Modified();
}

Ref<IOTAPropInspCategories> TDesignerPropSelection::GetCategories() {
    if (!FCategories)
        FCategories = New<tavrin::TPropInspCategories>([weak = TWeak<TDesignerPropSelection>(this)] {
            if (const auto self = weak.Lock())
                self->Rebuild();
        });
    return FCategories;
}

// Anything that is not a reference can be expanded, and so can a reference that names no
// component.
bool TDesignerPropSelection::IsExpandable(const Ref<IProperty>& property) {
    const auto reference = Supports<IReferenceProperty>(property);
    const auto component = reference ? reference->GetComponentReference() : nullptr;
    // Another form is opened by its own designer, not in place.
    return !component || !component->IsRoot();
}

void TDesignerPropSelection::HandleActivation() {
    if (FDesigner)
        if (const auto root = FDesigner->GetRoot())
            if (const auto module = root->GetModule())
                module->Activate(true);
}

void TDesignerPropSelection::InvokeHelp(const Ref<IProperty>& property) {
    TTesselHelpTraits help(Service<IOTAHelpServices>());
    // The chain runs from the object's own class outwards: TForm1, then the class it descends
    // from, then that one's ancestors. Where the library has no description the unit name stays
    // empty.
    THelpClassChain classes;
    if (const Ref<IDesignComponent>& object = FInstances->FActiveObject) {
        const std::string className = object->GetClassName();
        const auto designers = LoadedDesigners();
        const auto library = designers ? designers->GetClasses() : nullptr;
        const auto* description = library ? library->FindClass(className) : nullptr;
        classes.push_back({className, description ? description->UnitName : std::string()});
        // The class of a designed root (TForm1) is its unit's, which the library does not hold: help goes on from
        // the class it descends from.
        const auto root = !description && library && object->IsRoot() && FDesigner ? FDesigner->GetRoot() : nullptr;
        if (const std::string ancestor = root ? root->GetAncestorClassName() : ""; !ancestor.empty()) {
            description = library->FindClass(ancestor);
            classes.push_back({ancestor, description ? description->UnitName : std::string()});
        }
        // This is the description found last: the object's own or, for a designed root, its
        // ancestor's. Without either the chain ends with the names added so far.
        if (description)
            for (const auto& ancestor : description->Ancestors)
                if (!SameText(ancestor, "TObject"))
                    classes.push_back({ancestor, {}});
    }
    const auto kind = property ? KindOf(*property) : std::nullopt;
    // A category, a property without a kind or no property at all leads to help on the class.
    if (!kind || Supports<tavrin::IIsCategory>(property))
        return void(help.ShowClassHelp(classes));
    help.ShowPropertyHelp(classes, *kind == TPropertyKind::Method ? TPropHelpType::Event : TPropHelpType::Property,
                          property->GetName());
}

// Rows

void TDesignerPropSelection::SetActiveObject(const Ref<IDesignComponent>& object) {
    FInstances->FActiveObject = object;
    FInstances->FSelectedCount = static_cast<int>(FSelection.size());
    std::string hint;
    // Several selected components, or none, leave the hint empty.
    if (object && FSelection.size() == 1) {
        std::string name = object->GetName();
        if (name.empty() && FDesigner) {
            // A component without a name is known by its place among the root's components, the root not counted.
            const auto components = FDesigner->GetComponents();
            const auto found = std::ranges::find_if(components, [&](const auto& item) { return item == object; });
            // The root is at 0, so a nameless component at position 3 becomes Components[2]. One
            // that is not found, or is the root, stays "<Unnamed>".
            if (found != components.end() && found != components.begin())
                name = Format("Components[%d]", static_cast<int>(found - components.begin()) - 1);
        }
        hint = Format("%s: %s", name.empty() ? std::string("<Unnamed>") : name, object->GetClassName());
    }
    FInstances->FHint = hint;
}

// Makes the rows anew from FSelection and the current page. The order matters: old rows go first,
// the active object is set, the properties arrive through AddProperty, the category rows are
// appended, and only then does the inspector get the result. Whoever changes the selection, page
// or arrangement has to call it afterwards.
void TDesignerPropSelection::Rebuild() {
    FHiddenCount = FTotal = 0;
    FStatusText.clear();
    FProperties.clear();
    FSubProperties.clear();
    FCurrentSubItem = nullptr;
    // Before the form designer loads no category has a row.
    if (auto* library = tavrin::LoadedFormDesigner(); library && GetArrangeMode() == TInspArrangeMode::ByCategory) {
        auto& categories = library->PropertyCategoryList();
        // A category still refers to its row of the last build. AddProperty sets this again only
        // for categories that get a property, so the others must be cleared here.
        for (int index = 0; index < categories.Count(); ++index)
            categories.GetCategory(index).Editor = nullptr;
    }

    const auto services = PropInspServices();
    // With nothing selected the inspector is given null, and the method ends before it calls on
    // FormDesigner().
    if (FSelection.empty()) {
        SetActiveObject(nullptr);
        if (services)
            services->SetSelection(nullptr);
        return;
    }
    // The matches of the last selection must go before AddProperty places the new properties.
    tavrin::FormDesigner().PropertyCategoryList().ClearMatches();
    SetActiveObject(FSelection.front());
    tavrin::FormDesigner().GetComponentProperties(FSelection, AllPropertyKinds, FDesigner,
                                                  [this](const Ref<IProperty>& property) { AddProperty(property); });
    // Category rows wait in FCategoryRows until the last property has come, because a later one
    // may still join an earlier row. Arranged by name the map is empty and this adds nothing.
    for (const auto& [name, row] : FCategoryRows)
        FProperties.push_back(row);
    FCategoryRows.clear();
    if (FCategories)
        FCategories->Initialize();

    // With 12 properties counted and 3 of them placed nowhere the text is "3 hidden". It stays
    // empty when the page has no property, and when several components are selected and nothing is
    // hidden.
    if (FTotal > 0) {
        if (FHiddenCount > 0)
            FStatusText = Format("%d hidden", FHiddenCount);
        else if (FSelection.size() == 1)
            FStatusText = "All shown";
    }
    // Handed over last, so that the inspector finds the rows, the counts and the status text
    // complete.
    if (services)
        services->SetSelection(this);
}

void TDesignerPropSelection::AddProperty(const Ref<IProperty>& property) {
    // Refused before it is counted, so the number of hidden properties concerns the current page
    // alone.
    if (!Mode().ValidProp(*property))
        return;
    ++FTotal;
    // The function below may run for more than one category of a property. By category the
    // property joins the row of each; by name this flag lets only the first call add it, so that
    // it is listed once.
    bool listed = false;
    const bool placed = tavrin::PlaceInCategories(*property, [&](TPropertyCategory& category) {
        if (GetArrangeMode() == TInspArrangeMode::ByCategory) {
            auto& row = FCategoryRows[category.GetName()];
            // The first property of a category makes its row, and later ones find it in the map.
            if (!row) {
                row = New<TCategoryProperty>(category);
                category.Editor = row;
            }
            row->Add(property);
        } else if (!std::exchange(listed, true)) {
            FProperties.push_back(property);
        }
    });
    if (!placed)
        ++FHiddenCount;
}

// Notifications

void TDesignerPropSelection::SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) {
    const auto services = PropInspServices();
    // The same single component selected again keeps its rows, and with them the place in the
    // inspector. This holds only while the inspector still shows a designer's selection; after
    // something else was shown the rows must be handed over again.
    if (FSelection.size() == 1 && selection.size() == 1 && FSelection.front() == selection.front() && services &&
        Supports<IDesignerPropSelection>(services->GetSelection()))
        return;
    // The three builders below read these fields, so they are set first.
    FSelection = selection;
    FDesigner = designer;
    FInstances->FDesigner = designer;
    BuildHotCommands();
    Rebuild();
    BuildInstanceList();
}

void TDesignerPropSelection::BuildInstanceList() {
    // Stays -1 when nothing is selected or the selected component has no name, since nameless ones
    // are not listed.
    FInstances->FItemIndex = -1;
    FInstances->FEntries.clear();
    if (!FDesigner)
        return;
    // The root comes first among the designer's components.
    for (const auto& component : FDesigner->GetComponents()) {
        if (!component)
            continue;
        const std::string name = component->GetName();
        if (name.empty())
            continue;
        // The size before the entry is added is the index it will get. It can differ from the
        // place in the designer: after a named root and a nameless component, Button1 has index 1
        // and not 2.
        if (!FSelection.empty() && component == FSelection.front())
            FInstances->FItemIndex = static_cast<int>(FInstances->FEntries.size());
        FInstances->FEntries.push_back({name, component->GetClassName(), component});
    }
}

void TDesignerPropSelection::RebuildWhileShown() {
    // A reference may list a component of another form below it: the rows of the form in the inspector stay, made
    // anew, when something of another form goes.
    const auto services = PropInspServices();
    // When the inspector shows a selection of another sort, a rebuild would push that one out, so
    // nothing is done.
    if (services && !FSelection.empty() && Supports<IDesignerPropSelection>(services->GetSelection()))
        Rebuild();
}

void TDesignerPropSelection::ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) {
    // Comes before the designers are compared, so that the deleted component is let go on either
    // path.
    if (FInstances->FActiveObject == item)
        FInstances->FActiveObject = nullptr;
    if (!(designer == FDesigner))
        return RebuildWhileShown();
    // Moves the remaining components to the front and returns the tail to cut off; it is empty
    // when the deleted component was not selected.
    const auto gone = std::ranges::remove(FSelection, item);
    if (gone.empty())
        return;
    // The rows of a deleted component read a component that is no more: they go before anything refreshes them.
    FSelection.erase(gone.begin(), gone.end());
    Rebuild();
    BuildInstanceList();
}

void TDesignerPropSelection::ItemsModified(const Ref<IDesigner>&) {
    // The rows are kept and only refresh their values. Properties under a category are not in
    // FProperties themselves and are reached through the category's row.
    for (const auto& row : FProperties) {
        if (const auto refresh = Supports<IPropertyRefresh>(row))
            refresh->Refresh();
        if (const auto category = Supports<tavrin::IIsCategory>(row))
            for (int index = 0; index < category->Count(); ++index)
                if (const auto member = Supports<IPropertyRefresh>(category->GetProperty(index)))
                    member->Refresh();
    }
    if (const auto services = PropInspServices())
        services->Modified();
}

void TDesignerPropSelection::DesignerClosed(const Ref<IDesigner>& designer, bool) {
    if (!(designer == FDesigner))
        return RebuildWhileShown();
    FDesigner = nullptr;
    FInstances->FDesigner = nullptr;
    // The emptied selection makes Rebuild give the inspector null. The menu was filled by the
    // closed designer, and the hot commands are pointers to its actions, so both go with it.
    FSelection.clear();
    FLocalMenu.reset();
    FHotCommands.clear();
    Rebuild();
    BuildInstanceList();
}

// Hot commands

void TDesignerPropSelection::BuildHotCommands() {
    // Cleared before the old menu is replaced, because the pointers would otherwise outlast the
    // actions that the menu owns.
    FHotCommands.clear();
    FLocalMenu = std::make_unique<QMenu>();
    if (!FDesigner || FSelection.empty())
        return;
    FDesigner->FillLocalMenu(*FLocalMenu);
    // Submenus, separators and hidden actions are left out. Disabled ones stay and are reported by
    // CommandEnabled.
    for (QAction* action : FLocalMenu->actions())
        if (!action->menu() && !action->isSeparator() && action->isVisible())
            FHotCommands.push_back(action);
}

TStrings TDesignerPropSelection::GetCommands() {
    TStrings commands;
    // The texts keep the order of FHotCommands, since CommandEnabled and CommandClicked take an
    // index into this list.
    for (const QAction* action : FHotCommands)
        commands.push_back(StripHotkey(action->text().toStdString()));
    return commands;
}

bool TDesignerPropSelection::CommandEnabled(int index) { return FHotCommands.at(index)->isEnabled(); }

void TDesignerPropSelection::CommandClicked(int index) { FHotCommands.at(index)->trigger(); }

// Desktop

void TDesignerPropSelection::SaveWindowState(TCustomIniFile& desktop, bool) {
    const auto* section = PropInspDesignerSelectionSection;
    desktop.WriteString(section, "ArrangeBy", GetArrangeMode() == TInspArrangeMode::ByCategory ? "Category" : "Name");
    // The inspector has to store its present place first; otherwise the values written below would
    // be those of its last update.
    if (const auto services = PropInspServices())
        services->UpdateState();
    TStrings active;
    for (const auto& mode : FModes)
        active.push_back(mode->ActiveItem);
    desktop.WriteString(section, "SelectedItem", ToDelimitedText(active));
    desktop.WriteString(section, "ExpandedItems", FExpandedItems);
}

void TDesignerPropSelection::LoadWindowState(const TCustomIniFile& desktop) {
    const auto* section = PropInspDesignerSelectionSection;
    TStrings current;
    for (const auto& mode : FModes)
        current.push_back(mode->ActiveItem);
    // The present rows serve as the default, so a desktop without this value changes nothing.
    const TStrings active = ParseDelimitedText(desktop.ReadString(section, "SelectedItem", ToDelimitedText(current)));
    // Names beyond the number of pages are ignored, and a page without a name in the list keeps
    // its row.
    for (size_t index = 0; index < active.size() && index < FModes.size(); ++index)
        FModes[index]->ActiveItem = active[index];
    FExpandedItems = desktop.ReadString(section, "ExpandedItems", FExpandedItems);
}

Ref<TDesignerPropSelection> DesignerPropSelection() { return Instance; }

namespace {

/// A character typed on the design surface starts editing the selected component's caption (its text, else its
/// name) in the Object Inspector, with that character.
bool EditTypedOnSelection(const Ref<IDesignComponent>& component, char32_t character) {
    auto* window = dynamic_cast<tavrin::TPropertyInspector*>(GetDesktopForm(tavrin::TPropertyInspector::Section));
    const auto services = PropInspServices();
    const auto selection = services ? services->GetSelection() : nullptr;
    if (!window || !selection || !component)
        return false;
    // Name is the fallback. Caption is tried before Text, so a component with both is edited in
    // Caption; one that is read-only or no string is passed over.
    std::string row = "Name";
    for (const char* candidate : {"Caption", "Text"})
        if (std::ranges::any_of(component->GetProperties(), [&](const TPropertyDescription& property) {
                return SameText(property.Name, candidate) && property.Kind == TPropertyKind::String &&
                       !property.ReadOnly;
            })) {
            row = candidate;
            break;
        }
    // Page 0 is Properties. The switch comes before the row is named, because changing the page
    // makes the inspector store its old place and rebuilds the rows.
    if (const auto pages = Supports<IOTAPropInspPages>(selection); pages && pages->GetPageIndex() != 0)
        pages->SetPageIndex(0);
    selection->SetActiveItem(row);
    // Handing the same selection again refreshes the window, which lands on the active row once the rows are made.
    services->SetSelection(selection);
    window->SelectItemName(row);
    // The wanted row may not have become the active one, for instance when it is hidden. The
    // character must not go into another row then.
    if (window->GetActivePropName() != row)
        return false;
    window->ModalEdit(character);
    return true;
}

}  // namespace

void InitDesignerPropSelection() {
    Instance = New<TDesignerPropSelection>();
    NotificationIndex = RegisterDesignNotification(Instance);
    // The handler waits for the form designer to load, so the library need not be there yet.
    TypedOnSelectionUse = tavrin::WhenFormDesignerLoads(
        [](designer::IFormDesignerLibrary& library) { library.SetTypedOnSelection(EditTypedOnSelection); });
}

void DoneDesignerPropSelection() {
    // The waiting handler goes first, so that a later load cannot set the hook again; a library
    // already loaded has its hook taken out next. Notifications end before the instance is let go.
    tavrin::ForgetFormDesignerUse(std::exchange(TypedOnSelectionUse, 0));
    if (auto* library = tavrin::LoadedFormDesigner())
        library->SetTypedOnSelection(nullptr);
    UnregisterDesignNotification(std::exchange(NotificationIndex, -1));
    Instance = nullptr;
}

}  // namespace pellam
