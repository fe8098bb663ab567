/*
 * Drives a real source module and its Pascal handler against a fake designer, so that what happens
 * to the form shows up in the source text and the other way round. A test opens Unit1 from files
 * in a temporary folder, or makes a unit through a creator, then acts on the designer's last root
 * or on the handler and compares the module's text. The fixture registers updaters and designers
 * before a module opens and takes them away after the modules are done. Where a message is
 * expected, its answer must be queued before the call that shows it, since that call only returns
 * once the message is answered.
 */
#include "base/Format.h"
#include "pellam/packages/modules/HandlerNotifiers.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/personality/registration/PasUpdaters.h"
#include "plugin-api/EventInfo.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/services/modules/Creators.h"
#include "tests/support/DesignFakes.h"
#include "tests/pellam/modules/FormUnit.h"
#include "tests/tavrin/documents/Documents.h"

namespace pellam {
namespace {

using fake::TDesigners;
using fake::TFormDesigner;

using testing_modules::UnitText;

// Describes an event with a single parameter. CreateMethod builds the method's heading from these
// answers, here "(Sender: TObject)", and compares them with a method that already exists.
struct TNotifyEvent : IEventInfo {
    TMethodKind GetMethodKind() override { return TMethodKind::Procedure; }
    int GetParamCount() override { return 1; }
    std::string GetParamName(int) override { return "Sender"; }
    std::string GetParamType(int) override { return "TObject"; }
    TParamFlags GetParamFlags(int) override { return {}; }
    std::string GetResultType() override { return {}; }
};

// TForm2 descends from TForm1 and the unit uses Unit1, so a test that needs the ancestor resolved
// must open Unit1 with OpenUnit first.
constexpr std::string_view DescendantText = R"(unit Unit2;

interface

uses Classes, Forms, Unit1;

type
  TForm2 = class(TForm1)
  end;

var
  Form2: TForm2;

implementation

{$R *.sfm}

end.
)";

/// What File > New hands a new unit with a form.
struct TFormCreator : IModuleCreator {
    Ref<IFile> GetSource() override { return Source; }
    bool GetShowSource() override { return false; }
    bool GetIncludeInProject() override { return false; }
    std::string GetFormName() override { return Form; }
    std::string GetAncestorName() override { return Ancestor; }
    TStrings GetUnits() override { return Units; }

    // Filled in by CreateUnit before the creator is handed to NewModule; the getters just return
    // them.
    Ref<IFile> Source;
    std::string Form, Ancestor;
    TStrings Units;
};

class ModuleHandler : public TDocumentTest {
protected:
    // The designer must be registered and the list installed before a test opens a unit, or there
    // would be nothing to read its form.
    ModuleHandler() {
        InitEditorBuffers();
        InitEditViews();
        InitSourceModule();
        RegisterPascalUpdaters<TPascalUpdaters>();
        InitSarvikModule();
        Designers->Register(Designer);
        InstallDesigners(Designers);
    }
    // Runs back through the constructor's steps. The modules go first, while the designers, the
    // Sarvik module and the updaters that their handlers work with are still in place.
    ~ModuleHandler() override {
        DoneDocModules();
        InstallDesigners(nullptr);
        DoneSarvikModule();
        UnRegisterPascalUpdaters(TInterfaceId::Of<TPascalUpdaters>());
    }

    // Writes the form file even when the text names no form resource, so that a test can tell
    // whether the source or the mere presence of the file decides. The names are fixed: a second
    // call in one test would overwrite the first unit's files.
    TSourceModule* OpenUnit(std::string_view text = UnitText, std::string_view form = "Form1") {
        WriteFile(Folder / "Unit1.pas", text);
        WriteFile(Folder / "Unit1.sfm", form);
        return NewModule<TSourceModule>(Folder / "Unit1.pas", "", true);
    }

    // Makes the unit from a creator instead of from files, so the designer is asked to create a
    // root and not to load one. The form and ancestor names must agree with those in the text,
    // because the creator's names and the source are given separately.
    TSourceModule* CreateUnit(std::string_view name, std::string_view text, std::string form, std::string ancestor,
                              TStrings units = {}) {
        auto creator = New<TFormCreator>();
        creator->Source = StringToFile(Folder / name, std::string(text));
        creator->Form = std::move(form);
        creator->Ancestor = std::move(ancestor);
        creator->Units = std::move(units);
        return NewModule<TSourceModule>(creator, nullptr);
    }

    // Dereferences without a check, so the module must be one that has a Pascal handler. A plain
    // text file has none, which is why the test on kinds of files asks Supports itself.
    static TPascalCodeMgrModHandler& HandlerOf(TDocModule* module) {
        return *Supports<IGetPascalCodeMgrModHandler>(module)->GetModHandler();
    }

    static std::string TextOf(TSourceModule* module) { return module->GetMainSource()->GetText(); }

    // Kept apart from the list so that tests can set LoadError before opening a unit, and read
    // Loads, Creates and LastRoot afterwards.
    Ref<TFormDesigner> Designer = New<TFormDesigner>();
    Ref<TDesigners> Designers = New<TDesigners>();
};

TEST_F(ModuleHandler, OpensAUnitWithTheFormItsSourceNames) {
    TSourceModule* module = OpenUnit();
    auto& handler = HandlerOf(module);
    ASSERT_TRUE(handler.GetRoot());
    EXPECT_EQ(handler.GetRoot()->GetFileName(), Folder / "Unit1.sfm");
    EXPECT_EQ(handler.GetFormName(), "Form1");
    EXPECT_EQ(handler.GetFormClassName(), "TForm1");
    EXPECT_TRUE(module->HasForm());
    EXPECT_EQ(module->GetDefaultEditViewName(module->GetFileName()), FormDesignerViewName);
    EXPECT_FALSE(module->GetModified());
    // The form's name is matched without regard to case, and the form file's full path counts as a
    // name of the module too.
    EXPECT_TRUE(handler.ModuleIs("FORM1"));
    EXPECT_TRUE(handler.ModuleIs(Folder / "Unit1.sfm"));
    EXPECT_TRUE(Supports<IRoot>(module));
    EXPECT_TRUE(Supports<IFormUpdater>(module));

    module->Free();
    // LastRoot still holds a reference to the root, so its state can be read although the module
    // is gone.
    EXPECT_TRUE(Designer->LastRoot->Closed);
}

/// Counts what a plug-in's notifier is told.
struct TCountingNotifier : IOTANotifier {
    void Destroyed() override { ++Destroys; }
    int Destroys = 0;
};

TEST_F(ModuleHandler, TheFormIsOneOfTheModulesFilesForPlugins) {
    TSourceModule* module = OpenUnit();
    const auto files = Supports<IOTAModule>(module->GetModuleIntf());
    // The source and the form. The form is at index 1, and a unit without a form has a count of 1.
    ASSERT_EQ(files->GetModuleFileCount(), 2);
    const auto form = Supports<IOTAFormEditor>(files->GetModuleFileEditor(1));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetFileName(), Folder / "Unit1.sfm");
    EXPECT_EQ(form->GetModule(), files);
    ASSERT_TRUE(form->GetRootComponent());
    EXPECT_EQ(form->GetRootComponent()->GetName(), "Form1");
    EXPECT_FALSE(form->GetModified());
    EXPECT_TRUE(form->MarkModified());
    EXPECT_TRUE(form->GetModified());
    // Marking the form modified through the plug-in interface reaches the whole module.
    EXPECT_TRUE(module->GetModified());

    // The code is the current file until the form is the active view.
    EXPECT_FALSE(Supports<IOTAFormEditor>(files->GetCurrentEditor()));
    HandlerOf(module).Activate(true);
    // Converted to the base interface so that both sides of the comparison have the same type.
    EXPECT_EQ(files->GetCurrentEditor(), Ref<IOTAEditor>(form));

    const auto notifier = New<TCountingNotifier>();
    form->AddNotifier(notifier);
    module->SetIsModified(false);
    module->Free();
    EXPECT_EQ(notifier->Destroys, 1);
    // The plug-in still holds the form editor after the module is gone. It must then answer with
    // empty values and refuse the mark instead of reaching into the freed module.
    EXPECT_EQ(form->GetFileName(), "");
    EXPECT_FALSE(form->GetRootComponent());
    EXPECT_FALSE(form->MarkModified());
}

TEST_F(ModuleHandler, OpensAUnitWithoutAFormResourceAsText) {
    TSourceModule* module = OpenUnit(ReplaceStr(UnitText, "{$R *.sfm}", ""));
    EXPECT_FALSE(HandlerOf(module).GetRoot());
    EXPECT_FALSE(module->HasForm());
    EXPECT_EQ(module->GetDefaultEditViewName(module->GetFileName()), "");
    EXPECT_EQ(Supports<IOTAModule>(module->GetModuleIntf())->GetModuleFileCount(), 1);
    // Unit1.sfm is on disk all the same: without the resource line in the source the designer is
    // not even asked.
    EXPECT_EQ(Designer->Loads, 0);
}

TEST_F(ModuleHandler, OpensAsTextWhenTheDesignerCannotReadTheForm) {
    Designer->LoadError = "Class TWidget not found";
    std::string message;
    AnswerNextMessage("OKButton", &message);
    TSourceModule* module = OpenUnit();
    EXPECT_EQ(message, "Error creating form: Class TWidget not found.");
    EXPECT_EQ(Designer->Loads, 1);
    EXPECT_FALSE(module->GetModified());
    // The source still names a form resource, but only the first question looks there.
    EXPECT_TRUE(module->HasForm());
    EXPECT_FALSE(module->HasForm());
}

TEST_F(ModuleHandler, MakesTheFormOfANewUnitFromItsCreator) {
    TSourceModule* ancestor = OpenUnit();
    // Kept now because creating Unit2 replaces LastRoot with the new form's root.
    const auto ancestorRoot = Designer->LastRoot;
    TSourceModule* module = CreateUnit("Unit2.pas", DescendantText, "Form2", "Form1", {"StdCtrls"});
    auto& handler = HandlerOf(module);
    EXPECT_EQ(Designer->Creates, 1);
    // The one load is the ancestor's, from OpenUnit; the new form is created and never read from a
    // file.
    EXPECT_EQ(Designer->Loads, 1);
    ASSERT_TRUE(handler.GetRoot());
    EXPECT_EQ(handler.GetRoot()->GetFileName(), Folder / "Unit2.sfm");
    EXPECT_EQ(handler.GetFormName(), "Form2");
    EXPECT_EQ(handler.GetAncestorModule(), ancestor);
    EXPECT_THAT(TextOf(module), testing::HasSubstr("StdCtrls"));

    // A descendant follows its ancestor's new name.
    ancestorRoot->SetName("MainForm");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("TForm2 = class(TMainForm)"));
}

TEST_F(ModuleHandler, TheNotifierOfAHandlerThatEndsWithoutBeingDetachedLeavesItsModule) {
    TSourceModule* module = OpenUnit();
    int asked = 0;
    // Only the overwrite callback is set. The lambda counts by reference, so a call that came
    // after the notifiers' end would show up in the count.
    auto notifiers = std::make_unique<THandlerNotifiers>(THandlerNotifierCalls{.OverwriteFiles = [&](std::string_view) {
        ++asked;
        return TStrings{};
    }});
    notifiers->WatchModule(module);
    module->GetModuleIntf()->GetOverwriteFiles(Folder / "Other.pas");
    EXPECT_EQ(asked, 1);

    // Destroys the notifiers with no detaching call before it, so the destructor itself has to
    // take them off the module. The module lives on and is asked once more below.
    notifiers.reset();
    module->GetModuleIntf()->GetOverwriteFiles(Folder / "Other.pas");
    EXPECT_EQ(asked, 1) << "nothing calls what has gone";
}

TEST_F(ModuleHandler, RefusesAFormThatIsItsOwnAncestor) {
    std::string message;
    AnswerNextMessage("OKButton", &message);
    // Both the source, by class(TForm2), and the creator, by its ancestor name, make Form2 its own
    // ancestor.
    CreateUnit("Unit2.pas", ReplaceStr(DescendantText, "class(TForm1)", "class(TForm2)"), "Form2", "Form2");
    EXPECT_EQ(message, "Cannot load a form that has itself as an ancestor");
}

TEST_F(ModuleHandler, GivesEachKindOfFileItsHandler) {
    // Mixed case in the names checks that extensions are compared without regard to case. The last
    // row expects no handler of either kind.
    const struct {
        const char* Name;
        bool Pascal, FormFile;
    } cases[] = {
        {"Upper.PAS", true, false},
        {"Alone.sfm", false, true},
        {"Other.CFM", false, true},
        {"notes.txt", false, false},
    };
    for (const auto& [name, pascal, formFile] : cases) {
        // The same Pascal text goes into each file, so that only the extension can make the
        // difference.
        WriteFile(Folder / name, "unit Upper;\ninterface\nimplementation\nend.\n");
        TSourceModule* module = NewModule<TSourceModule>(Folder / name, "", true);
        const auto found = Supports<IGetPascalCodeMgrModHandler>(module);
        TPascalCodeMgrModHandler* handler = found ? found->GetModHandler() : nullptr;
        // A form file's handler is also reachable as a TPascalCodeMgrModHandler, so a unit's
        // handler is recognized by the cast to the form kind failing.
        EXPECT_EQ(handler && !dynamic_cast<TFormCodeMgrModHandler*>(handler), pascal) << name;
        EXPECT_EQ(dynamic_cast<TFormCodeMgrModHandler*>(handler) != nullptr, formFile) << name;
        if (formFile)
            EXPECT_EQ(handler->GetEditBuffer(), module->GetMainSource()) << name;
        module->Free();
    }
}

TEST_F(ModuleHandler, TurnsWhatTheDesignerDoesIntoSource) {
    TSourceModule* module = OpenUnit();
    auto& handler = HandlerOf(module);
    const auto event = New<TNotifyEvent>();

    Designer->LastRoot->Drop("Button1", "TButton");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("Button1: TButton;"));
    EXPECT_TRUE(module->GetModified());
    EXPECT_TRUE(handler.GetIsModuleModified());

    EXPECT_EQ(handler.CreateMethod("Button1Click", event), "Button1Click");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("procedure TForm1.Button1Click(Sender: TObject);"));
    const std::string once = TextOf(module);
    handler.CreateMethod("Button1Click", event);  // exists and fits: nothing more
    EXPECT_EQ(TextOf(module), once);
    const auto designerModule = Supports<IDesignerModule>(module);
    ASSERT_TRUE(designerModule);
    // Puts a call to Button1.Click into the body of the existing Button1Click, as the pattern
    // below expects right after its begin.
    designerModule->ChainCall("Button1Click", "Button1", "Click", event);
    EXPECT_THAT(TextOf(module), testing::ContainsRegex("Button1Click\\(Sender: TObject\\);\\s*begin\\s*Button1\\.Click"));
    // Takes the chained call out again, so that the later comparison with the saved text holds.
    module->GetMainSource()->SetText(once);

    // Two parameters against the one that Button1Click was declared with: the existing method does
    // not fit and CreateMethod must throw.
    struct TKeyEvent : TNotifyEvent {
        int GetParamCount() override { return 2; }
        std::string GetParamName(int index) override { return index ? "Key" : "Sender"; }
        std::string GetParamType(int index) override { return index ? "Char" : "TObject"; }
    };
    EXPECT_THAT([&] { handler.CreateMethod("Button1Click", New<TKeyEvent>()); },
                testing::ThrowsMessage<Exception>("Property and method Button1Click are not compatible"));

    // Renaming to the same name changes nothing. The comparison also shows that the refused
    // CreateMethod above left the text as it was.
    handler.RenameComponent("Button1", "Button1", "TButton");
    EXPECT_EQ(TextOf(module), once);
    handler.RenameComponent("Button1", "OkButton", "TButton");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("OkButton: TButton;"));

    // The new name is carried to the class, with a T in front, as well as to the variable.
    Designer->LastRoot->SetName("MainForm");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("TMainForm = class(TForm)"));
    EXPECT_THAT(TextOf(module), testing::HasSubstr("MainForm: TMainForm;"));
    EXPECT_EQ(handler.GetFormClassName(), "TMainForm");
    // The form already has this name, so there is nothing to rename.
    EXPECT_FALSE(handler.RenameForm("MainForm"));
}

/// Controls dropped one after the other declare their fields one after the other, also when the user has changed the
/// text between two drops, here without changing its length: the editor's reader of the text before tells.
TEST_F(ModuleHandler, DroppedControlsDeclareTheirFieldsInTurnAroundTheUsersEdits) {
    std::string text = ReplaceStr(UnitText, "type\n", "type\n  { one }\n");
    text = ReplaceStr(text, "{$R *.sfm}", "{$R *.sfm} { three }");
    TSourceModule* module = OpenUnit(text);
    Designer->LastRoot->Drop("Button1", "TButton");
    Designer->LastRoot->Drop("Button2", "TButton");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("Button1: TButton;\n    Button2: TButton;\n"));
    // The first replacement adds 4 characters before the class (7 to 11) and the second takes 4
    // away after it (9 to 5). The class moves by 4 while the length stays equal, so a position
    // kept from the earlier drops would be wrong and the length would not reveal it.
    module->GetMainSource()->SetText(
        ReplaceStr(ReplaceStr(TextOf(module), "{ one }", "{ one two }"), "{ three }", "{ t }"));
    Designer->LastRoot->Drop("Button3", "TButton");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("{ one two }\n  TForm1 = class(TForm)\n    Button1: TButton;\n"
                                                   "    Button2: TButton;\n    Button3: TButton;\n"));
}

TEST_F(ModuleHandler, PutsTheUnitNameBackWhenARenameFails) {
    TSourceModule* module = OpenUnit();
    auto& handler = HandlerOf(module);
    // Changes the unit's name in the source ahead of the rename itself, which is why a failed
    // rename has something to put back.
    handler.PreRename(Folder / "Main.pas");
    EXPECT_THAT(TextOf(module), testing::StartsWith("unit Main;"));
    handler.CancelRename(Folder / "Main.pas");
    EXPECT_THAT(TextOf(module), testing::StartsWith("unit Unit1;"));

    handler.PreRename(Folder / "Main.pas");
    // Completes the rename: the root takes the new form file name, and the old unit name is no
    // longer kept for a cancel.
    handler.PostRename(Folder / "Main.pas");
    handler.CancelRename(Folder / "Main.pas");  // after a rename that went through, nothing to put back
    EXPECT_THAT(TextOf(module), testing::StartsWith("unit Main;"));
    EXPECT_EQ(handler.GetRoot()->GetFileName(), Folder / "Main.sfm");
}

TEST_F(ModuleHandler, SaveAsMovesTheFormFileWithTheUnit) {
    TSourceModule* module = OpenUnit();
    module->RenameModule(Folder / "Main.pas");
    EXPECT_THAT(TextOf(module), testing::StartsWith("unit Main;"));
    EXPECT_TRUE(FileExists(Folder / "Main.sfm"));
    EXPECT_FALSE(FileExists(Folder / "Unit1.sfm"));
}

class Validation : public ModuleHandler {
protected:
    // Queues the button, runs the full validation and returns the question it showed. The expected
    // value is what Update returns: false when the user cancels, true when validation went
    // through, also after a No.
    std::string Ask(TSourceModule* module, std::string button, bool expected = true) {
        std::string question;
        AnswerNextMessage(std::move(button), &question);
        EXPECT_EQ(HandlerOf(module).Update(false), expected);
        return question;
    }
};

TEST_F(Validation, OffersToRemoveAFieldWithoutComponent) {
    TSourceModule* module = OpenUnit(ReplaceStr(UnitText, "class(TForm)\n", "class(TForm)\n    Stray: TLabel;\n"));
    Designer->LastRoot->UnitsNeeded = {"StdCtrls"};
    Designer->LastRoot->Drop("Button1", "TButton");

    // Cancel leaves the declaration in place, so the next validation asks the same question again.
    EXPECT_EQ(Ask(module, "CancelButton", false),
              "Field Form1.Stray does not have a corresponding component. Remove the declaration?");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("Stray: TLabel;"));

    EXPECT_EQ(Ask(module, "YesButton"),
              "Field Form1.Stray does not have a corresponding component. Remove the declaration?");
    EXPECT_THAT(TextOf(module), testing::Not(testing::HasSubstr("Stray")));
    EXPECT_THAT(TextOf(module), testing::HasSubstr("Button1: TButton;"));
    EXPECT_THAT(TextOf(module), testing::HasSubstr("StdCtrls"));
}

TEST_F(Validation, CorrectsAFieldOfTheWrongType) {
    TSourceModule* module = OpenUnit();
    Designer->LastRoot->Drop("Button1", "TButton");
    // Plays a user who edits the declaration by hand. The component on the form decides which type
    // is right.
    module->GetMainSource()->SetText(ReplaceStr(TextOf(module), "Button1: TButton;", "Button1: TEdit;"));
    EXPECT_EQ(Ask(module, "YesButton"),
              "Field Form1.Button1 should be of type TButton but is declared as TEdit. Correct the declaration?");
    EXPECT_THAT(TextOf(module), testing::HasSubstr("Button1: TButton;"));
}

TEST_F(Validation, DropsReferencesToEmptyMethodsAndAsksAboutMissingOnes) {
    TSourceModule* module = OpenUnit();
    auto& handler = HandlerOf(module);
    const auto button = Designer->LastRoot->Drop("Button1", "TButton");
    // The method's body stays empty, so validation removes the method and clears the button's
    // reference to it without a question.
    handler.CreateMethod("Button1Click", New<TNotifyEvent>());
    button->SetPropValue("OnClick", "Button1Click");
    // No method of this name is in the source. This is the one reference that is asked about, and
    // No keeps it.
    Designer->LastRoot->Designer->RootComponent->SetPropValue("OnClick", "FormClick");

    EXPECT_EQ(Ask(module, "NoButton"),
              "The FormClick method referenced by Form1.OnClick does not exist. Remove the reference?");
    EXPECT_EQ(button->GetPropValue("OnClick"), "");
    EXPECT_THAT(TextOf(module), testing::Not(testing::HasSubstr("Button1Click")));
    EXPECT_EQ(Designer->LastRoot->Designer->RootComponent->GetPropValue("OnClick"), "FormClick");
}

TEST_F(Validation, LeavesAnUnparsableSourceAloneWhenAskedLightly) {
    TSourceModule* module = OpenUnit();
    Designer->LastRoot->Drop("Button1", "TButton");
    // The class declaration loses its closing semicolon, while the final "end." is untouched. The
    // light form of Update must still return true, so that a source in the middle of being typed
    // does not hold up its caller.
    module->GetMainSource()->SetText(ReplaceStr(TextOf(module), "end;", "end"));
    EXPECT_TRUE(HandlerOf(module).Update(true));
}

}  // namespace
}  // namespace pellam
