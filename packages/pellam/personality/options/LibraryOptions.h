#pragma once

#include <span>
#include <string>
#include <string_view>

#include "controls/HistoryManager.h"
#include "pellam/Pellam.h"
#include "tavrin/editor-core/options/AddInOptions.h"

namespace tavrin {
struct ICompilerEnvOptionsTrait;
}

namespace pellam {

/// Where the compiler looks and writes for all projects: on every platform, or on one. Builds see the values as
/// properties of the environment's project file.
class TPasCppEnvOptions : public TAddInOptions {
public:
    explicit TPasCppEnvOptions(std::string_view platform = {});

    void LoadOptions() override;
    bool GetIsModified() const override { return FLibraryOptionsChanged || FMiscOptionsChanged; }
    void SendModified() override;
    TStrings PageClasses() const override;

    /// Writes the values to the settings and to the environment's project file.
    void Store();

    struct TMirroredField {
        TStringPropField* Field;
        std::string Property;
    };
    std::vector<TMirroredField> MirroredFields();

    const std::string Platform;
    TRegistryPropSet LibraryOpts;
    THistoryManager HistoryLists;
    TStringPropField LibraryPath{LibraryOpts, "LibraryPath", "Search Path"};
    TStringPropField PackageSPLOutput{LibraryOpts, "PackageSPLOutput", "Package SPL Output"};
    TStringPropField PackageSCPOutput{LibraryOpts, "PackageSCPOutput", "Package SCP Output"};
    TStringPropField BrowsingPath{LibraryOpts, "BrowsingPath", "Browsing Path"};
    TStringPropField PackageSearchPath{LibraryOpts, "PackageSearchPath", "Package Search Path"};
    TStringPropField NamespaceSearchPath{LibraryOpts, "NamespaceSearchPath", "Namespace Search Path"};
    TStringPropField DebugSCUPath{LibraryOpts, "DebugSCUPath", "Debug SCU Path"};
    TStringPropField TranslatedLibraryPath{LibraryOpts, "TranslatedLibraryPath", "Translated Library Path"};
    TStringPropField TranslatedDebugLibraryPath{LibraryOpts, "TranslatedDebugLibraryPath",
                                                "Translated Debug Library Path"};
    TStringPropField TranslatedResourcePath{LibraryOpts, "TranslatedResourcePath", "Translated Resource Path"};
    TStringPropField HPPOutputDirectory{LibraryOpts, "HPPOutputDirectory", "HPP Output Directory"};

    /// The search path has changed: at once, or after the dialog in which that happened.
    TEvent<> EvLibraryOptionsChanged;

private:
    void FieldChanged(TPropField& field);

    bool FLibraryOptionsChanged = false;
    bool FMiscOptionsChanged = false;
};

/// Those that all platforms share, also for a platform that has none of its own.
TPasCppEnvOptions& PasCppEnvOptions(std::string_view platform = {});

/// For a personality to register: it answers a platform's own values before the shared ones.
Ref<ICompilerEnvOptionsTrait> CreateCompilerEnvOptionsTrait();

void InitLibraryOptions();
void DoneLibraryOptions();

}  // namespace pellam
