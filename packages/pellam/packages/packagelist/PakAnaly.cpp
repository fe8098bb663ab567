/*
 * Works out which units a package has to give up and which packages it has to require, and
 * presents the outcome as text. The TAnalyzePackage constructor does the whole search: after a
 * build it first looks for implicit units among the design packages, then in both modes it looks
 * for the contained units among the required packages. Each TUnitHolder refers by index to the
 * list of found packages, and the suggestions are generated from these pairs. TAnalyzePackageDlg
 * shows them, while PostAsFatalMessage sends them to the messages instead.
 */
#include "pellam/packages/packagelist/PakAnaly.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "plugin-api/Messages.h"
#include "plugin-api/Services.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/personality/project/PackageFileSearch.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/services/packages/PakMgr.h"
#include "ui/Connect.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr int AnalyzePackageHelp = 1418;
/// A package with this flag may hold units that other packages hold too.
constexpr uint32_t IgnoreDuplicateUnitsFlag = 8;

// Each holder starts with Package at -1, meaning not found.
TUnitHolders Holders(const TStrings& names) {
    TUnitHolders holders;
    for (const std::string& name : names)
        holders.push_back({name});
    return holders;
}

}  // namespace

// Copies the list, so indexes stay valid during a search even if the IDE's packages change.
TIterateLoadedPackages::TIterateLoadedPackages() : FPackages(tavrin::Packages().Items()) {}

TPackageCandidate TIterateLoadedPackages::GetItem(int index) const {
    const auto& package = *FPackages[index];
    // A Pascal package is never loaded here: installed, its units are in the design library, and its library on
    // disk says what they are.
    if (const auto* own = dynamic_cast<const TIDEDesignPackage*>(&package);
        own && own->IsPascal() && package.GetInstalled())
        try {
            return {package.FileName(), true, tavrin::TPackageInfo::Read(package.FileName())};
        } catch (const std::exception&) {
            // Reported as not loaded, which makes the search pass over this package instead of
            // failing the whole analysis.
            return {package.FileName(), false, {}};
        }
    return {package.FileName(), package.IsLoaded(), package.Info()};
}

TIterateRequiredPackages::TIterateRequiredPackages(const TStrings& required, std::string_view searchPath) {
    const std::string libraryExt = FileExtension(TOTAFileType::Package, "");
    for (const std::string& name : required) {
        const std::string file = FindPackageFile(ChangeFileExt(name, libraryExt), searchPath);
        if (file.empty())
            continue;
        try {
            // Marked as loaded although its information was merely read, because
            // FindPackagesOfUnits skips candidates that are not loaded.
            FPackages.push_back({file, true, tavrin::TPackageInfo::Read(file)});
        } catch (const std::exception&) {
            // A package that cannot be read cannot hold a unit either.
        }
    }
}

TAnalyzePackage::TAnalyzePackage(const TPackageToAnalyze& package, TAnalyzeOption option) {
    if (option == TAnalyzeOption::BeforeBuild) {
        FLabelChange = "The following changes must be made before this package can be compiled.";
        FLabelOK = "Choose OK to apply these changes and continue compiling.";
    } else {
        FConfirmDelete =
            "If these changes are not applied, errors may occur when the package is loaded.  Cancel changes?";
        FLabelChange = "The following changes are necessary to make this package compatible with other installed "
                       "packages.";
        FLabelOK = "Choose OK to apply these changes and rebuild the package.";
        // The implicit units are read from the built library, so this step has no counterpart
        // before a build. It must precede ResolveExplicitUnits, which counts FAddPackages as
        // required.
        FImplicitUnits = Holders(tavrin::TPackageInfo::Read(package.OutputFile).ImplicitUnits);
        FindPackagesOfUnits(package.OutputFile, FImplicitUnits, FAddPackages, TIterateLoadedPackages());
    }
    ResolveExplicitUnits(package);
    if (GetCanApply())
        GenerateText();
}

void TAnalyzePackage::ResolveExplicitUnits(const TPackageToAnalyze& package) {
    // The packages about to be required count as required already.
    TStrings required = package.Requires;
    for (const TFoundPackage& added : FAddPackages)
        required.push_back(added.Name);
    const TIterateRequiredPackages iterator(required, package.SearchPath);
    FExplicitUnits = Holders(package.Contains);
    // FRequiredPackages receives the packages in which a unit was found, not the full list of
    // required ones. The indexes in FExplicitUnits refer to it.
    FindPackagesOfUnits(package.OutputFile, FExplicitUnits, FRequiredPackages, iterator);
    // If the package contains A, B and C and a required package holds B, then B alone is to be
    // removed.
    for (const TUnitHolder& unit : FExplicitUnits)
        if (unit.Package >= 0)
            FRemoveUnits.push_back(unit.Name);
}

void TAnalyzePackage::SetEnableDetails(bool value) {
    if (value == FEnableDetails)
        return;
    FEnableDetails = value;
    GenerateText();
}

void TAnalyzePackage::PostAsFatalMessage() const {
    TStrings lines;
    // An entry can start with a line break and carry a details line. "\r\nAdd Grid." splits into a
    // blank line, which is dropped, and "Add Grid.".
    for (const std::string& suggestion : FSuggestionLines)
        for (std::string& line : SplitLines(suggestion))
            if (!Trim(line).empty())
                lines.push_back(std::move(line));
    // The lambda uses lines and this object by reference, so it has to finish before the function
    // returns.
    Synchronize([&] {
        const auto messages = Service<IOTAMessageServices>();
        if (!messages)
            return;
        const auto parent = messages->AddCompilerMessage({.MessageStr = FLabelChange}, TOTAMessageKind::Fatal);
        for (const std::string& line : lines)
            messages->AddToolMessage({.MessageStr = line, .Parent = parent});
    });
}

// Rebuilds the text from the stored results without searching again, so it can be repeated
// whenever the details are switched.
void TAnalyzePackage::GenerateText() {
    FSuggestionLines.clear();
    // Lists the units attributed to one package. The index must belong to the package list that
    // was filled together with these units.
    const auto unitsOf = [](const TUnitHolders& units, int index) {
        TStrings names;
        for (const TUnitHolder& unit : units)
            if (unit.Package == index)
                names.push_back(unit.Name);
        return Join(names, ", ");
    };
    // With details on, a second suggestion becomes "\r\nAdd Grid.\r\nGrid contains implicit
    // unit(s) A, B.".
    const auto add = [&](std::string text, std::string details) {
        std::string line = FSuggestionLines.empty() ? std::string() : "\r\n";
        line += text;
        if (FEnableDetails)
            line += "\r\n" + details;
        FSuggestionLines.push_back(std::move(line));
    };
    for (int index = 0; index < std::ssize(FAddPackages); ++index) {
        const std::string& name = FAddPackages[index].Name;
        add(Format("Add %s.", name),
            Format("%s contains implicit unit(s) %s.", name, unitsOf(FImplicitUnits, index)));
    }
    // One suggestion per package, naming all the units attributed to it.
    for (int index = 0; index < std::ssize(FRequiredPackages); ++index) {
        const std::string units = unitsOf(FExplicitUnits, index);
        add(Format("Remove %s.", units),
            Format("Unit(s) %s were found in required package %s.", units, FRequiredPackages[index].Name));
    }
}

void TAnalyzePackage::GetPackagesContainingUnits(std::string_view ignorePackage, TUnitHolders& units,
                                                 TFoundPackages& packages) {
    FindPackagesOfUnits(ignorePackage, units, packages, TIterateLoadedPackages());
}

// The first package in iterator order wins a unit. With units A, B and C, an empty result list, a
// first package holding A and B and a second holding B and C, the indexes become 0, 0 and 1.
void TAnalyzePackage::FindPackagesOfUnits(std::string_view packageName, TUnitHolders& units,
                                          TFoundPackages& packages, const TIteratePackages& iterator) {
    if (const auto services = PersonalityServices())
        if (const auto trait = services->FindTrait<IPackageAnalysisTrait>()) {
            // The trait takes over completely: the iterator is not consulted, even for a search of
            // required packages.
            trait->FindPackagesOfUnits(packageName, units, packages);
            return;
        }
    // Indexes left from an earlier search would otherwise count as found and keep those units from
    // being looked for.
    for (TUnitHolder& unit : units)
        unit.Package = -1;
    auto remaining = std::ssize(units);
    const std::string own = ExtractModuleName(packageName);
    // Stops once each unit has a package, which spares further GetItem calls that may read a
    // library from disk.
    for (int each = 0; each < iterator.GetCount() && remaining > 0; ++each) {
        const TPackageCandidate candidate = iterator.GetItem(each);
        const std::string name = ExtractModuleName(candidate.Info.SymbolFileName.empty()
                                                       ? candidate.FileName
                                                       : candidate.Info.SymbolFileName);
        // The package itself is passed over, since an installed copy of it would otherwise claim
        // its own units.
        if (SameText(name, own) || !candidate.Loaded || (candidate.Info.Flags.Bits & IgnoreDuplicateUnitsFlag))
            continue;
        int index = -1;
        for (TUnitHolder& unit : units) {
            if (unit.Package != -1 || IndexText(unit.Name, candidate.Info.Contains) < 0)
                continue;
            // The package is appended at its first matching unit, so one that holds none of them
            // is not listed. Taking the index from the size keeps it right when packages already
            // had entries.
            if (index == -1) {
                packages.push_back({name, candidate.FileName});
                index = static_cast<int>(packages.size()) - 1;
            }
            unit.Package = index;
            if (--remaining == 0)
                break;
        }
    }
}

TAnalyzePackageDlg::TAnalyzePackageDlg()
    : TDialog("Change %s", AnalyzePackageHelp),
      FLabelChange(Label("LabelChange")),
      FLabelOK(Label("LabelOK")),
      FMemoSuggestions(Memo("MemoSuggestions")),
      FDetailsCheckBox(CheckBox("DetailsCheckBox", "&View details")) {
    setObjectName("AnalyzePackageDlg");
    FLabelChange->setWordWrap(true);
    FMemoSuggestions->setReadOnly(true);
    // Keeps the keyboard focus out of the read-only text; it starts on OK instead.
    FMemoSuggestions->setFocusPolicy(Qt::NoFocus);
    FMemoSuggestions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetBody(Column{Stretch(Group("", Column{FLabelChange, FLabelOK, Stretch(FMemoSuggestions), FDetailsCheckBox})),
                   Buttons(Ok | Cancel | Help)});
    SetComponentName(StandardButton(Ok), "AcceptButton");
    SetComponentName(StandardButton(Cancel), "CancelButton");
    SetComponentName(StandardButton(Help), "HelpButton");
    StandardButton(Ok)->setFocus();
    Connect(FDetailsCheckBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (!FAnalyze)
            return;
        FAnalyze->SetEnableDetails(checked);
        ShowText();
    });
}

// The analysis is not owned and must stay alive while the dialog refers to it. Passing null leaves
// the texts already shown in place.
void TAnalyzePackageDlg::SetAnalyze(TAnalyzePackage* analyze) {
    FAnalyze = analyze;
    ShowText();
    // Without the blocker a changed check mark would run the toggled handler and fill the texts a
    // second time.
    const QSignalBlocker blocker(FDetailsCheckBox);
    FDetailsCheckBox->setChecked(analyze && analyze->EnableDetails());
}

void TAnalyzePackageDlg::ShowText() {
    if (!FAnalyze)
        return;
    FLabelChange->setText(ToQt(FAnalyze->LabelChange()));
    FLabelOK->setText(ToQt(FAnalyze->LabelOK()));
    TStrings lines;
    for (const std::string& entry : FAnalyze->SuggestionLines())
        lines.push_back(ReplaceStr(entry, "\r\n", "\n"));
    // Entries after the first bring their own line break and Join adds another, so a blank line
    // separates the suggestions.
    FMemoSuggestions->setPlainText(ToQt(Join(lines, "\n")));
}

// Yes confirms the cancelling and closes the dialog; No keeps it open. An analysis made before a
// build has no question, so Cancel closes at once.
bool TAnalyzePackageDlg::CloseQuery(TModalResult result) {
    if (result != Cancel || !FAnalyze || FAnalyze->ConfirmDelete().empty())
        return true;
    return MessageDlg(FAnalyze->ConfirmDelete(), TMsgDlgType::Confirmation, Yes | No) == Yes;
}

}  // namespace pellam
