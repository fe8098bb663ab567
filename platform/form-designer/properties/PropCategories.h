#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "form-designer/properties/PropEdits.h"

/// The categories that the Object Inspector arranges properties by. Each has rules that say which properties it
/// takes, a flag that shows or hides it, and a count of the properties it took since its matches were last cleared.
/// Hiding a category hides it everywhere, and is remembered. The members that the IDE's packages call are virtual:
/// they reach the list through the form designer's library entry, which loads when first needed.
inline namespace dravel {

class TPropertyCategory {
public:
    /// Patterns of property names ("On*Drag*"), type names, and kinds that the category takes.
    struct TRules {
        TStrings Names, Types;
        TPropertyKinds Kinds;
        /// Component references.
        bool References = false;
        /// Everything: the miscellaneous category.
        bool All = false;
    };
    TPropertyCategory(std::string name, TRules rules) : FName(std::move(name)), FRules(std::move(rules)) {}
    virtual ~TPropertyCategory() = default;

    const std::string& GetName() const { return FName; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    int GetMatchCount() const { return FMatchCount; }
    void ClearMatches() { FMatchCount = 0; }
    /// Whether the category takes the property; each match is counted.
    virtual bool Match(IProperty& property);

    /// The row that stands for the category in the inspector now; empty when none.
    TWeak<IProperty> Editor;
    /// Made for a design package's registration.
    bool FromRegistration = false;

private:
    std::string FName;
    TRules FRules;
    bool FVisible = true;
    int FMatchCount = 0;
};

enum class TVisibilityChange { ViewAll, Toggle, ViewNone };

class TPropertyCategoryList {
public:
    /// The standard categories, the miscellaneous one last.
    TPropertyCategoryList();
    virtual ~TPropertyCategoryList() = default;

    int Count() const { return static_cast<int>(FCategories.size()); }
    TPropertyCategory& GetCategory(int index) { return *FCategories.at(index); }
    TPropertyCategory* FindCategory(std::string_view name);
    TPropertyCategory& MiscCategory() { return *FCategories.back(); }
    virtual void ClearMatches();
    virtual void ChangeVisibility(TVisibilityChange change);
    /// Adds the categories that design packages registered.
    void SyncRegistered();

    /// The names of the hidden categories, separated by ";", as the hidden categories' store keeps them.
    std::string HiddenCategories() const;
    void SetHiddenCategories(std::string_view names);
    virtual void SaveHiddenCategories();
    virtual void LoadHiddenCategories();

private:
    std::vector<std::unique_ptr<TPropertyCategory>> FCategories;
};

/// Made with the hidden categories that the store remembers.
TPropertyCategoryList& PropertyCategoryList();

/// The name of the category that takes what no other does.
inline constexpr char sMiscellaneousCategoryName[] = "Miscellaneous";

}  // namespace dravel
