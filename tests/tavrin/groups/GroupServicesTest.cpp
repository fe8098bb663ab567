/*
 * Tests the services around a project group: default options, finding files, choosing the active
 * project, the log of transactions, and creation through the plugin interfaces. The tests share
 * one fixture and fill its main group by opening projects, and in several of them the project that
 * is active decides the result. Where something has to survive on disk, the test saves it, loads
 * it afresh and compares. The plugin side is played by small local types that record what the
 * services hand them.
 */
#include "base/Scope.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/Creators.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/ModuleServices.h"
#include "tavrin/projects/files/TransactionList.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/groups/GroupServices.h"
#include "tavrin/projects/modules/ModuleCreation.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tavrin/services/modules/Creators.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Services = TGroupTest;

TEST_F(Services, DefaultOptionsKeepTheirTypesOnceSaved) {
    // The number 12 and the text "12" are spelled alike, so a store that kept only the text would
    // blur them.
    const std::pair<const char*, TVariant> options[] = {{"Flag", true}, {"Number", 12}, {"Text", "12"}};
    auto stored = DefaultProject->GetPersonalityDefaultOptions(sDefaultPersonality);
    for (const auto& [name, value] : options)
        stored->SetOption(name, value);
    // Nothing is on disk before Save, so a fresh load answers an empty text for the flag, not
    // false.
    EXPECT_EQ(LoadDefaultProject()->GetProjectOptions()->GetOption("Flag"), TVariant(""));
    stored->Save();
    for (const auto& [name, value] : options)
        EXPECT_EQ(LoadDefaultProject()->GetProjectOptions()->GetOption(name), value) << name;
}

TEST_F(Services, DamagedDefaultOptionsAreReportedAndKept) {
    WriteFile(fnAppDataDir() + "DefProject.orvoproj", "<broken");
    // Declared before the guard below and so destroyed after it: the reports that the guard still
    // lets through write into this string.
    std::string message;
    auto previous = SetErrorReporter([&](const std::exception& error) { message = error.what(); });
    // What the save reports from its writer comes back here, not to a later test, once the reporter has gone.
    const TFinally restored([&] {
        // The order matters: the writer has to finish before its posted reports can be run, and
        // they have to run before the earlier reporter is put back.
        FinishWritesAside();
        ProcessPostedCalls();
        SetErrorReporter(std::move(previous));
    });
    LoadDefaultProject()->GetProjectOptions()->Save();
    EXPECT_THAT(message, testing::HasSubstr("cannot be read"));
    // Two names match because the damaged file is kept beside the one that the save writes.
    EXPECT_EQ(ListDirectory(fnAppDataDir(), "DefProject*").size(), 2u);
}

TEST_F(Services, AReportedFileIsFoundBesideTheActiveProjectThenInTheLists) {
    auto* app = static_cast<TEmptyProject*>(OpenProject("App"));
    auto* lib = static_cast<TEmptyProject*>(OpenProject("lib/Lib"));
    app->Files = {"/app/x.pas", "/app/y.pas"};
    lib->Files = {"/lib/x.pas"};
    WriteFile(Folder / "lib/near.pas", "");
    MainProjectGroup().ActivateProject(lib);
    // Lib is active, and near.pas lies beside it on disk without being in either list. The lists
    // are matched by file name alone, so src/x.pas finds /lib/x.pas although the folders differ. A
    // name found nowhere, like an empty one, gives an empty result.
    const std::pair<const char*, std::string> cases[] = {
        {"near.pas", Folder / "lib/near.pas"},
        {"src/x.pas", "/lib/x.pas"},  // the active project's list comes first
        {"y.pas", "/app/y.pas"},
        {"none.pas", ""},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(FindFileName(name), expected) << name;
}

TEST_F(Services, TheProjectOfADebuggedProgramBecomesActive) {
    TBaseProject *a = OpenProject("A"), *b = OpenProject("B");
    auto* c = static_cast<TEmptyProject*>(OpenProject("C"));
    // C is known only by its target and A only by process 7, while B has neither, so each result
    // shows which of the two made the match.
    c->Target = "/out/c";
    a->Target().Processes().AddProcessId(7);
    // The rows have to stay in this order, since each starts from the project that the one before
    // left active. The first and the last pass the same arguments, yet the first goes from B to C
    // and the last stays at A.
    const struct {
        int ProcessId;
        const char *Executable, *Active;
    } steps[] = {
        {7, "/out/c", "C"},      // the target wins over a project that only knows the process
        {8, "/out/none", "C"},   // nobody's
        {7, "/out/none", "A"},
        {7, "/out/c", "A"},      // the active project keeps a process that it knows
    };
    MainProjectGroup().ActivateProject(b);
    for (const auto& [processId, executable, active] : steps) {
        ActivateProjectOfProcess(processId, executable);
        EXPECT_EQ(Active(), active) << processId << " " << executable;
    }
}

TEST_F(Services, TransactionsAreKeptInTheLocalFile) {
    TBaseProject* project = OpenProject("App");
    project->RenameModule(Folder / "a.pas", Folder / "b.pas", "b");
    project->RenameModule(Folder / "b.pas", Folder / "c.pas", "c");
    const TStrings log = project->Transactions().List().GetItems();
    ASSERT_EQ(log.size(), 2u);
    // Closing everything makes the next open read the log from disk instead of finding the project
    // still in memory.
    CloseAllDocuments();
    project = dynamic_cast<TBaseProject*>(CallDefaultOpenProc(Folder / "App.tproj", false));
    // Read back, a line keeps its milliseconds after the time's own, as the stored form has it.
    constexpr size_t SecondsEnd = std::string_view("2010/05/04 10:11:12").size();
    TStrings reread;
    for (const std::string& line : log)
        reread.push_back(line.substr(0, SecondsEnd) + ".000" + line.substr(SecondsEnd));
    EXPECT_EQ(project->Transactions().List().GetItems(), reread);
}

// Makes an empty project named after the creator's source and keeps the text of that source, so a
// test can see what the creator was asked to write. Loading is not supported and answers null.
struct TEmptyProjectTrait : IProjectCreationTrait {
    TDocModule* CreateProjectModule(const Ref<IInterface>& creator, std::string_view,
                                    const Ref<IXMLDocument>&) override {
        auto source = As<IProjectCreator>(creator)->GetSource();
        Source = FileToString(source);
        return NewModule<TEmptyProject>(TProjectOrigin{.FileName = source->GetName()});
    }
    TDocModule* LoadProjectModule(std::string_view, std::string_view, std::string_view,
                                  const Ref<IXMLDocument>&) override {
        return nullptr;
    }
    std::string Source;
};

// One object serves as project creator, module creator and source file. NewProjectSource stores
// the name and returns the object itself, and GetSource builds its text from that name, so it has
// to be called second: with "Made" it gives "program Made".
struct TPluginProjectCreator : IOTAProjectCreator, IOTAModuleCreator, IOTAFile {
    std::string GetFileName() override { return StartupDir + "Made.tproj"; }
    std::string GetProjectPersonality() override { return "Test.Personality"; }
    Ref<IOTAModule> GetOwner() override { return Owner; }
    Ref<IOTAFile> NewProjectSource(std::string_view name) override {
        Name = name;
        return this;
    }
    std::string GetSource() override { return "program " + Name; }

    Ref<IOTAModule> Owner;
    std::string Name;
};

TEST_F(Services, PluginsCreateGroupsAndProjects) {
    auto trait = New<TEmptyProjectTrait>();
    PersonalityServices()->AddPersonalityTrait<IProjectCreationTrait>("Test.Personality", trait);
    auto modules = Service<IOTAModuleServices>();
    // A bare creator that describes neither a module nor a project is refused.
    EXPECT_THROW(modules->CreateModule(New<IOTACreator>()), EOTAException);

    auto creator = New<TPluginProjectCreator>();
    creator->Owner = OpenProject("App")->GetProjectIntf();
    // The owner is a project here, which is not accepted; with the group created below as owner
    // the same creator succeeds.
    EXPECT_THROW(modules->CreateModule(creator), EOTAException);

    creator->Owner = modules->CreateModule(New<IOTAProjectGroupCreator>());
    EXPECT_EQ(creator->Owner, modules->GetMainProjectGroup());
    EXPECT_EQ(modules->CreateModule(creator), modules->GetActiveProject());
    // Only Made is listed: App, opened before the new group was created, is not in it.
    EXPECT_THAT(Order(), ElementsAre("Made"));
    EXPECT_EQ(trait->Source, "program Made");
}

TEST_F(Services, PluginsRegisterFactoriesForTheModulesThatCreatorsDescribe) {
    /// Answers a module that the test chose, for creators of units.
    struct TFactory : IDocModuleFactory {
        explicit TFactory(TDocModule* made) : Made(made) {}
        bool CanCreateModule(const Ref<IOTACreator>& creator, TDocModule* owner) override {
            // Recorded before the answer, so a refused question would be listed too and an empty
            // list proves that the factory was never asked.
            Owners.push_back(owner);
            return creator->GetCreatorType() == "Unit";
        }
        // Hands back a project that is already open, so the module returned tells which factory
        // was used.
        TDocModule* CreateModule(Ref<ISourceCreator>, TDocModule*) override { return Made; }
        TDocModule* Made;
        std::vector<TDocModule*> Owners;
    };
    struct TUnitCreator : IOTAModuleCreator {
        std::string GetCreatorType() override { return "Unit"; }
    };
    TBaseProject* app = OpenProject("App");
    TBaseProject* first = OpenProject("First");
    TBaseProject* second = OpenProject("Second");
    MainProjectGroup().ActivateProject(app);
    const auto factories = Service<IDocModuleFactoryManager>();
    ASSERT_TRUE(factories);
    auto a = New<TFactory>(first);
    auto b = New<TFactory>(second);
    EXPECT_EQ(factories->RegisterDocModuleFactory(a), 0);
    EXPECT_EQ(factories->RegisterDocModuleFactory(b), 1);

    const auto modules = Service<IOTAModuleServices>();
    EXPECT_EQ(modules->CreateModule(New<TUnitCreator>()), Supports<IOTAModule>(first));
    EXPECT_THAT(a->Owners, ElementsAre(app)) << "the active project owns a unit without an owner";
    EXPECT_TRUE(b->Owners.empty()) << "the first factory that can create it does";

    factories->UnregisterDocModuleFactory(0);
    // No factory has index 7, and removing it is ignored.
    factories->UnregisterDocModuleFactory(7);
    EXPECT_EQ(modules->CreateModule(New<TUnitCreator>()), Supports<IOTAModule>(second));
    // Still one entry: once unregistered, the first factory is not even asked.
    EXPECT_EQ(a->Owners.size(), 1U);
    EXPECT_EQ(factories->RegisterDocModuleFactory(a), 2) << "a removed index is not handed out again";
}

/// The environment options' save leaves the open projects' files as they are: a user's comment, and a change not yet
/// saved, stay in what the next save writes.
TEST_F(Services, SavingTheEnvironmentOptionsLeavesTheOpenProjectsAlone) {
    const std::string fileName = WriteProject("App");
    // The note goes into the file before the project is opened, so it is part of what the project
    // reads and must write back.
    WriteFile(fileName, ReplaceStr(ReadFile(fileName), "</Project>", "<!-- the user's note --></Project>"));
    TBaseProject* project = dynamic_cast<TBaseProject*>(CallDefaultOpenProc(fileName, false));
    ASSERT_TRUE(project);
    const auto file = project->GetMSProjectFile();
    file->SetGlobalProperty("Pending", "yes");
    EndEnvFileSave(BeginEnvFileSave());
    // The pending property must neither be written nor lose its modified mark through the options'
    // save; the project's own save below then writes it.
    EXPECT_TRUE(file->GetModified());
    file->SaveToFile(fileName);
    EXPECT_THAT(ReadFile(fileName), testing::AllOf(HasSubstr("<!-- the user's note -->"), HasSubstr(">yes<")));
}

TEST_F(Services, ActionsOnFilesThatAreNotOpen) {
    auto actions = Service<IOTAActionServices>();
    // With nothing open under that name, saving and closing count as done, while a reload has
    // nothing to act on and answers false.
    EXPECT_TRUE(actions->SaveFile("/none") && actions->CloseFile("/none"));
    EXPECT_FALSE(actions->ReloadFile("/none"));

    // Without a unit on disk the form's own name comes back; once Form.pas exists beside it, the
    // unit's name does.
    EXPECT_EQ(UnitOfFormFile(Folder / "Form.sfm"), Folder / "Form.sfm");
    WriteFile(Folder / "Form.pas", "");
    EXPECT_EQ(UnitOfFormFile(Folder / "Form.sfm"), Folder / "Form.pas");

    // The operands run from left to right, so A is opened before B, and the order checked next
    // relies on that.
    EXPECT_TRUE(actions->OpenProject(WriteProject("A"), true) && actions->OpenProject(WriteProject("B"), false));
    EXPECT_THAT(Order(), ElementsAre("A", "B"));
}

}  // namespace
}  // namespace tavrin
