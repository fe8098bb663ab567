/*
 * Compares the form, unit, header and page text that the web module creators produce with literal
 * text, without a running IDE. A shared fixture builds the options, and a test hands them to a
 * creator and asks it for one source at a time, passing the unit, form and ancestor names in the
 * call. The personality in the options decides between Pascal and C++ output. The last test uses
 * no fixture: it reads sections of a skeleton file that it writes to a temporary folder.
 */
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/Personalities.h"
#include "quenmar/SiteWiz.h"

namespace quenmar {
namespace {

using namespace testing;

// With this personality the creators write C++ with a header; with the fixture's default they
// write Pascal and have no header.
constexpr char Other[] = "Mardolin.Personality";

class WebModuleText : public Test {
protected:
    // The form name given here does not reach the expected texts: they hold Home and THome, from
    // the arguments of the calls that ask for a source.
    static TWebModuleOptions Options(std::string personality = sSarvikPersonality) {
        return {.Personality = std::move(personality), .Names = {"Unit1", "WebPageModule1", "Unit1.pas"}};
    }
    // The extension goes in without its dot, and the creator adds it. An empty engine leaves the
    // ScriptEngine line out of the form, and an empty title leaves the last two arguments out of
    // the page info.
    static TWebPageOptions Page(std::string engine = {}, std::string title = {}) {
        return {.Producer = {.ComponentClass = "TPageProducer"},
                .PageTitle = std::move(title),
                .ScriptEngine = std::move(engine),
                .TemplateText = "<html><#PageTitle></html>",
                .TemplateFileExt = "html"};
    }
};

TEST_F(WebModuleText, APageModuleHasItsProducerAsTheOnlyObject) {
    auto creator = New<TWebPageModuleCreator>(Options(), Page());
    // The whole form is compared, so blank lines, indentation and CRLF count, as does the missing
    // line break after the last end.
    EXPECT_EQ(creator->NewFormFile("Home", "WebPageModule")->GetSource(),
              "object Home: THome\r\n    OldCreateOrder = False\r\n  PageProducer = PageProducer\r\n\r\n"
              "    Left = 254\r\n    Top = 107\r\n    Height = 150\r\n    Width = 215\r\n"
              "  object PageProducer: TPageProducer\r\n    Left = 48\r\n    Top = 8\r\n  end\r\n\r\nend");
    EXPECT_EQ(creator->GetAdditionalFilesCount(), 1);
    EXPECT_EQ(creator->GetAdditionalFileExt(0), ".html");
    EXPECT_EQ(creator->NewAdditionalFileSource(0, "", "", "")->GetSource(), "<html><#PageTitle></html>");
    EXPECT_FALSE(creator->NewIntfSource("Unit1", "Home", "WebPageModule"));
    EXPECT_EQ(creator->GetAncestorName(), "WebPageModule");
}

TEST_F(WebModuleText, AnApplicationModuleHoldsItsServicesAndGrowsWithThem) {
    auto creator = New<TWebAppPageModuleCreator>(Options(), Page());
    const std::string form = creator->NewFormFile("Home", "WebAppPageModule")->GetSource();
    EXPECT_THAT(form, HasSubstr("  AppServices = WebAppComponents\r\n"));
    // The page module's form is 150 high with its one object at Top 8. Here the objects go down to
    // Top 200, which fits steps of 48 (8 + 4 * 48), and the height has to grow along.
    EXPECT_THAT(form, HasSubstr("Height = 296"));
    EXPECT_THAT(form, HasSubstr("  object WebAppComponents: TWebAppComponents\r\n    Left = 48\r\n    Top = 56\r\n"
                                "\r\n  ApplicationAdapter = ApplicationAdapter\r\n  PageDispatcher = PageDispatcher\r\n"
                                "  AdapterDispatcher = AdapterDispatcher\r\n  end\r\n"));
    EXPECT_THAT(form, HasSubstr("  object AdapterDispatcher: TAdapterDispatcher\r\n    Left = 48\r\n    Top = 200\r\n"));
    const std::string unit = creator->NewImplSource("Unit1", "Home", "WebAppPageModule")->GetSource();
    EXPECT_THAT(unit, HasSubstr("\r\n    PageDispatcher: TPageDispatcher;"));
    EXPECT_THAT(unit, HasSubstr("TWebAppPageModuleFactory.Create(THome, TWebPageInfo.Create("
                                "[wpPublished {, wpLoginRequired}], '.html'), crAlways, caCache)"));
    EXPECT_THAT(unit, HasSubstr("{$R *.sfm} {*.html}"));
}

// A flag that is off stays in the text as a comment, ready to be switched on by hand. With access
// 1 the Pascal comment also takes in the comma, so the set still compiles. A title comes fourth,
// so an empty third argument is written before it. The C++ cases yield the flags alone, without
// the extension.
TEST_F(WebModuleText, PageInfoWritesTheAccessFlagsAsEachLanguageHasThem) {
    const int published = 1, login = 2;
    const struct {
        int access;
        bool pascal;
        std::string ext, title, expected;
    } cases[] = {
        {published, true, "html", "", "[wpPublished {, wpLoginRequired}], '.html'"},
        {0, true, "html", "", "[{wpPublished} {wpLoginRequired}], '.html'"},
        {published | login, true, "", "", "[wpPublished, wpLoginRequired], ''"},
        {published, true, "html", "Tom's 100%", "[wpPublished {, wpLoginRequired}], '.html', '', 'Tom''s 100%'"},
        {published, false, "html", "", "<< wpPublished /* << wpLoginRequired */"},
        {published | login, false, "html", "", "<< wpPublished << wpLoginRequired"},
        {0, false, "html", "", "/* << wpPublished << wpLoginRequired */"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageInfoText(c.access, c.pascal, c.ext, c.title), c.expected) << c.title;
}

// Values holding "%" or quotes once broke the formatting or the Pascal literal they went into.
TEST_F(WebModuleText, QuotesAndPercentSignsInValuesStayTheirOwnText) {
    auto creator = New<TWebPageModuleCreator>(Options(), Page("J%sScript's %d", "It's 100%% %s"));
    const std::string form = creator->NewFormFile("Home", "WebPageModule")->GetSource();
    EXPECT_THAT(form, HasSubstr("  ScriptEngine = 'J%sScript''s %d'\r\n"));
    const std::string unit = creator->NewImplSource("Unit1", "Home", "WebPageModule")->GetSource();
    EXPECT_THAT(unit, HasSubstr("'', 'It''s 100%% %s')"));

    // C++ literals escape with backslashes where Pascal doubles its single quote; the percent sign
    // stays single in both.
    auto other = New<TWebPageModuleCreator>(Options(Other), Page("", "Say \"hi\" \\ 5%"));
    EXPECT_THAT(other->NewImplSource("Unit1", "Home", "WebPageModule")->GetSource(),
                HasSubstr("new TWebPageInfo(<< wpPublished /* << wpLoginRequired */, \".html\", \"\", "
                          "\"Say \\\"hi\\\" \\\\ 5%\")"));
}

TEST_F(WebModuleText, OtherPersonalitiesGetAHeaderWithTheFields) {
    // A data module takes no page options, so its factory call has no page info, only the class
    // and the two mode arguments.
    auto creator = New<TWebAppDataModuleCreator>(Options(Other));
    const std::string header = creator->NewIntfSource("Unit1", "Data", "WebAppDataModule")->GetSource();
    EXPECT_THAT(header, HasSubstr("class TData : public TWebAppDataModule"));
    EXPECT_THAT(header, HasSubstr("\r\n\tTPageDispatcher *PageDispatcher;"));
    EXPECT_THAT(header, HasSubstr("#include <ReqMulti.hpp>"));
    EXPECT_THAT(creator->NewImplSource("Unit1", "Data", "WebAppDataModule")->GetSource(),
                HasSubstr("new TWebAppDataModuleFactory(__classid(TData), crAlways, caCache)"));
}

TEST_F(WebModuleText, APlainDataModuleLeavesItsFormToTheIDE) {
    auto creator = New<TWebDataModuleCreator>(Options());
    // A null form file is the expected answer here, not a failure. Unlike the application modules,
    // this one is registered with crOnDemand.
    EXPECT_FALSE(creator->NewFormFile("Data", "WebDataModule"));
    EXPECT_THAT(creator->NewImplSource("Unit1", "Data", "WebDataModule")->GetSource(),
                HasSubstr("TWebDataModuleFactory.Create(TData, crOnDemand, caCache)"));
}

TEST(SkeletonSections, AMissingSectionIsNamedAndFlagsChooseLines) {
    TTempDirectory folder;
    WriteFile(folder / "S.txt", "head\n@@One\na\n@@if Pagewell\nb\n@@endif\n@@if Other\nc\n@@endif\n@@Two\nd\n");
    // The name matches whatever its case. The flag keeps line b, the block for Other drops out,
    // and the section ends at the next heading. The lines are joined with CRLF although the file
    // has bare line feeds, with none after the last.
    EXPECT_EQ(GetSourceFromTemplate(folder / "S.txt", "one", {"Pagewell=TRUE"}), "a\r\nb");
    EXPECT_EQ(GetSourceFromTemplate(folder / "S.txt", "One", {}), "a");
    // A missing section has to throw and give its name; an empty result would pass for an empty
    // section.
    EXPECT_THAT([&] { GetSourceFromTemplate(folder / "S.txt", "Three", {}); },
                ThrowsMessage<std::exception>(HasSubstr("no section Three")));
}

}  // namespace
}  // namespace quenmar
