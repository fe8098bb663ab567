#pragma once

#include <memory>
#include <vector>

#include "tavrin/editor-core/options/AddInOptions.h"

namespace tavrin {

enum class TExplorerSorting { Alphabetical = 1, Source = 2 };
enum class TExplorerGrouping { None = 0, Categories = 1, Visibility = 2 };

/// A category of the explorer's tree: whether it is shown and whether its folder starts expanded.
struct TExplorerCategory {
    const char* Name;
    const char* Label;
    /// The category goes before the others where they meet: the visibilities, includes and macros.
    bool Precedence;
    TBooleanPropField* Visible = nullptr;
    TBooleanPropField* Expand = nullptr;
};

/// The stored settings of the module explorers and of class completion. Changes are announced at once, or after the
/// environment options dialog in which they were made.
class TModExplorerOpts : public TAddInOptions {
public:
    TModExplorerOpts();

    void LoadOptions() override;
    void SaveOptions() override;
    bool GetIsModified() const override { return FModuleExplorerOptionsChanged; }
    void SendModified() override;
    TStrings PageClasses() const override { return {"TModuleExplorerPage"}; }

    /// Null for a name that is not a category.
    TExplorerCategory* FindCategory(std::string_view name);
    const std::vector<TExplorerCategory>& Categories() const { return FCategories; }
    /// The names of "CategorySort", trimmed; empty pieces stay.
    TStrings CategoryOrder() const;
    /// False for a name that is not a category.
    bool CategoryVisible(std::string_view name);
    bool CategoryExpanded(std::string_view name);
    TExplorerSorting GetSorting() const { return static_cast<TExplorerSorting>(Sorting.Value()); }
    TExplorerGrouping GetGrouping() const { return static_cast<TExplorerGrouping>(Grouping.Value()); }

    TRegistryPropSet ModuleExplorer{*this, "ModuleExplorer", "Code Explorer"};
    TBooleanPropField HighlightIncomplete{ModuleExplorer, "HighlightIncomplete", "Highlight incomplete", true};
    TEnumPropField Sorting{ModuleExplorer, "Sorting", "Sorting", 2, "Alphabetical=1;Source=2"};
    TEnumPropField Expanding{ModuleExplorer, "Expanding", "Expanding", 0,
                             "Fully expanded=0;Auto expanded=1;Collapsed=2"};
    TEnumPropField Grouping{ModuleExplorer, "Grouping", "Grouping", 1, "None=0;Catagories=1;Visibility=2"};
    TStringPropField CategorySort{
        ModuleExplorer, "CategorySort", "CategorySort",
        "Private;Strict Private;Protected;Strict Protected;Protected Internal;Internal;Public;"
        "Published;Fields;Properties;Methods;Classes;Interfaces;Procedures;Types;Variables;"
        "Uses;Virtuals;Statics;Inherited;Introduced"};
    TBooleanPropField DeclarationSyntax{ModuleExplorer, "DeclarationSyntax", "DeclarationSyntax", true};
    TBooleanPropField ShowModExp{ModuleExplorer, "ShowModExp", "Show Mod Exp", true};
    TStringPropField BrowserLocation{ModuleExplorer, "BrowserLocation", "Browser Location"};
    TEnumPropField InitialView{ModuleExplorer, "InitialView", "Initial View", 1, "Classes=1;Units=2;Globals=3"};
    TEnumPropField SymbolScope{ModuleExplorer, "SymbolScope", "Symbol Scope", 1, "Project=1;Global=2"};

    TRegistryPropSet ModuleExplorerCategories{*this, "ModuleExplorerCategories", "Code Explorer"};

    TRegistryPropSet ClassCompletion{*this, "ClassCompletion", "Class Completion"};
    TBooleanPropField FinishProperties{ClassCompletion, "FinishProperties", "Finish properties", true};
    TBooleanPropField CompleteNavigation{ClassCompletion, "CompleteNavigation", "Complete navigation", true};
    TBooleanPropField AddInterfaceMethods{ClassCompletion, "AddInterfaceMethods", "Add interface methods"};

    TEvent<> EvModuleExplorerOptionsChanged;

private:
    void BrowserLocationChange(TPropField& field);

    std::vector<std::unique_ptr<TBooleanPropField>> FCategoryFields;
    std::vector<TExplorerCategory> FCategories;
    bool FModuleExplorerOptionsChanged = false;
};

/// Null before the environment options are made, and after they end.
extern TModExplorerOpts* ModExplorerOpts;

void InitModExplorerOptions();
void DoneModExplorerOptions();

}  // namespace tavrin
