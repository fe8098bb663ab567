/*
 * Checks the page name rules and the frame on which a user sets up a new web page. The fixture
 * registers three producers and the standard templates, and a TNewPageHelper made in the test
 * connects them to the frame. The tests then change the frame through its setters or its named Qt
 * controls and read the outcome back from the frame, the controls or the helper's template text.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "quenmar/NwPageFrame.h"
#include "quenmar/ProdTemplateReg.h"
#include "quenmar/SiteSources.h"
#include "quenmar/SiteWizHelper.h"
#include "quenmar/WProdReg.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace quenmar {
namespace {

using namespace testing;

// A null error marks a name that is accepted. The clash with the producer's name ignores case, so
// "pageproducer" is refused beside PageProducer, and the message quotes the name as it was typed.
TEST(PageName, MustBeAnIdentifierOtherThanTheProducersName) {
    const struct {
        const char *name, *producer, *error;
    } cases[] = {
        {"Home", "PageProducer", nullptr},
        {"pageproducer", "PageProducer", "pageproducer is not a valid identifier"},
        {"", "PageProducer", "A blank name is not a valid identifier"},
        {"2nd", "PageProducer", "2nd is not a valid identifier"},
    };
    for (const auto& [name, producer, error] : cases) {
        if (!error) {
            EXPECT_NO_THROW(ValidatePageName(name, producer));
            continue;
        }
        try {
            ValidatePageName(name, producer);
            ADD_FAILURE() << name;
        } catch (const Exception& refused) {
            EXPECT_STREQ(refused.what(), error);
        }
    }
}

// Members are built before the constructor's body runs, so the frame exists before any producer is
// registered. The tests that need producers make their TNewPageHelper after that.
struct PageFrame : Test {
    PageFrame() {
        InitProducerRegistry();
        const TStrings jscript{"JScript"};
        RegisterModulePageProducers({"TPageProducer"}, "", nullptr, "HTML");
        RegisterModulePageProducers({"TAdapterPageProducer"}, "", &jscript, "HTML");
        // The engine argument has three forms here: null leaves the choice open, a list names what
        // the producer needs, and NoScriptEngines() rules scripts out.
        RegisterModulePageProducers({"TXSLPageProducer"}, "", &NoScriptEngines(), "XSL", GetXSLTemplateFileExt);
        RegisterProducerTemplates("Quorvel.SiteReg", &templates);
    }
    // The registry was given the address of the templates member, so they are unregistered here,
    // while that member still exists.
    ~PageFrame() override {
        UnRegisterProducerTemplates("Quorvel.SiteReg");
        DoneProducerRegistry();
    }
    static TStrings Entries(const QComboBox& combo) {
        TStrings entries;
        for (int i = 0; i < combo.count(); ++i)
            entries.push_back(FromQt(combo.itemText(i)));
        return entries;
    }
    // Finds the control by its Qt object name; a name the frame does not use gives null, which is
    // dereferenced here.
    QComboBox& Combo(const char* name) { return *frame.findChild<QComboBox*>(name); }
    QCheckBox& Box(const char* name) { return *frame.findChild<QCheckBox*>(name); }

    /// The application comes before the templates and the frame.
    struct TStarted {
        TStarted() { NeedApplication(); }
    } started;
    TStandardProducerTemplates templates;
    TNewPageFrame frame;
};

// The producer registered first is the one chosen, and the page name is its name with "Page"
// added: PageProducer gives PageProducerPage, which serves as the title too.
TEST_F(PageFrame, TheFirstProducerComesWithItsEnginesTemplatesAndDefaultPageName) {
    TNewPageHelper helper(frame, "Sarvik.Personality");
    EXPECT_EQ(frame.ProducerClassName(), "PageProducer");
    EXPECT_EQ(frame.PageName(), "PageProducerPage");
    EXPECT_EQ(frame.PageTitle(), "PageProducerPage");
    EXPECT_THAT(Entries(Combo("cbScriptEngine")), ElementsAre("(none)", "JScript"));
    EXPECT_EQ(frame.ScriptEngine(), "JScript");
    EXPECT_THAT(Entries(Combo("cbTemplates")), ElementsAre("Blank", "Standard"));
    EXPECT_EQ(frame.SelectedTemplateName(), "Standard");
    EXPECT_TRUE(frame.NewTemplateFile());
    EXPECT_TRUE(frame.OKEnabled());

    // A change of producer refills both lists: JScript goes, as this producer takes no engine, and
    // Data Packet joins, as it suits XSL files.
    frame.SetProducerClassName("XSLPageProducer");
    EXPECT_THAT(Entries(Combo("cbScriptEngine")), ElementsAre("(none)"));
    EXPECT_THAT(Entries(Combo("cbTemplates")), ElementsAre("Blank", "Data Packet", "Standard"));
    EXPECT_EQ(frame.TemplateFileExt(), "xsl");
    // The template chosen before stays, by name.
    EXPECT_EQ(frame.SelectedTemplateName(), "Standard");
    EXPECT_EQ(frame.PageName(), "XSLPageProducerPage");
}

TEST_F(PageFrame, AccessAndTemplateFileFollowTheirBoxes) {
    TNewPageHelper helper(frame, "Sarvik.Personality");
    frame.SetAccess(3);
    EXPECT_EQ(frame.Access(), 3);
    // Access falls from 3 straight to 0: for a page that is not published, the login setting does
    // not count either.
    Box("cbPublished").setChecked(false);
    EXPECT_FALSE(Box("cbLoginRequired").isEnabled());
    EXPECT_EQ(frame.Access(), 0);

    Box("cbNewTemplateFile").setChecked(false);
    EXPECT_FALSE(Combo("cbTemplates").isEnabled());
    // Without a new template file the frame reports Blank, although Standard was chosen by
    // default.
    EXPECT_EQ(frame.SelectedTemplateName(), "Blank");
}

TEST_F(PageFrame, CancelledOptionsComeBackAndTheTemplateTextHoldsTheRequiredTags) {
    TNewPageHelper helper(frame, "Sarvik.Personality");
    frame.SetPageName("Home");
    helper.SaveOptions();
    frame.SetProducerClassName("AdapterPageProducer");
    frame.SetPageName("Other");
    frame.SetAccess(0);
    helper.RestoreOptions();
    EXPECT_EQ(frame.ProducerClassName(), "PageProducer");
    EXPECT_EQ(frame.PageName(), "Home");
    // The test never set 1: it is the frame's own default, held by SaveOptions() and brought back
    // over the 0 set since.
    EXPECT_EQ(frame.Access(), 1);

    ASSERT_TRUE(frame.DoOK());
    EXPECT_THAT(helper.TemplateText(), AllOf(HasSubstr("<title><#PageTitle></title>"), HasSubstr("<#PageLinks>")));
    frame.SetSelectedTemplateName("Blank");
    // The template text is taken when DoOK() or ExtractTemplate() runs, so a template chosen
    // afterwards needs a new extraction before TemplateText() is read.
    ASSERT_TRUE(helper.ExtractTemplate());
    EXPECT_EQ(helper.TemplateText(), "");
}

TEST_F(PageFrame, ANameThatTheWizardRefusesStaysSelectedForTheUserToRetype) {
    frame.SetPageName("Home");
    frame.OnValidatePageName = [](std::string_view name) {
        if (name == "Home")
            throw Exception("taken");
    };
    // The handler's exception has to reach the caller, and the edit must by then have its text
    // selected, so that typing replaces the refused name.
    EXPECT_THROW(frame.ValidateFields(), Exception);
    auto& edit = *frame.findChild<QLineEdit*>("edPageName");
    EXPECT_EQ(FromQt(edit.selectedText()), "Home");
    frame.SetPageName("Prices");
    EXPECT_NO_THROW(frame.ValidateFields());
}

// The list is refilled around the current choice: B stays chosen when the same entries come again
// and when C takes the place of A. Once B is gone, the call with -1 settles on A, which carries
// data, and not on "none", which carries null.
TEST_F(PageFrame, RefreshingWithTheSameEntriesKeepsTheChoice) {
    QComboBox combo;
    const int a = 1, b = 2, c = 3;
    TNewPageFrame::RefreshList(combo, {{"A", &a}, {"B", &b}}, 0);
    combo.setCurrentIndex(1);
    TNewPageFrame::RefreshList(combo, {{"A", &a}, {"B", &b}}, 0);
    EXPECT_EQ(combo.currentIndex(), 1);
    TNewPageFrame::RefreshList(combo, {{"C", &c}, {"B", &b}}, 0);
    EXPECT_EQ(FromQt(combo.currentText()), "B");
    TNewPageFrame::RefreshList(combo, {{"none", nullptr}, {"A", &a}}, -1);
    EXPECT_EQ(FromQt(combo.currentText()), "A");
}

}  // namespace
}  // namespace quenmar
