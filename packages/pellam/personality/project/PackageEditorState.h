#pragma once

#include "pellam/Pellam.h"
#include "pellam/source-model/project/PackageProject.h"

namespace tavrin {
struct IProject;
}

namespace pellam {

class TPackageState;

/// What the updater of a package's source may ask of the package: the state that its builder keeps, and the
/// dialogs that add units and required packages to it.
class TPackageEditorState : public virtual IPackageState {
public:
    explicit TPackageEditorState(const Ref<IProject>& project);

    bool IsInstalled() override;
    bool GetCanBuild() override;
    std::string GetFileName() override;
    std::string ContainedUnitFile(std::string_view unit) override;
    std::string GetDLLOutputFileName() override;
    TStrings RegisteredComponents() override;
    /// The design library holds the Pascal packages' code: their components register when it has loaded.
    void AfterRegistration(std::function<void()> then) override;
    bool ShowPaletteChange(const TStrings& itemsBefore, std::string_view caption) override;

    void AddContainsItem() override;
    void AddRequiresItem() override;
    /// Writes a new component's unit and puts it into the package.
    void AddComponentItem() override;
    void AddContainsList(const TStrings& fileNames, TAddContainsMode mode) override;
    void AddRequiresList(const TStrings& fileNames) override;

    void SetOnGetUsesFormType(std::function<TUsesFormType(std::string_view fileName)> kindOf) override;

private:
    /// Null while the project is gone, or is no package.
    TPackageState* FindState() const;
    /// Throws where that is null.
    TPackageState& State() const;
    /// Whether the package is an installed Pascal one of which the palette holds nothing, not even from the package
    /// cache: what it registers is known once a design library with its units has loaded.
    bool RegistersInDesignLibraryOnly();

    /// Weak: the project owns the updater, which owns this.
    TWeak<IProject> FProject;
    std::function<TUsesFormType(std::string_view fileName)> FOnGetUsesFormType;
};

}  // namespace pellam
