/*
 * Checks what describes options instead of holding their values: the task files that declare them,
 * the platforms they apply to, and beside these the output names of platforms and the expansion of
 * macros. The fixture has registered the ORMIC task, so counts of tasks begin at one. Most tests
 * write a small task file, register it at once or on demand, and then ask the option manager for
 * its options. Faults in such a file go to the error reporter, which a test replaces for the call
 * in question and puts back afterwards.
 */
#include "Configurations.h"
#include "base/Environment.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/build/macros/IDEMacros.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

using testing::HasSubstr;
using Metadata = TConfigurationTest;

TEST_F(Metadata, HasUsableDefaultsAndSaysWhatHasNoEffect) {
    for (const char* file : {"qrcc32task", "commonoptionstask"})
        Options().RegisterTask(New<TMSBuildTask>(Concat({"Quorvel.Build.Tasks.Shared.", file, ".xml"})));
    for (const char* name : {"ORMIC", "QRCC", "CommonOptions"})
        for (const auto& option : CollectOptions(*Options().GetTask(name))) {
            // Looking the name up must lead back to the same object. If two tasks declared the
            // same name, one of them would get the other's option here.
            EXPECT_EQ(Options().GetOption(option->Name()), option) << option->Name() << " is there twice";
            if (auto values = Supports<IOTAEnumerationArgument>(option->Argument()))
                EXPECT_NE(values->ValueDescription(option->DefaultValue()), "") << option->Name();
        }

    // The option is found by its switch here, and further down the same object is found by its
    // name.
    auto warnings = Options().GetTask("ORMIC")->FindOption("-vw-");
    EXPECT_EQ(warnings->Children().size(), 73u);
    EXPECT_EQ(warnings->Children().front()->Parent(), warnings);
    EXPECT_THAT(Options().GetOption("ORMIC_GARBAGE")->LongDescription(), HasSubstr("no effect here"));
    // A task name that is taken is refused by an exception, and the options registered first stay
    // in force.
    EXPECT_THROW(Options().RegisterTask(New<TMSBuildTask>("Quorvel.Build.Tasks.Sarvik.ormictask.xml")), Exception);
    EXPECT_EQ(Options().GetOption("ORMIC_Warnings"), warnings);
    Options().UnregisterTask(Options().GetTask("ORMIC"));
    EXPECT_FALSE(Options().OptionExists("ORMIC_GARBAGE"));
}

TEST_F(Metadata, ThatIsFaultyIsReportedAndLeavesNoOptions) {
    // The good option stands before the faulty one, so it has been met by the time reading fails.
    // It must still not be left behind.
    WriteFile(Folder / "bad.xml", "<Task Name='T'><Option Name='Good'/><Option Name='Bad' Type='Nonsense'/></Task>");
    std::string reported;
    auto usual = SetErrorReporter([&](const std::exception& error) { reported = error.what(); });
    Options().RegisterTask(New<TMSBuildTask>(Folder / "bad.xml"));
    // The replacement refers to a local variable, so the usual reporter has to be back before the
    // test ends.
    SetErrorReporter(usual);
    EXPECT_THAT(reported, HasSubstr("Nonsense"));
    EXPECT_FALSE(Options().OptionExists("Good"));
}

TEST_F(Metadata, OnDemandIsReadWhenFirstAskedFor) {
    WriteFile(Folder / "late.xml", "<Task Name='Late'><Option Name='Early'/></Task>");
    Options().RegisterTaskOnDemand(New<TMSBuildTask>(Folder / "late.xml"),
                                   [](const std::string&) { return Ref<IInterface>(); });
    // Announcing the same file twice is refused at once and does not wait for the first question.
    EXPECT_THROW(Options().RegisterTaskOnDemand(New<TMSBuildTask>(Folder / "late.xml")), Exception);
    EXPECT_FALSE(Options().HostObjects().contains("Late"));

    // Read as it is when asked for, not as it was when registered.
    WriteFile(Folder / "late.xml", "<Task Name='Late'><Option Name='Late_Option'/></Task>");
    // Asking for an unknown name makes the manager read what is pending. It finds the second text,
    // so Early does not exist.
    EXPECT_FALSE(Options().OptionExists("Early"));
    EXPECT_EQ(Options().GetOption("Late_Option")->TaskName(), "Late");
    EXPECT_TRUE(Options().HostObjects().contains("Late"));
    // ORMIC from the fixture and Late.
    EXPECT_EQ(Options().AllTasks().size(), 2u);
}

TEST_F(Metadata, OnDemandReadAsideIsKeptUntilFirstAskedFor) {
    NeedApplication();
    WriteFile(Folder / "aside.xml",
              "<Task Name='Aside'><Option Name='Read'/><Group Name='G'><Option Name='In'/></Group></Task>");
    WriteFile(Folder / "bad.xml",
              "<Task Name='Bad'><Option Name='Good'/><Option Name='Worse' Type='Nonsense'/></Task>");
    Options().RegisterTaskOnDemand(New<TMSBuildTask>(Folder / "aside.xml"),
                                   [](const std::string&) { return Ref<IInterface>(); });
    Options().RegisterTaskOnDemand(New<TMSBuildTask>(Folder / "bad.xml"));
    bool done = false;
    Options().ReadPendingTasksAside([&] { done = true; });
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    // Nothing is registered until asked for, and then what was read aside is made.
    EXPECT_FALSE(Options().HostObjects().contains("Aside"));
    // Changed after reading aside has ended. Read must exist and Later must not, which shows that
    // the text read earlier is used and the file is not opened again.
    WriteFile(Folder / "aside.xml", "<Task Name='Aside'><Option Name='Later'/></Task>");
    std::string reported;
    auto usual = SetErrorReporter([&](const std::exception& error) { reported = error.what(); });
    // One question makes both pending tasks, so the fault in bad.xml arrives during this call
    // although the option asked for is in the other file.
    EXPECT_TRUE(Options().OptionExists("Read"));
    SetErrorReporter(usual);
    EXPECT_FALSE(Options().OptionExists("Later"));
    EXPECT_EQ(Options().GetOption("In")->GroupName(), "G");
    // The group lends its name to its options but is not found by GetGroup. Collecting the task's
    // options looks into it, which gives two: Read and In.
    EXPECT_EQ(Options().GetGroup("G"), nullptr);
    EXPECT_EQ(CollectOptions(*Options().GetTask("Aside")).size(), 2u);
    EXPECT_TRUE(Options().HostObjects().contains("Aside"));
    // The faulty one tells of its fault as it would have told of it read then.
    EXPECT_THAT(reported, HasSubstr("Nonsense"));
    EXPECT_FALSE(Options().OptionExists("Good"));
}

TEST_F(Metadata, OnDemandAskedForBeforeItsFileIsHandedOverReadsItThen) {
    NeedApplication();
    WriteFile(Folder / "soon.xml", "<Task Name='Soon'><Option Name='First'/></Task>");
    Options().RegisterTaskOnDemand(New<TMSBuildTask>(Folder / "soon.xml"));
    bool done = false, alsoDone = false;
    Options().ReadPendingTasksAside([&] { done = true; });
    // A second one while the first reads ends with it.
    Options().ReadPendingTasksAside([&] { alsoDone = done; });
    WriteFile(Folder / "soon.xml", "<Task Name='Soon'><Option Name='Second'/></Task>");
    // The question does not wait for the reading aside. It takes the file as it is now, and the
    // result that comes in later must neither add First nor register the task twice.
    EXPECT_TRUE(Options().OptionExists("Second"));
    ASSERT_TRUE(WaitUntil([&] { return alsoDone; }));
    EXPECT_FALSE(Options().OptionExists("First"));
    EXPECT_EQ(Options().AllTasks().size(), 2u);

    // With nothing to read it answers all the same.
    done = false;
    Options().ReadPendingTasksAside([&] { done = true; });
    EXPECT_TRUE(WaitUntil([&] { return done; }));
}

TEST_F(Metadata, OnDemandWhoseNameIsTakenIsReportedAndLeavesNoOptions) {
    // The name stands inside the file, so the clash cannot be seen on registering. It comes out at
    // the first question and is then reported, not thrown.
    WriteFile(Folder / "again.xml", "<Task Name='ORMIC'><Option Name='Extra'/></Task>");
    Options().RegisterTaskOnDemand(New<TMSBuildTask>(Folder / "again.xml"));
    std::string reported;
    auto usual = SetErrorReporter([&](const std::exception& error) { reported = error.what(); });
    const bool exists = Options().OptionExists("Extra");
    SetErrorReporter(usual);
    EXPECT_FALSE(exists);
    EXPECT_THAT(reported, HasSubstr("already registered"));
    EXPECT_EQ(Options().AllTasks().size(), 1u);
    EXPECT_TRUE(Options().OptionExists("ORMIC_Warnings"));
}

TEST_F(Metadata, AppliesOnlyWhereOptionAndTaskAllowThePlatform) {
    // Both lists have to allow a platform. The task names OSX32 and Linux32, the option Win32 and
    // OSX32, which leaves OSX32.
    WriteFile(Folder / "t.xml",
              "<Task Name='T' Platforms='OSX32;Linux32'><Option Name='O' Platforms='Win32;OSX32'/></Task>");
    Options().RegisterTask(New<TMSBuildTask>(Folder / "t.xml"));
    auto option = Options().GetOption("O");
    for (const std::string& platform : PlatformManager().AllPlatforms())
        EXPECT_EQ(option->SupportsPlatform(platform, nullptr), platform == cOSX32Platform);
    // Without a platform and a project nothing restricts the option. With a project its platforms
    // decide, and OSX32 is not among them.
    EXPECT_TRUE(option->SupportsPlatform("", nullptr));
    EXPECT_FALSE(option->SupportsPlatform("", Project));
    EXPECT_EQ(Options().FilterTasks(As<IOTAProject>(Project), "").size(), 1u);
}

using Platforms = TConfigurationTest;

TEST_F(Platforms, NameTheirOutputs) {
    // Display names, kinds of output and extensions are all found regardless of case.
    auto local = PlatformManager().GetPlatformFromDisplayName("linux64");
    EXPECT_EQ(local->GetOutputExtension("package"), ".qpl");
    EXPECT_EQ(local->GetOutputExtension("Library"), ".so");
    EXPECT_EQ(local->GetFileType("A.SO"), TOTAFileType::SharedLibrary);
    EXPECT_EQ(local->GetFileExtension(TOTAFileType::None), "");
    EXPECT_EQ(FileExtension(TOTAFileType::Executable, "Amiga"), "");
    EXPECT_EQ(FileExtension(TOTAFileType::Executable, cWin32Platform), ".exe");
    // An empty answer does not mean an unknown platform: Linux programs have no extension, and
    // Amiga gives the same.
    EXPECT_EQ(FileExtension(TOTAFileType::Executable, cLinux32Platform), "");
    EXPECT_TRUE(PlatformManager().AvailablePlatforms(sSarvikPersonality).empty());
}

using Macros = TConfigurationTest;

TEST_F(Macros, ExpandOnceAndThenAskTheEnvironment) {
    struct TListener : IMacroExpansionListener {
        std::optional<std::string> MacroExpanding(const TIDEMacro& macro, TCustomFileEntry*, ICustomProject*) override {
            // Only Config is answered. An empty optional leaves the macro to be expanded in the
            // usual way.
            return macro.Name == "Config" ? std::optional("Debug") : std::nullopt;
        }
    };
    InitIDEMacros();
    TFinally done(DoneIDEMacros);
    TIDEMacros& macros = *Service<TIDEMacros>();
    macros.AddListener(New<TListener>());
    // Belongs to another personality and has no value. It must not hide the project's name, which
    // the second case expects as App.
    macros.Add(std::make_unique<TIDEMacro>("PROJECTNAME", "", "Other.Personality"));
    Base->SetValue("Defines", "A;B");
    SetEnvironmentVariable("FROM_OUTSIDE", "env");
    const std::pair<const char*, std::string> cases[] = {
        {"a$$b$", "a$b$"},
        {"$(PROJECTNAME) $projectext)", "App .tproj"},
        {"$(INPUTDIR)", Folder.Path() + "/"},
        {"$(OUTPUTDIR)$(Config)/$(OUTPUTFILENAME)", "/out/Debug/App.exe"},
        {"$(DEFINES)$(LOCALCOMMAND)$(SAVE)$(FROM_OUTSIDE)", "A;Benv"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(macros.ExpandMacros("", text, Project.Get()), expected);
    EXPECT_EQ(macros.ExpandMacros("", "$(OUTPUTPATH)", nullptr), "");
    EXPECT_THROW(macros.ExpandMacros("", "$(PROJECTNAME", nullptr), Exception);
}

}  // namespace
}  // namespace tavrin
