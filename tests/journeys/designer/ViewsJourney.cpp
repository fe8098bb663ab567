#include <chrono>

#include <QEventLoop>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/forms/FormStreams.h"
#include "controls/CategoryButtons.h"
#include "design-runtime/CallWatch.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/Undo.h"
#include "ui/Menus.h"

namespace {

using testing::AllOf;
using testing::Contains;
using testing::StartsWith;

/// A user who moves between a form and its text, makes frames and inherits forms.
class Views : public DesignerUser {
protected:
    /// The form of the unit, as its designer has it.
    static Ref<IRoot> RootOf(const std::string& unitFile) {
        auto* module = tavrin::FindDocModule(unitFile);
        return module ? Supports<IRoot>(module) : nullptr;
    }
    static Ref<IRoot> FormRoot(std::string_view formName) {
        auto* module = tavrin::FindFormModule(formName);
        return module ? Supports<IRoot>(module) : nullptr;
    }
    /// Chooses an item of the designer's local menu, as a right click on the form offers it.
    static void DesignerMenu(const Ref<IRoot>& root, std::string_view item) {
        QMenu menu;
        root->GetDesigner()->FillLocalMenu(menu);
        auto* action = FindComponent<QAction>(&menu, item);
        ASSERT_TRUE(action) << item;
        action->trigger();
    }
};

/// A form unit opened on its own, with no project, is designed as one of a project would be.
class LoneFormUnit : public Views {
protected:
    std::string WriteUnit() {
        Write("Parts/Other.sfm",
              "object Form2: TForm2\n  Caption = 'Other'\n  object Button1: TButton\n    Left = 8\n"
              "  end\nend\n");
        return Write("Parts/Other.pas",
                     "unit Other;\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls;\n\ntype\n"
                     "  TForm2 = class(TForm)\n    Button1: TButton;\n  end;\n\nvar\n  Form2: TForm2;\n\n"
                     "implementation\n\n{$R *.sfm}\n\nend.\n");
    }
    /// File > Open of the unit, then F12 to its code and back.
    void OpenAndGoBetweenFormAndCode(const std::string& unit) {
        ExpectFileDialog({unit});
        Menu("FileOpenItem");
        EXPECT_EQ(Page().GetEditBuffer()->FileName(), unit);
        auto& tabs = Get<QTabBar>("ViewBar");
        const auto shown = [&](std::string_view view) {
            return [&tabs, view] {
                Settle();
                return tabs.tabText(tabs.currentIndex()).toStdString() == view;
            };
        };
        // It opens on its form, and the Tool Palette offers the components that go on it, not new items alone.
        WaitFor(shown("Design"));
        ASSERT_TRUE(RootOf(unit) && RootOf(unit)->GetDesigner());
        EXPECT_EQ(RootOf(unit)->GetName(), "Form2");
        if (!tavrin::ToolForm() || !tavrin::ToolForm()->isVisible())
            Menu("ViewToolPaletteItem");
        WaitFor([] { return tavrin::ToolForm() && Button(tavrin::ToolForm()->Palette(), "TButton"); });
        // F12 goes to the code, and back to the form.
        Press("F12");
        WaitFor(shown("Code"));
        Press("F12");
        WaitFor(shown("Design"));
    }
};

TEST_F(LoneFormUnit, OpenedAfterAProjectWasClosedItShowsItsFormOnF12) {
    const std::string unit = WriteUnit();
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ForceDirectories(Path("App"));
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileSaveAllItem");
        Menu("FileCloseAllItem");
        // The saved project closes once its save is on the disk.
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() == nullptr; });
        OpenAndGoBetweenFormAndCode(unit);
    });
}

/// The first thing the user does: no form was shown before, so nothing of the designer has been loaded yet.
TEST_F(LoneFormUnit, OpenedAsTheFirstThingItShowsItsFormOnF12) {
    const std::string unit = WriteUnit();
    Run({"-NS"}, [&] {
        EXPECT_EQ(MainProjectGroup().GetActiveProjectObject(), nullptr);
        OpenAndGoBetweenFormAndCode(unit);
    });
}

/// The palette's categories, in order.
std::string PaletteCategories() {
    const TCategoryButtons& palette = tavrin::ToolForm()->Palette();
    TStrings captions;
    for (int index = 0; index < palette.CategoryCount(); ++index)
        captions.push_back(palette.Category(index).Caption);
    return Join(captions, ", ");
}

/// Whether the palette offers the new items that it offered at start, and no components. The design packages that
/// a form loaded may have added new items of their own after those.
bool OffersNewItemsAsAt(const std::string& start) {
    const std::string shown = PaletteCategories();
    return shown.starts_with(start) && !tavrin::ToolForm()->Palette().FindCategory("Standard");
}

TEST_F(Views, WithTheFormInFrontCloseAllBringsBackThePalettesNewItemsAlsoForAReopenedProject) {
    Run({"-NS"}, [&] {
        Menu("ViewToolPaletteItem");
        WaitFor([] { return tavrin::ToolForm() && tavrin::ToolForm()->Palette().FindCategory("Other Files"); });
        const std::string atStart = PaletteCategories();
        EXPECT_THAT(atStart, HasSubstr("Sarvik Projects"));

        // A new application's form is in front: the palette offers its components.
        Menu("File|New|Application");
        WaitFor([] { return Button(tavrin::ToolForm()->Palette(), "TButton") != nullptr; });
        EXPECT_EQ(tavrin::ToolForm()->Palette().FindCategory("Other Files"), nullptr);
        ForceDirectories(Path("App"));
        ExpectFileDialog({Path("App/Unit1.pas")});
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileSaveAllItem");

        // Nothing is left open: the palette offers the new items again, as at start.
        Menu("FileCloseAllItem");
        WaitFor([&] { return OffersNewItemsAsAt(atStart); });
        Screenshot("palette-after-close-all");

        // The project opens with its form in front, as it was left, and closes with it.
        ExpectFileDialog({Path("App/App.sproj")});
        Menu("FileOpenProjectItem");
        WaitFor([] { return MainProjectGroup().GetActiveProjectObject() != nullptr; });
        WaitFor([] { return Button(tavrin::ToolForm()->Palette(), "TButton") != nullptr; });
        Menu("FileCloseAllItem");
        WaitFor([&] { return OffersNewItemsAsAt(atStart); });
    });
}

TEST_F(Views, APluginReachesTheFormEditorDesignerAndRootOfAUnitsContextAndWakesADormantForm) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto root = RootOf(Page().GetEditBuffer()->FileName());
        ASSERT_TRUE(root);
        const auto services = Service<IOTAEditorViewServices>();
        const Ref<IInterface> context = Service<IOTAModuleServices>()->CurrentModule();
        ASSERT_TRUE(services && context);

        const auto formEditor = services->ContextToFormEditor(context);
        ASSERT_TRUE(formEditor);
        EXPECT_EQ(formEditor->GetFileName(), root->GetFileName());
        EXPECT_EQ(services->ContextToDesigner(context), root->GetDesigner());
        const auto component = services->ContextToRootComponent(context);
        ASSERT_TRUE(component);
        EXPECT_EQ(component->GetName(), "Form1");
        EXPECT_FALSE(services->ContextResurrect(context));

        root->MakeDormant();
        EXPECT_EQ(services->ContextToDesigner(context), root->GetDesigner());
        EXPECT_FALSE(services->ContextToRootComponent(context));
        EXPECT_TRUE(services->ContextResurrect(context));
        EXPECT_FALSE(root->GetIsDormant());
        ASSERT_TRUE(services->ContextToRootComponent(context));
        EXPECT_EQ(services->ContextToRootComponent(context)->GetName(), "Form1");

        // The project has no form; nor has a context that is no module.
        const Ref<IInterface> project = Service<IOTAModuleServices>()->GetActiveProject();
        EXPECT_FALSE(services->ContextToFormEditor(project));
        EXPECT_FALSE(services->ContextToDesigner(project));
        EXPECT_FALSE(services->ContextToRootComponent(formEditor));
        EXPECT_FALSE(services->ContextResurrect(nullptr));
    });
}

/// The status bar's line and column, its editing mode and its modified mark are the editor's: on the Design tab, where
/// no editor shows, it shows none of them, and back on the code it shows where the caret is, how typing goes in and
/// whether the text has changed.
TEST_F(Views, TheDesignTabShowsNoneOfTheHiddenEditorsPanels) {
    Run({"-NS"}, [&] {
        const auto panel = [](tavrin::TStatusPanel which) {
            return ReplaceStr(tavrin::GetTopEditWindow().StatusBar().PanelText(which), " ", "");
        };
        const auto caret = [&] { return panel(tavrin::spCaret); };
        const auto editorPanels = [&] {
            return std::vector{panel(tavrin::spCaret), panel(tavrin::spMode), panel(tavrin::spModified)};
        };
        const std::vector<std::string> none{"", "", ""};
        Menu("File|New|Application");
        ShowDesign();
        EXPECT_EQ(editorPanels(), none) << "a new form";
        ClickViewTab("Code");
        TypeBefore("implementation", "{ here }");
        WaitFor([&] { return caret() != ""; });
        const std::string where = caret();
        EXPECT_NE(where, "0:0");
        EXPECT_EQ(panel(tavrin::spMode), "Insert");
        EXPECT_EQ(panel(tavrin::spModified), "Modified");
        ShowDesign();
        EXPECT_EQ(editorPanels(), none) << "after the code";
        const auto button = Place("TButton", {61, 43});
        ASSERT_TRUE(button);
        EXPECT_EQ(editorPanels(), none) << "after a change that the designer made in the code";
        // The button's field went in above the caret.
        ClickViewTab("Code");
        const auto column = [](const std::string& place) { return place.substr(place.find(':')); };
        EXPECT_NE(caret(), "");
        EXPECT_EQ(column(caret()), column(where));
        EXPECT_EQ(panel(tavrin::spMode), "Insert");
        EXPECT_EQ(panel(tavrin::spModified), "Modified");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Views, ViewAsTextAndBackShowsTheEditedCaptionAndKeepsTheUnsavedCode) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const std::string unit = Page().GetEditBuffer()->FileName();
        TypeBefore("implementation", "{ typed before the swap }\n");
        const auto root = RootOf(unit);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetName(), "Form1");

        DesignerMenu(root, "ViewAsTextItem");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("object Form1: TForm1"));
        TypeBefore("Form1'\r\n", "Hello ");
        Screenshot("form-as-text");
        // A right click in the form's text offers the way back.
        QAction& viewAsForm = EditorMenuItem("ecViewAsFormItem");
        EXPECT_TRUE(viewAsForm.isVisible());
        EXPECT_EQ(viewAsForm.text().toStdString(), "&View as Form");
        viewAsForm.trigger();
        Settle();

        const auto back = RootOf(unit);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Hello Form1");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ typed before the swap }"));

        // The program is built from what the IDE holds, saved or not.
        EXPECT_EQ(ProgramOutput("Writeln(Form1.Caption);\n  "), "Hello Form1\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

// From the form's text back to the form and on to the Code tab, the unit is what the user sees: the title names it, and
// Save writes the code as typed.
TEST_F(Views, TheCodeTabAfterTheFormsTextNamesAndSavesTheUnit) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ForceDirectories(Path("Titled"));
        ExpectFileDialog({Path("Titled/Unit1.pas")});
        SaveProjectAs("Titled/Project1.sproj");
        ShowDesign();
        DesignerMenu(RootOf(Path("Titled/Unit1.pas")), "ViewAsTextItem");
        WaitFor([] { return FromQt(MainWindow().windowTitle()).starts_with("Unit1.sfm"); });
        EditorMenuItem("ecViewAsFormItem").trigger();
        Settle();
        ClickViewTab("Code");
        WaitFor([] { return !FromQt(MainWindow().windowTitle()).starts_with("Unit1.sfm"); });
        EXPECT_THAT(FromQt(MainWindow().windowTitle()), StartsWith("Unit1 - "));
        TypeBefore("implementation", "{ typed on the code }\n");
        Menu("FileSaveItem");
        WaitFor([] { return FromQt(MainWindow().windowTitle()).starts_with("Unit1 - "); });
        EXPECT_THAT(Read("Titled/Unit1.pas"), HasSubstr("{ typed on the code }"));
    });
}

// View as Text asked for while the save is still on its way to the disk shows the text once the files are there: the
// round trip changes nothing, so the form's text and then the Code tab name the unit saved.
TEST_F(Views, TheFormsTextAskedForWhileTheSaveIsOnItsWayShowsTheUnitSaved) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        ForceDirectories(Path("Titled"));
        THeldWritesAside held(Path("Busy.txt"));
        ExpectFileDialog({Path("Titled/Unit1.pas")});
        SaveProjectAs("Titled/Project1.sproj");
        DesignerMenu(RootOf(Path("Titled/Unit1.pas")), "ViewAsTextItem");
        held.Release();
        WaitFor([] { return FromQt(MainWindow().windowTitle()).starts_with("Unit1.sfm"); });
        Settle();
        EXPECT_THAT(FromQt(MainWindow().windowTitle()), StartsWith("Unit1.sfm - "));
        EditorMenuItem("ecViewAsFormItem").trigger();
        Settle();
        ClickViewTab("Code");
        WaitFor([] { return !FromQt(MainWindow().windowTitle()).starts_with("Unit1.sfm"); });
        EXPECT_THAT(FromQt(MainWindow().windowTitle()), StartsWith("Unit1 - "));
    });
}

// While the form is viewed as text its unit has no page of its own: closing the text asks about the unit's edits too,
// which the answer saves or drops with the form.
TEST_F(Views, ClosingTheFormsTextAsksAboutTheUnsavedCodeOfItsUnitToo) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const std::string unit = Page().GetEditBuffer()->FileName();
        TypeBefore("implementation", "{ typed before the swap }\n");
        DesignerMenu(RootOf(unit), "ViewAsTextItem");
        ExpectMessage("Save changes to Unit1.sfm and Unit1.pas?", "CancelButton");
        Menu("FileCloseItem");
        // Cancel keeps both, and the way back to the form finds the code as typed.
        EditorMenuItem("ecViewAsFormItem").trigger();
        Settle();
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ typed before the swap }"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Views, ATextThatMakesNoFormSaysWhyAndTheUnitStaysInItsNewProject) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const std::string unit = Page().GetEditBuffer()->FileName();
        DesignerMenu(RootOf(unit), "ViewAsTextItem");
        TypeBefore("Form1'\r\n", "Hello ");
        TypeBefore("\r\nend", "\r\n  Width = )");
        ExpectMessage("Error creating form");
        EditorMenuItem("ecViewAsFormItem").trigger();
        Settle();
        // The text stays as typed, and the unit in the project that the program is made of.
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("Width = )"));
        EXPECT_THAT(ListedFiles(), Contains(ExtractFileName(unit)));
        EXPECT_THAT(MainSource(), HasSubstr("Application.CreateForm(TForm1, Form1);"));

        Press("BackSpace");
        Type("300");
        EditorMenuItem("ecViewAsFormItem").trigger();
        Settle();
        const auto back = RootOf(unit);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetDesigner()->GetRootComponent()->GetPropValue("Width"), "300");
        EXPECT_THAT(ListedFiles(), Contains(ExtractFileName(unit)));
        EXPECT_EQ(ProgramOutput("Writeln(Form1.Caption);\n  "), "Hello Form1\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

// The form is made from its text while the text's module is out of the list, and the error is shown meanwhile: once
// it is back, the title names the text in front again, not the unit that was opened after it.
TEST_F(Views, AFormThatCannotBeReadAsksAboutEachErrorAndIgnoringKeepsTheRest) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ForceDirectories(Path("Damaged"));
        ExpectFileDialog({Path("Damaged/Main.pas")});
        ExpectFileDialog({Path("Damaged/Damaged.sproj")});
        Menu("FileSaveAllItem");
    });
    std::string form = Read("Damaged/Main.sfm");
    if (form.starts_with("TPF0"))
        form = ObjectBinaryToText(form);
    const size_t end = form.rfind("end");
    ASSERT_NE(end, std::string::npos);
    Write("Damaged/Main.sfm", form.substr(0, end) +
                                  "  object Gauge1: TGauge\r\n  end\r\n"
                                  "  object Button1: TButton\r\n    Left = 8\r\n    Captoin = 'Go'\r\n"
                                  "    OnClick = Button1Click\r\n  end\r\n"
                                  "  object Edit1: TEdit\r\n    Left = 96\r\n  end\r\n" +
                                  form.substr(end));
    Run({"-NS"}, [&] {
        TStrings errors;
        ExpectFileDialog({Path("Damaged/Main.pas")});
        for (int i = 0; i < 3; ++i)
            ExpectDialog("ReadErrorDlg", [&](QWidget& dialog) {
                errors.push_back(Text(FindComponent<QWidget>(&dialog, "Label1")));
                Click("IgnoreButton");
            });
        // The unit was not written with the components that the form was given behind its back.
        ExpectMessage("names the components Button1, Edit1, for which TForm1 in Main.pas declares no field");
        Menu("FileOpenItem");
        ASSERT_EQ(errors.size(), 3u);
        EXPECT_THAT(errors[0], HasSubstr("TGauge"));
        EXPECT_THAT(errors[1], HasSubstr("Captoin"));
        EXPECT_THAT(errors[2], HasSubstr("Button1Click"));
        for (const auto& error : errors)
            EXPECT_THAT(error, HasSubstr("Ignore the error and continue?"));

        const auto root = RootOf(Path("Damaged/Main.pas"));
        ASSERT_TRUE(root);
        const auto designer = root->GetDesigner();
        ASSERT_TRUE(designer->FindComponent("Button1"));
        ASSERT_TRUE(designer->FindComponent("Edit1"));
        EXPECT_FALSE(designer->FindComponent("Gauge1"));
        // An edit, as the Object Inspector makes it, and a save.
        designer->SetSelection({designer->FindComponent("Edit1")});
        designer->FindComponent("Edit1")->SetPropValue("Top", "40");
        designer->Modified();
        Menu("FileSaveItem");
    });
    // What could be read is all there after the save.
    form = Read("Damaged/Main.sfm");
    if (form.starts_with("TPF0"))
        form = ObjectBinaryToText(form);
    EXPECT_THAT(form, AllOf(HasSubstr("object Button1: TButton"), HasSubstr("Left = 8"), HasSubstr("Left = 96"),
                            HasSubstr("Top = 40"), Not(HasSubstr("Gauge1")), Not(HasSubstr("Button1Click"))));
}

/// A unit of a form class with these fields, and its form as text.
std::string FormUnit(std::string_view unit, std::string_view form, std::string_view fields) {
    return Format(
        "unit %s;\n\ninterface\n\nuses Classes, Controls, Forms, StdCtrls;\n\ntype\n  T%s = "
        "class(TForm)\n%s  end;\n\nvar\n  %2:s: T%2:s;\n\nimplementation\n\n{$R *.sfm}\n\nend.\n",
        unit, form, fields);
}

/// The question about a form that cannot be read is as wide as its title, which names the form, so that the window's
/// frame shows the title whole beside its icon and buttons.
TEST_F(Views, TheQuestionAboutAFormThatCannotBeReadShowsItsTitleWhole) {
    Write("Orders/Orders.pas", FormUnit("Orders", "CustomerOrdersOverview", "    Button1: TButton;\n"));
    Write("Orders/Orders.sfm",
          "object CustomerOrdersOverview: TCustomerOrdersOverview\n  object Button1: TButton\n"
          "    Captoin = 'Go'\n  end\nend\n");
    Run({"-NS"}, [&] {
        std::string title;
        int width = 0, needed = 0;
        ExpectFileDialog({Path("Orders/Orders.pas")});
        ExpectDialog("ReadErrorDlg", [&](QWidget& dialog) {
            title = FromQt(dialog.windowTitle());
            QFont font = QApplication::font("QMdiSubWindowTitleBar");
            font.setBold(true);
            // The frame's icon and its three buttons stand beside the title.
            needed = QFontMetrics(font).horizontalAdvance(dialog.windowTitle()) + 100;
            width = dialog.width();
            Click("CancelButton");
        });
        Menu("FileOpenItem");
        WaitForDialogs();
        EXPECT_EQ(title, "Error Reading Form: 'CustomerOrdersOverview'");
        EXPECT_GE(width, needed) << "the title is cut";
    });
}

/// The question about a form that cannot be read waits for the user as long as the user takes: that time is not the
/// form's, so the reading is neither named as stalled nor stopped as a component's code that never returns would be,
/// and after Ignore the form opens with the rest of its properties.
TEST_F(Views, TheQuestionAboutAFormThatCannotBeReadWaitsForTheUserLongerThanAComponentsCallMayRun) {
    Write("Slow/Slow.pas", FormUnit("Slow", "SlowForm", "    Button1: TButton;\n"));
    Write("Slow/Slow.sfm",
          "object SlowForm: TSlowForm\n  Caption = 'Orders'\n  object Button1: TButton\n    Captoin = 'Go'\n"
          "    Left = 96\n    Caption = 'Go'\n  end\nend\n");
    const std::string stallRecord = JoinPath(CacheDirectory(), "Olvanta/design/stalled-call");
    Run({"-NS"}, [&] {
        bool namedAsStalled = false;
        ExpectFileDialog({Path("Slow/Slow.pas")});
        ExpectDialog("ReadErrorDlg", [&](QWidget&) {
            // The user thinks it over, touching nothing, for longer than a component's call may run.
            QEventLoop thinking;
            QTimer::singleShot(design::StopTime + std::chrono::seconds(2), &thinking, &QEventLoop::quit);
            thinking.exec();
            namedAsStalled = FileExists(stallRecord);
            Click("IgnoreButton");
        });
        Menu("FileOpenItem");
        WaitForDialogs();
        EXPECT_FALSE(namedAsStalled) << "the time the question waited counted as the form's";

        const auto root = RootOf(Path("Slow/Slow.pas"));
        ASSERT_TRUE(root);
        const auto designer = root->GetDesigner();
        EXPECT_EQ(designer->GetRootComponent()->GetPropValue("Caption"), "Orders");
        const auto button = designer->FindComponent("Button1");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetPropValue("Left"), "96");
        EXPECT_EQ(button->GetPropValue("Caption"), "Go");
        ExpectMessage("Save changes", "NoButton");
    });
    EXPECT_FALSE(FileExists(stallRecord));
}

TEST_F(Views, LinksToAFormThatCannotBeFoundArePointedAtAnOpenFormThatHasTheirComponents) {
    Write("Links/Unit2.pas", FormUnit("Unit2", "Form2", "    Edit1: TEdit;\n"));
    Write("Links/Unit2.sfm", "object Form2: TForm2\n  object Edit1: TEdit\n  end\nend\n");
    Write("Links/Unit3.pas", FormUnit("Unit3", "Form3", ""));
    Write("Links/Unit3.sfm", "object Form3: TForm3\nend\n");
    Write("Links/Unit1.pas", FormUnit("Unit1", "Form1", "    Label1: TLabel;\n"));
    Write("Links/Unit1.sfm",
          "object Form1: TForm1\n  object Label1: TLabel\n    Caption = '&Name'\n"
          "    FocusControl = Gone.Edit1\n  end\nend\n");
    Run({"-NS"}, [&] {
        for (const char* unit : {"Links/Unit3.pas", "Links/Unit2.pas"}) {
            ExpectFileDialog({Path(unit)});
            Menu("FileOpenItem");
        }
        TStrings offered;
        std::string info;
        ExpectFileDialog({Path("Links/Unit1.pas")});
        ExpectDialog("LinkRedirect", [&](QWidget& dialog) {
            info = Text(FindComponent<QWidget>(&dialog, "InfoLabel"));
            auto& names = *FindComponent<QListWidget>(&dialog, "LinkNames");
            for (int row = 0; row < names.count(); ++row)
                offered.push_back(names.item(row)->text().toStdString());
            // The form that has Edit1 is the one chosen.
            EXPECT_EQ(names.currentRow(), IndexText("Form2", offered));
            Click("OKBtn");
        });
        Menu("FileOpenItem");
        EXPECT_EQ(info, "Redirect form Form1's links from Gone to:");
        EXPECT_THAT(offered, ElementsAre("(Remove links)", "Form2", "Form3"));

        const auto root = RootOf(Path("Links/Unit1.pas"));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetDesigner()->FindComponent("Label1")->GetPropValue("FocusControl"), "Form2.Edit1");
        Menu("FileSaveItem");
    });
    std::string form = Read("Links/Unit1.sfm");
    if (form.starts_with("TPF0"))
        form = ObjectBinaryToText(form);
    EXPECT_THAT(form, AllOf(HasSubstr("FocusControl = Form2.Edit1"), Not(HasSubstr("Gone"))));
}

TEST_F(Views, AnInheritedFormWhoseAncestorRenamedAComponentAsksWhatBecameOfIt) {
    Write("Heir/Unit1.pas", FormUnit("Unit1", "Form1", "    Button9: TButton;\n"));
    Write("Heir/Unit1.sfm", "object Form1: TForm1\n  object Button9: TButton\n    Caption = 'Ancestor'\n  end\nend\n");
    Write("Heir/Unit2.pas", ReplaceStr(ReplaceStr(FormUnit("Unit2", "Form2", ""), "class(TForm)", "class(TForm1)"),
                                       "StdCtrls;", "StdCtrls, Unit1;"));
    Write("Heir/Unit2.sfm",
          "inherited Form2: TForm2\n  inherited Button1: TButton\n    Caption = 'Mine'\n  end\n"
          "end\n");
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Heir/Unit1.pas")});
        Menu("FileOpenItem");
        std::string message;
        ExpectFileDialog({Path("Heir/Unit2.pas")});
        ExpectDialog("RecoverFormInheritence", [&](QWidget& dialog) {
            message = Text(FindComponent<QWidget>(&dialog, "MessageLbl"));
            EXPECT_FALSE(FindComponent<QWidget>(&dialog, "RenameText")->isEnabled());
            Click("RenamedCheck");
            EXPECT_TRUE(FindComponent<QWidget>(&dialog, "RenameText")->isEnabled());
            EXPECT_EQ(Text(FindComponent<QWidget>(&dialog, "RenameText")), "Button9");
            Click("OKBtn");
        });
        Menu("FileOpenItem");
        EXPECT_EQ(message,
                  "Modifications to component Button1 were recorded in form Form2 but the ancestor "
                  "component was not found in form Form1.");
        const auto heir = RootOf(Path("Heir/Unit2.pas"));
        ASSERT_TRUE(heir);
        const auto button = heir->GetDesigner()->FindComponent("Button9");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetPropValue("Caption"), "Mine");
        EXPECT_FALSE(heir->GetDesigner()->FindComponent("Button1"));

        // Revert to Inherited, from the Object Inspector's local menu on the Caption row.
        heir->GetDesigner()->SetSelection({button});
        WaitFor([] { return PropertyInspector() && PropertyInspector()->isVisible(); });
        TPropertyInspector& inspector = *PropertyInspector();
        WaitFor([&] { return inspector.GetActiveComponentName() == "Button9"; });
        WaitFor([&] { return inspector.PropList().SetSelectedPropertyPath("Caption"); });
        inspector.RevertCmd->Update();
        ASSERT_TRUE(inspector.RevertCmd->isEnabled());
        inspector.RevertCmd->trigger();
        Settle();
        EXPECT_EQ(button->GetPropValue("Caption"), "Ancestor");
        // What the recovery and the revert changed is there to be saved.
        ExpectMessage("Save changes to Unit2.pas", "NoButton");
    });
}

TEST_F(Views, ANewFrameIsAUnitThatFormsPlaceAndTheProgramNeverCreatesByItself) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        EXPECT_THAT(MainSource(),
                    AllOf(HasSubstr("Unit2 in 'Unit2.pas' {Frame2: TFrame};"), Not(HasSubstr("TFrame2, Frame2"))));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("TFrame2 = class(TFrame)"));

        // Placed on the main form, as the palette places it.
        tavrin::FindFormModule("Form1")->Show();
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() && ActiveDesigner()->GetRootComponent()->GetName() == "Form1"; });
        const auto frame = ActiveDesigner()->CreateComponent("TFrame2", nullptr, TRect{8, 8, 320, 240});
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetClassName(), "TFrame2");

        const auto output = ProgramOutput(
            "Writeln(Form1.Components[Form1.ComponentCount - 1].ClassName);\n  "
            "with TFrame2.Create(Application.MainForm) do Writeln(Name, ' ', Width, 'x', Height);\n  ");
        EXPECT_EQ(output, "TFrame2\nFrame2 320x240\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Views, AFrameAddedBackToTheProjectIsStillNotCreatedByTheProgram) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        const std::string unit = Page().GetEditBuffer()->FileName();
        ClickViewTab("Design");
        WaitFor([] { return ActiveDesigner() && ActiveDesigner()->GetRootComponent()->GetName() == "Frame2"; });
        const auto project = Supports<tavrin::IProject>(&Project());
        ASSERT_TRUE(project);
        project->RemoveModule(unit);
        ASSERT_THAT(MainSource(), Not(HasSubstr("Unit2")));

        // As the unit itself asks to join, with the global variable that a form would be created into.
        ASSERT_TRUE(project->AddModule({.FileName = unit,
                                        .ModuleName = "Unit2",
                                        .FormName = "Frame2",
                                        .DesignClass = "TFrame",
                                        .CreateForm = true,
                                        .AddExisting = true}));
        EXPECT_THAT(MainSource(), AllOf(HasSubstr("{Frame2: TFrame}"), Not(HasSubstr("TFrame2, Frame2"))));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(Views, AFormInheritsFromAFormOfTheProjectAndTheProgramShowsWhatItInherits) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        NewInheritedForm("Form1");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), AllOf(HasSubstr("TForm2 = class(TForm1)"), HasSubstr("Unit1")));
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Unit2.pas"));

        // The descendant follows what changes in its ancestor.
        const auto ancestor = FormRoot("Form1"), descendant = FormRoot("Form2");
        ASSERT_TRUE(ancestor && descendant);
        EXPECT_EQ(descendant->GetAncestorClassName(), "TForm1");
        ancestor->GetDesigner()->GetRootComponent()->SetPropValue("Width", "500");
        ancestor->GetDesigner()->Modified();
        EXPECT_EQ(descendant->GetDesigner()->GetRootComponent()->GetPropValue("Width"), "500");
        // What the descendant changes goes back to the ancestor's value with Revert to Inherited.
        const auto own = descendant->GetDesigner()->GetRootComponent();
        own->SetPropValue("Caption", "Own caption");
        descendant->GetDesigner()->Modified();
        ASSERT_TRUE(own->CanRevert());
        own->RevertToInherited("Caption");
        EXPECT_EQ(own->GetPropValue("Caption"), "Form1");

        EXPECT_EQ(ProgramOutput("Writeln(Form2.Name, ': ', Form2.Caption, ' ', Form2.Width);\n  "),
                  "Form2: Form1 500\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

/// A descendant of a form that places a frame has the frame from its ancestor: it writes it as inherited, and reads
/// itself anew without a word when its ancestor or the frame changes.
TEST_F(Views, AFrameThatTheAncestorPlacesIsTheDescendantsInheritedFrame) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        ShowDesign()->CreateComponent("TLabel", nullptr, std::nullopt);
        tavrin::FindFormModule("Form1")->Show();
        Settle();
        ShowDesign();
        ExpectDialog("ViewDialog", [](QWidget&) { Click("OKButton"); });
        PickTool("Frames");
        PickTool("Frames");
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame21") != nullptr; });
        NewInheritedForm("Form1");
        const auto ancestor = FormRoot("Form1"), descendant = FormRoot("Form3"), frame = FormRoot("Frame2");
        ASSERT_TRUE(ancestor && descendant && frame);
        EXPECT_THAT(descendant->GetStream(true), HasSubstr("inherited Frame21: TFrame2"));

        ancestor->GetDesigner()->GetRootComponent()->SetPropValue("Width", "500");
        ancestor->GetDesigner()->Modified();
        Settle();
        EXPECT_EQ(descendant->GetDesigner()->GetRootComponent()->GetPropValue("Width"), "500");
        frame->GetDesigner()->CreateComponent("TButton", nullptr, std::nullopt);
        Settle();
        EXPECT_TRUE(descendant->GetDesigner()->FindComponent("Frame21.Button1"));
        const std::string own = descendant->GetStream(true);
        EXPECT_THAT(own, HasSubstr("inherited Frame21: TFrame2"));
        EXPECT_THAT(own, Not(HasSubstr("inline")));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
