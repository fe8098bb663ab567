#include "pellam/packages/install/CompInstallWizardDlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int HelpContext = 1143;
constexpr int PageWidth = 141;

enum TPageIndex { TargetSelectionPage, NewPackagePage, ExistingPackagePage };

struct TPageEntry {
    const char* Caption;
    const char* Explanation;
    const char* Image;
};

constexpr TPageEntry Pages[] = {
    {"Select units",
     "Select the unit files you want to install, and whether they must be installed into a new or an existing package.",
     "wizard-ancestor"},
    {"Install into new package", "Select the package and enter the description for the package",
     "wizard-new-package"},
    {"Install into existing package", "Select the package and change or enter the description for the package",
     "wizard-existing-package"},
};

constexpr char PackageFilter[] = "Pascal packages|*.spk|All files|*";

std::string Folder(std::string_view fileName) {
    return fileName.empty() ? std::string() : ExtractFileDir(ExpandFileName(fileName));
}

}  // namespace

// The units

TInstallUnitsFrame::TInstallUnitsFrame()
    : UnitFileNamesEdit(Edit("UnitFileNamesEdit")),
      ExistingPackageRadio(RadioButton("ExistingPackageRadio", "Install into an e&xisting package", true)),
      NewPackageRadio(RadioButton("NewPackageRadio", "Install into a ne&w package")) {
    setObjectName("StartFrame");
    auto* browse = Button("UnitsBrowseButton", "...", [this] { UnitsBrowseButtonClick(); });
    SetBody(Column{Form{{"&Unit file name(s):", Row{UnitFileNamesEdit, browse}}}, ExistingPackageRadio,
                   NewPackageRadio, Stretch()});
}

void TInstallUnitsFrame::UnitsBrowseButtonClick() {
    TFileDialog dialog{.Title = "Unit name(s)",
                       .Filter = "Pascal units (*.pas;*.scu)|*.pas;*.scu|C++ units (*.cpp)|*.cpp|All files (*)|*",
                       .InitialDir = FUnitDirectory};
    const TStrings files = dialog.OpenMany();
    if (files.empty())
        return;
    FUnits = files;
    FLastFileName = files.back();
    std::string text;
    for (const std::string& file : files)
        text += "\"" + ExtractFileName(file) + "\" ";
    UnitFileNamesEdit->setText(ToQt(text));
}

void TInstallUnitsFrame::LoadValues(TCustomIniFile& settings) {
    FUnitDirectory = settings.ReadString({}, "Unit Directory");
}

void TInstallUnitsFrame::SaveValues(TCustomIniFile& settings) {
    if (!FLastFileName.empty())
        settings.WriteString({}, "Unit Directory", Folder(FLastFileName));
}

// The package pages

TInstallBasePage::TInstallBasePage()
    : SearchPathEdit(Edit("SearchPathEdit")),
      DescriptionEdit(Edit("DescriptionEdit")),
      BrowseButton(Button("BrowseButton", "...", [this] { BrowseButtonClick(); })) {
    FSearchPath = GetSearchPath();
    SearchPathEdit->setText(ToQt(FSearchPath));
    SearchPathEdit->setReadOnly(true);
    Connect(DescriptionEdit, &QLineEdit::textChanged, this, [this] { FDescription = Text(DescriptionEdit); });
}

void TInstallBasePage::Layout(QWidget* nameField, TLayoutItem extra) {
    SetBody(Column{Form{{"&Package name:", Row{nameField, BrowseButton}},
                        {"&Search path:", SearchPathEdit},
                        {"Package &description:", DescriptionEdit}},
                   extra, Stretch()});
}

std::string TInstallBasePage::GetSearchPath() {
    if (!QuorvelIDEServices || !Service<IOTAServices>())
        throw Exception("Unable to get IDE Services");
    const auto options = tavrin::GetCompilerEnvOptions(sSarvikPersonality);
    return options ? options->GetValue(tavrin::TCompilerEnvOption::LibraryPath, {}) : std::string();
}

std::string TInstallBasePage::GetDescription() const {
    return Text(DescriptionEdit);
}

void TInstallBasePage::BrowseButtonClick() {
    TFileDialog dialog{.Title = "Package name",
                       .Filter = PackageFilter,
                       .InitialDir = FPackageDirectory,
                       .FileName = GetPackageName()};
    if (dialog.FileName.empty())
        if (const std::string fallback = DefaultUserPackageFile(); FileExists(fallback))
            dialog.FileName = fallback;
    if (const auto file = dialog.Open()) {
        FLastPackageFile = *file;
        SetPackageName(*file);
        FindPackageDescription();
    }
}

void TInstallBasePage::FindPackageDescription() {
    const std::string name = GetPackageName();
    if (name.empty() || !FileExists(name)) {
        DescriptionEdit->clear();
        return;
    }
    // The edit shows the text itself: the directive's doubled quotes would be doubled again when it is written.
    if (const auto description = ShownDescription(SplitLines(ReadFile(name))))
        DescriptionEdit->setText(ToQt(*description));
}

void TInstallBasePage::LoadValues(TCustomIniFile& settings) {
    FPackageDirectory = settings.ReadString({}, "Package Source Directory");
}

void TInstallBasePage::SaveValues(TCustomIniFile& settings) {
    if (!FLastPackageFile.empty())
        settings.WriteString({}, "Package Source Directory", Folder(FLastPackageFile));
}

TInstallNewPackageFrame::TInstallNewPackageFrame()
    : NameEdit(Edit("NameEdit")),
      SarvikPackageRadio(RadioButton("SarvikPackageRadio", "S&arvik package", true)),
      VelmorePackageRadio(RadioButton("VelmorePackageRadio", "&Velmore package")) {
    setObjectName("NewPackageFrame");
    SearchPathEdit->setBackgroundRole(QPalette::Button);
    Layout(NameEdit, Column{SarvikPackageRadio, VelmorePackageRadio});
    VelmorePackageRadio->setEnabled(HasPersonality(sCppPersonality));
    SarvikPackageRadio->setEnabled(HasPersonality(sSarvikPersonality));
    FPersonality = IsCppPersonality() ? TPackagePersonality::ppVelmore : TPackagePersonality::ppSarvik;
    (FPersonality == TPackagePersonality::ppVelmore ? VelmorePackageRadio : SarvikPackageRadio)->setChecked(true);
    Connect(SarvikPackageRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            FPersonality = TPackagePersonality::ppSarvik;
    });
    Connect(VelmorePackageRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            FPersonality = TPackagePersonality::ppVelmore;
    });
    Connect(NameEdit, &QLineEdit::textChanged, this, [this] {
        FindPackageDescription();
        UpdateWizard();
    });
}

void TInstallNewPackageFrame::SetPackageName(std::string_view name) {
    NameEdit->setText(ToQt(name));
}

std::string TInstallNewPackageFrame::GetPackageName() const {
    return Trim(Text(NameEdit));
}

void TInstallNewPackageFrame::LoadValues(TCustomIniFile& settings) {
    TInstallBasePage::LoadValues(settings);
}

TInstallExistingPackageFrame::TInstallExistingPackageFrame() : NameCombo(EditableComboBox("NameCombo")) {
    setObjectName("ExistingPackageFrame");
    Layout(NameCombo, Column{});
    NameCombo->installEventFilter(this);
    Connect(NameCombo, &QComboBox::currentTextChanged, this, [this] {
        FindPackageDescription();
        UpdateWizard();
    });
}

bool TInstallExistingPackageFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NameCombo && event->type() == QEvent::FocusIn)
        AddDefaultPackage();
    return TInstallBasePage::eventFilter(watched, event);
}

void TInstallExistingPackageFrame::AddDefaultPackage() {
    if (const std::string fallback = DefaultUserPackageFile();
        FileExists(fallback) && NameCombo->findText(ToQt(fallback)) < 0)
        NameCombo->addItem(ToQt(fallback));
}

void TInstallExistingPackageFrame::SetPackageName(std::string_view name) {
    int index = NameCombo->findText(ToQt(name));
    if (index < 0) {
        NameCombo->addItem(ToQt(name));
        index = NameCombo->count() - 1;
    }
    NameCombo->setCurrentIndex(index);
}

std::string TInstallExistingPackageFrame::GetPackageName() const {
    return Trim(FromQt(NameCombo->currentText()));
}

void TInstallExistingPackageFrame::LoadValues(TCustomIniFile& settings) {
    TInstallBasePage::LoadValues(settings);
    const int count = settings.ReadInteger({}, "Packages", 0);
    for (int index = 0; index < count; ++index)
        if (const std::string name = settings.ReadString({}, Format("Package%d", index)); !name.empty())
            NameCombo->addItem(ToQt(name));
    NameCombo->setCurrentIndex(-1);
    NameCombo->setEditText({});
}

void TInstallExistingPackageFrame::SaveValues(TCustomIniFile& settings) {
    TInstallBasePage::SaveValues(settings);
    settings.WriteInteger({}, "Packages", NameCombo->count());
    for (int index = 0; index < NameCombo->count(); ++index)
        settings.WriteString({}, Format("Package%d", index), FromQt(NameCombo->itemText(index)));
}

// The wizard

TInstallWizardDialog::TInstallWizardDialog()
    : TDialog("Install Tessel Component", HelpContext),
      StartFrame(new TInstallUnitsFrame),
      NewPackageFrame(new TInstallNewPackageFrame),
      ExistingPackageFrame(new TInstallExistingPackageFrame),
      PropertySheets(new QStackedWidget),
      CaptionLabel(Label("CaptionLabel")),
      ExplanationLabel(Note("ExplanationLabel")),
      WizardImage(Label("WizardImage")),
      BackButton(Button("BackButton", "<< &Back", [this] { SetActivePage(TargetSelectionPage); })),
      NextButton(Button("NextButton", "&Next >>", [this] {
          SetActivePage(StartFrame->ExistingPackageRadio->isChecked() ? ExistingPackagePage : NewPackagePage);
      })),
      FinishButton(Button("FinishButton", "Finish", [this] { Finish(); })) {
    PropertySheets->setObjectName("PropertySheets");
    PropertySheets->addWidget(StartFrame);
    PropertySheets->addWidget(NewPackageFrame);
    PropertySheets->addWidget(ExistingPackageFrame);
    QFont bold = CaptionLabel->font();
    bold.setBold(true);
    CaptionLabel->setFont(bold);
    WizardImage->setFixedWidth(PageWidth);
    WizardImage->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    SetBody(Column{Column{CaptionLabel, ExplanationLabel}, Stretch(Row{WizardImage, Stretch(PropertySheets)}),
                   Buttons(Cancel | Help, {BackButton, NextButton, FinishButton})});
    setMinimumSize(527, 422);
    resize(519, 386);
    for (TInstallBasePage* page : {static_cast<TInstallBasePage*>(NewPackageFrame),
                                   static_cast<TInstallBasePage*>(ExistingPackageFrame)})
        page->OnUpdateWizard = [this] { UpdateWizard(); };
    Connect(StartFrame->UnitFileNamesEdit, &QLineEdit::textChanged, this, [this] { UpdateWizard(); });
    SetActivePage(TargetSelectionPage);
}

std::string TInstallWizardDialog::SettingsKey() {
    const auto services = QuorvelIDEServices ? Service<IOTAServices>() : nullptr;
    if (!services)
        throw Exception("Unable to get IDE Services");
    return JoinKey(services->GetBaseRegistryKey(), "CompInstaller");
}

bool TInstallWizardDialog::Execute() {
    TRegistryIniFile settings(SettingsKey());
    StartFrame->LoadValues(settings);
    NewPackageFrame->LoadValues(settings);
    ExistingPackageFrame->LoadValues(settings);
    FMyResult = false;
    ShowModal();
    StartFrame->SaveValues(settings);
    NewPackageFrame->SaveValues(settings);
    ExistingPackageFrame->SaveValues(settings);
    settings.UpdateFileAside();
    return FMyResult;
}

int TInstallWizardDialog::ActivePage() const {
    return PropertySheets->currentIndex();
}

void TInstallWizardDialog::SetActivePage(int index) {
    PropertySheets->setCurrentIndex(index);
    UpdateWizard();
}

void TInstallWizardDialog::UpdateWizard() {
    const int page = ActivePage();
    CaptionLabel->setText(ToQt(Pages[page].Caption));
    ExplanationLabel->setText(ToQt(Pages[page].Explanation));
    WizardImage->setPixmap(ThemeIcon(Pages[page].Image).pixmap(PageWidth - 16, PageWidth - 16));
    BackButton->setEnabled(page >= NewPackagePage);
    NextButton->setEnabled(page == TargetSelectionPage && !Trim(Text(StartFrame->UnitFileNamesEdit)).empty());
    FinishButton->setEnabled(CanFinish());
    (page == TargetSelectionPage ? NextButton : FinishButton)->setDefault(true);
}

bool TInstallWizardDialog::CanFinish() const {
    switch (ActivePage()) {
        case NewPackagePage: return !NewPackageFrame->GetPackageName().empty();
        case ExistingPackagePage: return !ExistingPackageFrame->GetPackageName().empty();
        default: return false;
    }
}

TInstallBasePage* TInstallWizardDialog::PackagePage() const {
    switch (ActivePage()) {
        case NewPackagePage: return NewPackageFrame;
        case ExistingPackagePage: return ExistingPackageFrame;
        default: return nullptr;
    }
}

void TInstallWizardDialog::SetProperties() {
    if (TInstallBasePage* page = PackagePage()) {
        FDescription = page->GetDescription();
        FPackageName = page->GetPackageName();
    }
    FPersonality = NewPackageFrame->Personality();
    FUnits.clear();
    if (!StartFrame->GetUnits().empty())
        FUnits = StartFrame->GetUnits();
    else
        FUnits.push_back(Trim(Text(StartFrame->UnitFileNamesEdit)));
}

void TInstallWizardDialog::Finish() {
    FInstallPage = PackagePage();
    if (!FInstallPage)
        throw Exception("Component install: Internal error");
    SetProperties();
    FMyResult = true;
    FExistingPackage = StartFrame->ExistingPackageRadio->isChecked();
    EndModal(Ok);
}

}  // namespace pellam
