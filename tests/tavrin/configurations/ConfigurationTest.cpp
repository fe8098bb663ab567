/*
 * Exercises a project's build configurations: how values are inherited and merged, what the
 * project file keeps of them, which names are refused, and what happens on deletion, renamed files
 * and a change of platform. The tests work on the project that the fixture writes and opens anew
 * for them. Several check a value twice, first through the configuration objects and then by
 * letting msbuild expand the saved text, so that both have to agree. The last test needs no
 * project and hands faulty conditions straight to the parser.
 */
#include <chrono>
#include <thread>

#include "Configurations.h"
#include "base/Scope.h"
#include "msbuild/Project.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/build/configurations/ConditionParser.h"
#include "tavrin/build/configurations/Gathering.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Turns notifications into short lines, so that a test can compare their kind and order at once.
// The name is read while the notification arrives, so a renamed configuration is logged under its
// new name.
struct TLog : IConfigurationNotifier {
    void ActiveChanged(TConfig, TConfig active) override { Lines.push_back("active " + active->GetName()); }
    void ItemRemoved(TConfig item, TConfig) override { Lines.push_back("removed " + item->GetName()); }
    void ItemRenamed(TConfig config, std::string_view, std::string_view) override {
        Lines.push_back("renamed " + config->GetName());
    }
    TStrings Lines;
};

struct Configurations : TConfigurationTest {
    // Expands from the file on disk and not from the set in memory, so changes that are not yet
    // saved don't show. The globals are given as Name=value pairs parted by semicolons, as in
    // "Config=Deep;Platform=OSX32".
    std::string Evaluate(std::string_view text, std::string_view globals) {
        return msbuild::TProject(ReadFile(Module->GetFileName()), Module->GetFileName())
            .Expand(text, msbuild::ParseProperties(globals));
    }
};

TEST_F(Configurations, KeepOnlyWhatTheyWouldNotGetAnyway) {
    auto debug = Set->AddConfiguration("Debug", Base);
    debug->SetValue(Optimize, "TRUE");
    // The inherited value is already true, and TRUE differs from it only in case, so nothing is
    // kept. That is why the configuration follows Base to false on the next lines.
    EXPECT_FALSE(debug->IsOverride(Optimize));
    Base->SetBoolean(Optimize, false);
    EXPECT_FALSE(debug->GetBoolean(Optimize));
    debug->SetBoolean(Optimize, true);
    EXPECT_TRUE(debug->IsOverride(Optimize));
    EXPECT_EQ(debug->InheritedValue(Optimize), "false");
    // Setting what is inherited anyway takes the earlier override back. False matches the false of
    // Base, so nothing of its own is left.
    debug->SetValue(Optimize, "False");
    EXPECT_TRUE(debug->IsEmpty());

    // A malformed number is accepted when set and fails only when it is read as one, even by a
    // child that merely inherits it.
    Base->SetValue("ORMIC_MaxStackSize", "12x");
    EXPECT_THROW(debug->GetInt("ORMIC_MaxStackSize"), EInvalidOptionValue);
    EXPECT_THROW(debug->GetValues(Optimize), ERequiresListArgument);
}

TEST_F(Configurations, MergeListsUnlessToldNotTo) {
    auto debug = Set->AddConfiguration("Debug", Base);
    Base->SetValue(Define, "A;B");
    debug->SetValue(Define, "C;a");
    // Own entries come before inherited ones and duplicates are found regardless of case: C;a over
    // A;B gives C;A;B, where the a has given way to the A of Base.
    EXPECT_EQ(debug->GetValue(Define), "C;A;B");
    debug->InsertValues(Define, {"X", "Y", "c"}, 0);
    debug->RemoveValues(Define, {"x"});
    // The false asks for the configuration's own entries. Inserting X, Y and c before C gives
    // X;Y;C, as c is there already, and removing x then takes X away.
    EXPECT_EQ(debug->GetValue(Define, false), "Y;C");

    // Without merging the value stands for the whole list, so the A stays although Base has one
    // too. The copy must take over this flag with the value, or it would read C;A;B.
    debug->SetMerged(Define, false);
    debug->SetValue(Define, "A;C");
    auto copy = Set->AddConfiguration("Copy", Base);
    debug->AssignTo(*copy, TPropertyAssignType::ReplaceAll);
    EXPECT_EQ(copy->GetValue(Define), "A;C");

    Base->SetValue(SearchPath, "src");
    // Unlike defines, search paths are compared with case: Src and src are two entries, while the
    // src of Base adds no third.
    debug->SetValue(SearchPath, "Src;src");
    EXPECT_EQ(debug->GetValue(SearchPath), "Src;src");
}

TEST_F(Configurations, SurviveTheFileAndMeanTheSameToABuild) {
    Set->SetPlatformSupported(cOSX32Platform, true);
    // Supported but not enabled: the two are kept apart, and after reopening the platform must be
    // missing from the enabled ones.
    Set->SetPlatformEnabled(cOSX32Platform, false);
    auto debug = Set->AddConfiguration("Debug", Base);
    Set->AddConfiguration("Release", Base);
    Set->AddConfiguration("Deep", debug)->SetValue(Define, "DEEP");
    Base->SetValue(Define, "ALL");
    debug->SetValue(Define, "DEBUG");
    // Holds for Debug on Linux64 only. Deep inherits from Debug but must not see LOCAL when it is
    // built for another platform.
    debug->GetPlatformConfiguration(cLinux64Platform)->SetValue(Define, "LOCAL");
    Set->GetLocalConfiguration(Folder / "src/u.pas", "Debug")->SetValue(Define, "UNIT");
    // Names are found regardless of case, but the project gets the configuration's own spelling,
    // Debug.
    Set->SetActiveConfiguration("debug");

    const std::string text = SaveAndReopen();
    // Merging is written as a reference of the property to itself, which lets msbuild append what
    // earlier groups have set.
    EXPECT_THAT(text, HasSubstr("<ORMIC_Define>DEBUG;$(ORMIC_Define)</ORMIC_Define>"));
    EXPECT_FALSE(Set->GetIsModified());
    EXPECT_EQ(Project->GetCurrentConfiguration(), "Debug");
    EXPECT_THAT(Set->GetEnabledPlatforms(), ElementsAre("Linux64"));
    // The most specific value comes first: the platform's, then the configuration's, then that of
    // Base.
    EXPECT_EQ(Set->GetActiveConfiguration()->GetValue(Define), "LOCAL;DEBUG;ALL");
    EXPECT_EQ(Set->GetLocalConfiguration(Folder / "src/u.pas", "Debug")->GetValue(Define), "UNIT;DEBUG;ALL");
    EXPECT_THAT(GatherConfigurations({Project}, {.Sorted = true}), ElementsAre("Debug", "Deep", "Release"));

    // The semicolon at the end remains because the reference behind ALL has nothing left to expand
    // to.
    EXPECT_EQ(Evaluate("$(ORMIC_Define)", ""), "LOCAL;DEBUG;ALL;");
    EXPECT_EQ(Evaluate("$(ORMIC_Define)", "Config=Release"), "ALL;");
    EXPECT_EQ(Evaluate("$(ORMIC_Define)", "Config=Deep;Platform=OSX32"), "DEEP;DEBUG;ALL;");
    EXPECT_THAT(Evaluate("$(ORMIC_Define)", "FileToCompile=src\\u.pas"), HasSubstr("UNIT"));
    // Saving what was just read must change nothing, or the file would differ after every opening.
    EXPECT_EQ(SaveAndReopen(), text);
}

TEST_F(Configurations, LeaveHandWrittenGroupsAndImportsAlone) {
    Set->AddConfiguration("Debug", Base)->SetValue(Define, "DEBUG");
    Set->SetActiveConfiguration("Debug");
    std::string text = SaveAndReopen();
    // Conditions that configurations don't account for: an unknown platform, a key that none has,
    // a clause too many, a flag of one's own. The groups must neither turn into configurations nor
    // get lost on saving.
    const TStrings conditions = {
        "'$(Configuration)'=='Debug'",
        "$(Flag)==1",
        "'$(Config)'=='Debug' and '$(Mine)'==''",
        "'$(Configuration)|$(Platform)'=='Other|Win32'",
        "'$(Platform)'=='Amiga' and '$(Cfg_1)'=='true' or '$(Cfg_1_Amiga)'!=''",
        "'$(Cfg_9)'!='' And '$(FileToCompile)'=='a.pas'",
        "'$(Cfg_1)'!=''",
    };
    std::string added = "<Import Project=\"Mine.targets\" Condition=\"Exists('Mine.targets')\"/>";
    for (const std::string& condition : conditions)
        added += "<PropertyGroup Condition=\"" + condition +
                 "\"><Mine>true</Mine><Cfg_1_Amiga>true</Cfg_1_Amiga></PropertyGroup>";
    // Stands behind the groups that were saved, so a build takes LAST from it. The set must not
    // mistake it for a value of Base or Debug and still answers DEBUG.
    added += "<PropertyGroup><ORMIC_Define>LAST</ORMIC_Define></PropertyGroup>";
    WriteFile(Folder / "App.tproj", text.insert(text.rfind("</Project>"), added));

    Open(Folder / "App.tproj");
    EXPECT_THAT(Set->GetNames(), ElementsAre("Base", "Debug"));
    text = SaveAndReopen();
    // Splitting gives one piece more than there are matches: seven groups that survived make eight
    // pieces.
    EXPECT_EQ(Split(text, "<Mine>").size(), conditions.size() + 1);
    EXPECT_THAT(text, HasSubstr("Mine.targets"));
    EXPECT_EQ(Set->GetConfiguration("Debug")->GetValue(Define), "DEBUG");
    EXPECT_EQ(Evaluate("$(ORMIC_Define)", ""), "LAST");
}

TEST_F(Configurations, AreReadFromTheOldLayout) {
    // The older condition names configuration and platform in one string. Of the two X only the
    // first has a condition that holds; if the conditions were lost on the way, the later one
    // would win and the last check would read 2.
    OpenText(R"(<PropertyGroup Condition=" '$(Configuration)|$(Platform)' == 'Release|AnyCPU' ">
                <ORMIC_Define>R</ORMIC_Define><X Condition="a==a">1</X><X Condition="a==b">2</X></PropertyGroup>)");
    EXPECT_THAT(SaveAndReopen(), Not(HasSubstr("AnyCPU")));
    auto release = Set->GetActiveConfiguration();
    EXPECT_EQ(release->Key(), "Cfg_1");
    // The old value has no reference to itself, so it replaces what is inherited. Accordingly it
    // expands to R without a semicolon behind it.
    EXPECT_FALSE(release->GetMerged(Define));
    EXPECT_EQ(Evaluate("$(Config) $(ORMIC_Define) $(X)", ""), "Release R 1");
}

TEST_F(Configurations, RefuseNamesThatTheFileCouldNotHold) {
    auto debug = Set->AddConfiguration("Debug", Base);
    Set->SetActiveConfiguration("Debug");
    auto log = New<TLog>();
    Set->AddNotifier(log);
    // The refused characters have a meaning where names are written: a quote ends the text in a
    // condition, a bar joins configuration and platform, and semicolon and equals sign part the
    // properties given to a build.
    for (const char* name : {"", " ", "a|b", "a;b=c", "a;b", "it's"})
        EXPECT_THROW(Set->AddConfiguration(name, Base), EInvalidToken) << name;
    // Cfg_1 is the key of Debug. Names and keys must not collide, as both serve to find a
    // configuration.
    EXPECT_THROW(Set->AddConfiguration("Cfg_1", Base), EDuplicateConfiguration);
    EXPECT_THROW(debug->SetName("base"), EDuplicateConfiguration);
    EXPECT_THROW(debug->SetName("a|b"), EInvalidName);
    // An empty name is passed over here without an exception, and the present name is no change
    // either. A change of case alone is a real renaming, so the log has exactly one line.
    debug->SetName("");
    debug->SetName("Debug");
    debug->SetName("DEBUG");
    EXPECT_THAT(log->Lines, ElementsAre("renamed DEBUG"));
    EXPECT_TRUE(debug->GetActive());
    EXPECT_EQ(Set->UniqueName("Debug"), "Debug1");
}

TEST_F(Configurations, GoWithTheirChildrenAndLeaveAnotherActive) {
    auto debug = Set->AddConfiguration("Debug", Base);
    Set->AddConfiguration("Deep", debug);
    Set->AddConfiguration("Release", Base);
    auto log = New<TLog>();
    Set->AddNotifier(log);
    Set->SetActiveConfiguration("Deep");
    EXPECT_TRUE(Project->GetProjectState().Has(TProjectState::ModSinceCompile));
    debug->Delete(false);
    // Children go before their parent. Release then becomes the active one without a further
    // "active" line.
    EXPECT_THAT(log->Lines, ElementsAre("active Deep", "removed Deep", "removed Debug"));
    EXPECT_EQ(Project->GetCurrentConfiguration(), "Release");
    // Debug, Deep and Release had the keys one to three. The two that became free are not given
    // out again while Release still holds Cfg_3.
    EXPECT_EQ(Set->AddConfiguration("New", Base)->Key(), "Cfg_4");
    EXPECT_THROW(Base->Delete(false), Exception);
    EXPECT_THROW(Set->SetActiveConfiguration("Debug"), EUnknownConfiguration);
    EXPECT_THROW(Set->SetPlatformEnabled(cWin32Platform, false), Exception);
    // A platform has to be supported before it can be enabled.
    EXPECT_THROW(Set->SetPlatformEnabled(cOSX32Platform, true), EPlatformNotSupported);
}

TEST_F(Configurations, OfASingleFileFollowThatFile) {
    // Local overrides are found by path alone, so the file need not exist. Renaming must move the
    // entry to the new path and removing must drop it, or Base would keep options for a file that
    // the project no longer has.
    Set->GetLocalConfiguration("/p/a.pas", "Base")->SetValue(Define, "A");
    Module->GetProjectIntf()->NotifyModuleRenamed("/p/a.pas", "/p/b.pas");
    EXPECT_FALSE(Base->HasLocalOverride("/p/a.pas"));
    EXPECT_EQ(Base->GetLocalOverride("/p/b.pas")->GetValue(Define), "A");
    Module->GetProjectIntf()->NotifyModuleRemoved("/p/b.pas");
    EXPECT_TRUE(Base->GetLocalOverrides().empty());
}

TEST_F(Configurations, TellWhichOptionChangedOfWhichProject) {
    std::vector<std::string> changed;
    TObject listener;
    Service<IConfigurationEvents>()->EvOptionValueChange.Add(
        &listener, [&](const Ref<IOTAProjectOption>& option, const Ref<IOTAProject>& project) {
            // The project is asked for the same interface that the event hands over, so that the
            // two can be compared. An event may come without a project, hence the first check.
            const bool ofTheProject = project && project == Supports<IOTAProject>(Project);
            changed.push_back(option->Name() + (ofTheProject ? " of the project" : ""));
        });
    Base->SetValue(Define, "A");
    EXPECT_THAT(changed, ElementsAre(std::string(Define) + " of the project"));
}

TEST_F(Configurations, ChangeTheirPlatformOnceABuildInTheBackgroundHasStopped) {
    Set->SetPlatformSupported(cOSX32Platform, true);
    std::vector<std::string> changed;
    TObject listener;
    Service<IConfigurationEvents>()->PlatformChangedEvent.Add(
        &listener, [&](const Ref<ICustomProject>&, std::string_view to) { changed.emplace_back(to); });
    // The build does nothing but wait for the request to stop, so it is certain to be running
    // still when the platform is changed.
    StartCompileThread(
        [] {
            while (!CompileStopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [] {});
    // Let go on, the build keeps the platform; stopped, the platform changes once its thread has ended, and the last
    // one asked for meanwhile wins.
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "NoButton"); });
    Set->SetActivePlatform(cOSX32Platform);
    EXPECT_TRUE(changed.empty());
    // Without this the second half would prove nothing, as the thread could be ending already.
    ASSERT_FALSE(CompileStopRequested());
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "YesButton"); });
    Set->SetActivePlatform(cOSX32Platform);
    // No second dialog is expected: the stop is already requested, and this call only replaces the
    // platform that is waiting. OSX32 is therefore not announced at all.
    Set->SetActivePlatform(cWin32Platform);
    EXPECT_TRUE(CompileThreadActive());
    EXPECT_TRUE(changed.empty());
    ASSERT_TRUE(WaitUntil([&] { return !CompileThreadActive(); }));
    EXPECT_THAT(changed, ElementsAre(cWin32Platform));
}

TEST_F(Configurations, AsDefaultsLeaveOutWhatBelongsToOneProject) {
    auto defaults = New<TBuildConfigurations>("", nullptr);
    auto debug = defaults->AddConfiguration("Debug", nullptr);
    debug->SetValue(Define, "DEBUG");
    // A description belongs to one project, so it must be missing when the defaults are loaded
    // into another set.
    debug->SetValue("ORMIC_Description", "mine");
    auto node = NewXMLDocument()->FindOrAddRoot("Defaults");
    defaults->SaveAsDefaults(*node);
    Set->Load(*node);
    EXPECT_THAT(Set->GetConfiguration("Debug")->GetPropertyNames(), ElementsAre(Define));
}

TEST(ConditionParser, SaysWhereAConditionGoesWrong) {
    // Positions count from zero and tell where reading failed. In 'a'='b' the second equals sign
    // is missing at 4, and in 'a'=='open the unclosed text begins at 6.
    const std::pair<const char*, int> cases[] = {{"'a'='b'", 4},      {"$(Config)", 0}, {"'a'=='open", 6},
                                                 {"'a' also 'b'", 4}, {"'$(a'", 3},     {"'$a'", 2}};
    for (const auto& [condition, position] : cases) {
        TConditionParser parser(condition);
        // The fault may lie behind tokens that are fine, so the condition is read to its end.
        auto readAll = [&] {
            while (parser.NextToken() != TConditionParser::TTokenKind::End) {
            }
        };
        EXPECT_THAT(readAll,
                    testing::ThrowsMessage<EInvalidCondition>(HasSubstr("position " + std::to_string(position))));
    }
}

}  // namespace
}  // namespace tavrin
