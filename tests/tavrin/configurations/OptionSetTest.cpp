/*
 * Exercises option sets, files of options that configurations refer to and that projects can
 * share. Make writes such a file and hands back the open set; a test adds it to a configuration
 * and looks at the values that result, often after saving and reopening the project. A reference
 * takes its place between the configuration's own values and the inherited ones. Further tests
 * cover sets that are missing, cancelled edits, the choice of a personality, and changes to the
 * text in an editor that must reach the set in use.
 */
#include <QComboBox>

#include "Configurations.h"
#include "base/Scope.h"
#include "msbuild/Project.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/configurations/OptionSetModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/project-manager/config-manager/ConfigOperations.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/PersonalityTraits.h"

namespace tavrin {
namespace {

using testing::HasSubstr;
using testing::Not;

struct OptionSets : TConfigurationTest {
    // Saved before it is returned, so the file exists when a project that refers to it is
    // reopened.
    Ref<IOptionSet> Make(std::string_view name, std::string_view define) {
        auto optionSet = OpenNamedOptionSet(Folder / name, false, false);
        optionSet->SetValue(Define, define);
        optionSet->SaveToFile();
        return optionSet;
    }
};

TEST_F(OptionSets, AreImportedInOrderAndSharedByFile) {
    auto release = Set->AddConfiguration("Release", Base);
    Base->SetValue(Define, "ALL");
    release->AddReference(Make("a.optset", "A"));
    // Quote and semicolon have a meaning in msbuild conditions and lists, so this name shows
    // whether the reference survives being written and read.
    release->AddReference(Make("it's;b.optset", "B"), 1);  // Dropped below the last.
    Set->SetActiveConfiguration("Release");
    // Let go because reopening replaces the set that this configuration belongs to.
    release = nullptr;
    const std::string text = SaveAndReopen();
    EXPECT_EQ(SaveAndReopen(), text);

    release = Set->GetActiveConfiguration();
    // Of two references the later one is stronger, so its value comes first: B before A, and the
    // inherited ALL last.
    EXPECT_EQ(release->GetValue(Define), "B;A;ALL");
    EXPECT_EQ(OptionSetsText(*Set), " a (Release); it's;b (Release)");  // The configuration manager's cell.
    EXPECT_EQ(msbuild::TProject(text, Module->GetFileName()).Expand("$(ORMIC_Define)"), "B;A;ALL;");
    auto a = OpenNamedOptionSet(Folder / "a.optset", false, true);
    // Opening the file again gives the object that the configuration already refers to, so a
    // change made through one is seen by the other.
    EXPECT_EQ(a, release->GetReferences().front());
    // A set that is already referred to is moved and not added twice, and a position past the end
    // means the last. The order becomes b, a, and the value A;B;ALL.
    release->AddReference(a, 9);
    EXPECT_EQ(release->GetValue(Define), "A;B;ALL");
    release->RemoveReference(a, false);
    EXPECT_THAT(SaveAndReopen(), Not(HasSubstr("a.optset")));
}

TEST_F(OptionSets, TakeNoDefaultsAndCanBeOverriddenFromBelow) {
    auto optionSet = Make("a.optset", "");
    // A configuration would answer with the default here. A set has nothing to inherit, so it must
    // also keep a value equal to the default, as the true below.
    EXPECT_EQ(optionSet->GetValue(Optimize), "");
    optionSet->SetBoolean(Optimize, true);
    EXPECT_TRUE(optionSet->HasValue(Optimize));

    optionSet->SetBoolean(Optimize, false);
    Base->AddReference(optionSet);
    auto release = Set->AddConfiguration("Release", Base);
    EXPECT_FALSE(release->GetBoolean(Optimize));
    // True is the default, but Release inherits false from the set below it. The comparison has to
    // be with the inherited value, or this override would be thrown away.
    release->SetBoolean(Optimize, true);
    EXPECT_TRUE(release->GetBoolean(Optimize));
}

TEST_F(OptionSets, ThatAreGoneAreReportedAndDropped) {
    Base->AddReference(Make("a.optset", "A"));
    DeleteFile(Folder / "a.optset");
    std::string message;
    // Has to be prepared first, as the message comes up while SaveAndReopen opens the project.
    AnswerNextMessage("OKButton", &message);
    SaveAndReopen();
    EXPECT_THAT(message, HasSubstr("Option set \"a.optset\" cannot be loaded"));
    // The reference was dropped on loading, so the next save no longer writes it.
    EXPECT_THAT(SaveAndReopen(), Not(HasSubstr("a.optset")));
}

TEST_F(OptionSets, ForgetACancelledEdit) {
    auto optionSet = As<TNamedOptionSet>(Make("a.optset", "A"));
    Base->AddReference(optionSet);
    for (bool accept : {false, true}) {
        // Cleared in both rounds, so that the flag checked below can only come from this edit.
        Project->SetProjectState({});
        optionSet->Edit([&] {
            optionSet->SetValue(Define, "EDITED");
            // Answering false takes the edit back: value, file and project state must all be as
            // before. Answering true saves the file and marks the project as changed since its
            // last compile.
            return accept;
        });
        EXPECT_EQ(Base->GetValue(Define), accept ? "EDITED" : "A");
        EXPECT_EQ(ContainsStr(ReadFile(Folder / "a.optset"), "EDITED"), accept);
        EXPECT_EQ(Project->GetProjectState().Has(TProjectState::ModSinceCompile), accept);
    }
}

TEST_F(OptionSets, AreMadeByThePersonalityThatTheUserChooses) {
    // One object serves as all three traits of a personality. Creating projects is not needed
    // here, so those methods answer null.
    struct TTraits : IOptionSetTrait, IActivePersonalityIconTrait, IProjectCreationTrait {
        explicit TTraits(std::string name) : Name(std::move(name)) {}
        Ref<IOptionSet> CreateOptionSet(std::string_view file, bool load) override {
            return New<TNamedOptionSet>(file, Name, load);
        }
        std::string GetIconName() override { return "code-context"; }
        std::string GetDisplayName() override { return Name; }
        TDocModule* CreateProjectModule(const Ref<IInterface>&, std::string_view, const Ref<IXMLDocument>&) override {
            return nullptr;
        }
        TDocModule* LoadProjectModule(std::string_view, std::string_view, std::string_view,
                                      const Ref<IXMLDocument>&) override {
            return nullptr;
        }
        std::string Name;
    };
    for (const char* name : {"First", "Second"}) {
        auto traits = New<TTraits>(name);
        PersonalityServices()->AddPersonalityTrait<IOptionSetTrait>(name, traits);
        PersonalityServices()->AddPersonalityTrait<IActivePersonalityIconTrait>(name, traits);
        PersonalityServices()->AddPersonalityTrait<IProjectCreationTrait>(name, traits);
    }
    OnNextDialog([](QWidget& dialog) {
        // The second entry, which matches the order in which the personalities were added above.
        dialog.findChild<QComboBox*>()->setCurrentIndex(1);
        ClickButton(dialog, "OKButton");
    });
    EXPECT_EQ(NewOptionSet("", "", true)->GetPersonality(), "Second");
    // The dialog is left without a choice, so no set is made and the answer is false.
    OnNextDialog([](QWidget&) {});
    EXPECT_FALSE(SaveConfigurationToOptionSet(*Base, ""));
}

TEST_F(OptionSets, FollowTheirTextInTheEditor) {
    InitEditorBuffers();
    InitEditViews();
    InitSourceModule();
    InitOptionSetModule();
    // Its handler joins every option set opened after: a run of the test again would meet it twice.
    const TFinally done(DoneOptionSetModule);
    const std::string file = Folder / "a.optset";
    Base->AddReference(Make("a.optset", "OLD"));
    Set->SetActiveConfiguration(Set->AddConfiguration("Debug", Base)->GetName());
    // Changed on disk only; the open set still has OLD. Saving the module must bring the new text
    // into the set that Base refers to, without the project being reopened.
    WriteFile(file, ReplaceStr(ReadFile(file), "OLD", "TYPED"));
    auto* module = NewModule<TSourceModule>(file, "", true);
    module->Save(false, true);
    EXPECT_EQ(Base->GetValue(Define), "TYPED");

    // Text that is no longer valid XML leaves the set unusable, which the next compile has to deal
    // with.
    WriteFile(file, "<Project");
    module->ReloadFile();
    // Sends the event that precedes a compile and answers whether a handler has objected.
    auto prevented = [&](TCompileType type) {
        bool prevent = false;
        Service<ICompileEvents>()->EvBeforeCompile.Send(Project, type, prevent);
        return prevent;
    };
    AnswerNextMessage("NoButton");
    // Compiling for Kibitz goes ahead without asking, so the prepared No is still there for the
    // normal compile, which it prevents.
    EXPECT_FALSE(prevented(TCompileType::Kibitz));
    EXPECT_TRUE(prevented(TCompileType::Normal));
    AnswerNextMessage("YesButton");
    // With Yes the compile goes on, and the reference to the broken set is dropped from Base.
    EXPECT_FALSE(prevented(TCompileType::Normal));
    EXPECT_FALSE(Base->HasOptionSets());
}

}  // namespace
}  // namespace tavrin
