#pragma once

#include <memory>

#include "pellam/Pellam.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Forms.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace pellam {

/// A unit looked for in other packages, and the index of the package found to hold it, or -1.
struct TUnitHolder {
    std::string Name;
    int Package = -1;
};
using TUnitHolders = std::vector<TUnitHolder>;

/// A package that holds some of the units: its module name and its library.
struct TFoundPackage {
    std::string Name;
    std::string FileName;
};
using TFoundPackages = std::vector<TFoundPackage>;

/// What a package offers the search: whether it is loaded, and its information.
struct TPackageCandidate {
    std::string FileName;
    bool Loaded = false;
    tavrin::TPackageInfo Info;
};

/// The packages that the search looks into, in the order in which it looks.
class TIteratePackages {
public:
    virtual ~TIteratePackages() = default;
    virtual int GetCount() const = 0;
    virtual TPackageCandidate GetItem(int index) const = 0;
};

/// The design packages of the IDE.
class TIterateLoadedPackages : public TIteratePackages {
public:
    TIterateLoadedPackages();
    int GetCount() const override { return static_cast<int>(FPackages.size()); }
    TPackageCandidate GetItem(int index) const override;

private:
    std::vector<Ref<tavrin::TDesignPackage>> FPackages;
};

/// The packages that a package requires, found along the package search path and read for their information only.
/// One that cannot be found or read is left out.
class TIterateRequiredPackages : public TIteratePackages {
public:
    TIterateRequiredPackages(const TStrings& required, std::string_view searchPath);
    int GetCount() const override { return static_cast<int>(FPackages.size()); }
    TPackageCandidate GetItem(int index) const override { return FPackages[index]; }

private:
    std::vector<TPackageCandidate> FPackages;
};

/// Replaces the search of the installed packages for a personality that knows better where units lie.
struct IPackageAnalysisTrait : virtual IInterface {
    virtual void FindPackagesOfUnits(std::string_view packageName, TUnitHolders& units,
                                     TFoundPackages& packages) = 0;
};

/// Before a package is built the analysis moves units out of it; after, it adds the packages that it must require.
enum class TAnalyzeOption { BeforeBuild, AfterBuild };

/// What the analysis needs to know of a package project.
struct TPackageToAnalyze {
    TStrings Contains;
    TStrings Requires;
    /// The library that its build makes.
    std::string OutputFile;
    std::string SearchPath;
};

/// Which units a package must give up because a required package holds them already, and, once it is built, which
/// installed packages it must require because it pulled in their units. Computed once, when it is made.
class TAnalyzePackage {
public:
    /// After a build, a library that cannot be read throws EPackageError.
    TAnalyzePackage(const TPackageToAnalyze& package, TAnalyzeOption option);

    bool GetCanApply() const { return !FAddPackages.empty() || !FAddUnits.empty() || !FRemoveUnits.empty(); }
    const TFoundPackages& AddPackages() const { return FAddPackages; }
    const TStrings& RemoveUnits() const { return FRemoveUnits; }
    const TStrings& AddUnits() const { return FAddUnits; }

    bool EnableDetails() const { return FEnableDetails; }
    void SetEnableDetails(bool value);
    /// One entry a suggestion; each after the first starts with a line break.
    const TStrings& SuggestionLines() const { return FSuggestionLines; }
    void GenerateText();

    const std::string& LabelChange() const { return FLabelChange; }
    /// For a build that runs while the user goes on working, which no dialog may stop: the change text as a fatal
    /// message of the build, each line of the suggestions under it. Any thread.
    void PostAsFatalMessage() const;
    const std::string& LabelOK() const { return FLabelOK; }
    /// Asked when the user declines the changes; empty when nothing is asked.
    const std::string& ConfirmDelete() const { return FConfirmDelete; }

    /// The installed packages that hold the units, but for `ignorePackage` itself.
    static void GetPackagesContainingUnits(std::string_view ignorePackage, TUnitHolders& units,
                                           TFoundPackages& packages);
    /// Attributes each unit to the first package that holds it, and appends those packages to `packages`.
    static void FindPackagesOfUnits(std::string_view packageName, TUnitHolders& units, TFoundPackages& packages,
                                    const TIteratePackages& iterator);

private:
    void ResolveExplicitUnits(const TPackageToAnalyze& package);

    TStrings FAddUnits, FRemoveUnits;
    TFoundPackages FAddPackages, FRequiredPackages;
    TUnitHolders FImplicitUnits, FExplicitUnits;
    TStrings FSuggestionLines;
    bool FEnableDetails = false;
    std::string FLabelChange, FLabelOK, FConfirmDelete;
};

/// Shows an analysis and asks whether to apply it. Its caption has a "%s" for the package's source file.
class TAnalyzePackageDlg : public TDialog {
public:
    TAnalyzePackageDlg();

    void SetAnalyze(TAnalyzePackage* analyze);
    void ShowText();

protected:
    bool CloseQuery(TModalResult result) override;

private:
    TAnalyzePackage* FAnalyze = nullptr;
    QLabel* FLabelChange;
    QLabel* FLabelOK;
    QPlainTextEdit* FMemoSuggestions;
    QCheckBox* FDetailsCheckBox;
};

}  // namespace pellam
