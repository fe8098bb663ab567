#include <QApplication>
#include <QWidget>

#include "base/Files.h"
#include "base/Scope.h"
#include "base/WritesAside.h"
#include "base/forms/FormStreams.h"
#include "form-designer/surface/SurfaceLayout.h"
#include "tests/form-designer/Fixture.h"
#include "tests/support/DesignRegistries.h"

#include <QAction>
#include <QMenu>

namespace designer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Contains;

constexpr char MainForm[] = R"(object Form1: TForm1
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  Caption = 'Main'
  object Button1: TButton
    Left = 10
    Top = 20
    Width = 75
    Height = 25
    Caption = 'OK'
    OnClick = Button1Click
  end
  object Panel1: TPanel
    Left = 100
    Top = 100
    Width = 200
    Height = 120
  end
end
)";

/// A package's editors: a verb for buttons, and a unit and a verb for any control's selection.
struct TPackageVerb : TComponentEditor {
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int) override { return "Test Button..."; }
    void ExecuteVerb(int) override { GetComponent()->SetPropValue("Caption", "Tested"); }
};

struct TPackageSelection : TSelectionEditor {
    using TSelectionEditor::TSelectionEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int) override { return "Check Controls"; }
    void RequiresUnits(const TGetStrProc& proc) override { proc("ControlChecks"); }
};

TEST_F(DesignerTest, APackagesEditorsGiveTheLocalMenuItsVerbsAndTheUnitItsUses) {
    const auto root = Open(MainForm);
    const auto designer = root->GetDesigner();
    auto host = New<fake::TRegistrationHost>();
    InstallDesignRegistrationHost(host);
    TFinally unregister([&] {
        UnregisterDesignPackage(host->Package);
        InstallDesignRegistrationHost(nullptr);
    });
    RegisterComponentEditor<TPackageVerb>("TButton");
    RegisterSelectionEditor<TPackageSelection>("TControl");
    EXPECT_THAT(root->GetUnitsNeeded(), ElementsAre("Forms", "StdCtrls", "ExtCtrls", "ControlChecks"));

    designer->SelectComponent(designer->FindComponent("Button1"));
    QMenu menu;
    designer->FillLocalMenu(menu);
    auto* verb = menu.findChild<QAction*>("ComponentVerb0");
    ASSERT_TRUE(verb);
    EXPECT_EQ(verb->text(), "Test Button...");
    ASSERT_TRUE(menu.findChild<QAction*>("SelectionVerb0"));
    EXPECT_EQ(menu.findChild<QAction*>("SelectionVerb0")->text(), "Check Controls");
    verb->trigger();
    EXPECT_EQ(designer->FindComponent("Button1")->GetPropValue("Caption"), "Tested");

    UnregisterDesignPackage(host->Package);
    EXPECT_THAT(root->GetUnitsNeeded(), Not(Contains("ControlChecks")));
}

TEST_F(DesignerTest, AFormFileOpensEditsAndSavesAsText) {
    Module->Methods = {"Button1Click"};
    const auto root = Open(MainForm);
    const auto designer = root->GetDesigner();
    EXPECT_EQ(root->GetName(), "Form1");
    EXPECT_EQ(root->GetDesignClassName(), "TForm1");
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form1", "Button1", "Panel1"));
    EXPECT_FALSE(root->GetModified());
    EXPECT_THAT(Listener->Heard, ElementsAre("opened Form1"));

    const auto button = designer->FindComponent("button1");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetPropValue("Caption"), "OK");
    EXPECT_EQ(button->GetParentComponent()->GetName(), "Form1");
    EXPECT_TRUE(button->IsControl());
    button->SetPropValue("Font.Size", "14");
    designer->Modified();
    EXPECT_TRUE(root->GetModified());
    EXPECT_GT(Module->Modifications, 0);
    const auto font = button->GetPart("Font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetNamePath(), "Button1.Font");
    EXPECT_EQ(font->GetPropValue("Size"), "14");
    EXPECT_THAT([&] { button->SetPropValue("Width", "wide"); },
                testing::ThrowsMessage<Exception>(HasSubstr("Width")));

    // The surface shows the form, and the surface's drags move the control's own widget.
    QWidget* surface = designer->GetSurface();
    ASSERT_TRUE(surface);
    ASSERT_TRUE(button->GetWidget());
    EXPECT_EQ(button->GetWidget()->objectName(), "Button1");
    EXPECT_TRUE(surface->isAncestorOf(button->GetWidget()));

    EXPECT_THAT(root->GetUnitsNeeded(), ElementsAre("Forms", "StdCtrls", "ExtCtrls"));
    root->Save();
    const std::string saved = ReadFile(root->GetFileName());
    EXPECT_TRUE(saved.starts_with("object Form1: TForm1"));
    EXPECT_THAT(saved, HasSubstr("Size = 14"));
    EXPECT_THAT(saved, HasSubstr("OnClick = Button1Click"));
    EXPECT_FALSE(root->GetModified());
    // Either form of stream reads back to the same form.
    EXPECT_EQ(ObjectBinaryToText(root->GetStream(false)), root->GetStream(true));
}

/// The bytes of the form file as read and as saved are noted by their hash as they are held, so that a later look at
/// the file can tell a rewrite in place that put back its size and time, and nobody reads the file once more for it;
/// a large file's are hashed aside.
TEST_F(DesignerTest, TheFormFilesBytesAsReadAndSavedAreNotedByTheirHash) {
    const auto noted = [](const std::string& path) {
        return NotedContent(path, SignatureOf(GetTargetInfo(path))).value_or(std::nullopt);
    };
    const auto root = Open(MainForm);
    const std::string path = root->GetFileName();
    EXPECT_EQ(noted(path), ContentHash(MainForm)) << "as read";
    root->GetDesigner()->GetRootComponent()->SetPropValue("Caption", std::string(size_t{2} << 20, 'x'));
    root->Save();
    const std::string saved = ReadFile(path);
    ASSERT_GT(saved.size(), size_t{2} << 20);
    FinishWritesAside();
    EXPECT_EQ(noted(path), ContentHash(saved)) << "as saved, hashed aside";
}

/// A control dropped by a click has its class's own size; one that shows its name has it as caption or text, while
/// one read from the form file keeps the empty caption it was stored with.
TEST_F(DesignerTest, ADroppedControlHasItsClasssSizeAndShowsItsName) {
    const auto root = Open(MainForm);
    const auto designer = root->GetDesigner();
    EXPECT_EQ(designer->FindComponent("Panel1")->GetPropValue("Caption"), "");
    const struct {
        const char *className, *width, *height, *property, *shown;
    } cases[] = {
        {"TButton", "75", "25", "Caption", "Button2"},
        {"TCheckBox", "97", "17", "Caption", "CheckBox1"},
        {"TPanel", "185", "41", "Caption", "Panel2"},
        {"TEdit", "121", "23", "Text", "Edit1"},
        {"TListBox", "121", "97", "Name", "ListBox1"},
    };
    for (const auto& [className, width, height, property, shown] : cases) {
        designer->SelectComponent(designer->GetRootComponent());
        const auto made = designer->CreateComponent(className, nullptr, std::nullopt);
        EXPECT_EQ(made->GetPropValue("Width"), width) << className;
        EXPECT_EQ(made->GetPropValue("Height"), height) << className;
        EXPECT_EQ(made->GetPropValue(property), shown) << className;
    }
    EXPECT_THAT(root->GetStream(true), HasSubstr("Caption = 'Button2'"));
}

/// A form file may hold the form as a resource, as the resource tool writes it, and is read all the same.
TEST_F(DesignerTest, AFormFileInResourceFormOpens) {
    const auto root = Open(ObjectTextToResource(MainForm));
    EXPECT_EQ(root->GetName(), "Form1");
    EXPECT_THAT(Names(root->GetDesigner()->GetComponents()), ElementsAre("Form1", "Button1", "Panel1"));
}

/// Showing a form on the design surface does not make it a form that shows itself when the program creates it.
TEST_F(DesignerTest, AFormShownForDesignIsSavedAsItWas) {
    const auto root = Open(MainForm);
    QWidget* surface = root->GetDesigner()->GetSurface();
    surface->show();
    QApplication::processEvents();
    EXPECT_THAT(root->GetStream(true), Not(HasSubstr("Visible")));
    surface->hide();
}

TEST_F(DesignerTest, ADroppedComponentIsPlacedNamedToldOfAndSelected) {
    const auto root = Open(MainForm);
    const auto designer = root->GetDesigner();
    Listener->Heard.clear();
    const auto made = designer->CreateComponent("TButton", nullptr, std::nullopt);
    EXPECT_EQ(made->GetName(), "Button2");
    // Cascaded from the last control of the form, which is the panel.
    EXPECT_EQ(made->GetPropValue("Left"), "108");
    EXPECT_EQ(made->GetPropValue("Top"), "108");
    EXPECT_THAT(Module->Calls, Contains("RenameComponent >Button2:TButton"));
    EXPECT_THAT(Listener->Heard, ElementsAre("inserted Button2", "selected Button2"));
    EXPECT_THAT(Names(designer->GetSelection()), ElementsAre("Button2"));

    // Into the selected container, at the given place; a button holds none, so its sibling goes to the form.
    designer->SelectComponent(designer->FindComponent("Panel1"));
    const auto inside = designer->CreateComponent("TEdit", nullptr, TRect{5, 6, 70, 22});
    EXPECT_EQ(inside->GetParentComponent()->GetName(), "Panel1");
    EXPECT_EQ(inside->GetPropValue("Width"), "70");
    const auto beside = designer->CreateComponent("TLabel", made, std::nullopt);
    EXPECT_EQ(beside->GetParentComponent()->GetName(), "Form1");
    EXPECT_EQ(designer->UniqueName("TButton"), "Button3");
    EXPECT_THROW(designer->CreateComponent("TNoSuch", nullptr, std::nullopt), Exception);

    // The last change can be undone: the label goes, and the unit hears of it.
    EXPECT_TRUE(designer->GetEditState().Has(TEditAbility::CanUndo));
    EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(designer->FindComponent("Label1"));
    EXPECT_THAT(Module->Calls, Contains("RenameComponent Label1>:TLabel"));
    EXPECT_TRUE(designer->FindComponent("Edit1"));
    // The component objects that stayed are the same objects.
    EXPECT_EQ(designer->FindComponent("Button2").Get(), made.Get());
}

TEST_F(DesignerTest, RenamesGoThroughTheModuleAndABadNameChangesNothing) {
    const auto root = Open(MainForm);
    const auto designer = root->GetDesigner();
    const auto button = designer->FindComponent("Button1");
    button->SetPropValue("Name", "OkButton");
    EXPECT_EQ(button->GetName(), "OkButton");
    EXPECT_THAT(Module->Calls, Contains("RenameComponent Button1>OkButton:TButton"));
    EXPECT_THROW(button->SetPropValue("Name", "Panel1"), Exception);
    EXPECT_THROW(button->SetPropValue("Name", "1st"), Exception);
    EXPECT_EQ(button->GetPropValue("Name"), "OkButton");

    root->SetName("MainForm");
    EXPECT_EQ(root->GetName(), "MainForm");
    EXPECT_EQ(root->GetDesignClassName(), "TMainForm");
    EXPECT_THAT(Module->Calls, Contains("RenameRoot Form1>MainForm"));
    EXPECT_TRUE(root->GetStream(true).starts_with("object MainForm: TMainForm"));
}

TEST_F(DesignerTest, ANonVisualComponentKeepsWhereItWasDroppedInTheFormFile) {
    const auto root = Open(MainForm);
    const auto designer = root->GetDesigner();
    // Dropped on the panel, it lies on the form, at the point where it was dropped.
    const auto timer = designer->CreateComponent("TTimer", designer->FindComponent("Panel1"), TRect{16, 8, 0, 0});
    EXPECT_EQ(timer->GetParentComponent()->GetName(), "Form1");
    EXPECT_EQ(timer->GetPropValue("Left"), "116");
    EXPECT_EQ(timer->GetPropValue("Top"), "108");
    // Dropped on the first one, the next lies beside it; undone, it goes in one step.
    const auto second = designer->CreateComponent("TTimer", nullptr, TRect{116, 108, 0, 0});
    const design::TPoint place{std::stoi(second->GetPropValue("Left")), std::stoi(second->GetPropValue("Top"))};
    EXPECT_FALSE(design::Intersects(design::NonVisualFootprint(place), design::NonVisualFootprint({116, 108})));
    EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
    EXPECT_FALSE(designer->FindComponent("Timer2"));
    EXPECT_EQ(designer->FindComponent("Timer1")->GetPropValue("Left"), "116");

    designer->FindComponent("Timer1")->SetPropValue("Top", "40");
    designer->Modified();
    root->Save();
    const std::string saved = ReadFile(root->GetFileName());
    const std::string timerText = saved.substr(saved.find("object Timer1: TTimer"));
    EXPECT_THAT(timerText, HasSubstr("Left = 116"));
    EXPECT_THAT(timerText, HasSubstr("Top = 40"));
    for (const auto& open : OpenDesigners())
        open->Close();
    const auto reopened = Open(saved, "Unit2.sfm");
    const auto again = reopened->GetDesigner()->FindComponent("Timer1");
    EXPECT_EQ(again->GetPropValue("Left"), "116");
    EXPECT_EQ(again->GetPropValue("Top"), "40");
}

/// A form saved outside its unit's save holds its new text at once and reaches the disk aside; a folder it cannot
/// be written in refuses it at once, the file and the form's changes kept.
TEST_F(DesignerTest, AFormSavedAloneWaitsNotForTheDiskAndAFolderThatRefusesItKeepsItsChanges) {
    const auto root = Open(MainForm);
    const auto designer = root->GetDesigner();
    designer->FindComponent("Button1")->SetPropValue("Caption", "Saved");
    designer->Modified();
    const uint64_t syncs = MainThreadDiskSyncs();
    root->Save();
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the form's save waited for the disk";
    EXPECT_THAT(ReadFile(root->GetFileName()), HasSubstr("Caption = 'Saved'"));
    EXPECT_FALSE(root->GetModified());
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_FALSE(root->GetModified());
    EXPECT_THAT(ListDirectory(Temporary.Path(), ".*"), testing::IsEmpty()) << "the old form was not let go";

    designer->FindComponent("Button1")->SetPropValue("Caption", "Refused");
    designer->Modified();
    FileSetReadOnly(Temporary.Path(), true);
    const TFinally writable([&] { FileSetReadOnly(Temporary.Path(), false); });
    EXPECT_THAT([&] { root->Save(); }, testing::ThrowsMessage<EOSError>(HasSubstr("read-only")));
    EXPECT_TRUE(root->GetModified());
    EXPECT_THAT(ReadFile(root->GetFileName()), HasSubstr("Caption = 'Saved'"));
    FileSetReadOnly(Temporary.Path(), false);

    // Text that cannot reach the disk puts the old form back, says so once, and leaves the form to be saved.
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    const TFinally restore([&] { SetErrorReporter(previous); });
    {
        const auto failing = FailSavesOf(root->GetFileName(), TSaveStep::Sync, EIO);
        root->Save();
        EXPECT_FALSE(root->GetModified());
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_TRUE(root->GetModified());
    EXPECT_THAT(ReadFile(root->GetFileName()), HasSubstr("Caption = 'Saved'"));
    EXPECT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_THAT(ListDirectory(Temporary.Path(), ".*"), testing::IsEmpty());
}

TEST_F(DesignerTest, ReadingErrorsAreAskedAndIgnoringThemKeepsTheRest) {
    struct TQuestions : IFormReadQuestions {
        TReadErrorAnswer FormReadError(std::string_view message, std::string_view) override {
            Asked.emplace_back(message);
            return Answer;
        }
        std::optional<std::string> RedirectLinks(const Ref<IDesigner>&, std::string_view, const TStrings&) override {
            return std::nullopt;
        }
        TRecovery FormInheritenceRecovery(std::string_view, std::string_view, std::string&, const TStrings&,
                                          bool) override {
            return TRecovery::Cancelled;
        }
        TReadErrorAnswer Answer = TReadErrorAnswer::Ignore;
        TStrings Asked;
    };
    constexpr char Damaged[] = R"(object Form1: TForm1
  Caption = 'Kept'
  Colour = clRed
  object Mystery1: TNoSuchThing
    Left = 1
  end
  object Button1: TButton
    Caption = 'Still here'
    OnClick = GoneClick
  end
end
)";
    const auto questions = New<TQuestions>();
    SetFormReadQuestions(questions);
    // What was ignored is gone from the file only once the form is saved: the unit must be saveable.
    const auto repaired = Open(R"(object Form1: TForm1
  object Mystery1: TNoSuchThing
  end
end
)",
                               "Repaired.sfm");
    EXPECT_TRUE(repaired->GetModified());
    repaired->Close();
    questions->Asked.clear();
    const auto root = Open(Damaged);
    EXPECT_EQ(questions->Asked.size(), 3u);
    EXPECT_THAT(questions->Asked[0], HasSubstr("Colour"));
    EXPECT_THAT(questions->Asked[1], HasSubstr("TNoSuchThing"));
    EXPECT_THAT(questions->Asked[2], HasSubstr("GoneClick"));
    const auto designer = root->GetDesigner();
    EXPECT_EQ(designer->GetRootComponent()->GetPropValue("Caption"), "Kept");
    EXPECT_EQ(designer->FindComponent("Button1")->GetPropValue("Caption"), "Still here");
    EXPECT_EQ(designer->FindComponent("Button1")->GetPropValue("OnClick"), "");
    root->Close();

    // Ignore All asks once; Cancel stops the reading without a message.
    questions->Asked.clear();
    questions->Answer = IFormReadQuestions::TReadErrorAnswer::IgnoreAll;
    Open(Damaged, "Unit2.sfm")->Close();
    EXPECT_EQ(questions->Asked.size(), 1u);
    questions->Answer = IFormReadQuestions::TReadErrorAnswer::Cancel;
    EXPECT_THROW(Open(Damaged, "Unit3.sfm"), EAbort);
    SetFormReadQuestions(nullptr);
}

}  // namespace
}  // namespace designer
