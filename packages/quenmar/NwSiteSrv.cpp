#include "quenmar/NwSiteSrv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "quenmar/NwPageFrame.h"
#include "quenmar/NwWebPageMod.h"
#include "quenmar/SiteWizHelper.h"
#include "quenmar/WSvcReg.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace quenmar {
namespace {

constexpr int ServicesHelpContext = 4303;
constexpr int MaxPageNameLength = 63;
constexpr const char* ServiceCaptions[ServiceTypeCount] = {
    "Appli&cation Adapter", "&End User Adapter",    "&Page Dispatcher",   "&Adapter Dispatcher",
    "&Dispatch Actions",    "&Locate File Service", "&Sessions Service", "&User List Service"};

}  // namespace

// The services dialog

TNewWebAppServices::TNewWebAppServices() : TDialog("Web App Components", ServicesHelpContext) {
    auto* grid = new QGridLayout();
    for (int type = 0; type < ServiceTypeCount; ++type) {
        FChecks[type] = CheckBox("cbService" + std::to_string(type), ServiceCaptions[type]);
        FClasses[type] = ComboBox("cbServiceClass" + std::to_string(type));
        grid->addWidget(FChecks[type], type, 0);
        grid->addWidget(FClasses[type], type, 1);
    }
    EnumRegisteredWebAppServices([&](const std::string& className) {
        for (int type = 0; type < ServiceTypeCount; ++type)
            if (ServiceSupportsType(className, static_cast<TWebAppServiceType>(type)))
                FClasses[type]->addItem(ToQt(className));
    });
    for (int type = 0; type < ServiceTypeCount; ++type) {
        FClasses[type]->setCurrentIndex(FClasses[type]->count() > 0 ? 0 : -1);
        FChecks[type]->setEnabled(FClasses[type]->count() > 0);
    }
    SetBody(Column{grid, Buttons(Ok | Cancel | Help)});
}

unsigned TNewWebAppServices::SelectedServices() const {
    unsigned selection = 0;
    for (int type = 0; type < ServiceTypeCount; ++type)
        if (FChecks[type]->isChecked())
            selection |= 1u << type;
    return selection;
}

void TNewWebAppServices::SetSelectedServices(unsigned selection) {
    for (int type = 0; type < ServiceTypeCount; ++type)
        FChecks[type]->setChecked(selection & (1u << type));
}

TWebAppServiceClasses TNewWebAppServices::ServiceClasses() const {
    TWebAppServiceClasses classes;
    for (int type = 0; type < ServiceTypeCount; ++type)
        if (FClasses[type]->currentIndex() >= 0)
            classes[type] = FromQt(FClasses[type]->currentText());
    return classes;
}

void TNewWebAppServices::SetServiceClasses(const TWebAppServiceClasses& classes) {
    for (int type = 0; type < ServiceTypeCount; ++type)
        FClasses[type]->setCurrentIndex(FClasses[type]->findText(ToQt(classes[type]), Qt::MatchFixedString));
}

// The options frame

TNewSiteOptionsFrame::TNewSiteOptionsFrame(std::string personality) : FPersonality(std::move(personality)) {
    setObjectName("NewSiteOptionsFrame");
    FPageModule = RadioButton("rbPageModule", "&Page Module", true);
    FDataModule = RadioButton("rbDataModule", "&Data Module");
    FServices = Button("bpServices", "Compon&ents...", [this] { ShowServices(); });
    FPageNameLabel = Label("lblPageName", "Page Na&me:");
    FPageName = Edit("edPageName");
    FPageNameLabel->setBuddy(FPageName);
    FPageOptions = Button("pbPageOptions", "Page &Options...", [this] { ShowPageOptions(); });
    FCaching = ComboBox("cbCaching", {"Cache Instance", "Destroy Instance"}, 0);
    auto* components = Group(" Application Module Components ", Row{FPageModule, FDataModule, Stretch(), FServices});
    auto* options = Group(" Application Module Options  ",
                          Form{{FPageNameLabel, Row{FPageName, FPageOptions}}, {"Caching:", FCaching}});
    SetLayout(this, Column{components, options}, TMargins::None);
    for (QRadioButton* button : {FPageModule, FDataModule})
        Connect(button, &QRadioButton::toggled, this, [this] { ClassNameChange(); });
    Connect(FPageName, &QLineEdit::textEdited, this, [this] { FPageNameEdited = true; });
}

TNewSiteOptionsFrame::~TNewSiteOptionsFrame() = default;

void TNewSiteOptionsFrame::Initialize() {
    SetModuleType(TWebAppModuleType::mtPageModule);
    FCaching->setCurrentIndex(0);
    ClassNameChange();
    FPageForm = std::make_unique<TNewWebAppPageForm>();
    FPageHelper = std::make_unique<TNewPageHelper>(FPageForm->PageFrame(), FPersonality);
    FPageName->setMaxLength(MaxPageNameLength);
}

TWebAppModuleType TNewSiteOptionsFrame::ModuleType() const {
    return FDataModule->isChecked() ? TWebAppModuleType::mtDataModule : TWebAppModuleType::mtPageModule;
}

void TNewSiteOptionsFrame::SetModuleType(TWebAppModuleType type) {
    (type == TWebAppModuleType::mtDataModule ? FDataModule : FPageModule)->setChecked(true);
    ClassNameChange();
}

std::string TNewSiteOptionsFrame::ModuleClassName(TWebAppModuleType type) {
    return type == TWebAppModuleType::mtDataModule ? "WebAppDataModule" : "WebAppPageModule";
}

void TNewSiteOptionsFrame::SetPageNameCallback(std::function<std::string(std::string_view)> callback) {
    OnPageNameOfClassName = std::move(callback);
    ClassNameChange();
}

std::string TNewSiteOptionsFrame::DefaultPageName() const {
    const std::string className = ModuleClassName(ModuleType());
    return OnPageNameOfClassName ? OnPageNameOfClassName(className) : className;
}

void TNewSiteOptionsFrame::ClassNameChange() {
    const bool page = HasPage(ModuleType());
    FPageNameLabel->setEnabled(page);
    FPageName->setEnabled(page);
    if (PageName().empty() || !FPageNameEdited)
        SetPageName(page ? DefaultPageName() : std::string());
    UpdateEnabled();
}

void TNewSiteOptionsFrame::UpdateEnabled() {
    const bool page = HasPage(ModuleType());
    FPageOptions->setEnabled(page);
    FPageName->setEnabled(page);
}

std::string TNewSiteOptionsFrame::PageName() const { return FromQt(FPageName->text()); }
void TNewSiteOptionsFrame::SetPageName(std::string_view name) { FPageName->setText(ToQt(name)); }
TWebModuleCacheMode TNewSiteOptionsFrame::CacheMode() const { return CacheModeOfIndex(FCaching->currentIndex()); }
void TNewSiteOptionsFrame::SetCacheIndex(int index) { FCaching->setCurrentIndex(index); }
int TNewSiteOptionsFrame::CacheIndex() const { return FCaching->currentIndex(); }

void TNewSiteOptionsFrame::Validate() {
    if (!HasPage(ModuleType()))
        return;
    try {
        ValidatePageName(PageName(), ModuleClassName(ModuleType()));
    } catch (...) {
        FPageName->setFocus();
        throw;
    }
    if (ModuleType() == TWebAppModuleType::mtPageModule && !FPageHelper->HaveTemplate())
        FPageHelper->ExtractTemplate();
}

void TNewSiteOptionsFrame::ShowPageOptions() {
    auto& frame = FPageForm->PageFrame();
    frame.SetPageName(PageName());
    FPageHelper->SaveOptions();
    if (FPageForm->Execute()) {
        SetPageName(frame.PageName());
        FPageNameEdited = frame.PageName() != DefaultPageName();
    } else {
        FPageHelper->RestoreOptions();
    }
}

void TNewSiteOptionsFrame::ShowServices() {
    TNewWebAppServices dialog;
    dialog.SetSelectedServices(FSelectedServices);
    dialog.SetServiceClasses(FServiceClasses);
    if (dialog.Execute()) {
        FSelectedServices = dialog.SelectedServices();
        FServiceClasses = dialog.ServiceClasses();
    }
}

}  // namespace quenmar
