/*
 * Checks the refusal of page names that are already taken, and the defaults that the web
 * application wizard's frame and the services dialog start with. The fixture fills the producer
 * and service registries and clears the stored wizard settings; a test may then write settings
 * before it creates the extension, whose frame is read once CustomizeForm has run. Selected
 * services travel as a bit mask, and their classes as a list indexed by service.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "base/Settings.h"
#include "quenmar/NwSiteSrv.h"
#include "quenmar/ProdTemplateReg.h"
#include "quenmar/SiteSources.h"
#include "quenmar/SiteWizards.h"
#include "quenmar/WProdReg.h"
#include "quenmar/WSvcReg.h"
#include "tests/support/Gui.h"

namespace quenmar {
namespace {

using namespace testing;

TEST(NewPageName, IsRefusedWhenTheProjectHasAFormOfThatNameInAnyCase) {
    const TStrings forms{"WebAppModule", "Home"};
    for (const char* name : {"Home", "HOME", "home"}) {
        try {
            ValidateNewPageName(name, forms);
            // Reached when no exception was thrown, which would mean that the name was accepted.
            ADD_FAILURE() << name;
        } catch (const EWebWizardException& refused) {
            // The message repeats the name as it was typed, "HOME" for instance, not as the
            // project spells it.
            EXPECT_EQ(refused.what(), "The project already has a module named " + std::string(name));
        }
    }
    // Whole names are compared: a longer name that contains "Home" is free.
    for (const char* name : {"Homes", "Prices", "THome"})
        EXPECT_NO_THROW(ValidateNewPageName(name, forms)) << name;
    EXPECT_NO_THROW(ValidateNewPageName("Home", {}));
}

struct TForm : IWebWizardForm {
    // The form takes ownership of the frame, so the frame may be used only while the form lives.
    void AddFrame(QWidget* frame) override { Frame.reset(frame); }
    std::unique_ptr<QWidget> Frame;
};

struct Wizards : Test {
    Wizards() {
        NeedApplication();
        InitProducerRegistry();
        RegisterModulePageProducers({"TPageProducer"}, "", nullptr, "HTML");
        RegisterWebAppServices({"TApplicationAdapter", "TEndUserAdapter", "TPageDispatcher", "TAdapterDispatcher",
                                "TLocateFileService", "TSessionsService", "TWebUserList"});
        // Cleared before and after each test, since stored settings would otherwise change the
        // defaults that the next one expects.
        UserSettings().DeleteKey(WizardSettingsKey);
    }
    ~Wizards() override {
        UserSettings().DeleteKey(WizardSettingsKey);
        DoneServiceRegistry();
        DoneProducerRegistry();
    }
    static TRegistryIniFile Settings() { return TRegistryIniFile(WizardSettingsKey); }
};

TEST_F(Wizards, AFreshApplicationFrameHasAPageModuleAndTheThreeDefaultServices) {
    auto extension = New<TWebWizardExt>("Sarvik.Personality");
    TForm form;
    extension->CustomizeForm(form);
    auto& frame = *extension->Frame();
    EXPECT_EQ(frame.ModuleType(), TWebAppModuleType::mtPageModule);
    // 13 is 1 + 4 + 8, so bits 0, 2 and 3 are set: three services.
    EXPECT_EQ(frame.SelectedServices(), 13u);
    EXPECT_EQ(frame.CacheMode(), TWebModuleCacheMode::caCache);
    EXPECT_EQ(frame.PageName(), "WebAppModule");
    EXPECT_TRUE(frame.findChild<QPushButton*>("pbPageOptions")->isEnabled());
}

TEST_F(Wizards, StoredApplicationDefaultsAreReadInAnyCaseAndUnknownClassesLeftAlone) {
    auto settings = Settings();
    settings.WriteString("", "DefaultAppModuleType", "dATAmODULE");
    // No such class is registered, so the stored name is ignored and service 0 keeps
    // TApplicationAdapter.
    settings.WriteString("ApplicationAdapter", "DefaultServiceClass", "TNoSuchAdapter");
    settings.WriteString("Sessions", "Checked", "1");
    auto extension = New<TWebWizardExt>("Sarvik.Personality");
    TForm form;
    extension->CustomizeForm(form);
    auto& frame = *extension->Frame();
    EXPECT_EQ(frame.ModuleType(), TWebAppModuleType::mtDataModule);
    // A data module has no page, so both the page options and the page name are disabled.
    EXPECT_FALSE(frame.findChild<QPushButton*>("pbPageOptions")->isEnabled());
    EXPECT_FALSE(frame.findChild<QLineEdit*>("edPageName")->isEnabled());
    EXPECT_EQ(frame.ServiceClasses()[0], "TApplicationAdapter");
    // The stored check for Sessions adds bit 6 to the defaults instead of replacing them: 13 + 64
    // = 77.
    EXPECT_EQ(frame.SelectedServices(), 13u | (1u << 6));
}

TEST_F(Wizards, TheServicesDialogOffersEachTypeTheClassesThatServeIt) {
    TNewWebAppServices dialog;
    dialog.SetSelectedServices(13);
    EXPECT_EQ(dialog.SelectedServices(), 13u);
    const auto classes = dialog.ServiceClasses();
    EXPECT_EQ(classes[2], "TPageDispatcher");
    EXPECT_EQ(classes[7], "TWebUserList");
    // No registered class dispatches actions.
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("cbService4")->isEnabled());
    // Of the seven registered classes, one serves as application adapter, so the box for service 0
    // has a single entry.
    EXPECT_EQ(dialog.findChild<QComboBox*>("cbServiceClass0")->count(), 1);
}

}  // namespace
}  // namespace quenmar
