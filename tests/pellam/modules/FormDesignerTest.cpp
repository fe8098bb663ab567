/*
 * Checks that a unit's Pascal source and its form stay in step when the form is changed through
 * the form designer. A test writes or creates the unit and its form, opens them as a source
 * module, reaches the form's root and designer through the module's handler, acts on them, and
 * compares source text, property values or files. The design library is installed once for the
 * suite, while module handlers and updaters are registered for each test. A test that opens the
 * same unit several times frees the module before the next round.
 */
#include <QWidget>

#include "base/Files.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/personality/registration/PasUpdaters.h"
#include "plugin-api/EventInfo.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/services/modules/Creators.h"
#include "tests/pellam/modules/FormUnit.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/StandardPackage.h"
#include "tests/tavrin/documents/Documents.h"

namespace pellam {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

using testing_modules::UnitText;

// Tests add components by replacing the exact Caption line, so its indent and wording must stay in
// step with their ReplaceStr calls. The names Form1 and TForm1 have to match those in UnitText.
constexpr std::string_view FormText = R"(object Form1: TForm1
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  Caption = 'Form1'
end
)";

/// The unit with a field in its form class, as the designer declares one for each component of the form.
std::string WithField(std::string_view unit, std::string_view field) {
    // The field lands at the end of the section before private: "Button1: TButton" becomes "
    // Button1: TButton;" on the line above "  private". The caller passes it without indent or
    // semicolon.
    return ReplaceStr(unit, "  private\n", "    " + std::string(field) + ";\n  private\n");
}

/// A new unit of Form1 as a wizard makes it, its source and its form handed over as written, neither shown.
struct TFormUnitCreator : IModuleCreator, IAdditionalFilesCreator {
    Ref<IFile> GetSource() override { return Source; }
    std::vector<Ref<IFile>> GetAdditionalFiles() override { return {Form}; }
    bool GetShowSource() override { return false; }
    bool GetIncludeInProject() override { return false; }
    // Has to agree with the object named in Form.
    std::string GetFormName() override { return "Form1"; }
    // Both are set by the test before the creator is passed to NewModule.
    Ref<IFile> Source, Form;
};

/// A unit and its form, between the source model and the form designer over a design library of Tessel alone.
class FormDesigner : public TDocumentTest {
protected:
    // Installed once and shared by all tests here, so a test must not change the library itself.
    static void SetUpTestSuite() {
        // Comes first because Qt allows no widget before there is an application object.
        NeedApplication();
        Cache = new TTempDirectory();
        designer::InstallFormDesigner(*Cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
        // Holds the suite back until the library is ready, so the first test does not open a form
        // whose classes are still missing.
        WaitForDesignLibrary();
    }
    static void TearDownTestSuite() {
        // The designer was given a folder inside Cache, so it is uninstalled before that folder is
        // deleted.
        designer::UninstallFormDesigner();
        delete Cache;
        Cache = nullptr;
    }

    FormDesigner() {
        InitEditorBuffers();
        InitEditViews();
        InitSourceModule();
        RegisterPascalUpdaters<TPascalUpdaters>();
        InitSarvikModule();
    }
    // Several tests leave their modules open. These are taken down first, while the handler and
    // the updaters they work with are still registered.
    ~FormDesigner() override {
        DoneDocModules();
        DoneSarvikModule();
        UnRegisterPascalUpdaters(TInterfaceId::Of<TPascalUpdaters>());
    }

    // Both files must be on disk before the module is opened, since only the unit's path is passed
    // and the form is found beside it under the same base name. Calling it again overwrites both,
    // which gives each round of a loop a fresh start.
    TSourceModule* OpenUnit(std::string_view text = UnitText, std::string_view form = FormText) {
        WriteFile(Folder / "Unit1.pas", text);
        WriteFile(Folder / "Unit1.sfm", form);
        return NewModule<TSourceModule>(Folder / "Unit1.pas", "", true);
    }

    // Goes from the module through its handler to the form's root. The handler is used unchecked,
    // so the module must support the interface; an empty result means that there is no form, which
    // callers assert on where it matters.
    static Ref<IRoot> RootOf(TDocModule* module) {
        return Supports<IGetPascalCodeMgrModHandler>(module)->GetModHandler()->GetRoot();
    }
    // The text as edited in memory, which can differ from the file until the module is saved.
    static std::string TextOf(TSourceModule* module) { return module->GetMainSource()->GetText(); }

    // Finds the event by its exact property name and gives an empty reference for an unknown one.
    static Ref<IEventInfo> EventOf(IPersistentObject& object, std::string_view name) {
        for (const auto& property : object.GetProperties())
            if (property.Name == name)
                return EventInfoOf(property);
        return {};
    }

    /// Types a line into the body of the form's method.
    static void TypeInto(TSourceModule* module, std::string_view method, std::string_view line) {
        std::string text = TextOf(module);
        // The inner search finds the body and not the declaration, as only the body's heading has
        // "TForm1." before the name. If there is no such heading it yields npos, the outer search
        // then yields npos as well, and the assertion below stops the function.
        const size_t body = text.find("begin", text.find(Concat({"procedure TForm1.", method})));
        ASSERT_NE(body, std::string::npos);
        // 5 is the length of "begin", so the line goes right after it: "begin\n\nend;" becomes
        // "begin\n  Caption := 'Clicked';\n\nend;".
        text.insert(body + 5, Concat({"\n  ", line}));
        module->GetMainSource()->SetText(text);
    }

    // A pointer, so that the folder is made and removed with the suite and not with the program's
    // static objects.
    static inline TTempDirectory* Cache = nullptr;
};

// Follows one button from the drop to the saved files and back through a second load. The designer
// picks the button's name, so the expectations are built from GetName.
TEST_F(FormDesigner, ADroppedButtonAndItsHandlerReachTheUnitAndTheFormFile) {
    TSourceModule* module = OpenUnit();
    const auto root = RootOf(module);
    ASSERT_TRUE(root);
    const auto designer = root->GetDesigner();

    const auto button = designer->CreateComponent("TButton", designer->GetRootComponent(), TRect{10, 10, 75, 25});
    ASSERT_TRUE(button);
    // The field is expected right after the drop, before Modified is called.
    EXPECT_THAT(TextOf(module), HasSubstr(button->GetName() + ": TButton;"));
    // Making the method gives its name; linking it to the event is a step of its own.
    const std::string handler = designer->CreateMethod(button->GetName() + "Click", EventOf(*button, "OnClick"));
    button->SetPropValue("OnClick", handler);
    designer->Modified();
    EXPECT_THAT(TextOf(module), HasSubstr("procedure TForm1." + handler + "(Sender: TObject);"));
    // An empty handler is removed when the unit is saved, so this one gets a statement to survive
    // the Save below.
    TypeInto(module, handler, "Caption := 'Clicked';");

    ASSERT_TRUE(module->Save(false, true));
    // The unit that declares TButton has to be in the uses by now, though nothing here put it
    // there by hand.
    EXPECT_THAT(TextOf(module), HasSubstr("StdCtrls"));
    EXPECT_THAT(ReadFile(Folder / "Unit1.pas"), HasSubstr("Caption := 'Clicked';"));
    EXPECT_THAT(ReadFile(Folder / "Unit1.sfm"), HasSubstr("OnClick = " + handler));

    // Read again, the form finds its handler in the unit: no reading error is asked about.
    module->Free();
    // The earlier root and designer belong to the freed module, so both are fetched again through
    // the new one.
    module = NewModule<TSourceModule>(Folder / "Unit1.pas", "", true);
    ASSERT_TRUE(RootOf(module));
    EXPECT_EQ(RootOf(module)->GetDesigner()->FindComponent(button->GetName())->GetPropValue("OnClick"), handler);
}

// Three renames in a row: of a control, of the form and of the unit's file. Each must reach the
// places that carry the name.
TEST_F(FormDesigner, RenamesAndSaveAsCarryTheSourceAndTheFormFile) {
    TSourceModule* module = OpenUnit();
    const auto root = RootOf(module);
    const auto designer = root->GetDesigner();
    const auto button = designer->CreateComponent("TButton", designer->GetRootComponent(), TRect{10, 10, 75, 25});
    button->SetPropValue("Name", "OkButton");
    // Changes the form's variable and its class together: Form1: TForm1 becomes MainForm:
    // TMainForm.
    root->SetName("MainForm");
    EXPECT_THAT(TextOf(module), HasSubstr("OkButton: TButton;"));
    EXPECT_THAT(TextOf(module), HasSubstr("TMainForm = class(TForm)"));
    EXPECT_THAT(TextOf(module), HasSubstr("MainForm: TMainForm;"));

    ASSERT_TRUE(module->Save(false, true));
    // The form file follows the unit's file name and not the form's name: MainForm ends up in
    // Main.sfm, and Unit1.sfm must be gone after the save.
    module->RenameModule(Folder / "Main.pas");
    ASSERT_TRUE(module->Save(false, true));
    EXPECT_THAT(TextOf(module), testing::StartsWith("unit Main;"));
    EXPECT_FALSE(FileExists(Folder / "Unit1.sfm"));
    EXPECT_THAT(ReadFile(Folder / "Main.sfm"), testing::StartsWith("object MainForm: TMainForm"));
}

/// A control renamed in the Object Inspector takes with it the handlers named after it, in their declarations, their
/// bodies and its events; one of another name stays as it is.
TEST_F(FormDesigner, ARenamedControlTakesTheHandlersNamedAfterItWithIt) {
    // Button1Click is named after the control and Go is not, and both are events of the same
    // button, so one rename shows both outcomes.
    const std::string unit =
        ReplaceStr(ReplaceStr(UnitText, "  private\n",
                              "    Button1: TButton;\n    procedure Button1Click(Sender: TObject);\n"
                              "    procedure Go(Sender: TObject);\n  private\n"),
                   "{$R *.sfm}\n",
                   "{$R *.sfm}\n\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n  Caption := 'Clicked';\n"
                   "end;\n\nprocedure TForm1.Go(Sender: TObject);\nbegin\nend;\n");
    TSourceModule* module = OpenUnit(ReplaceStr(unit, "uses Classes, Forms;", "uses Classes, Forms, StdCtrls;"),
                                     ReplaceStr(FormText, "  Caption = 'Form1'\n",
                                                "  Caption = 'Form1'\n  object Button1: TButton\n"
                                                "    OnClick = Button1Click\n    OnEnter = Go\n  end\n"));
    const auto root = RootOf(module);
    ASSERT_TRUE(root);
    const auto button = root->GetDesigner()->FindComponent("Button1");
    ASSERT_TRUE(button);
    button->SetPropValue("Name", "OkButton");
    // Compared as one string, so the field and both declarations must also have kept their order.
    const std::string declarations =
        "    OkButton: TButton;\n    procedure OkButtonClick(Sender: TObject);\n    procedure Go(Sender: TObject);\n";
    // The last condition catches a leftover anywhere, in a field, a declaration or a body;
    // "OkButton" itself does not contain "Button1".
    EXPECT_THAT(TextOf(module), AllOf(HasSubstr(declarations),
                                      HasSubstr("procedure TForm1.OkButtonClick(Sender: TObject);\nbegin\n"),
                                      HasSubstr("procedure TForm1.Go(Sender: TObject);\nbegin\n"),
                                      Not(HasSubstr("Button1"))));
    EXPECT_EQ(button->GetPropValue("OnClick"), "OkButtonClick");
    EXPECT_EQ(button->GetPropValue("OnEnter"), "Go");
}

/// What the Object Inspector's renames and handlers write into the unit, to the letter, and what taking each back
/// leaves: the form as it was; the unit as it was after a rename, which its handlers follow back, and as the change
/// left it after a handler was made, as an empty one goes when the unit is saved.
TEST_F(FormDesigner, RenamesAndHandlersWriteTheUnitToTheLetterAndUndoTakesThemBack) {
    // StdCtrls is in the uses from the start, so that no unit has to be added and the whole text
    // can be compared exactly.
    const std::string unit = ReplaceStr(
        ReplaceStr(ReplaceStr(UnitText, "  private\n",
                              "    Button1: TButton;\n    procedure Button1Click(Sender: TObject);\n  private\n"),
                   "{$R *.sfm}\n",
                   "{$R *.sfm}\n\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n  Caption := 'Clicked';\n"
                   "end;\n"),
        "uses Classes, Forms;", "uses Classes, Forms, StdCtrls;");
    const std::string form = ReplaceStr(FormText, "  Caption = 'Form1'\n",
                                        "  Caption = 'Form1'\n  object Button1: TButton\n"
                                        "    OnClick = Button1Click\n  end\n");
    // What a new handler must look like: its declaration after Button1Click's, and its body after
    // the last one, with an empty line between begin and end.
    const std::string entered = ReplaceStr(
        ReplaceStr(unit, "    procedure Button1Click(Sender: TObject);\n",
                   "    procedure Button1Click(Sender: TObject);\n    procedure Button1Enter(Sender: TObject);\n"),
        "end;\n\nend.\n", "end;\n\nprocedure TForm1.Button1Enter(Sender: TObject);\nbegin\n\nend;\n\nend.\n");
    // Act makes the change, After is the unit's text once it is made, Event is the property
    // compared before the change and after Undo, and Undone is the text Undo leaves.
    const struct {
        const char* Name;
        std::function<void(IDesigner&, IDesignComponent&)> Act;
        std::string After;
        const char* Event;
        std::string Undone;
    } cases[] = {
        {"rename of a control with a handler",
         [](IDesigner&, IDesignComponent& button) { button.SetPropValue("Name", "OkButton"); },
         ReplaceStr(unit, "Button1", "OkButton"), "OnClick", unit},
        {"a handler for a new event",
         [](IDesigner& designer, IDesignComponent& button) {
             // CreateMethod runs first, as its result is the value to set, so the method is in the
             // unit before the event names it.
             button.SetPropValue("OnEnter", designer.CreateMethod("Button1Enter", EventOf(button, "OnEnter")));
             designer.Modified();
         },
         entered, "OnEnter", entered},
        {"a handler shared by another event",
         [](IDesigner& designer, IDesignComponent& button) {
             // Button1Click exists already, so it has to be reused: the text expected after the
             // change is the unchanged unit.
             button.SetPropValue("OnExit", designer.CreateMethod("Button1Click", EventOf(button, "OnExit")));
             designer.Modified();
         },
         unit, "OnExit", unit},
    };
    for (const auto& [name, act, after, event, undone] : cases) {
        SCOPED_TRACE(name);
        TSourceModule* module = OpenUnit(unit, form);
        const auto root = RootOf(module);
        ASSERT_TRUE(root);
        const auto designer = root->GetDesigner();
        const auto button = designer->FindComponent("Button1");
        ASSERT_TRUE(button);
        // Read before the change, as the value that Undo must restore: Button1Click for the
        // rename, and whatever an unset event gives for the other two.
        const std::string before = button->GetPropValue(event);
        act(*designer, *button);
        EXPECT_EQ(TextOf(module), after);

        ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
        // Looked up again under the old name, which also proves that Undo of the rename gave the
        // control its name back.
        const auto restored = designer->FindComponent("Button1");
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->GetPropValue(event), before);
        // For the rename this is the original unit. For the new handler it is still the text with
        // Button1Enter, because Undo restores the form and leaves the empty method in the source.
        EXPECT_EQ(TextOf(module), undone);
        // Made again, a rename takes its handler along again.
        ASSERT_TRUE(designer->EditAction(TEditAction::Redo));
        EXPECT_EQ(TextOf(module), after);
        // The next case opens the same path, so this module has to go first.
        module->Free();
    }
}

/// A rename taken back or made again moves only the handlers that followed the rename: one that an event of the
/// control names after the name it comes back to, which the rename left as it was, stays as it is.
TEST_F(FormDesigner, UndoAndRedoOfARenameMoveOnlyTheHandlersThatFollowedIt) {
    // OkButtonEnter already bears the name the button is about to get, so after the rename both
    // handlers look as if they were named after it.
    const std::string unit = ReplaceStr(
        ReplaceStr(ReplaceStr(UnitText, "  private\n",
                              "    Button1: TButton;\n    procedure Button1Click(Sender: TObject);\n"
                              "    procedure OkButtonEnter(Sender: TObject);\n  private\n"),
                   "{$R *.sfm}\n",
                   "{$R *.sfm}\n\nprocedure TForm1.Button1Click(Sender: TObject);\nbegin\n  Caption := 'Clicked';\n"
                   "end;\n\nprocedure TForm1.OkButtonEnter(Sender: TObject);\nbegin\n  Caption := 'Entered';\nend;\n"),
        "uses Classes, Forms;", "uses Classes, Forms, StdCtrls;");
    TSourceModule* module =
        OpenUnit(unit, ReplaceStr(FormText, "  Caption = 'Form1'\n",
                                  "  Caption = 'Form1'\n  object Button1: TButton\n"
                                  "    OnClick = Button1Click\n    OnEnter = OkButtonEnter\n  end\n"));
    const auto root = RootOf(module);
    ASSERT_TRUE(root);
    const auto designer = root->GetDesigner();
    designer->FindComponent("Button1")->SetPropValue("Name", "OkButton");
    // Replacing Button1 turns Button1Click into OkButtonClick and leaves OkButtonEnter alone, as
    // that does not contain "Button1".
    const std::string renamed = ReplaceStr(unit, "Button1", "OkButton");
    ASSERT_EQ(TextOf(module), renamed);
    // The second round shows that Undo and Redo leave a state from which both work again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
        // Going by names alone, Undo would turn OkButtonEnter into Button1Enter. The exact
        // comparison rules that out in the source, and the OnEnter check below does so in the
        // form.
        EXPECT_EQ(TextOf(module), unit);
        ASSERT_TRUE(designer->FindComponent("Button1"));
        EXPECT_EQ(designer->FindComponent("Button1")->GetPropValue("OnEnter"), "OkButtonEnter");
        ASSERT_TRUE(designer->EditAction(TEditAction::Redo));
        EXPECT_EQ(TextOf(module), renamed);
        ASSERT_TRUE(designer->FindComponent("OkButton"));
        EXPECT_EQ(designer->FindComponent("OkButton")->GetPropValue("OnEnter"), "OkButtonEnter");
    }
    module->Free();
}

/// A deleted control or menu item that comes back by Undo takes its field's old place in the unit, whose text is then
/// as it was, though the unit's order is not the form's; Redo takes it away again, and the next Undo brings it back
/// there again. The fields may stand in the class's first section or under an explicit published.
TEST_F(FormDesigner, UndoOfADeleteBringsTheFieldsBackWhereTheyStood) {
    // The order differs from the form's on purpose: here Button2 stands before Panel1 and Button3
    // after it, while in the form Button3 is inside Panel1 and Button2 follows. Fields put back in
    // form order would fail the comparison.
    const std::string fields =
        "    Button1: TButton;\n    Button2: TButton;\n    Panel1: TPanel;\n    Button3: TButton;\n"
        "    MainMenu1: TMainMenu;\n    File1: TMenuItem;\n    Open1: TMenuItem;\n";
    // An empty string leaves the fields in the class's first section; the other puts an explicit
    // published line above them.
    for (const std::string& section : {std::string(), std::string("  published\n")}) {
        SCOPED_TRACE(section.empty() ? "first section" : "published section");
        // FCount gives the private section a field of its own, so a field restored below the wrong
        // heading shows up as a difference.
        const std::string unit =
            ReplaceStr(ReplaceStr(UnitText, "  private\n", section + fields + "  private\n    FCount: Integer;\n"),
                       "uses Classes, Forms;", "uses Classes, Forms, StdCtrls, ExtCtrls, Menus;");
        const std::string form = ReplaceStr(FormText, "  Caption = 'Form1'\n",
                                            "  Caption = 'Form1'\n  object Button1: TButton\n  end\n"
                                            "  object Panel1: TPanel\n    object Button3: TButton\n    end\n  end\n"
                                            "  object Button2: TButton\n  end\n"
                                            "  object MainMenu1: TMainMenu\n    object File1: TMenuItem\n"
                                            "      Caption = 'File'\n      object Open1: TMenuItem\n"
                                            "        Caption = 'Open'\n      end\n    end\n  end\n");
        // The case with three buttons takes components from two parents at once, the form and
        // Panel1. The menu cases cover components nested in others that are not controls.
        const struct {
            TStrings Selected;
            TEditAction Action;
        } cases[] = {
            {{"Button2"}, TEditAction::Delete},  // in the form after the panel, in the unit before it
            {{"Button1"}, TEditAction::Delete},  // the first field
            {{"Button2"}, TEditAction::Cut},    {{"Button1", "Button2", "Button3"}, TEditAction::Delete},
            {{"Panel1"}, TEditAction::Delete},  // with the button it holds
            {{"Open1"}, TEditAction::Delete},   {{"MainMenu1"}, TEditAction::Cut},
        };
        for (const auto& [selected, action] : cases) {
            SCOPED_TRACE(Join(selected, ",") + (action == TEditAction::Cut ? " cut" : " deleted"));
            TSourceModule* module = OpenUnit(unit, form);
            const auto root = RootOf(module);
            ASSERT_TRUE(root);
            const auto designer = root->GetDesigner();
            TDesignSelection selection;
            for (const auto& name : selected)
                selection.push_back(designer->FindComponent(name));
            // A name that was not found would put an empty reference into the selection, so this
            // is checked before the designer gets it.
            ASSERT_THAT(selection, testing::Each(testing::NotNull()));
            designer->SetSelection(selection);
            ASSERT_TRUE(designer->EditAction(action));
            // Kept as the text that each Redo has to reproduce exactly.
            const std::string deleted = TextOf(module);
            // The indent and the colon restrict the match to a field's declaration, such as "
            // Button2:".
            for (const auto& name : selected)
                EXPECT_THAT(deleted, Not(HasSubstr("    " + name + ":")));
            // The second Undo follows a Redo and not the first deletion, so the fields' places
            // must be remembered afresh or kept.
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                ASSERT_TRUE(designer->EditAction(TEditAction::Undo));
                EXPECT_EQ(TextOf(module), unit);
                ASSERT_TRUE(designer->EditAction(TEditAction::Redo));
                EXPECT_EQ(TextOf(module), deleted);
            }
            module->Free();
        }
    }
}

// Opens a form whose class descends from another unit's form, with the ancestor's module already
// open.
TEST_F(FormDesigner, AnInheritedFormOpensOverItsAncestor) {
    TSourceModule* ancestor = OpenUnit(WithField(UnitText, "Button1: TButton"), ReplaceStr(FormText, "  Caption = 'Form1'\n",
                                                            "  Caption = 'Form1'\n  object Button1: TButton\n"
                                                            "    Caption = 'OK'\n  end\n"));
    ASSERT_TRUE(RootOf(ancestor));
    // Every Unit1 becomes Unit2, so the new source does not name the ancestor's unit; the class
    // line's TForm1 is what leads there.
    WriteFile(Folder / "Unit2.pas", ReplaceStr(ReplaceStr(ReplaceStr(UnitText, "Unit1", "Unit2"),
                                                          "TForm1 = class(TForm)", "TForm2 = class(TForm1)"),
                                               "Form1: TForm1", "Form2: TForm2"));
    // Lists no Button1, so finding one further down shows that it came from the ancestor.
    WriteFile(Folder / "Unit2.sfm", "inherited Form2: TForm2\n  Caption = 'Form2'\nend\n");
    TSourceModule* module = NewModule<TSourceModule>(Folder / "Unit2.pas", "", true);
    const auto root = RootOf(module);
    ASSERT_TRUE(root);
    // Compares pointers: the ancestor must be the module opened above, not a second one for the
    // same file.
    EXPECT_EQ(Supports<ISarvikModHandler>(module)->GetAncestorModule(), ancestor);
    EXPECT_TRUE(root->GetDesigner()->FindComponent("Button1"));
}

// Points a property of one form at a component of another and checks which of the two units gains
// a uses entry.
TEST_F(FormDesigner, AReferenceToAnotherFormsComponentBringsThatFormsUnitIntoTheUses) {
    TSourceModule* module = OpenUnit(WithField(UnitText, "Button1: TButton"),
                                     ReplaceStr(FormText, "  Caption = 'Form1'\n",
                                                "  Caption = 'Form1'\n  object Button1: TButton\n  end\n"));
    // Replacing Form1 also changes TForm1, so the variable and the class are renamed together.
    WriteFile(Folder / "Unit2.pas", ReplaceStr(ReplaceStr(WithField(UnitText, "PopupMenu1: TPopupMenu"), "Unit1", "Unit2"),
                                               "Form1", "Form2"));
    WriteFile(Folder / "Unit2.sfm", "object Form2: TForm2\n  object PopupMenu1: TPopupMenu\n  end\nend\n");
    TSourceModule* other = NewModule<TSourceModule>(Folder / "Unit2.pas", "", true);
    ASSERT_TRUE(RootOf(module) && RootOf(other));

    const auto button = RootOf(module)->GetDesigner()->FindComponent("Button1");
    // A component of another form is written with that form's name in front of it.
    button->SetPropValue("PopupMenu", "Form2.PopupMenu1");
    RootOf(module)->GetDesigner()->Modified();
    // Matches only a clause that has Unit2 alone, so it is a new one and not an addition to the
    // interface's "uses Classes, Forms;".
    ASSERT_THAT(TextOf(module), HasSubstr("uses Unit2;"));
    // In Pascal, units may use each other only if one of the two does so from its implementation,
    // so the entry belongs after that word.
    EXPECT_GT(TextOf(module).find("uses Unit2;"), TextOf(module).find("implementation"));
    // Once is enough, and a form's own components need no unit.
    button->SetPropValue("PopupMenu", "");
    button->SetPropValue("PopupMenu", "Form2.PopupMenu1");
    const std::string text = TextOf(module);
    // The first and the last position are the same only if Unit2 is not there twice, so setting
    // the reference again added no second entry.
    EXPECT_EQ(text.find("Unit2"), text.rfind("Unit2"));
    // The reference goes one way, so the unit it points to gains nothing.
    EXPECT_THAT(TextOf(other), Not(HasSubstr("Unit1")));
}

// Values that differ from FormText, such as a width of 640 instead of 400, show that the creator's
// form is used. Its CRLF line ends and doubled quote have to be read too.
TEST_F(FormDesigner, ANewUnitsFormIsWhatItsCreatorWrote) {
    auto creator = New<TFormUnitCreator>();
    creator->Source = StringToFile(Folder / "Unit1.pas", std::string(UnitText));
    creator->Form = StringToFile(Folder / "Unit1.sfm",
                                 "object Form1: TForm1\r\n  Left = 200\r\n  Width = 640\r\n"
                                 "  Caption = 'Bob''s form'\r\nend\r\n");
    TSourceModule* module = NewModule<TSourceModule>(creator, nullptr);
    const auto form = RootOf(module)->GetDesigner()->GetRootComponent();
    EXPECT_EQ(form->GetPropValue("Width"), "640");
    EXPECT_EQ(form->GetPropValue("Caption"), "Bob's form");
    // The designer shows the form at its corner, and keeps its place for the program's window.
    EXPECT_EQ(form->GetPropValue("Left"), "200");
    ASSERT_TRUE(form->GetWidget());
    EXPECT_EQ(form->GetWidget()->pos(), QPoint(0, 0));

    // What a build reads of the form file is what the designer has.
    const auto designer = RootOf(module)->GetDesigner();
    // Gives the form something the creator did not write, so the text found after Update must have
    // come from the designer.
    designer->CreateComponent("TButton", designer->GetRootComponent(), TRect{10, 10, 75, 25});
    ASSERT_TRUE(module->Update());
    // Read from the editor buffer, as nothing has been saved. Left = 200 must be there although
    // the widget is at 0,0.
    EXPECT_THAT(module->GetEditorBuffer(Folder / "Unit1.sfm")->GetText(),
                AllOf(HasSubstr("object Button1: TButton"), HasSubstr("Left = 200")));
}

// Runs small form texts through a creator and compares the captions the designer ends up with.
TEST_F(FormDesigner, ANewUnitsFormTakesWhatItsCreatorWroteAsTheFormReaderReadsIt) {
    const struct {
        const char* form;
        const char* caption;
        const char* button;  // the caption of Button1; null where the form has none
    } cases[] = {
        // A string over two lines and one with a character code are the root's own values.
        {"object Form1: TForm1\n  Caption = 'Bob''s' +\n    ' form'\nend\n", "Bob's form", nullptr},
        {"object Form1: TForm1\n  Caption = 'Tab'#9'stop'\nend\n", "Tab\tstop", nullptr},
        // The keyword of a component is read as the reader reads it, in any case.
        {"object Form1: TForm1\n  Caption = 'Form'\n  Object Button1: TButton\n    Caption = 'Go'\n  End\nend\n",
         "Form", "Go"},
    };
    for (const auto& [formText, caption, button] : cases) {
        SCOPED_TRACE(formText);
        auto creator = New<TFormUnitCreator>();
        // The source declares Button1 in all cases, also where the form has none, so whether the
        // component exists must depend on the form text.
        creator->Source = StringToFile(Folder / "Unit1.pas", WithField(UnitText, "Button1: TButton"));
        creator->Form = StringToFile(Folder / "Unit1.sfm", formText);
        TSourceModule* module = NewModule<TSourceModule>(creator, nullptr);
        const auto designer = RootOf(module)->GetDesigner();
        // The pieces of a string join with nothing between them: 'Bob''s' and ' form' give "Bob's
        // form", and #9 between 'Tab' and 'stop' gives a tab character.
        EXPECT_EQ(designer->GetRootComponent()->GetPropValue("Caption"), caption);
        const auto found = designer->FindComponent("Button1");
        // Checks both directions: the button must be there when a caption is given and missing
        // when it is null.
        EXPECT_EQ(static_cast<bool>(found), button != nullptr);
        // EXPECT_EQ lets the test go on after a mismatch, so both are tested here before either is
        // dereferenced or compared.
        if (found && button)
            EXPECT_EQ(found->GetPropValue("Caption"), button);
        module->Free();
    }
}

TEST_F(FormDesigner, AStrayFieldIsQuestionedOnSave) {
    // Stray is a field of the form's class that no object in the form file matches.
    TSourceModule* module = OpenUnit(ReplaceStr(UnitText, "class(TForm)\n", "class(TForm)\n    Stray: TLabel;\n"));
    const auto designer = RootOf(module)->GetDesigner();
    // The dropped button gets its field along with its component, so Stray alone is left to ask
    // about.
    designer->CreateComponent("TButton", designer->GetRootComponent(), TRect{10, 10, 75, 25});

    std::string question;
    // Set up before Save, which shows the question while it runs. The text is stored in question,
    // which stays empty if nothing is asked and then fails the comparison below.
    AnswerNextMessage("YesButton", &question);
    ASSERT_TRUE(module->Save(false, true));
    EXPECT_EQ(question, "Field Form1.Stray does not have a corresponding component. Remove the declaration?");
    // The answer must take effect in the text in memory and, on the next line, in the saved file.
    EXPECT_THAT(TextOf(module), Not(HasSubstr("Stray")));
    EXPECT_THAT(ReadFile(Folder / "Unit1.pas"), Not(HasSubstr("Stray")));
}

}  // namespace
}  // namespace pellam
