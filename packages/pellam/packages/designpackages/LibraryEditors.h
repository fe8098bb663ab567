#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace dravel {
struct IOTARepositoryWizard;
}

inline namespace tessel {
class TJsonValue;
}

/// What the units of a design package written in Pascal register in the design library beside their components, and
/// the IDE's side of each: the editors and wizards here ask the library, through its request channel, to run the
/// Pascal code. Main thread only.
namespace pellam {

struct TLibraryPropertyEditor {
    std::string PropertyType, ComponentClass, PropertyName, EditorClass;
};

struct TLibrarySelectionEditor {
    std::string ComponentClass, EditorClass;
};

struct TLibraryCustomModule {
    std::string ComponentClass, ModuleClass;
    /// The unit that declares the root class.
    std::string UnitName;
    /// A root that is a control; else it is designed as a data module is.
    bool Visual = false;
};

struct TLibraryWizard {
    std::string IDString, Name, Page, Author, Comment;
    /// The file of its icon; a relative one lies beside the package.
    std::string Glyph;
};

/// What a package's units registered in the design library, in the order they did.
struct TLibraryRegistrations {
    /// Component class and editor class.
    std::vector<std::pair<std::string, std::string>> ComponentEditors;
    std::vector<TLibraryPropertyEditor> PropertyEditors;
    std::vector<TLibrarySelectionEditor> SelectionEditors;
    std::vector<TLibraryCustomModule> CustomModules;
    /// Component class and the group class it was grouped with.
    std::vector<std::pair<std::string, std::string>> ClassGroups;
    std::vector<TLibraryWizard> Wizards;

    bool Empty() const {
        return ComponentEditors.empty() && PropertyEditors.empty() && SelectionEditors.empty() &&
               CustomModules.empty() && ClassGroups.empty() && Wizards.empty();
    }
};

/// The registrations of one unit's entry of a package's export table ("calls", as the design library's document of
/// registrations has them), appended to `into`.
void ReadLibraryRegistrations(const TJsonValue& unit, TLibraryRegistrations& into);

/// Registers them with the designer's registries and the wizard registry, for the package now registering.
/// `packageFolder` is where relative icon files lie.
void RegisterLibraryItems(const TLibraryRegistrations& registrations, std::string_view packageFolder);

/// The gallery's item of a wizard written in Pascal: choosing it runs the wizard's Execute in the design library, once
/// that is in use.
Ref<IOTARepositoryWizard> MakeLibraryWizard(const TLibraryWizard& wizard, std::string_view packageFolder);

/// Serves the wizards' requests to the IDE ("Wizard.CreateUnit").
void InitLibraryEditors();
void DoneLibraryEditors();

}  // namespace pellam
