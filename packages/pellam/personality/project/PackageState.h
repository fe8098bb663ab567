#pragma once

#include <functional>

#include "base/Paths.h"
#include "pellam/Pellam.h"
#include "pellam/source-model/project/PackageProject.h"
#include "tavrin/build/CompIntf.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {
struct ICompiler;
}

namespace pellam {

/// One unit, required package or component resource of a package. Shared by the lists and the undo snapshot.
class TPackageEntry : public virtual TObject {
public:
    TPackageEntry(std::string_view name, std::string_view fileName) : Name(name), FileName(fileName) {}

    /// The unit's or package's name, or the resource file.
    const std::string Name;
    /// The file found for it; may be empty.
    std::string FileName;
};
struct TContainsEntry : TPackageEntry {
    using TPackageEntry::TPackageEntry;
};
struct TRequiresEntry : TPackageEntry {
    using TPackageEntry::TPackageEntry;
};
struct TResourceEntry : TPackageEntry {
    explicit TResourceEntry(std::string_view resource) : TPackageEntry(resource, resource) {}
};
using TPackageEntries = std::vector<Ref<TPackageEntry>>;

/// When a package is analysed (`PakAnaly.h`).
enum class TAnalyzeOption;

/// Offered by a package that can do without the analysis of what it requires after a build.
struct IDontAnalyzePackages : virtual IInterface {
    virtual bool ShouldAnalyze() = 0;
};

/// What a package project holds beyond a program: its contained units, required packages and component
/// resources, mirrored from the project's list of files, and its build, which keeps the library that was there
/// until a new one is made. The source itself is the project's to write: every change goes through the project.
class TPackageState {
public:
    explicit TPackageState(const Ref<IProject>& project);
    virtual ~TPackageState() = default;

    /// Null once the project is gone.
    Ref<IProject> Project() const { return FProject.Lock(); }

    /// Reads the lists anew from the project. An error is shown, and leaves them empty.
    void Load();
    /// Also looks for the units' files along the search path.
    void Reload();
    void Clear();

    const TPackageEntries& ContainsList() const { return FContains; }
    const TPackageEntries& RequiresList() const { return FRequires; }
    const TPackageEntries& ResourceList() const { return FResources; }

    TPackageEntry* FindContainsUnit(std::string_view unit) const { return FindByName(FContains, unit); }
    TPackageEntry* FindRequiresPackage(std::string_view package) const { return FindByName(FRequires, package); }
    TPackageEntry* FindResource(std::string_view resource) const { return FindByName(FResources, resource); }
    TPackageEntry* FindContainsUnitFile(std::string_view file) const { return FindByFile(FContains, file); }
    /// The unit's file along the package's search path: its source, else its compiled unit; empty when neither is.
    std::string LocateUnitFile(std::string_view unit) const;
    TPackageEntry* FindRequiresPackageFile(std::string_view file) const { return FindByFile(FRequires, file); }
    /// Throw EModuleError when the package has the unit or requires the package already.
    void ValidateUnit(std::string_view unit) const;
    void ValidatePackage(std::string_view package) const;
    /// "Unit1.scr" for "src/Unit1.pas".
    static std::string MakeResourceName(std::string_view unit);

    /// The package library beside the source, as the current platform names it.
    std::string FileName() const;
    std::string Name() const { return ExtractFileName(FileName()); }
    std::string FilePath() const { return ExtractFilePath(FileName()); }
    /// The .spk.
    std::string SPKFileName() const;
    /// Where the build puts the library.
    std::string DLLOutputFileName() const;
    /// The library path of the project's personality and platform.
    std::string SearchPath() const;
    void SetSearchPath(std::string_view path);
    std::string ExtendedSearchPath() const { return FilePath() + ";" + SearchPath(); }

    /// Each shows its errors and goes on with the next.
    void AddContains(std::string_view unit, std::string_view unitFile, TAddContainsMode mode);
    void AddContainsList(const TStrings& unitFiles, TAddContainsMode mode);
    /// Requires the packages that hold the units which the listed units use. Only unit sources are looked into.
    void AddUsedPackages(const TStrings& unitFiles);
    /// A package library is taken by its symbol file. A failure leaves the lists as they were, and passes on.
    void AddRequires(std::string_view package, std::string_view packageFile);
    /// Each shows its errors and goes on with the next.
    void AddRequiresList(const TStrings& packageFiles);
    /// These change the source too; a failure leaves the lists as they were, and passes on.
    void RemoveContains(std::string_view unit);
    void RemoveRequires(const TPackageEntry& entry);

    // The build, in this order. Whatever ends a build without a new library puts the old one back.

    /// Unloads the package from the IDE and puts its library aside. False stops the build.
    bool BeforeBuild(const TBuildControl& control);
    /// The compile itself, with the compiler locked.
    void Build(ICompiler& compiler, TProjectBuildInfo& info, const TBuildControl& control);
    /// Keeps the new library, or puts the old one back. The caller reloads what was unloaded.
    void AfterBuild(const TBuildControl& control, bool success);

    /// The message about the components that a rebuild registered or unregistered; empty when nothing changed.
    /// `header` has a "%s" for the library.
    static std::string PaletteChange(TStrings oldComponents, TStrings newComponents, std::string_view header,
                                     std::string_view library);

    /// The kind of a file; without it every file is of a custom kind.
    std::function<TUsesFormType(std::string_view fileName)> OnGetUsesFormType;

protected:
    virtual void AddRequiresInternal(std::string_view package, std::string_view packageFile);
    /// The packages that hold the units.
    virtual TStrings GetRequiredPackages(const TStrings& usedUnits);
    /// Whether the build may go on; `changed` when the package was changed so that it can be built.
    virtual bool Analyze(bool& needChanges, bool& changed, TAnalyzeOption option);

private:
    class TSnapshot;

    static TPackageEntry* FindByName(const TPackageEntries& list, std::string_view name);
    static TPackageEntry* FindByFile(const TPackageEntries& list, std::string_view file);
    TUsesFormType GetFormType(std::string_view fileName) const;
    void AddContainsInternal(std::string_view unit, std::string_view unitFile);
    /// Opens the file as a module, unless it is open, and lets the module add itself to the project; false when it
    /// cannot be opened or added so.
    bool AddModuleItself(std::string_view unitFile);
    std::string TargetName() const;
    /// After a build that made no new library.
    void RestoreBackup();

    /// Weak: the project owns its builder, which owns this.
    TWeak<IProject> FProject;
    TPackageEntries FContains, FRequires, FResources;
    /// Where the old library went before the build.
    std::string FBackupName;
};

}  // namespace pellam
