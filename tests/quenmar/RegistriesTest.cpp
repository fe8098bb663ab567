/*
 * Checks the registries that packages fill for the web designer: page producers with their script
 * engines, producer templates, Internet file types and web application services. Each test
 * registers entries, then looks them up or enumerates them to see what was kept, merged or
 * dropped. The registries outlive a test, so the fixture empties them after each one. One test
 * stands apart and reads templates directly from streams, without registering them.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "base/Errors.h"
#include "quenmar/InetFileTypeReg.h"
#include "quenmar/ProdTemplateReg.h"
#include "quenmar/SiteSources.h"
#include "quenmar/WProdReg.h"
#include "quenmar/WSvcReg.h"

namespace quenmar {
namespace {

using namespace testing;

struct Registries : Test {
    void SetUp() override { InitProducerRegistry(); }
    // Clears the file types and services too, although SetUp() opens just the producers, because
    // one of the tests fills them.
    void TearDown() override {
        DoneProducerRegistry();
        DoneInetFileTypes();
        DoneServiceRegistry();
    }
};

// Class names are compared without regard to case and the first registration wins: TPAGEPRODUCER
// is passed over, yet the rest of the same list is still registered, with the tags and engines of
// the second call.
TEST_F(Registries, AProducerIsRegisteredOnceAndGoesWhenUnregistered) {
    const TStrings engines{"JScript"};
    RegisterModulePageProducers({"TPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TPAGEPRODUCER", "TAdapterPageProducer"}, "<#Tags>", &engines, "HTML");
    TStrings seen;
    EnumRegisteredModulePageProducers([&](const TModulePageProducerInfo& info) { seen.push_back(info.ComponentClass); });
    EXPECT_THAT(seen, ElementsAre("TPageProducer", "TAdapterPageProducer"));
    EXPECT_EQ(FindModulePageProducerInfo("TAdapterPageProducer")->RequiredTags, "<#Tags>");
    EXPECT_EQ(FindModulePageProducerInfo("TPageProducer")->ProducerName(), "PageProducer");

    UnRegisterModulePageProducers({"TPageProducer"});
    EXPECT_EQ(FindModulePageProducerInfo("TPageProducer"), nullptr);
    EXPECT_NE(FindModulePageProducerInfo("TAdapterPageProducer"), nullptr);
}

// A null list admits any engine, even one nobody registered, such as VBScript. NoScriptEngines()
// admits no named engine, and a list with JScript alone makes it a requirement, matched without
// regard to case. The list called optional names JScript too but lets the producer do without.
TEST_F(Registries, AProducerSupportsTheEnginesItWasRegisteredWith) {
    const TStrings jscript{"JScript"}, optional{"", "JScript"};
    RegisterModulePageProducers({"TPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TXSLPageProducer"}, "", &NoScriptEngines(), "XSL", GetXSLTemplateFileExt);
    RegisterModulePageProducers({"TAdapterPageProducer"}, "", &jscript, "HTML");
    RegisterModulePageProducers({"TOptionalPageProducer"}, "", &optional, "HTML");
    const struct {
        const char* producer;
        const char* engine;
        bool supports;
    } cases[] = {
        {"TPageProducer", "", true},         {"TPageProducer", "VBScript", true},
        {"TXSLPageProducer", "", true},      {"TXSLPageProducer", "JScript", false},
        {"TAdapterPageProducer", "jscript", true}, {"TAdapterPageProducer", "", false},
        {"TOptionalPageProducer", "", true},
    };
    for (const auto& [producer, engine, supports] : cases)
        EXPECT_EQ(FindModulePageProducerInfo(producer)->SupportsScriptEngine(engine), supports) << producer << engine;
    EXPECT_TRUE(FindModulePageProducerInfo("TAdapterPageProducer")->RequiresScriptEngine());
    EXPECT_FALSE(FindModulePageProducerInfo("TOptionalPageProducer")->RequiresScriptEngine());
    EXPECT_EQ(FindModulePageProducerInfo("TXSLPageProducer")->TemplateFileExtension(), "xsl");
    EXPECT_EQ(FindModulePageProducerInfo("TPageProducer")->TemplateFileExtension(), "html");
    EXPECT_THROW(
        {
            try {
                FindModulePageProducerInfo("TAdapterPageProducer")->RaiseMissingScriptEngine();
            } catch (const Exception& error) {
                EXPECT_STREQ(error.what(), "AdapterPageProducer requires the following script engine which is not "
                                           "available on this computer: JScript");
                // Thrown on after its text is compared, since EXPECT_THROW around the block needs
                // to see it. A call that raised nothing would fail there as well.
                throw;
            }
        },
        Exception);
}

TEST_F(Registries, TheStandardTemplatesSuitTheirFileTypesAndTakeTheRequiredTags) {
    {
        TStandardProducerTemplates templates;
        RegisterProducerTemplates("Quorvel.SiteReg", &templates);
        // A second registration under the same name must not offer the templates twice; the exact
        // lists below would show the doubles.
        RegisterProducerTemplates("Quorvel.SiteReg", &templates);
        // Asks the registry anew at each call, so the same lambda serves before and after the
        // templates are unregistered.
        const auto offered = [](std::string_view fileType) {
            TStrings names;
            EnumRegisteredProducerTemplatesOfClass("TPageProducer", [&](const TAbstractProducerTemplate& t) {
                if (t.SupportsFileType(fileType) && t.SupportsScriptEngine(""))
                    names.push_back(t.GetName());
            });
            return names;
        };
        EXPECT_THAT(offered("XSL"), UnorderedElementsAre("Standard", "Data Packet", "Blank"));
        EXPECT_THAT(offered("HTML"), UnorderedElementsAre("Standard", "Blank"));

        std::string text;
        // This template has no text of its own, so the required tags are all that comes out.
        EXPECT_TRUE(templates.GetTemplate(3)->GetText("TPageProducer", "", text, "<#Needed>"));
        EXPECT_EQ(text, "<#Needed>");
        // The percent sign in the tags must come through as it stands: the tags are put into the
        // template's text and are not read as a format themselves.
        templates.GetTemplate(0)->GetText("TPageProducer", "", text, "<#Needed> 100%");
        EXPECT_THAT(text, HasSubstr("<p><#PageLinks></p>\r\n<#Needed> 100%"));
        EXPECT_FALSE(templates.GetTemplate(0)->SupportsScriptEngine("VBScript"));

        // The name is matched without regard to case. This has to come before the block ends, as
        // the registry was given the address of templates, which dies with it.
        UnRegisterProducerTemplates("quorvel.sitereg");
        EXPECT_THAT(offered("HTML"), IsEmpty());
    }
}

// Another package may give its templates as streams, kept by the template or lent to it.
TEST_F(Registries, AStreamTemplateReadsItsWholeStreamEachTime) {
    std::istringstream lent("<h1>%0:s</h1>");
    // Moves the stream past "<h1>", so a template that read on from the current position would
    // lose its first four characters.
    lent.ignore(4);
    TProducerTemplateStream borrowed("Lent", lent);
    TProducerTemplateScriptStream owned("Kept", std::make_unique<std::istringstream>("caf\xC3\xA9 %0:s 100%%"), {},
                                        {}, {"HTML"}, true);
    std::string text;
    // The first pass leaves the stream at its end; a second one gives the same text only if the
    // template goes back to the start.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(borrowed.GetText("TPageProducer", "", text, "<#Tags>"));
        EXPECT_EQ(text, "<h1><#Tags></h1>");
    }
    EXPECT_TRUE(owned.GetText("TPageProducer", "JScript", text, "<#Tags>"));
    // The template's text is a format: %0:s takes the tags and %% becomes one percent sign, while
    // the UTF-8 bytes of the accented letter pass unchanged.
    EXPECT_EQ(text, "caf\xC3\xA9 <#Tags> 100%");
    EXPECT_TRUE(owned.SupportsScriptEngine("") && owned.SupportsScriptEngine("JScript"));
    EXPECT_FALSE(owned.SupportsScriptEngine("VBScript"));
    EXPECT_TRUE(owned.IsDefault("TPageProducer"));
}

TEST_F(Registries, FileTypesAndServicesKeepTheirOrder) {
    RegisterInetFileType("HTML", {".html", ".htm"});
    // Joins the type already there, as case does not count: .HTM is known as .htm and is skipped,
    // .shtml is added at the end, and the type keeps its first spelling, HTML.
    RegisterInetFileType("html", {".HTM", ".shtml"});
    RegisterInetFileType("XSL", {".xsl"});
    ASSERT_TRUE(FindInetFileExt(".HTM"));
    EXPECT_EQ(FindInetFileExt(".HTM")->TypeID, "HTML");
    EXPECT_THAT(FindInetFileType("Html")->Extensions, ElementsAre(".html", ".htm", ".shtml"));
    EXPECT_EQ(FindInetFileExt(".xml"), nullptr);

    // A service named twice is kept twice, and unregistering takes away one entry, the earliest.
    // Dispatcher, user list, dispatcher thus becomes user list, dispatcher, which is the order
    // expected below.
    RegisterWebAppServices({"TPageDispatcher", "TWebUserList", "TPageDispatcher"});
    UnRegisterWebAppServices({"TPageDispatcher"});
    TStrings services;
    EnumRegisteredWebAppServices([&](const std::string& name) { services.push_back(name); });
    EXPECT_THAT(services, ElementsAre("TWebUserList", "TPageDispatcher"));
    EXPECT_TRUE(ServiceSupportsType("TWebUserList", TWebAppServiceType::wsUserList));
    EXPECT_FALSE(ServiceSupportsType("TWebUserList", TWebAppServiceType::wsSessions));
}

}  // namespace
}  // namespace quenmar
