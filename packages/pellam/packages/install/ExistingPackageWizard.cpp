#include "pellam/packages/install/ExistingPackageWizard.h"

#include <algorithm>

#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

using namespace callbackid;

/// The forms framework's component creator for the personality, or null.
Ref<tavrin::IFrameworkComponentCreator> FormsCreator(std::string_view personality) {
    const auto frameworks = Service<tavrin::IFrameworkServices>();
    const TStrings names = frameworks ? frameworks->GetFrameworks(personality) : TStrings{};
    return names.empty() ? nullptr : frameworks->GetComponentCreator(names.front(), personality);
}

/// The classes that the forms library's managed units offer as ancestors, by unit.
constexpr std::pair<const char*, const char*> DotNetAncestors[] = {
    {"Classes", "TComponent TCustomMemoryStream"},
    {"Controls",
     "TControl TWinControl TCustomControl TCustomControlAction TCustomListControl TCustomMultiSelectListControl "
     "TCustomPanningWindow TCustomTransparentControl"},
    {"ActnList", "TCustomAction TCustomActionList"},
    {"ActnMan", "TCustomActionBar TCustomActionBarColorMap TCustomActionControl"},
    {"ActnCtrls",
     "TCustomActionCombo TCustomActionDockBar TCustomActionToolBar TCustomButtonControl TCustomDropDownButton "
     "TCustomToolScrollBtn TCustomUtilityButton"},
    {"ActnMenus",
     "TCustomActionMainMenuBar TCustomActionManager TCustomActionMenuBar TCustomActionPopupMenu TCustomAddRemoveItem "
     "TCustomizeActionClientItem TCustomizeActionLink TCustomizeActionToolBar TCustomMDIMenuButton TCustomMenuButton "
     "TCustomMenuExpandBtn TCustomMenuItem"},
    {"ActnPopup", "TCustomActionPopupMenuEx"},
    {"Forms", "TCustomActiveForm TCustomDockForm TCustomForm TCustomFrame"},
    {"ADODB", "TCustomADODataSet"},
    {"ADONETDB", "TCustomADONETConnector TCustomApplicationEvents TCustomConnector TCustomListConnector"},
    {"Contnrs", "TCustomBucketList"},
    {"StdCtrls",
     "TCustomCheckBox TCustomComboBox TCustomComboBoxStrings TCustomComboControl TCustomEdit TCustomGroupBox "
     "TCustomLabel TCustomListBox TCustomMemo TCustomStaticText"},
    {"DBClient", "TCustomClientDataSet TCustomColorBox TCustomRemoteServer"},
    {"ExtCtrls",
     "TCustomColorListBox TCustomCombo TCustomControlBar TCustomFlowPanel TCustomGridPanel TCustomLabeledEdit "
     "TCustomPanel TCustomRadioGroup"},
    {"ComCtrls",
     "TCustomComboBoxEx TCustomHeaderControl TCustomHotKey TCustomListView TCustomRichEdit TCustomStatusBar "
     "TCustomTabControl TCustomTreeView TCustomUpDown"},
    {"Db", "TCustomConnection"},
    {"DBGrids", "TCustomDBGrid"},
    {"Grids", "TCustomDrawGrid TCustomGrid"},
    {"ExtActns", "TCustomFileRun"},
    {"ImgList", "TCustomImageList"},
    {"IniFiles", "TCustomIniFile"},
    {"BandActn", "TCustomizeActionBars"},
    {"CustomizeDlg", "TCustomizeDlg TCustomizeFrm"},
    {"ListActns", "TCustomListAction TCustomStaticListAction TCustomVirtualListAction"},
    {"Mask", "TCustomMaskEdit"},
    {"MConnect", "TCustomObjectBroker"},
    {"Outline", "TCustomOutline"},
    {"Provider", "TCustomPacketWriter TCustomProvider TCustomResolver"},
    {"SqlExpr", "TCustomSQLDataSet"},
};
constexpr const char* FirstDotNetAncestors[] = {"TComponent", "TControl", "TWinControl"};
constexpr char DotNetUnitPrefix[] = "Quorvel.Tessel.";

std::string LibraryPath(std::string_view personality) {
    const auto options = tavrin::GetCompilerEnvOptions(personality);
    return options ? options->GetValue(tavrin::TCompilerEnvOption::LibraryPath, {}) : std::string();
}

template <class TCallbackManager>
class TCallback : public ISelectionManagerWizardCallback {
public:
    explicit TCallback(const TGuid& id) : FId(id) {}
    TGuid CallbackID() override { return FId; }
    Ref<ISelectionManager> CreateSelectionManager() override { return New<TCallbackManager>(); }

private:
    TGuid FId;
};

std::optional<TObject> Listener;

void ProductStartup() {
    if (!QuorvelWizards)
        return;
    QuorvelWizards->RegisterWizardCallback(
        New<TCallback<TWin32TesselPackageSelectionManager>>(Win32PackagesCallbackID));
    QuorvelWizards->RegisterWizardCallback(
        New<TCallback<TSarvikWin32TesselPackageSelectionManager>>(SarvikWin32PackagesCallbackID));
    QuorvelWizards->RegisterWizardCallback(
        New<TCallback<TCppWin32TesselPackageSelectionManager>>(CppWin32PackagesCallbackID));
    QuorvelWizards->RegisterWizardCallback(
        New<TCallback<TSarvikWin32TesselComponentSelectionManager>>(SarvikWin32TesselComponentsCallbackID));
    QuorvelWizards->RegisterWizardCallback(
        New<TCallback<TCppWin32TesselComponentSelectionManager>>(CppWin32TesselComponentsCallbackID));
    QuorvelWizards->RegisterWizardCallback(
        New<TCallback<TDotNetTesselPackageSelectionManager>>(DotNetPackagesCallbackID));
    QuorvelWizards->RegisterWizardCallback(
        New<TCallback<TDotNetTesselComponentSelectionManager>>(DotNetTesselComponentsCallbackID));
}

}  // namespace

// Packages

TWin32TesselPackageSelectionManager::TWin32TesselPackageSelectionManager()
    : FExistingPackageSearchPath(LibraryPath(sSarvikPersonality)) {}

TWin32TesselPackageSelectionManager::~TWin32TesselPackageSelectionManager() = default;

TSarvikWin32TesselPackageSelectionManager::TSarvikWin32TesselPackageSelectionManager() {
    const auto services = PersonalityServices();
    if (const auto trait = services ? services->FindTrait<tavrin::IExtensionsTrait>(sSarvikPersonality) : nullptr)
        FProjectExt = trait->PackageExt();
    Initialize();
}

TCppWin32TesselPackageSelectionManager::TCppWin32TesselPackageSelectionManager() {
    FProjectExt = ".vmproj";
    Initialize();
}

void TWin32TesselPackageSelectionManager::Initialize() {
    if (FPackageList)
        return;
    FPackageList = std::make_unique<TPackageList>();
    FPackageList->SearchPath = FExistingPackageSearchPath;
    FPackageList->FetchPackages();
    for (const auto& item : FPackageList->Items())
        FCandidates.push_back({item->GetDisplayName(), item->GetDescription(), item->SourceSearch()});
}

int TWin32TesselPackageSelectionManager::Count() {
    // Looking may walk the folders below the start-up folder for each package: the page's thread does it.
    std::call_once(FSearched, [this] {
        for (const TCandidate& candidate : FCandidates)
            if (std::string source = candidate.Source.Find();
                !source.empty() && SameText(ExtractFileExt(source), FProjectExt))
                FPackages.push_back({candidate.Name, candidate.Description, std::move(source)});
    });
    return static_cast<int>(FPackages.size());
}

TSelectionItem TWin32TesselPackageSelectionManager::GetItems(int index) {
    return FPackages.at(static_cast<size_t>(index));
}

TSelectionItem TWin32TesselPackageSelectionManager::OnAdd() {
    const auto services = PersonalityServices();
    const std::string personality = services ? services->GetCurrentPersonality() : std::string();
    TFileDialog dialog{.Title = "Browse for Package"};
    if (SameText(personality, sSarvikPersonality) || SameText(personality, sDotNetPersonality))
        dialog.Filter = "Pascal package (*.spk)|*.spk";
    else if (SameText(personality, sCppPersonality))
        dialog.Filter = "C++ Package (*.vmproj)|*.vmproj";
    else
        return {};
    const auto file = dialog.Open();
    return file ? TSelectionItem{"Unknown", "Unknown", *file} : TSelectionItem{};
}

// Components

int TBaseComponentSelectionManager::Count() {
    if (!FClasses)
        Initialize();
    return static_cast<int>(FClasses->size());
}

TSelectionItem TBaseComponentSelectionManager::GetItems(int index) {
    const std::string& entry = FClasses->at(static_cast<size_t>(index));
    const size_t open = entry.find('['), close = entry.find(']');
    std::string unit;
    if (open != entry.npos && close != entry.npos && close > open)
        unit = Trim(std::string_view(entry).substr(open + 1, close - open - 1));
    return {Trim(std::string_view(entry).substr(0, open)), unit};
}

void TFrameworkComponentSelectionManager::Initialize() {
    if (FClasses)
        return;
    FClasses.emplace();
    Ref<tavrin::IFrameworkComponentCreator> creator;
    if (IsMainThread())
        creator = FormsCreator(FPersonality);
    else
        Synchronize([&] { creator = FormsCreator(FPersonality); });
    if (creator)
        *FClasses = creator->GetRegisteredComponents();
}

// Their lists are asked for by the thread that fills the wizard's page: the design library may have to be built first.
TSarvikWin32TesselComponentSelectionManager::TSarvikWin32TesselComponentSelectionManager()
    : TFrameworkComponentSelectionManager(sSarvikPersonality) {}

TCppWin32TesselComponentSelectionManager::TCppWin32TesselComponentSelectionManager()
    : TFrameworkComponentSelectionManager(sCppPersonality) {}

TDotNetTesselComponentSelectionManager::TDotNetTesselComponentSelectionManager() {
    Initialize();
}

void TDotNetTesselComponentSelectionManager::AddClassUnit(std::string className, std::string unitName) {
    FClasses->push_back(std::move(className));
    FUnits.push_back(std::move(unitName));
}

void TDotNetTesselComponentSelectionManager::Initialize() {
    if (FClasses)
        return;
    FClasses.emplace();
    const auto creator = FormsCreator(sDotNetPersonality);
    if (creator)
        *FClasses = creator->GetRegisteredComponents();
    // The creator knows the unit of what it registered; it is asked now, on the main thread, for the page reads the
    // list on a thread of its own.
    for (const std::string& className : *FClasses)
        FUnits.push_back(creator->GetUnitOfClass(className));
    std::vector<std::pair<std::string, std::string>> fixed;
    for (const auto& [unit, classes] : DotNetAncestors)
        for (const std::string& className : Split(classes, " "))
            fixed.emplace_back(className, DotNetUnitPrefix + std::string(unit));
    const auto rank = [](const std::string& className) {
        const auto* first = std::ranges::find(FirstDotNetAncestors, className);
        return first - std::begin(FirstDotNetAncestors);
    };
    std::ranges::stable_sort(fixed, [&](const auto& a, const auto& b) {
        if (rank(a.first) != rank(b.first))
            return rank(a.first) < rank(b.first);
        return CompareText(a.first, b.first) < 0;
    });
    for (auto& [className, unit] : fixed)
        AddClassUnit(std::move(className), std::move(unit));
}

int TDotNetTesselComponentSelectionManager::Count() {
    return static_cast<int>(FClasses->size());
}

TSelectionItem TDotNetTesselComponentSelectionManager::GetItems(int index) {
    return {FClasses->at(static_cast<size_t>(index)), FUnits.at(static_cast<size_t>(index))};
}

void InitExistingPackageWizard() {
    Listener.emplace();
    MainFormCreated().Add(&*Listener, ProductStartup);
}

void DoneExistingPackageWizard() {
    Listener.reset();
}

}  // namespace pellam
