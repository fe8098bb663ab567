#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "base/Files.h"
#include "controls/CategoryButtons.h"
#include "controls/InspListBox.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/Personalities.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/GalleryTypes.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "tests/support/DesignLibrary.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace {

using testing::HasSubstr;

/// A user whose Pascal design package brings, beside its gauge, a property editor, a selection editor, a module to
/// design and a wizard (GaugeEditors/Gauges2.pas).
class PascalEditors : public PascalPackageUser {
protected:
    void SetUp() override {
        Write("Gauges/Gauges2.pas", ReadFile(LINTERA_SOURCE_DIR "/tests/journeys/packages/GaugeEditors/Gauges2.pas"));
    }

    static tavrin::TPropertyInspector& Inspector() {
        WaitFor([] { return tavrin::PropertyInspector() && tavrin::PropertyInspector()->isVisible(); });
        return *tavrin::PropertyInspector();
    }
    /// Makes the row current, as a click on its name does, and answers its value's editor.
    static QLineEdit& GoTo(std::string_view path) {
        TInspListBox& list = Inspector().PropList();
        WaitFor([&] { return list.SetSelectedPropertyPath(path); });
        list.EditFocus();
        WaitFor([&] { return list.Editor().hasFocus(); });
        return list.Editor();
    }
    void ChooseWizard(const std::string& idString, const std::string& name);
    /// A gauge on a new form, shown in the Object Inspector.
    static Ref<IDesignComponent> PlaceGauge(Ref<IDesigner>& designer) {
        Menu("File|New|Application");
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        auto gauge = designer->CreateComponent("TGauge2", nullptr, {});
        designer->SelectComponent(gauge);
        Press("F11");
        WaitFor([] { return Inspector().GetActiveComponentName() == "Gauge21"; });
        return gauge;
    }
    static bool HasButton(const TCategoryButtons& palette, std::string_view caption) {
        for (int index = 0; index < palette.CategoryCount(); ++index)
            for (const auto& button : palette.Category(index).Items)
                if (button->Caption == caption)
                    return true;
        return false;
    }
    /// The editors that the package's library has registered, by kind.
    static TStrings EditorsOf(const std::string& library, TDesignRegistrationKind kind) {
        TStrings editors;
        for (const auto& each : DesignRegistrations(ExtractFileName(library)))
            if (each.Kind == kind)
                editors.push_back(each.EditorName);
        return editors;
    }
};

TEST_F(PascalEditors, TheInspectorShowsAPropertyThroughThePackagesEditorWithItsListAndItsDialogButton) {
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        Menu("FileSaveAllItem");
        Ref<IDesigner> designer;
        const auto gauge = PlaceGauge(designer);

        // The editor names the kinds its own way, where the inspector would show the identifiers.
        QLineEdit& value = GoTo("Kind");
        EXPECT_EQ(FromQt(value.text()), "Bar");
        auto& button = Get<QToolButton>("PropButton");
        ASSERT_TRUE(button.isVisible());
        EXPECT_EQ(FromQt(button.text()), "…");

        // What the editor refuses is refused with its message, and the property keeps its value.
        QLineEdit& typed = GoTo("Kind");
        typed.selectAll();
        Type("Square");
        ExpectMessage("'Square' is no kind of gauge");
        Press("Return");
        EXPECT_THAT(Inspector().PropList().PendingError(), HasSubstr("'Square' is no kind of gauge"));
        WaitForDialogs();
        EXPECT_EQ(gauge->GetPropValue("Kind"), "gkBar");
        Press("Escape");

        // Alt+Down drops the editor's list; choosing from it sets the gauge's property in the design library.
        Press("Alt+Down");
        auto& list = Get<QMenu>("PropValues");
        TStrings offered;
        for (QAction* item : list.actions())
            offered.push_back(FromQt(item->text()));
        EXPECT_EQ(offered, (TStrings{"Bar", "Dial", "Needle"}));
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.actionGeometry(list.actions().at(1)).center());
        Settle();
        EXPECT_FALSE(Inspector().PropList().DroppedDown());
        EXPECT_EQ(gauge->GetPropValue("Kind"), "gkDial");
        EXPECT_EQ(FromQt(GoTo("Kind").text()), "Dial");
        EXPECT_TRUE(designer->GetRoot()->GetModified());

        // "..." runs the editor's Edit, which steps to the next kind.
        QTest::mouseClick(&button, Qt::LeftButton);
        Settle();
        EXPECT_EQ(gauge->GetPropValue("Kind"), "gkNeedle");
        EXPECT_EQ(FromQt(GoTo("Kind").text()), "Needle");
        // Each change of the editor's is one of the designer's, which undo takes back.
        EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(gauge->GetPropValue("Kind"), "gkDial");
        EXPECT_TRUE(designer->EditAction(TEditAction::Redo));
        EXPECT_EQ(gauge->GetPropValue("Kind"), "gkNeedle");

        // The selection editor's command is on the designer's local menu and runs on the selected gauges.
        QMenu menu;
        designer->FillLocalMenu(menu);
        auto* verb = menu.findChild<QAction*>("SelectionVerb0");
        ASSERT_TRUE(verb);
        EXPECT_EQ(FromQt(verb->text()), "Fill Gauges");
        verb->trigger();
        EXPECT_EQ(gauge->GetPropValue("Progress"), "100");
        EXPECT_TRUE(designer->EditAction(TEditAction::Undo));
        EXPECT_EQ(gauge->GetPropValue("Progress"), "0");
        // And the form's unit uses what the selection editor requires.
        EXPECT_THAT(designer->GetRoot()->GetUnitsNeeded(), testing::Contains("Gauges2"));
        // The package grouped its gauge with the controls, so the controls' class group offers it, and only it.
        EXPECT_THAT(tavrin::GetRegisteredComponentsUtil({"TControl"}), testing::Contains("TGauge2 [Gauges2]"));
        EXPECT_THAT(tavrin::GetRegisteredComponentsUtil({""}), testing::Not(testing::Contains("TGauge2 [Gauges2]")));
        ExpectMessage("Save changes to project", "NoButton");
    });
}

/// Chooses the wizard on the package's page of File > New > Other...
void PascalEditors::ChooseWizard(const std::string& idString, const std::string& name) {
    ExpectDialog("New Items", [&](QWidget&) {
        auto& categories = Get<TVirtualTree>("CategoryView");
        ASSERT_TRUE(tavrin::SelectCategory(categories, "WizardCategory.Gauges." + std::string(sSarvikPersonality)));
        auto& items = Get<tavrin::TGalleryList>("GalleryList");
        ASSERT_TRUE(items.SelectItem(idString));
        EXPECT_EQ(items.GetSelectedItem()->Name, name);
        Click("OKButton");
    });
    Menu("FileNewOtherItem");
    WaitForDialogs();
}

TEST_F(PascalEditors, TheGalleryOffersThePackagesWizardAndChoosingItMakesItsUnit) {
    const auto chooseWizard = [this] { ChooseWizard("Samples.GaugeUnit", "Gauge Unit"); };
    std::string keptLibrary;
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        Menu("FileSaveAllItem");
        auto* environment = designer::InstalledDesignEnvironment();
        keptLibrary = environment->LibraryFolder(environment->Units());
        chooseWizard();
        WaitFor([] { return Page().GetEditBuffer()->GetText().find("TGauge2.Create(AOwner)") != std::string::npos; });
        const std::string text = Page().GetEditBuffer()->GetText();
        EXPECT_THAT(text, HasSubstr("interface\r\n\r\nuses\r\n  Gauges2;\r\n"));
        EXPECT_THAT(text, HasSubstr("implementation\r\n\r\nfunction NewGauge(AOwner: TComponent): TGauge2;"));
        ExpectMessage("Save changes", "NoButton");
    });
    // The package cache keeps the wizard: the next start offers it before the design library has loaded, and
    // choosing it then loads the package's code and runs it.
    ASSERT_TRUE(DeleteTree(keptLibrary));
    Run({"-NS", Path("Gauges/GaugePack.sproj")}, [&] {
        // The project's packages load one after another; the cached one registers its wizard with the last.
        WaitFor([] { return !tavrin::Packages().LoadsPending(); });
        EXPECT_FALSE(DesignLibraryInUse());
        chooseWizard();
        WaitForDesignLibrary();
        WaitFor([] { return Page().GetEditBuffer()->GetText().find("TGauge2.Create(AOwner)") != std::string::npos; });
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalEditors, ThePackagesModuleIsDesignedAsARootOfItsOwn) {
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        Menu("FileSaveAllItem");
        // The package's wizard makes a module whose root is of the class that the package registered a module for.
        ChooseWizard("Samples.GaugeModule", "Gauge Module");
        Ref<IDesigner> designer;
        WaitFor([&] { return (designer = ActiveDesigner()) != nullptr; });
        EXPECT_EQ(designer->GetRoot()->GetAncestorClassName(), "TGaugeModule");
        EXPECT_EQ(designer->GetRootComponent()->GetName(), "GaugeModule1");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("TGaugeModule1 = class(TGaugeModule)"));
        // A gauge goes on it as on a data module.
        const auto gauge = designer->CreateComponent("TGauge2", nullptr, {});
        ASSERT_TRUE(gauge);
        EXPECT_THAT(designer->GetRoot()->GetStream(true), HasSubstr("object Gauge21: TGauge2"));
        // The package's module refuses what is no gauge, with its reason, and the module is as it was.
        const std::string before = designer->GetRoot()->GetStream(true);
        const size_t components = designer->GetComponents().size();
        try {
            designer->CreateComponent("TTimer", nullptr, {});
            ADD_FAILURE() << "a timer was placed on the gauge module";
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr("A gauge module holds gauges only, not TTimer"));
        }
        EXPECT_EQ(designer->GetRoot()->GetStream(true), before);
        EXPECT_EQ(designer->GetComponents().size(), components);

        // The palette offers only what the module takes, and everything again once a form is in front.
        Menu("ViewToolPaletteItem");
        TCategoryButtons& palette = tavrin::ToolForm()->Palette();
        WaitFor([&] { return palette.isVisible() && HasButton(palette, "TGauge2"); });
        EXPECT_FALSE(HasButton(palette, "TTimer"));
        EXPECT_FALSE(HasButton(palette, "TButton"));
        Menu("File|New|Form");
        WaitFor([&] { return ActiveDesigner() != designer && HasButton(palette, "TTimer"); });
        EXPECT_TRUE(HasButton(palette, "TButton"));
        EXPECT_TRUE(HasButton(palette, "TGauge2"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(PascalEditors, RebuiltWithoutItsSelectionEditorTheLibraryDropsItsCommandAndKeepsThePropertyEditor) {
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        const std::string library = Project().GetTargetName();
        Menu("FileSaveAllItem");
        ASSERT_EQ(EditorsOf(library, TDesignRegistrationKind::SelectionEditor), TStrings{"TGaugeSelection"});

        // The author takes the selection editor's registration out and builds the package again.
        std::string unit = Read("Gauges/Gauges2.pas");
        const std::string registration = "  RegisterSelectionEditor(TGauge2, TGaugeSelection);\n";
        const auto at = unit.find(registration);
        ASSERT_NE(at, std::string::npos);
        Write("Gauges/Gauges2.pas", unit.erase(at, registration.size()));
        EXPECT_TRUE(Compile()) << BuildMessages();
        WaitForDesignLibrary();
        // The new library's editors take the place of the old one's.
        WaitFor([&] {
            return EditorsOf(library, TDesignRegistrationKind::SelectionEditor).empty() &&
                   EditorsOf(library, TDesignRegistrationKind::PropertyEditor) == TStrings{"TGaugeKindProperty"};
        });

        // A gauge placed now has the property editor's names, and no command of the selection editor's.
        Ref<IDesigner> designer;
        PlaceGauge(designer);
        EXPECT_EQ(FromQt(GoTo("Kind").text()), "Bar");
        QMenu menu;
        designer->FillLocalMenu(menu);
        TStrings commands;
        for (QAction* item : menu.findChildren<QAction*>())
            commands.push_back(FromQt(item->text()));
        EXPECT_THAT(commands, testing::Not(testing::Contains("Fill Gauges")));
        ExpectMessage("Save changes to project", "NoButton");
    });
}

TEST_F(PascalEditors, UntickedInInstallPackagesThePackagesEditorsLeaveWithItsComponent) {
    Run({"-NS"}, [&] {
        InstallGaugePackage();
        const std::string library = Project().GetTargetName();
        Menu("FileSaveAllItem");
        EXPECT_EQ(EditorsOf(library, TDesignRegistrationKind::PropertyEditor), TStrings{"TGaugeKindProperty"});
        EXPECT_EQ(EditorsOf(library, TDesignRegistrationKind::SelectionEditor), TStrings{"TGaugeSelection"});
        const std::string project = Project().GetFileName();
        Menu("FileCloseAllItem");
        // The files close once their saves are on the disk.
        WaitFor([&] { return !tavrin::FindDocModule(project); });
        UntickInInstallPackages(library, "OKButton");
        Settle();
        EXPECT_EQ(PaletteItem("TGauge2"), nullptr);
        EXPECT_THAT(EditorsOf(library, TDesignRegistrationKind::PropertyEditor), testing::IsEmpty());
        EXPECT_THAT(EditorsOf(library, TDesignRegistrationKind::SelectionEditor), testing::IsEmpty());
    });
}

}  // namespace
