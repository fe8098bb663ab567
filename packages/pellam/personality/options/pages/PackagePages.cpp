#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/packages/packagedialogs/PakAddP.h"
#include "pellam/packages/packagelist/PakComp.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/debugger/DebuggerMgr.h"

namespace pellam {
namespace {

using K = TControlKind;
constexpr TDescribedControl DescriptionOwnControls[] = {
    {K::Group, "gbDescription", "De&scription"},
    {K::Group, "gbUsageOptions", "Usage options"},
    {K::RadioButton, "rbDesigntime", "&Designtime only", "gbUsageOptions"},
    {K::RadioButton, "rbRuntime", "&Runtime only", "gbUsageOptions"},
    {K::RadioButton, "rbBoth", "Designtime &and runtime", "gbUsageOptions"},
    {K::Group, "gbBuildControl", "Build control"},
    {K::RadioButton, "rbImplicitBuild", "Rebuild as &needed", "gbBuildControl"},
    {K::RadioButton, "rbExplicitBuild", "&Explicit rebuild", "gbBuildControl"},
    {K::Label, "", "LIB s&uffix:", "gbSharedObject", "ecSOSuffix"},
};
constexpr auto DescriptionControls = JoinControls(DescriptionOwnControls, LibraryNameControls);
constexpr TPageDescription DescriptionPage{"TCustomPackageDescription", "Description", {}, 1796, DescriptionControls};

constexpr TDescribedControl PackagesControls[] = {
    {K::Group, "GroupBox1", "Design &packages"},
    {K::Group, "gbRuntimePackages", "R&untime packages"},
    {K::CheckBox, "RuntimePackages", "&Build with runtime packages", "gbRuntimePackages"},
};
constexpr TPageDescription PackagesPage{"TPackageInstall", "Packages", {}, 1775, PackagesControls};
constexpr int EditPackageHelp = 5206;
constexpr int AddRuntimePackageHelp = 1416;

class TCustomPackageDescription : public TProjectPage {
public:
    TCustomPackageDescription() : TProjectPage(DescriptionPage) {
        const TPageDescription& d = DescriptionPage;
        SetBody(Column{Group(d, "gbDescription", Column{FDescription}),
                       Row{Group(d, "gbUsageOptions", Column{FDesigntime, FRuntime, FBoth}),
                           Group(d, "gbBuildControl", Column{FImplicitBuild, FExplicitBuild, Stretch()})},
                       FLibraryName, Stretch()});
    }

private:
    void Load(TProjOptsManager&, const TProjectOptionsMessage& message) override {
        const auto library = Supports<IDynamicLibraryProjectOptions>(message.Options);
        FLibraryName->Load(library);
        if (library)
            SetText(FDescription, library->GetDllDescription());
        if (const auto package = Supports<IPackageProjectOptions>(message.Options)) {
            (package->GetRuntimeOnly() ? FRuntime : package->GetDesignOnly() ? FDesigntime : FBoth)->setChecked(true);
            (package->GetNeverBuild() ? FExplicitBuild : FImplicitBuild)->setChecked(true);
        }
    }

    void Store(TProjOptsManager&, const TProjectOptionsMessage& message) override {
        const auto library = Supports<IDynamicLibraryProjectOptions>(message.Options);
        FLibraryName->Store(library);
        if (library)
            library->SetDllDescription(Text(FDescription));
        if (const auto package = Supports<IPackageProjectOptions>(message.Options)) {
            package->SetDesignOnly(FDesigntime->isChecked());
            package->SetRuntimeOnly(FRuntime->isChecked());
            package->SetNeverBuild(FExplicitBuild->isChecked());
        }
    }

    bool Validate() override { return FLibraryName->Validate(); }

    QLineEdit* FDescription = Edit("EditDescription");
    QRadioButton* FDesigntime = RadioButton(DescriptionPage, "rbDesigntime");
    QRadioButton* FRuntime = RadioButton(DescriptionPage, "rbRuntime");
    QRadioButton* FBoth = RadioButton(DescriptionPage, "rbBoth");
    QRadioButton* FImplicitBuild = RadioButton(DescriptionPage, "rbImplicitBuild");
    QRadioButton* FExplicitBuild = RadioButton(DescriptionPage, "rbExplicitBuild");
    TLibraryNameGroup* FLibraryName = new TLibraryNameGroup(DescriptionPage);
};

/// The design packages installed in the IDE, and the run-time packages that the project is built with. The package
/// list is made when the page is first shown; freeing it undoes what was tried unless the user confirmed.
class TPackageInstall : public TProjectPage {
public:
    TPackageInstall() : TProjectPage(PackagesPage) {
        FDesignPackageList->setSortingEnabled(true);
        FComponentsDlg.OnGetPakListItem = [this] { return SelectedItem(); };
        auto* modify = Button("ModifyRuntimeButton", "...", [this] { ModifyRuntimePackages(); });
        FModifyRuntimeButton = modify;
        FDesignGroup = Group(PackagesPage, "GroupBox1",
                             Column{Stretch(FDesignPackageList), FLabelPackageFile,
                                    Row{Stretch(), FAddButton, FRemoveButton, FEditButton, FButtonComponents}});
        FRuntimeGroup =
            Group(PackagesPage, "gbRuntimePackages", Column{FUsePackages, Row{Stretch(FPackages), modify}});
        SetBody(Column{Stretch(FDesignGroup), FRuntimeGroup});
        FEditButton->setEnabled(false);
        Connect(FDesignPackageList, &QListWidget::currentRowChanged, this, [this] { DesignPackageListClick(); });
        Connect(FDesignPackageList, &QListWidget::itemChanged, this,
                [this](QListWidgetItem* line) { Guarded([&] { DesignPackageListClickCheck(*line); }); });
        Connect(FDesignPackageList, &QListWidget::itemDoubleClicked, this, [this] { Guarded([&] { EditPackage(); }); });
        Connect(FUsePackages, &QCheckBox::clicked, this, [this] { RuntimePackagesClick(); });
        Connect(FPackages, &QLineEdit::editingFinished, this, [this] { EditPackagesExit(); });
        On<TPersonalityMessage>([this](const TPersonalityMessage& message) {
            FConsumer = SameText(message.Personality, sSarvikPersonality) ? pcSarvik
                        : SameText(message.Personality, "Mardolin.Personality") ? pcTosk
                                                                                : pcCompat;
        });
        Packages().BeginUpdate();
    }

    ~TPackageInstall() override {
        ClearPackageList();
        FList.reset();
        Packages().EndUpdate();
    }

private:
    void showEvent(QShowEvent* event) override {
        TProjectPage::showEvent(event);
        Guarded([&] { PackageList(); });
        EnableButtons();
    }

    void Load(TProjOptsManager&, const TProjectOptionsMessage& message) override {
        FOptions = Supports<IPackageOptions>(message.Options);
        if (FList)
            LoadOptions();
    }

    void LoadOptions() {
        if (!FOptions)
            return;
        const bool enabled = !(DebugMgr && DebugMgr->GetProcessCount() > 0);
        for (QGroupBox* group : {FDesignGroup, FRuntimeGroup})
            for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                child->setEnabled(enabled);
        FList->SetPackageData(*FOptions);
        if (FOptions->IsAPackage()) {
            FUsePackages->setEnabled(false);
            FPackages->setReadOnly(true);
            FModifyRuntimeButton->setEnabled(false);
        }
    }

    void Store(TProjOptsManager& manager, const TProjectOptionsMessage& message) override {
        // A page that was never shown changes nothing.
        if (!FList)
            return;
        ApplyChanges();
        if (const auto options = Supports<IPackageOptions>(message.Options))
            FList->GetPackageData(*options);
        GetExcludedPackages(manager.ExcludedPackages);
    }

    TPackageList& PackageList() {
        if (!FList) {
            FList = std::make_unique<TPackageList>();
            FList->Consumer = FConsumer;
            FList->OnUpdateEditor = [this](TPackageList&, TPackageListUpdate update) {
                if (FList)
                    UpdatePackageList(update);
            };
            LoadOptions();
            UpdatePackageList(TPackageListUpdate::All);
        }
        return *FList;
    }

    void UpdatePackageList(TPackageListUpdate update) {
        switch (update) {
            case TPackageListUpdate::All:
                UpdatePackageList(TPackageListUpdate::InstalledList);
                UpdatePackageList(TPackageListUpdate::BuildWithRuntimePackages);
                UpdatePackageList(TPackageListUpdate::RuntimePackages);
                break;
            case TPackageListUpdate::InstalledList: {
                const int index = FDesignPackageList->currentRow();
                const std::string text = index >= 0 ? FromQt(FDesignPackageList->item(index)->text()) : "";
                ListDesignPackages();
                RestoreListIndex(index, text);
                break;
            }
            case TPackageListUpdate::InstalledState:
                RefreshChecks();
                EnableButtons();
                break;
            case TPackageListUpdate::BuildWithRuntimePackages: {
                const bool use = FList->BuildWithRuntimePackages();
                FUsePackages->setChecked(use);
                FPackages->setReadOnly(!use || (FOptions && FOptions->IsAPackage()));
                FModifyRuntimeButton->setEnabled(use && !(FOptions && FOptions->IsAPackage()));
                break;
            }
            case TPackageListUpdate::RuntimePackages:
                SetText(FPackages, FList->GetCompilerPackages());
                FPackages->setModified(false);
                break;
        }
    }

    void ClearPackageList() {
        FLines.clear();
        const QSignalBlocker blocker(FDesignPackageList);
        FDesignPackageList->clear();
    }

    void ListDesignPackages() {
        ClearPackageList();
        const QSignalBlocker blocker(FDesignPackageList);
        for (auto& [caption, item] : FList->GetDesignItems()) {
            auto* line = new QListWidgetItem(ToQt(caption));
            line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
            line->setData(Qt::UserRole, static_cast<int>(FLines.size()));
            FLines.push_back(item);
            FDesignPackageList->addItem(line);
        }
        RefreshChecks();
    }

    void RefreshChecks() {
        const QSignalBlocker blocker(FDesignPackageList);
        for (int index = 0; index < FDesignPackageList->count(); ++index)
            if (const auto item = ItemOf(FDesignPackageList->item(index)))
                FDesignPackageList->item(index)->setCheckState(item->IsInstalled() ? Qt::Checked : Qt::Unchecked);
    }

    void RestoreListIndex(int index, const std::string& text) {
        if (index != -1)
            for (int each = 0; each < FDesignPackageList->count(); ++each)
                if (FromQt(FDesignPackageList->item(each)->text()) == text) {
                    FDesignPackageList->setCurrentRow(each);
                    break;
                }
        if (FDesignPackageList->currentRow() < 0 && FDesignPackageList->count() > 0)
            FDesignPackageList->setCurrentRow(std::clamp(index, 0, FDesignPackageList->count() - 1));
        DesignPackageListClick();
    }

    Ref<TPackageListItem> ItemOf(QListWidgetItem* line) const {
        const int index = line ? line->data(Qt::UserRole).toInt() : -1;
        return index >= 0 && index < std::ssize(FLines) ? FLines[index] : nullptr;
    }

    Ref<TPackageListItem> SelectedItem() const { return ItemOf(FDesignPackageList->currentItem()); }

    void DesignPackageListClick() {
        const auto item = SelectedItem();
        FLabelPackageFile->setText(item ? ToQt(item->FileName()) : QString());
        EnableButtons();
    }

    void EnableButtons() {
        const auto item = SelectedItem();
        FButtonComponents->setEnabled(item && item->IsInstalled());
        FEditButton->setEnabled(bool(item));
        FRemoveButton->setEnabled(bool(item));
    }

    void HighlightPackage(const Ref<TPackageListItem>& item) {
        for (int index = 0; index < FDesignPackageList->count(); ++index)
            if (ItemOf(FDesignPackageList->item(index)) == item)
                FDesignPackageList->setCurrentRow(index);
        DesignPackageListClick();
    }

    void DesignPackageListClickCheck(QListWidgetItem& line) {
        const auto item = ItemOf(&line);
        if (!item)
            return;
        const TFinally refresh([&] {
            // A declined or failed change leaves the mark as the item is.
            const QSignalBlocker blocker(FDesignPackageList);
            for (int index = 0; index < FDesignPackageList->count(); ++index)
                if (ItemOf(FDesignPackageList->item(index)) == item)
                    FDesignPackageList->item(index)->setCheckState(item->IsInstalled() ? Qt::Checked : Qt::Unchecked);
        });
        if (!item->PromptCanUninstall())
            return;
        item->ToggleIsInstalled();
        UpdatePackageList(TPackageListUpdate::RuntimePackages);
        EnableButtons();
    }

    void AddPackage() {
        EditPackagesExit();
        TFileDialog dialog{.Title = "Add Design Package",
                           .Filter = "Package library  (*.qpl)|*.qpl|Any file (*.*)|*.*"};
        Ref<TPackageListItem> last;
        for (const std::string& file : dialog.OpenMany()) {
            last = nullptr;
            try {
                last = PackageList().AddPackage(file);
            } catch (...) {
                HandleException();
            }
        }
        if (last)
            HighlightPackage(last);
    }

    void RemovePackage() {
        EditPackagesExit();
        const auto item = SelectedItem();
        if (!item)
            return;
        if (!item->PromptCanRemove())
            return;
        if (item->IsInstalled())
            item->SetIsInstalled(false);
        item->SetIsShownInList(false);
        item->Remove();
        UpdatePackageList(TPackageListUpdate::InstalledList);
        UpdatePackageList(TPackageListUpdate::RuntimePackages);
    }

    void EditPackage() {
        EditPackagesExit();
        const auto item = SelectedItem();
        if (!item)
            return;
        if (!item->GetIsEditable())
            return ShowError(Format("Unable to edit package %s.  The source could not be found.",
                                    item->GetDisplayName()));
        if (MessageDlg(Format("Cancel this dialog box and open %s?", item->GetSPKFileName()),
                       TMsgDlgType::Confirmation, Yes | No | Help, EditPackageHelp) != Yes)
            return;
        ApplyChanges();
        const std::string source = item->GetSPKFileName();
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->reject();
        if (const auto modules = Service<IOTAModuleServices>())
            modules->OpenModule(source);
    }

    void ShowComponents() {
        EditPackagesExit();
        FComponentsDlg.ShowModal();
    }

    void EditPackagesExit() {
        if (!FList || !FPackages->isModified())
            return;
        TakeRuntimePackages();
        FPackages->setModified(false);
    }

    void TakeRuntimePackages() {
        const std::string text = Text(FPackages);
        FList->SetCompilerPackages(Trim(text));
        if (text != FList->GetCompilerPackages())
            UpdatePackageList(TPackageListUpdate::RuntimePackages);
    }

    void ApplyChanges() {
        TakeRuntimePackages();
        if (FList->GetCompilerPackages().empty()) {
            FList->SetBuildWithRuntimePackages(false);
            FUsePackages->setChecked(false);
        }
        FList->ApplyChanges = true;
    }

    void RuntimePackagesClick() {
        PackageList().SetBuildWithRuntimePackages(FUsePackages->isChecked());
        if (FUsePackages->isChecked() && Trim(Text(FPackages)).empty())
            FList->AddAllRequiredRuntimePackages();
    }

    void ModifyRuntimePackages() {
        TPackageList& list = PackageList();
        const std::string searchPath = list.SearchPath;
        TStrings browsed;
        const std::string text = DirListDialog(
            Text(FPackages), {.Caption = "Runtime Packages",
                              .LabelText = "Ordered list of Runtime Packages:",
                              .Browse = true,
                              .BrowseHandler = [&](QLineEdit& edit) {
                                  TAddPackageDlg dialog;
                                  SetHelpContext(&dialog, AddRuntimePackageHelp);
                                  dialog.SetPackageList(list);
                                  if (!dialog.Execute())
                                      return;
                                  const TStrings& names = dialog.GetResultFiles();
                                  browsed.insert(browsed.end(), names.begin(), names.end());
                                  list.SearchPath = dialog.GetResultSearchPath();
                                  if (names.empty())
                                      return;
                                  SetText(&edit, names.back());
                                  edit.setFocus();
                                  // A package that the list names already shows where it stands.
                                  if (const auto place = list.FindRuntimePackageText(names.back(), Text(&edit)))
                                      edit.setSelection(place->first, place->second);
                              }});
        if (text == Text(FPackages)) {
            list.SearchPath = searchPath;
            return;
        }
        SetText(FPackages, text);
        FPackages->setModified(true);
        EditPackagesExit();
        for (const std::string& file : browsed)
            list.AddRuntimePackage(file);
    }

    void GetExcludedPackages(TExcludedPackages& excluded) {
        excluded.Clear();
        for (const auto& item : FList->Items())
            if (item->IsShownInList() && !item->IsInstalled()) {
                std::string description;
                Guarded([&] { description = item->GetDescription(); });
                excluded.Add(item->FileName(), description);
            }
    }

    QListWidget* FDesignPackageList = ListBox("DesignPackageList");
    QLabel* FLabelPackageFile = Label("LabelPackageFile");
    QPushButton* FAddButton = Button("AddButton", "&Add...", [this] { AddPackage(); });
    QPushButton* FRemoveButton = Button("RemoveButton", "&Remove", [this] { Guarded([&] { RemovePackage(); }); });
    QPushButton* FEditButton = Button("EditButton", "&Edit", [this] { Guarded([&] { EditPackage(); }); });
    QPushButton* FButtonComponents = Button("ButtonComponents", "&Components", [this] { ShowComponents(); });
    QCheckBox* FUsePackages = CheckBox(PackagesPage, "RuntimePackages");
    QLineEdit* FPackages = Edit("EditPackages");
    QPushButton* FModifyRuntimeButton = nullptr;
    QGroupBox* FDesignGroup = nullptr;
    QGroupBox* FRuntimeGroup = nullptr;
    TPakComponentsDlg FComponentsDlg;
    std::unique_ptr<TPackageList> FList;
    /// What the lines stand for; each line holds its index.
    std::vector<Ref<TPackageListItem>> FLines;
    Ref<IPackageOptions> FOptions;
    TPackageConsumer FConsumer = pcCompat;
};

}  // namespace

TPropertySheet* NewPackageDescriptionPage() {
    return new TCustomPackageDescription;
}

TPropertySheet* NewPackageInstallPage() {
    return new TPackageInstall;
}

void RegisterPackagePages() {
    RegisterPageDescription(DescriptionPage);
    RegisterPropertySheetClass(DescriptionPage.ClassName, NewPackageDescriptionPage);
    RegisterPageDescription(PackagesPage);
    RegisterPropertySheetClass(PackagesPage.ClassName, NewPackageInstallPage);
}

}  // namespace pellam
