/*
 * Builds the rows that the inspector lists for a selection and keeps the filter that shows or
 * hides property categories. A fill clears the old rows and matches, offers each property to the
 * form designer's categories, and then has the filter list the categories that matched. Match
 * counts, visibility and heading rows live in that one shared category list, so a fill has to
 * clear it first. A change of filter or arrange mode fills the rows again and then tells the
 * property-inspector services.
 */
#include "tavrin/designer/inspector/ObjectSelection.h"

#include <algorithm>

#include "form-designer/FormDesignerLibrary.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {

namespace {

/// The property editors and their categories are the form designer's, which loads with the first selection shown.
TPropertyCategoryList& Categories() {
    return FormDesigner().PropertyCategoryList();
}

}  // namespace

// The option holds 0 for by category; any other number reads as by name.
TInspArrangeMode StoredArrangeMode() {
    return EnvironmentOptions().ObjInspArrangeMode.Value() == 0 ? TInspArrangeMode::ByCategory
                                                                : TInspArrangeMode::ByName;
}

void StoreArrangeMode(TInspArrangeMode mode) {
    auto& options = EnvironmentOptions();
    options.ObjInspArrangeMode.Set(mode == TInspArrangeMode::ByCategory ? 0 : 1);
    options.ObjInspOptions.SavePropValues();
}

// Category rows

TPropertyAttributes TCategoryProperty::GetAttributes() {
    return {TPropertyAttribute::SubProperties, TPropertyAttribute::ReadOnly, TPropertyAttribute::FullWidthName};
}

TPropertyStyle TCategoryProperty::GetStyle() {
    return {.NameColor = EnvironmentOptions().ObjInspCategoryColor.GetColor()};
}

// The category filter

TPropInspCategories::TPropInspCategories(std::function<void()> onChange) {
    Initialize();
    std::ranges::sort(FEntries, [](const TPropertyCategory* a, const TPropertyCategory* b) {
        return CompareText(a->GetName(), b->GetName()) < 0;
    });
    FOnChange = std::move(onChange);
}

// Categories without a match in the last fill are left out, so this has to run after the rows were
// placed. The entries point into the shared category list and own nothing.
void TPropInspCategories::Initialize() {
    FEntries.clear();
    auto& list = Categories();
    for (int index = 0; index < list.Count(); ++index)
        if (auto& category = list.GetCategory(index); category.GetMatchCount() > 0)
            FEntries.push_back(&category);
}

std::string TPropInspCategories::GetItem(int index) {
    return Concat({Entry(index).GetName(), "=", GetValueFromIndex(index)});
}

std::string TPropInspCategories::GetValue(std::string_view name) {
    for (int index = 0; index < GetCount(); ++index)
        if (SameText(Entry(index).GetName(), name))
            return GetValueFromIndex(index);
    return {};
}

// Any text other than "1" hides the category. When the state stays the same, nothing is saved and
// the rows are not filled again.
void TPropInspCategories::SetItem(int index, std::string_view value) {
    auto& category = Entry(index);
    const bool visible = value == "1";
    if (visible == category.GetVisible())
        return;
    category.SetVisible(visible);
    Categories().SaveHiddenCategories();
    Changed();
}

void TPropInspCategories::ChangeAll(TVisibilityChange change) {
    Categories().ChangeVisibility(change);
    // The owner fills anew first, so that the list below counts what that fill matched.
    Changed();
    Initialize();
    Categories().SaveHiddenCategories();
}

void TPropInspCategories::Changed() {
    if (FOnChange)
        FOnChange();
}

// Pages

void TInspPages::SetPageIndex(int index) {
    if (index == FPageIndex || index < 0 || index >= GetCount())
        return;
    // OnChanging runs while GetPageIndex still answers the old page, so the owner can finish with
    // that page; OnChanged sees the new one.
    if (OnChanging)
        OnChanging(index);
    FPageIndex = index;
    if (OnChanged)
        OnChanged();
}

// The selection

TCustomPropInspSelection::TCustomPropInspSelection(const Ref<IOTAPropInspSelection>& previous)
    : FPages(New<TInspPages>(TStrings{"Properties"})), FArrangeMode(StoredArrangeMode()) {
    if (previous)
        FExpandedItems = previous->GetExpandedItems();
    EnvironmentOptions().EvObjInspOptionsChanged.Add(this, &TCustomPropInspSelection::ObjInspOptionsChanged);
}

// Another row makes the loaded children stale, so they are dropped here and fetched again when
// GetSubItemCount is next asked. GetSubItem does not load them, so the count has to be asked
// first.
void TCustomPropInspSelection::SetCurrentSubItem(const Ref<IProperty>& item) {
    if (item == FCurrentSubItem)
        return;
    FCurrentSubItem = item;
    FSubProperties.clear();
    FSubPropertiesLoaded = false;
}

int TCustomPropInspSelection::GetSubItemCount() {
    InitSubProperties();
    return static_cast<int>(FSubProperties.size());
}

// The flag, rather than an empty list, marks the children as loaded; a row without children is
// therefore asked just once.
void TCustomPropInspSelection::InitSubProperties() {
    if (!FCurrentSubItem || FSubPropertiesLoaded)
        return;
    for (const auto& child : FCurrentSubItem->GetProperties())
        AddSubProperty(child);
    FSubPropertiesLoaded = true;
}

void TCustomPropInspSelection::SetArrangeMode(TInspArrangeMode mode) {
    if (mode == FArrangeMode)
        return;
    // The new mode has to be in place before the fill, because ClearPropertyList and AddProperty
    // both go by it.
    FArrangeMode = mode;
    StoreArrangeMode(mode);
    FillPropertyList();
    if (const auto services = Service<IOTAPropInspServices>())
        services->Modified();
}

void TCustomPropInspSelection::ObjInspOptionsChanged() { FArrangeMode = StoredArrangeMode(); }

Ref<IOTAPropInspCategories> TCustomPropInspSelection::GetCategories() {
    // The filter is made on first request. Its callback holds the selection weakly: the selection
    // owns the filter, and a strong reference back would keep both alive for good.
    if (!FCategories)
        FCategories = New<TPropInspCategories>([weak = TWeak<TCustomPropInspSelection>(this)] {
            if (const auto self = weak.Lock())
                self->CategoriesChanged();
        });
    return FCategories;
}

void TCustomPropInspSelection::CategoriesChanged() {
    ClearPropertyList();
    FillPropertyList();
    if (const auto services = Service<IOTAPropInspServices>())
        services->Modified();
}

// The base only brings the filter up to date. An override places its rows first and calls this
// last, so that the filter sees the new match counts.
void TCustomPropInspSelection::FillPropertyList() {
    if (FCategories)
        FCategories->Initialize();
}

void TCustomPropInspSelection::ClearPropertyList() {
    FProperties.clear();
    SetCurrentSubItem(nullptr);
    auto& list = Categories();
    // The headings of the last fill hang on the shared categories. Left there, AddProperty would
    // add to an old heading and never list it in FProperties.
    if (FArrangeMode == TInspArrangeMode::ByCategory)
        for (int index = 0; index < list.Count(); ++index)
            list.GetCategory(index).Editor = nullptr;
    list.ClearMatches();
}

// Hidden categories are asked too, and a match there still keeps the row from the miscellaneous
// one. A property that only a hidden category takes ends with matched true and placed false, so it
// shows nowhere.
bool PlaceInCategories(IProperty& property, const std::function<void(TPropertyCategory&)>& place) {
    auto& list = Categories();
    bool placed = false, matched = false;
    auto offer = [&](TPropertyCategory& category) {
        matched = true;
        if (category.GetVisible()) {
            place(category);
            placed = true;
        }
    };
    auto& misc = list.MiscCategory();
    for (int index = 0; index < list.Count(); ++index)
        if (auto& category = list.GetCategory(index); &category != &misc && category.Match(property))
            offer(category);
    if (!matched && misc.Match(property))
        offer(misc);
    return placed;
}

// With two visible categories taking a property, it is added under both headings by category, but
// listed once by name. A heading is made when its first property arrives, so empty ones do not
// appear.
void TCustomPropInspSelection::AddProperty(const Ref<IProperty>& property) {
    bool listed = false;
    PlaceInCategories(*property, [&](TPropertyCategory& category) {
        if (FArrangeMode == TInspArrangeMode::ByCategory) {
            auto row = Ref<TCategoryProperty>(dynamic_cast<TCategoryProperty*>(category.Editor.Get()));
            if (!row) {
                row = New<TCategoryProperty>(category);
                category.Editor = row;
                FProperties.push_back(row);
            }
            row->Add(property);
        } else if (!std::exchange(listed, true)) {
            FProperties.push_back(property);
        }
    });
}

// Plain objects

TObjectSelection::TObjectSelection(const TPersistentList& objects, const Ref<IOTAPropInspSelection>& previous)
    : TCustomPropInspSelection(previous) {
    // The fill starts here because, during the base constructor, a virtual call would not yet
    // reach this class's FillPropertyList.
    SelectObjects(objects);
}

void TObjectSelection::SelectObjects(const TPersistentList& objects) {
    FObjects = objects;
    FillPropertyList();
}

bool TObjectSelection::ObjectsSelected(const TPersistentList& objects) {
    return std::ranges::equal(objects, FObjects, [](const auto& a, const auto& b) { return a == b; });
}

void TObjectSelection::FillPropertyList() {
    ClearPropertyList();
    FormDesigner().GetComponentProperties(FObjects, AllPropertyKinds, nullptr,
                                          [this](const Ref<IProperty>& property) { AddProperty(property); });
    TCustomPropInspSelection::FillPropertyList();
}

}  // namespace tavrin
