/*
 * Gives the form designer its value lists, file dialogs, menu commands and structure-view nodes
 * for web adapters, their fields and actions, and page producers. RegisterSiteEditors and
 * RegisterSiteSprigs tie the classes to component and property names, and the designer reaches the
 * rest through those registrations. Editors that offer field, action or mode names first find the
 * adapter, through OwnAdapter or EnclosingAdapter, and then read its properties afresh on each
 * request. Drops in the structure view take the same route in reverse: they write a property such
 * as ParentAdapter, Index or DataSet and then tell the designer that the module is modified.
 */
#include "quenmar/SiteEditors.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "quenmar/InetFileTypeReg.h"
#include "ui/Dialogs.h"
#include "quenmar/ActiveScriptCat.h"
#include "quenmar/SiteItemsEditorWin.h"
#include "quenmar/Wcmpedit.h"
#include "quenmar/WProdReg.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

constexpr char AdapterClass[] = "TCustomAdapter";
/// The type that the design library gives Pagewell's string properties.
constexpr char StringType[] = "AnsiString";

// With ofClass set, a property counts only if it is of class kind. Callers that go on to use the
// value as a component's name pass true, so that a plain string property with the same name is not
// mistaken for a reference.
bool HasProperty(const Ref<IPersistentObject>& object, std::string_view name, bool ofClass = false) {
    return std::ranges::any_of(object->GetProperties(), [&](const TPropertyDescription& property) {
        return SameText(property.Name, name) && (!ofClass || property.Kind == TPropertyKind::Class);
    });
}

/// The name that a page finds an item by: its field or action name, for a data-set field its data-set field, else
/// its own name.
std::string ItemName(const Ref<IDesignComponent>& item, TWebItemKind kind) {
    // A field with an empty FieldName and the DataSetField "City" is listed as "City"; with both
    // empty it is listed by its component name. Actions go straight from ActionName to the
    // component name.
    std::string name = item->GetPropValue(kind == TWebItemKind::Fields ? "FieldName" : "ActionName");
    // DataSetField is read only once the item is known to have it, since not every field is a
    // data-set field.
    if (name.empty() && kind == TWebItemKind::Fields && HasProperty(item, "DataSetField"))
        name = item->GetPropValue("DataSetField");
    return name.empty() ? item->GetName() : name;
}

// Without a designer or an adapter the list is simply empty, so callers pass on the result of
// their adapter search unchecked.
TStrings ItemNames(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& adapter, TWebItemKind kind) {
    TStrings names;
    if (!designer || !adapter)
        return names;
    for (const auto& item : AdapterItems(designer, adapter, kind))
        names.push_back(ItemName(item, kind));
    return names;
}

/// The component that the object's class-type property of that name refers to.
Ref<IDesignComponent> Referenced(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& object,
                                 std::string_view property) {
    if (!designer || !HasProperty(object, property, true))
        return nullptr;
    const std::string name = object->GetPropValue(property);
    return name.empty() ? nullptr : designer->FindComponent(name);
}

/// The adapter that a web component shows: itself, the one its "Adapter" names, or that of its display component.
Ref<IDesignComponent> AdapterShownBy(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component,
                                     int depth = 0) {
    // Display components can refer to one another in a ring, such as A to B and back to A. The
    // depth limit ends such a search: the first call has depth 0, so 17 components at most are
    // looked at before the answer is null.
    if (!component || depth > 16)
        return nullptr;
    if (ClassInheritsFrom(component->GetClassName(), AdapterClass))
        return component;
    if (auto adapter = Referenced(designer, component, "Adapter"))
        return adapter;
    // Reached also when the component has an "Adapter" property that is empty or names nothing the
    // designer finds; the display component then decides.
    return AdapterShownBy(designer, Referenced(designer, component, "DisplayComponent"), depth + 1);
}

// Adds to the flags of the base class instead of replacing them. Script engines pass false for
// sorted, which leaves them in the order of ScriptLanguages.
TPropertyAttributes ValueListAttributes(TPropertyAttributes attributes, bool sorted) {
    attributes |= TPropertyAttribute::ValueList;
    if (sorted)
        attributes |= TPropertyAttribute::SortList;
    return attributes;
}

// With several objects selected, the first one decides what is offered. Callers must be ready for
// null, which is the answer for an empty selection.
Ref<IDesignComponent> FirstComponent(const TPersistentList& objects) {
    return objects.empty() ? nullptr : Supports<IDesignComponent>(objects.front());
}

/// The helper of a list node: the tree's selection stands for the window's.
class TSprigFieldsHelper : public TAbstractWebFieldsEditorHelper {
public:
    // The list node makes this helper in its own constructor and hands it to SetHelper. Only the
    // reference is stored at that point; the node is not asked for anything until a command needs
    // it.
    TSprigFieldsHelper(TSiteItemsComponentListSprig& sprig, TWebItemKind kind)
        : TAbstractWebFieldsEditorHelper(kind), FSprig(sprig) {}
    Ref<IDesignComponent> ChildComponent() override { return FSprig.Owner(); }
    Ref<IDesigner> GetDesigner() override { return FSprig.Designer(); }
    bool AnySelection() override { return !GetSelectedComponents().empty(); }
    // Restore Defaults acts on the selected field or action below the node.
    int GetOtherItemState(int) override { return AnySelection() ? VerbEnabled : VerbDisabled; }
    // Only direct children of this node count. A selected adapter, or an item below another list,
    // leaves the result empty and so disables the commands that need a selection.
    std::vector<Ref<IDesignComponent>> GetSelectedComponents() override {
        // One selected child at most: the first.
        if (auto* designer = FSprig.Root().SprigDesigner())
            for (TSprig* sprig : designer->SelectedSprigs())
                if (sprig->Parent() == &FSprig && sprig->Component())
                    return {sprig->Component()};
        return {};
    }
    void WebComponentInserted(const Ref<IDesignComponent>& component) override {
        GetDesigner()->SelectComponent(component);
    }

private:
    TSiteItemsComponentListSprig& FSprig;
};

}  // namespace

// The walk starts at the parent and ends at the first one that yields an adapter. For a display
// inside a group inside a form, the group's adapter wins over the form's, and the form is asked
// only if the group has none.
Ref<IDesignComponent> EnclosingAdapter(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component) {
    for (auto parent = component ? component->GetParentComponent() : nullptr; parent; parent = parent->GetParentComponent())
        if (auto adapter = AdapterShownBy(designer, parent))
            return adapter;
    return nullptr;
}

Ref<IDesignComponent> OwnAdapter(const Ref<IDesigner>& designer, const Ref<IPersistentObject>& component) {
    if (!component || !designer)
        return nullptr;
    // A component with an "Adapter" property of its own is judged by that alone. If the property
    // is empty or its name is not found, the result is null and the parents are not searched, so
    // no names are offered from an adapter that the component does not use.
    if (HasProperty(component, "Adapter", true)) {
        if (const std::string name = component->GetPropValue("Adapter"); !name.empty())
            return designer->FindComponent(name);
        return nullptr;
    }
    return EnclosingAdapter(designer, Supports<IDesignComponent>(component));
}

// Value lists

TPropertyAttributes TAdapterModeProperty::GetAttributes() {
    return ValueListAttributes(TStringProperty::GetAttributes(), true);
}

TStrings TAdapterModeProperty::GetValues() {
    const auto adapter = OwnAdapter(GetDesigner(), GetComponent());
    // Only a data-set adapter has modes; a login form, say, has none to offer.
    if (!adapter || std::ranges::none_of(adapter->GetProperties(), [](const TPropertyDescription& property) {
            return property.Name == "AdapterModes";
        }))
        return {};
    // The property's text holds one mode per line.
    return SplitLines(adapter->GetPropValue("AdapterModes"));
}

TPropertyAttributes TScriptEngineProperty::GetAttributes() {
    return ValueListAttributes(TStringProperty::GetAttributes(), false);
}

TStrings TScriptEngineProperty::GetValues() {
    // A module class without producer information puts no limit on the choice: all script
    // languages are then offered. Otherwise the producer is asked about each one.
    const auto* producer = FindModulePageProducerInfo(GetComponent()->GetClassName());
    TStrings values;
    for (const auto& language : ScriptLanguages())
        if (!producer || producer->SupportsScriptEngine(language))
            values.push_back(language);
    return values;
}

TPropertyAttributes TAdapterFieldNameProperty::GetAttributes() {
    return ValueListAttributes(TStringProperty::GetAttributes(), true);
}

TStrings TAdapterFieldNameProperty::GetValues() {
    // The adapter comes from the parents only, so the names offered change when the component is
    // moved into a group that shows another adapter.
    return ItemNames(GetDesigner(), EnclosingAdapter(GetDesigner(), FirstComponent(GetObjects())), TWebItemKind::Fields);
}

TPropertyAttributes TAdapterActionNameProperty::GetAttributes() {
    return ValueListAttributes(TStringProperty::GetAttributes(), true);
}

TStrings TAdapterActionNameProperty::GetValues() {
    return ItemNames(GetDesigner(), EnclosingAdapter(GetDesigner(), FirstComponent(GetObjects())), TWebItemKind::Actions);
}

TPropertyAttributes TAdapterActionNameActionNameProperty::GetAttributes() {
    return ValueListAttributes(TStringProperty::GetAttributes(), true);
}

TStrings TAdapterActionNameActionNameProperty::GetValues() {
    // Unlike the editor above, this one starts from the component's own "Adapter" property,
    // because TAdapterActionName, for which it is registered, has one.
    return ItemNames(GetDesigner(), OwnAdapter(GetDesigner(), GetComponent()), TWebItemKind::Actions);
}

TPropertyAttributes TAdapterAvailableFieldNameProperty::GetAttributes() {
    return ValueListAttributes(TStringProperty::GetAttributes(), true);
}

TStrings TAdapterAvailableFieldNameProperty::GetValues() {
    TStrings values;
    const auto component = FirstComponent(GetObjects());
    // The edited component may itself be an adapter; EnclosingAdapter would skip it, as it begins
    // with the parent.
    const auto adapter = component && ClassInheritsFrom(component->GetClassName(), AdapterClass)
                             ? component
                             : EnclosingAdapter(GetDesigner(), component);
    if (!adapter)
        return values;
    // Each line is expected as name=value, and only the name is offered. "City=Town" gives "City",
    // while "City" and "City=" are passed over because nothing follows an equals sign.
    for (const auto& line : SplitLines(adapter->GetPropValue("AvailableFields")))
        if (const auto equals = line.find('='); equals != std::string::npos && equals + 1 < line.size())
            values.push_back(line.substr(0, equals));
    return values;
}

TPropertyAttributes THTMLFilePropertyEditor::GetAttributes() {
    return TStringProperty::GetAttributes() | TPropertyAttribute::Dialog;
}

// The extensions ".htm" and ".html" give "HTML files (*.htm;*.html)|*.htm;*.html|Any file (*)|*".
// The list goes in twice, once as the visible label and once as the pattern. If the file type is
// unknown or has no extensions, only the entry for any file is left.
std::string THTMLFilePropertyEditor::FileFilter() {
    TStrings patterns;
    if (const auto* html = FindInetFileType("HTML"))
        for (const auto& extension : html->Extensions)
            patterns.push_back("*" + extension);
    std::string filter;
    if (!patterns.empty()) {
        const std::string list = Join(patterns, ";");
        filter = Format("HTML files (%s)|%s|", list, list);
    }
    return filter + "Any file (*)|*";
}

void THTMLFilePropertyEditor::Edit() {
    const auto root = GetDesigner() ? GetDesigner()->GetRoot() : nullptr;
    // The folder stays empty when there is no designer or no root. Both conversions below test for
    // that, so names are then shown and stored just as they are.
    const std::string folder = root ? ExtractFilePath(root->GetFileName()) : std::string();
    const std::string current = CommonText().value_or(std::string());
    TFileDialog dialog{.Title = DialogTitle(), .Filter = DialogFilter(), .InitialDir = folder};
    // The property may hold a name relative to the module's folder, which the dialog would not
    // know about, so it is made a full path first. Absolute names are passed on unchanged.
    dialog.FileName = !current.empty() && !IsAbsolutePath(current) && !folder.empty() ? JoinPath(folder, current)
                                                                                       : current;
    const auto chosen = dialog.Open();
    // A cancelled dialog leaves the property as it was.
    if (!chosen)
        return;
    // With the module in /work/site, choosing /work/site/pages/home.html stores "pages/home.html",
    // while /other/home.html is stored in full because it lies outside the folder.
    SetValue(!folder.empty() && IsInDirectory(*chosen, folder) ? ExtractRelativePath(folder, *chosen) : *chosen);
}

TPropertyAttributes TItemsFieldProperty::GetAttributes() {
    return ValueListAttributes(TStringProperty::GetAttributes(), true);
}

TStrings TItemsFieldProperty::GetValues() {
    const auto component = GetComponent();
    // The component supplies its data set's field names itself, one per line. One without that
    // property gets an empty list.
    return component && HasProperty(component, "DataSetFieldNames")
               ? SplitLines(component->GetPropValue("DataSetFieldNames"))
               : TStrings{};
}

namespace {

/// The outermost of the component's parents below the module: the page producer that a web component lies on.
Ref<IDesignComponent> PageOf(const Ref<IDesignComponent>& component) {
    Ref<IDesignComponent> top;
    // Each step up overwrites the last, so the parent just below the root remains. For a button in
    // a group in a form on a page, the walk passes group, form and page and returns the page. A
    // component lying directly on the root gives null.
    for (auto parent = component ? component->GetParentComponent() : nullptr; parent && !parent->IsRoot();
         parent = parent->GetParentComponent())
        top = parent;
    return top;
}

}  // namespace

TPropertyAttributes TAdapterDisplayComponentProperty::GetAttributes() {
    return ValueListAttributes(TComponentProperty::GetAttributes(), true);
}

TStrings TAdapterDisplayComponentProperty::GetValues() {
    TStrings names;
    const auto self = FirstComponent(GetObjects());
    const auto page = PageOf(self);
    // A component that lies on no page has nothing to be compared with, so nothing is offered.
    if (!page || !GetDesigner())
        return names;
    // Three tests must hold: the candidate is not the edited component, its class is a control
    // group, and it lies on the same page. The first keeps a component from being offered as its
    // own display component.
    for (const auto& component : GetDesigner()->GetComponents())
        if (component.Identity() != self.Identity() &&
            ClassInheritsFrom(component->GetClassName(), "TAdapterControlGroup") &&
            PageOf(component).Identity() == page.Identity())
            names.push_back(component->GetName());
    return names;
}

// Starts from an empty set, not from the base class's flags. The text is a fixed caption and
// cannot be typed over; changes are made in the window that Edit opens.
TPropertyAttributes TWebSiteItemsPropertyEditor::GetAttributes() {
    TPropertyAttributes attributes;
    attributes |= TPropertyAttribute::Dialog;
    attributes |= TPropertyAttribute::ReadOnly;
    return attributes;
}

std::string TWebSiteItemsPropertyEditor::GetValue() { return "(Web page items)"; }

void TWebSiteItemsPropertyEditor::Edit() {
    if (const auto component = FirstComponent(GetObjects()))
        TSiteItemsEditorWin::Show(GetDesigner(), component);
}

// Serves both the "Adapter" and the "ParentAdapter" properties, and lists adapters without regard
// to where the edited component lies.
TStrings TAdapterComponentProperty::GetValues() {
    TStrings names;
    for (const auto& component : GetDesigner()->GetComponentsOfClass(AdapterClass))
        names.push_back(component->GetNamePath());
    return names;
}

TStrings TXMLDataComponentProperty::GetValues() {
    // What gives XML data, whatever its class.
    static const TGuid xmlData = *TGuid::Parse("{7C1E5A42-2B9D-4F61-8E3A-5D0C9B7A1F24}");
    const auto designers = Designers();
    // The class descriptions tell which interfaces a class implements. Without them no component
    // can be recognised, and the list stays empty.
    const auto classes = designers ? designers->GetClasses() : nullptr;
    TStrings names;
    if (!classes)
        return names;
    // A component whose class has no description is left out, as there is nothing to ask about its
    // interfaces.
    for (const auto& component : GetDesigner()->GetComponents())
        if (const auto* described = classes->FindClass(component->GetClassName());
            described && described->Implements(xmlData))
            names.push_back(component->GetNamePath());
    return names;
}

TStrings TXMLBrokerComponentProperty::GetValues() {
    TStrings names;
    for (const auto& component : GetDesigner()->GetComponentsOfClass("TXMLBroker"))
        names.push_back(component->GetNamePath());
    return names;
}

TStrings TMasterAdapterComponentProperty::GetValues() {
    TStrings names;
    const auto self = GetComponent();
    for (const auto& component : GetDesigner()->GetComponentsOfClass("TCustomDataSetAdapter"))
        if (component.Identity() != self.Identity())
            names.push_back(component->GetNamePath());
    return names;
}

// GetValues already leaves the adapter out, but a name can also be typed, so it is checked here as
// well. The comparison ignores case, so "adapter1" is refused for Adapter1. The exception comes
// before the base class is called, so the old value stays. An empty value clears the reference and
// needs no check.
void TMasterAdapterComponentProperty::SetValue(std::string_view value) {
    if (!value.empty())
        if (const auto self = FirstComponent(GetObjects()); self && SameText(self->GetName(), value))
            throw Exception(Format("Invalid property value: %s cannot be its own master", value));
    TComponentProperty::SetValue(value);
}

// Component editors

std::string TAdapterFieldsComponentEditor::GetVerb(int index) {
    // The indexes must agree with those in ExecuteVerb and with GetVerbCount: 0 is fields, 1 is
    // actions.
    switch (index) {
    case 0: return "Fields Editor...";
    case 1: return "Actions Editor...";
    default: return TComponentEditor::GetVerb(index);
    }
}

void TAdapterFieldsComponentEditor::ExecuteVerb(int index) {
    if (index != 0 && index != 1)
        return TComponentEditor::ExecuteVerb(index);
    TWebComponentsEditor::Show(GetDesigner(), GetComponent(), index == 0 ? TWebItemKind::Fields : TWebItemKind::Actions);
}

std::string TWebItemGroupComponentEditor::GetVerb(int index) {
    if (index != 0)
        return {};
    // The caption and ExecuteVerb both ask GroupItemKind, so the window that opens is the one the
    // menu names. A new kind of group needs a change there, not here.
    return GroupItemKind(GetComponent()) == TWebItemKind::Fields ? "Fields Editor..." : "Actions Editor...";
}

void TWebItemGroupComponentEditor::ExecuteVerb(int index) {
    if (index == 0)
        TWebComponentsEditor::Show(GetDesigner(), GetComponent(), GroupItemKind(GetComponent()));
}

std::string TWebUserListComponentEditor::GetVerb(int index) {
    return index == 0 ? "UserItems Editor..." : std::string();
}

void TWebUserListComponentEditor::ExecuteVerb(int index) {
    if (index == 0)
        ShowCollectionEditor(GetDesigner(), GetComponent(), "UserItems");
}

std::string TWebSitePageEditor::GetVerb(int index) {
    return index == 0 ? "Web Page Editor..." : TComponentEditor::GetVerb(index);
}

// Opens the same window as the "..." button of the producer's items property.
void TWebSitePageEditor::ExecuteVerb(int index) {
    if (index != 0)
        return TComponentEditor::ExecuteVerb(index);
    TSiteItemsEditorWin::Show(GetDesigner(), GetComponent());
}

// Sprigs

namespace {

// Accepts null, because callers pass a node's component without checking that the node has one.
bool IsAdapterItem(const Ref<IDesignComponent>& component) {
    return component && ClassInheritsFrom(component->GetClassName(), "TAdapterItem");
}

bool IsDataSet(const Ref<IDesignComponent>& component) {
    return component && ClassInheritsFrom(component->GetClassName(), "TDataSet");
}

}  // namespace

bool TWebComponentChildSprig::Hidden() const {
    // The adapter's item may get a node directly below the adapter as well as one in a list. The
    // first is hidden, or the item would show twice. The cast also matches data-set adapter nodes,
    // which derive from the container.
    return dynamic_cast<const TSiteDataFieldsContainerSprig*>(Parent()) != nullptr;
}

bool TWebComponentChildSprig::DragOver(const TSprig& dragged) const {
    // This node class is registered for web components in general, so those that are not adapter
    // items keep the base class's drag rules.
    if (!IsAdapterItem(Component()))
        return TWebComponentSprig::DragOver(dragged);
    // An item can be dropped only on another item of the same tree, never on itself.
    return dynamic_cast<const TWebComponentChildSprig*>(&dragged) && IsAdapterItem(dragged.Component()) &&
           &dragged != this && &dragged.Root() == &Root();
}

void TWebComponentChildSprig::PrepareMenu(QMenu& menu) {
    // A field's or an action's commands are its list's, which act on the one selected.
    if (auto* list = dynamic_cast<TSiteItemsComponentListSprig*>(Parent()))
        list->PrepareMenu(menu);
}

bool TWebComponentChildSprig::DragDrop(TSprig& dragged) {
    if (!IsAdapterItem(Component()))
        return TWebComponentSprig::DragDrop(dragged);
    // The conditions are tested again, so that a drop made without a preceding DragOver is still
    // refused when it does not fit.
    if (!DragOver(dragged))
        return false;
    const auto target = Component();
    const auto moved = dragged.Component();
    const auto adapter = target->GetParentComponent();
    // The parent is changed before Index is written, so that the position applies in the adapter
    // where the item ends up. Within the same adapter this step is left out.
    if (adapter != moved->GetParentComponent())
        moved->SetPropValue("ParentAdapter", adapter ? adapter->GetName() : std::string());
    // The moved item takes the target's position: dropping the item at index 3 on the one at index
    // 1 writes 1.
    moved->SetPropValue("Index", target->GetPropValue("Index"));
    Designer()->Modified();
    return true;
}

// Null stands for several cases alike: no such property, an empty one, or a name that the designer
// does not find. FigureParent and TakeDataSet both build on this.
Ref<IDesignComponent> TWebDataSetAdapterSprig::DataSet() const {
    const auto adapter = Component();
    const auto designer = Designer();
    if (!adapter || !designer || !HasProperty(adapter, "DataSet", true))
        return nullptr;
    const std::string name = adapter->GetPropValue("DataSet");
    return name.empty() ? nullptr : designer->FindComponent(name);
}

Ref<IPersistentObject> TWebDataSetAdapterSprig::FigureParent() const {
    // Puts the adapter's node below its data set; without one it falls back to its usual place.
    if (auto dataSet = DataSet())
        return dataSet;
    return TSiteDataFieldsContainerSprig::FigureParent();
}

bool TWebDataSetAdapterSprig::Problem() const {
    const auto adapter = Component();
    // Only the property's text is looked at here, so the mark goes away as soon as a data set is
    // named.
    if (adapter && HasProperty(adapter, "DataSet", true) && adapter->GetPropValue("DataSet").empty())
        return true;
    return TSiteDataFieldsContainerSprig::Problem();
}

bool TWebDataSetAdapterSprig::DragOverTo(const TSprig& parent) const {
    // The data set must belong to the same tree, since the adapter will refer to it by name and
    // that name is looked up in its own designer.
    return (&parent.Root() == &Root() && IsDataSet(parent.Component())) || TSiteDataFieldsContainerSprig::DragOverTo(parent);
}

bool TWebDataSetAdapterSprig::DragDropTo(TSprig& parent) {
    if (!IsDataSet(parent.Component()))
        return TSiteDataFieldsContainerSprig::DragDropTo(parent);
    return TakeDataSet(parent.Component());
}

bool TWebDataSetAdapterSprig::PaletteOverTo(const TSprig& parent, std::string_view className) const {
    // On a data set's node the class name is not consulted; elsewhere the base class decides with
    // it.
    return (&parent.Root() == &Root() && IsDataSet(parent.Component())) ||
           TSiteDataFieldsContainerSprig::PaletteOverTo(parent, className);
}

// The other way round: a data set's node dropped on the adapter's.
bool TWebDataSetAdapterSprig::DragOver(const TSprig& dragged) const {
    return (&dragged.Root() == &Root() && IsDataSet(dragged.Component())) || TSiteDataFieldsContainerSprig::DragOver(dragged);
}

bool TWebDataSetAdapterSprig::DragDrop(TSprig& dragged) {
    if (!IsDataSet(dragged.Component()))
        return TSiteDataFieldsContainerSprig::DragDrop(dragged);
    return TakeDataSet(dragged.Component());
}

// Both directions of dragging end here. Dropping the data set that the adapter already has returns
// false before anything is written, so the module is not marked as modified for nothing.
bool TWebDataSetAdapterSprig::TakeDataSet(const Ref<IDesignComponent>& dataSet) {
    const auto current = DataSet();
    if (!dataSet || (current && current.Identity() == dataSet.Identity()))
        return false;
    Component()->SetPropValue("DataSet", dataSet->GetName());
    Designer()->Modified();
    return true;
}

void TSiteDataFieldsContainerSprig::FigureChildren() {
    TComponentSprig::FigureChildren();
    // The lists are added after the base class's children and filled at once by the chained call.
    // As SortsChildren is false, fields stay above actions in the view.
    for (const auto kind : {TWebItemKind::Fields, TWebItemKind::Actions})
        AddChild(std::make_unique<TSiteItemsComponentListSprig>(Root(), Component(), kind)).FigureChildren();
}

TSiteItemsComponentListSprig::TSiteItemsComponentListSprig(TRootSprig& root, Ref<IDesignComponent> adapter,
                                                           TWebItemKind kind)
    : TAbstractWebComponentListSprig(root, std::move(adapter), kind == TWebItemKind::Fields ? "Data" : "Actions"),
      FKind(kind) {
    // The list node's menu commands work through this helper, which needs the node itself to find
    // the owner, the designer and the selection.
    SetHelper(std::make_unique<TSprigFieldsHelper>(*this, kind));
}

void TSiteItemsComponentListSprig::FigureChildren() {
    // The item nodes are made in the order in which AdapterItems returns them, and the node class
    // lets each one be dragged onto another to change that order.
    for (const auto& item : AdapterItems(Designer(), Owner(), FKind))
        AddChild(std::make_unique<TWebComponentChildSprig>(Root(), item));
}

// The item's class decides, not its adapter: a field list takes fields and an action list takes
// actions, including those of another adapter.
bool TSiteItemsComponentListSprig::DragOver(const TSprig& dragged) const {
    const auto component = dragged.Component();
    return dynamic_cast<const TWebComponentChildSprig*>(&dragged) && component &&
           ClassInheritsFrom(component->GetClassName(), ItemBaseClass(FKind));
}

bool TSiteItemsComponentListSprig::DragDrop(TSprig& dragged) {
    if (!DragOver(dragged))
        return false;
    const auto moved = dragged.Component();
    // Only the adapter is set. To give the item a certain position, it has to be dropped on
    // another item, which also writes Index.
    moved->SetPropValue("ParentAdapter", Owner()->GetName());
    Designer()->Modified();
    return true;
}


// Registration

void RegisterSiteEditors() {
    // Each call names the property's type, the component class and the property. These are matched
    // as text, so a wrong spelling still compiles and the editor is just not used.
    RegisterPropertyEditor<TAdapterModeProperty>(StringType, "TAdapterControlGroup", "AdapterMode");
    RegisterPropertyEditor<TScriptEngineProperty>(StringType, "TBasePageProducer", "ScriptEngine");
    RegisterPropertyEditor<TScriptEngineProperty>(StringType, "TCustomPageProducer", "ScriptEngine");
    RegisterPropertyEditor<TAdapterAvailableFieldNameProperty>(StringType, "TBaseDataSetAdapterField", "DataSetField");
    RegisterPropertyEditor<TAdapterFieldNameProperty>(StringType, "TAdapterDataDisplay", "FieldName");
    RegisterPropertyEditor<TAdapterActionNameProperty>(StringType, "TCustomAdapterActionButton", "ActionName");
    RegisterPropertyEditor<TAdapterComponentProperty>("TComponent", "TAdapterControlGroup", "Adapter");
    RegisterPropertyEditor<TAdapterComponentProperty>("TComponent", "TCustomAdapterErrorList", "Adapter");
    // Both properties of TAdapterActionName are covered: the adapter picked in the next line's
    // property decides which action names this one offers.
    RegisterPropertyEditor<TAdapterActionNameActionNameProperty>(StringType, "TAdapterActionName", "ActionName");
    RegisterPropertyEditor<TAdapterComponentProperty>("TComponent", "TAdapterActionName", "Adapter");
    RegisterPropertyEditor<TAdapterComponentProperty>("TComponent", "TAdapterItem", "ParentAdapter");
    RegisterPropertyEditor<TAdapterDisplayComponentProperty>("TComponent", "TAdapterDisplayReferenceGroup",
                                                             "DisplayComponent");
    // NameField and ValueField both choose among the same data set's fields, so they share one
    // editor.
    RegisterPropertyEditor<TItemsFieldProperty>(StringType, "TCustomDataSetValuesList", "NameField");
    RegisterPropertyEditor<TItemsFieldProperty>(StringType, "TCustomDataSetValuesList", "ValueField");
    RegisterPropertyEditor<THTMLFilePropertyEditor>(StringType, "TCustomAdapterPageProducer", "HTMLFile");
    RegisterPropertyEditor<TStylesFilePropertyEditor>(StringType, "TCustomAdapterPageProducer", "StylesFile");
    RegisterPropertyEditor<TMasterAdapterComponentProperty>("TCustomDataSetAdapter", "TCustomDataSetAdapter",
                                                            "MasterAdapter");
    RegisterPropertyEditor<TWebSiteItemsPropertyEditor>("TWebComponentList", "TAdapterPageProducer", "");
    RegisterPropertyEditor<TXMLDataComponentProperty>("TComponent", "TCustomXSLPageProducer", "XMLData");
    RegisterPropertyEditor<TXMLBrokerComponentProperty>("TComponent", "TQuillonPageProducer", "XMLBroker");
    RegisterPropertyEditor<TXMLBrokerComponentProperty>("TComponent", "TXMLDisplayGroup", "XMLBroker");

    RegisterComponentEditor<TAdapterFieldsComponentEditor>(AdapterClass);
    // One editor serves all four groups, since it works out from the component whether to show
    // fields or actions.
    for (const char* group : {"TAdapterFieldGroup", "TAdapterGrid", "TAdapterCommandGroup", "TAdapterCommandColumn"})
        RegisterComponentEditor<TWebItemGroupComponentEditor>(group);
    RegisterComponentEditor<TWebUserListComponentEditor>("TWebUserList");
    RegisterComponentEditor<TWebSitePageEditor>("TAdapterPageProducer");
}

void RegisterSiteSprigs() {
    RegisterSprigType(AdapterClass, SprigTypeOf<TSiteDataFieldsContainerSprig>(), "quenmar::TSiteDataFieldsContainerSprig");
    // Data-set adapters get a node class of their own, which adds the link to the data set on top
    // of the two lists.
    RegisterSprigType("TCustomDataSetAdapter", SprigTypeOf<TWebDataSetAdapterSprig>(), "quenmar::TWebDataSetAdapterSprig");
    RegisterSprigType("TAdapterItem", SprigTypeOf<TWebComponentChildSprig>(), "quenmar::TWebComponentChildSprig");
    // Any web component is a child of its list; the lists and containers are the web sprigs' own.
    RegisterSprigType("TWebComponent", SprigTypeOf<TWebComponentChildSprig>(), "quenmar::TWebComponentChildSprig");
    RegisterWebSprigs();
}

}  // namespace quenmar
