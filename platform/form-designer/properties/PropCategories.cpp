/*
 * Sorts properties into named categories and tracks which categories are hidden. Match tests a
 * property against one category's rules and counts the hits until ClearMatches; categories are
 * tested independently, so one property can belong to several. PropertyCategoryList hands out one
 * shared list: its first use builds the standard categories and loads the hidden names, and each
 * use adds categories registered since. A change of visibility reaches the store through
 * SaveHiddenCategories, which the list does not call by itself.
 */
#include "form-designer/properties/PropCategories.h"

#include <algorithm>

#include "base/Text.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/PropInsp.h"
#include "plugin-api/Services.h"

inline namespace dravel {

namespace {

using TRules = TPropertyCategory::TRules;

struct TStandardCategory {
    const char* Name;
    TRules Rules;
};

/// What a user of form designers expects to find under each heading.
std::vector<TStandardCategory> StandardCategories() {
    // The headings overlap: a property named Caption fits Action, Localizable and Visual, and the
    // catch-all too. An asterisk stands for any run of characters, so On*Drag* takes in OnDragOver
    // and OnEndDrag. The catch-all must stay last, because SyncRegistered inserts in front of the
    // last entry.
    return {
        {"Action", {.Names = {"Action", "Caption", "Checked", "Enabled", "HelpContext", "Hint", "ImageIndex",
                              "ShortCut", "Visible", "OnExecute", "OnUpdate"}}},
        {"Database", {.Names = {"DataField", "DataSource", "DataSet", "ListField", "ListSource", "KeyField"},
                      .Types = {"TDataSource", "TDataSet", "TField"}}},
        {"Drag, Drop and Docking",
         {.Names = {"DockSite", "DragCursor", "DragKind", "DragMode", "UseDockManager", "On*Drag*", "On*Dock*",
                    "OnGetSiteInfo"}}},
        {"Help and Hints",
         {.Names = {"HelpContext", "HelpFile", "HelpKeyword", "HelpType", "Hint", "ParentShowHint", "ShowHint"}}},
        {"Input", {.Names = {"AutoSelect", "Enabled", "KeyPreview", "MaxLength", "ReadOnly", "TabStop", "WantReturns",
                             "WantTabs", "OnClick", "OnContextPopup", "OnDblClick", "OnEnter", "OnExit", "OnKey*",
                             "OnMouse*", "OnShortCut"}}},
        {"Layout", {.Names = {"Align", "AlignWithMargins", "Anchors", "AutoSize", "BorderWidth", "ClientHeight",
                              "ClientWidth", "Constraints", "Height", "Left", "Margins", "Padding", "Position",
                              "Top", "Width", "OnAlign*", "OnCanResize", "OnConstrainedResize", "OnResize"}}},
        {"Legacy", {.Names = {"Ctl3D", "OldCreateOrder", "ParentCtl3D"}}},
        {"Linkage", {.References = true}},
        {"Locale", {.Names = {"BiDiMode", "ParentBiDiMode"}}},
        {"Localizable", {.Names = {"Caption", "Constraints", "Font", "Height", "Hint", "Icon", "Items", "Lines",
                                   "Picture", "Text", "Width"}}},
        {"Visual", {.Names = {"Align", "BorderIcons", "BorderStyle", "Caption", "Color", "Constraints", "Cursor",
                              "Font", "FormStyle", "Height", "Left", "ParentColor", "ParentFont", "Top", "Visible",
                              "Width", "WindowState", "OnPaint"},
                    .Types = {"TColor", "TFont", "TCursor"}}},
        {sMiscellaneousCategoryName, {.All = true}},
    };
}

// With no patterns this is false, so a rule left empty matches nothing.
bool MatchesAny(std::string_view text, const TStrings& patterns) {
    return std::ranges::any_of(patterns, [&](const std::string& pattern) { return MatchesMask(text, pattern); });
}

}  // namespace

// The tests go from name to reference, then type and kind, then package registration, each tried
// just while nothing has matched, so a call adds at most one to the count. Matching the same
// property again counts it again, so a fresh pass needs ClearMatches first.
bool TPropertyCategory::Match(IProperty& property) {
    bool matched = FRules.All || MatchesAny(property.GetName(), FRules.Names);
    if (!matched && FRules.References)
        matched = Supports<IReferenceProperty>(&property) != nullptr;
    // Type, kind and registration are read from a TPropertyEditor; another IProperty can match by
    // name, as a reference or through the catch-all.
    if (!matched)
        if (auto* editor = dynamic_cast<TPropertyEditor*>(&property)) {
            const auto& description = editor->PropDescription();
            matched = MatchesAny(description.TypeName, FRules.Types) || FRules.Kinds.Has(description.Kind);
            // A design package may put a property of its classes here.
            if (!matched && !editor->GetObjects().empty()) {
                const auto designers = Designers();
                const auto classes = designers ? designers->GetClasses() : nullptr;
                // With several objects selected, the class of the first decides.
                const auto& first = editor->GetObjects().front();
                matched = IsInRegisteredCategory(FName, classes ? classes->FindClass(first->GetClassName()) : nullptr,
                                                 description.Name);
            }
        }
    if (matched)
        ++FMatchCount;
    return matched;
}

TPropertyCategoryList::TPropertyCategoryList() {
    for (auto& [name, rules] : StandardCategories())
        FCategories.push_back(std::make_unique<TPropertyCategory>(name, std::move(rules)));
}

TPropertyCategory* TPropertyCategoryList::FindCategory(std::string_view name) {
    for (const auto& category : FCategories)
        if (SameText(category->GetName(), name))
            return category.get();
    return nullptr;
}

void TPropertyCategoryList::ClearMatches() {
    for (const auto& category : FCategories)
        category->ClearMatches();
}

void TPropertyCategoryList::ChangeVisibility(TVisibilityChange change) {
    for (const auto& category : FCategories)
        switch (change) {
        case TVisibilityChange::ViewAll:
            category->SetVisible(true);
            break;
        case TVisibilityChange::Toggle:
            // Each category flips on its own, so a mix of shown and hidden becomes the opposite
            // mix.
            category->SetVisible(!category->GetVisible());
            break;
        case TVisibilityChange::ViewNone:
            category->SetVisible(false);
            break;
        }
}

// With Legacy and Locale hidden this gives Legacy;Locale, in list order.
std::string TPropertyCategoryList::HiddenCategories() const {
    TStrings hidden;
    for (const auto& category : FCategories)
        if (!category->GetVisible())
            hidden.push_back(category->GetName());
    return Join(hidden, ";");
}

// Sets the whole list anew: a category that names leaves out becomes visible, and a name without a
// category is ignored.
void TPropertyCategoryList::SetHiddenCategories(std::string_view names) {
    const TStrings hidden = SplitList(names);
    for (const auto& category : FCategories)
        category->SetVisible(IndexText(category->GetName(), hidden) < 0);
}

void TPropertyCategoryList::SaveHiddenCategories() {
    if (const auto store = Service<IHiddenCategoriesStore>())
        store->SaveHiddenCategories(HiddenCategories());
}

void TPropertyCategoryList::LoadHiddenCategories() {
    // Without a store, visibility stays as it is.
    if (const auto store = Service<IHiddenCategoriesStore>())
        SetHiddenCategories(store->LoadHiddenCategories());
}

void TPropertyCategoryList::SyncRegistered() {
    // A category stays once made, also after its package went: rows of the inspector may still refer to it, and
    // without registrations it takes no property and shows no row.
    for (const auto& name : RegisteredCategories())
        if (!FindCategory(name)) {
            // Before the miscellaneous category, which stays last.
            auto category = std::make_unique<TPropertyCategory>(name, TPropertyCategory::TRules{});
            category->FromRegistration = true;
            // The constructor has filled in the standard categories, so there is a last one to
            // insert before. The list holds pointers, so inserting leaves those that FindCategory
            // returned valid.
            FCategories.insert(FCategories.end() - 1, std::move(category));
        }
}

TPropertyCategoryList& PropertyCategoryList() {
    static TPropertyCategoryList list;
    // Tied to a static's initialisation, the load runs once, on first use; repeating it would
    // overwrite visibility changed since.
    static const bool loaded = (list.LoadHiddenCategories(), true);
    (void)loaded;
    list.SyncRegistered();
    return list;
}

}  // namespace dravel
