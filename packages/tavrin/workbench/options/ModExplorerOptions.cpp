/*
 * Builds the explorer's category settings from a table and decides when a changed setting is
 * announced. The constructor makes two boolean fields for each table row, and the lookups by name
 * go through the list it fills. A change in one of the module's three sets sends the event at once
 * or, while the options are being edited, sets a flag that SendModified later turns into the
 * event. Other code reaches the module through one global pointer, set by InitModExplorerOptions
 * and cleared by DoneModExplorerOptions.
 */
#include "tavrin/workbench/options/ModExplorerOptions.h"

#include "base/Text.h"
#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {

TModExplorerOpts* ModExplorerOpts = nullptr;

namespace {

enum class TDefault { None, True };

struct TCategoryDefault {
    const char* Name;
    TDefault Visible, Expand;
    const char* Label;
    bool Precedence;
};

constexpr TDefault N = TDefault::None, T = TDefault::True;

// Name forms the field names and is what the stored order refers to. Label is only for display and
// differs for "Fields" and "Variables", so it cannot serve as a key.
constexpr TCategoryDefault CategoryTable[] = {
    {"Private", N, N, "Private", true},
    {"Public", T, T, "Public", true},
    {"Internal", N, N, "Internal", true},
    {"Protected Internal", T, N, "Protected Internal", true},
    {"Protected", T, N, "Protected", true},
    {"Published", T, T, "Published", true},
    {"Methods", T, N, "Methods", false},
    {"Properties", T, N, "Properties", false},
    {"Fields", T, N, "Field", false},
    {"Classes", T, T, "Classes", false},
    {"Interfaces", N, N, "Interfaces", false},
    {"Procedures", T, N, "Procedures", false},
    {"Types", T, N, "Types", false},
    {"Variables", T, N, "Variables/Constants", false},
    {"Uses", T, N, "Uses", false},
    {"Includes", T, N, "Includes", true},
    {"Macros", T, N, "Macros", true},
    {"Virtuals", N, T, "Virtuals", false},
    {"Statics", N, T, "Statics", false},
    {"Inherited", T, N, "Inherited", false},
    {"Introduced", N, T, "Introduced", false},
    {"Strict Private", N, N, "Strict Private", true},
    {"Strict Protected", N, N, "Strict Protected", true},
};

}  // namespace

TModExplorerOpts::TModExplorerOpts() {
    for (const auto& category : CategoryTable) {
        const auto field = [&](const char* suffix, TDefault fallback) {
            const std::string name = Concat({category.Name, suffix});
            // "Strict Private" gives a field named "StrictPrivateVisible", while the argument
            // after it keeps the space. Each field sits behind its own unique_ptr, so the pointers
            // stored in FCategories stay valid when FCategoryFields grows.
            auto& added = *FCategoryFields.emplace_back(std::make_unique<TBooleanPropField>(
                ModuleExplorerCategories, ReplaceStr(name, " ", ""), name, fallback == TDefault::True));
            added.DisplayLabel = category.Label;
            return &added;
        };
        FCategories.push_back({category.Name, category.Label, category.Precedence, field("Visible", category.Visible),
                               field("Expand", category.Expand)});
    }
    for (auto* set : {&ModuleExplorer, &ModuleExplorerCategories, &ClassCompletion})
        set->OnFieldChange.Add(this, &TModExplorerOpts::BrowserLocationChange);
}

void TModExplorerOpts::LoadOptions() {
    // Cleared before the load, not after, so that a change reported during loading while Editing
    // is set stays recorded.
    FModuleExplorerOptionsChanged = false;
    TAddInOptions::LoadOptions();
}

void TModExplorerOpts::SaveOptions() {
    TAddInOptions::SaveOptions();
}

void TModExplorerOpts::BrowserLocationChange(TPropField&) {
    // However many fields change while editing, they leave one flag and so lead to one event for
    // each call of SendModified.
    if (EnvironmentOptions().Editing)
        FModuleExplorerOptionsChanged = true;
    else
        EvModuleExplorerOptionsChanged.Send();
}

void TModExplorerOpts::SendModified() {
    if (FModuleExplorerOptionsChanged)
        EvModuleExplorerOptionsChanged.Send();
}

TExplorerCategory* TModExplorerOpts::FindCategory(std::string_view name) {
    for (auto& category : FCategories)
        if (SameText(category.Name, name))
            return &category;
    return nullptr;
}

TStrings TModExplorerOpts::CategoryOrder() const {
    TStrings names;
    for (const auto& name : Split(CategorySort.Value(), ";"))
        names.push_back(Trim(name));
    return names;
}

bool TModExplorerOpts::CategoryVisible(std::string_view name) {
    auto* category = FindCategory(name);
    // A name without a category counts as hidden, so callers need no check of their own.
    return category && category->Visible->Value();
}

bool TModExplorerOpts::CategoryExpanded(std::string_view name) {
    auto* category = FindCategory(name);
    return category && category->Expand->Value();
}

void InitModExplorerOptions() {
    ModExplorerOpts = &EnvironmentOptions().RegisterAddInOptions<TModExplorerOpts>();
}

void DoneModExplorerOptions() {
    EnvironmentOptions().UnregisterAddInOptions<TModExplorerOpts>();
    ModExplorerOpts = nullptr;
}

}  // namespace tavrin
