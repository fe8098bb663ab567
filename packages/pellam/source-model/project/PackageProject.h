#pragma once

#include <functional>

#include "base/Text.h"
#include "pellam/Pellam.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/projects/files/FileEntries.h"

/// What a package project does beyond its source: building with the IDE's own packages, and installing.
namespace pellam {

enum class TAddContainsMode { AddUnits, AddUnitsAndUsedPackages };

/// What the package editor knows of one package project, as far as the package's updater uses it. The personality's
/// package state implements it; the updater of the package's source owns it.
struct IPackageState : virtual IInterface {
    virtual bool IsInstalled() = 0;
    /// False while the package cannot be rebuilt, such as when the IDE cannot let go of it.
    virtual bool GetCanBuild() = 0;
    virtual std::string GetFileName() = 0;
    /// The file of a unit that the package contains: the one that its entry names, else the one found along the
    /// package's search path; empty when there is none.
    virtual std::string ContainedUnitFile(std::string_view unit) = 0;
    /// The package library that the project makes; it may be relative to the project's folder.
    virtual std::string GetDLLOutputFileName() = 0;
    /// What the component palette offers now of the package, by item name.
    virtual TStrings RegisteredComponents() = 0;
    /// Calls `then` once the IDE has ended registering the components of the packages it holds: at once, or when
    /// the packages' code that registers them has loaded. Never from inside this call when it has to wait.
    virtual void AfterRegistration(std::function<void()> then) = 0;
    /// Shows the user what changed on the component palette since `itemsBefore`, under the caption. Answers false
    /// when it showed nothing.
    virtual bool ShowPaletteChange(const TStrings& itemsBefore, std::string_view caption) = 0;

    // These ask the user what to add, then add it.
    virtual void AddContainsItem() = 0;
    virtual void AddRequiresItem() = 0;
    virtual void AddComponentItem() = 0;
    virtual void AddContainsList(const TStrings& fileNames, TAddContainsMode mode) = 0;
    virtual void AddRequiresList(const TStrings& fileNames) = 0;

    /// How to tell the kind of a file that a clause names. The updater sets it.
    virtual void SetOnGetUsesFormType(std::function<TUsesFormType(std::string_view fileName)> kindOf) = 0;
};

/// Offered by the updater of a package's source, and so by the package project.
struct IPackageProject : virtual IInterface {
    virtual Ref<IPackageState> GetPackageState() = 0;
    /// After a component was added to the package: asks, then builds, and installs a package not yet installed.
    virtual void PromptCompleteComponentInstall() = 0;
    virtual void AddContains() = 0;
    virtual void AddRequires() = 0;
    virtual void AddComponent() = 0;
};

struct IPascalPackageProject : virtual IPackageProject {
    /// Whether it requires a package that has a new name now.
    virtual bool IsOldPackage() = 0;
    /// Takes up those names, and looks along the path for the units that are named without a file.
    virtual void UpgradePackage(std::string_view searchPath) = 0;
};

struct IPackageProjectAdd : virtual IInterface {
    virtual void AddContainsList(const TStrings& fileNames) = 0;
    virtual void AddRequiresList(const TStrings& fileNames) = 0;
};

/// The trait of a personality that installs its packages itself, given the package library's full name.
struct IPackageInstallTrait : virtual IInterface {
    virtual void InstallPackage(std::string_view fileName) = 0;
};

}  // namespace pellam
