#include <QComboBox>
#include <QPushButton>

#include "base/Streams.h"
#include "controls/FilterEdit.h"
#include "pellam/packages/creators/FormTemplates.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/repository/gallery/Gallery.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who keeps forms in the repository and makes new forms from them.
class FormTemplates : public DesignerUser {
protected:
    /// File > New > Other, the item found by its name, made as the option's radio button says.
    void Choose(std::string name, std::string option) {
        ExpectDialog("New Items", [=](QWidget&) {
            Fill("Filter", name);
            Get<TFilterEdit>("Filter").Flush();
            Click(option);
            Click("OKButton");
        });
        Menu("FileNewOtherItem");
    }

    /// The form's local menu "Add to Repository...", answered by `answer` in the dialog.
    void AddShownForm(std::function<void(QWidget&)> answer) {
        ShowDesign();
        ExpectDialog("Add to Repository", std::move(answer));
        ChooseFromLocalMenu(QPoint(100, 100), "AddToRepositoryItem");
    }

    /// Brings the unit of the project's folder to the front of the edit window.
    void ActivateModule(std::string_view name) const {
        TDocModule* module = FindDocModule(Path(Concat({"app/", name})));
        ASSERT_TRUE(module) << name << " is not open";
        module->Show();
        Settle();
    }

    /// The palette's "Frames" clicked twice, which asks for the frame to place on the form in front.
    static void PlaceFrame() {
        PickTool("Frames");
        PickTool("Frames");
    }

    /// Brings the project's first unit, which is not saved yet, to the front of the edit window.
    static void ActivateUnit1() {
        for (TDocModule* module : ModuleList())
            if (ExtractFileName(module->GetFileName()) == "Unit1.pas")
                module->Show();
        Settle();
    }

    static std::unique_ptr<TGalleryItem> Item(std::string_view name) {
        for (auto& item : LoadWholeGallery())
            if (item->Name == name)
                return std::move(item);
        throw Exception(Format("The gallery has no \"%s\"", name));
    }

    /// The stems of the units that the template's form inherits from, the deepest first.
    static TStrings Ancestors(std::string_view name) {
        TStrings stems;
        const auto item = Item(name);
        for (const auto& file : SplitList(dynamic_cast<pellam::TInheritTemplate&>(*item).AncestorList, ','))
            stems.push_back(ExtractFileStem(file));
        return stems;
    }

    static bool CanDelete(std::string_view stem) {
        for (const auto& stored : ObjectRepository->GetItems())
            if (ExtractFileStem(stored->GetIDString()) == stem)
                return stored->GetCanDelete();
        throw Exception(Format("No entry for %s", stem));
    }
};

TEST_F(FormTemplates, AFormKeptWithItsTitleComesBackInFileNewAndItsDescendantsKeepTheirAncestors) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        // Declining to save the new unit adds nothing.
        AddShownForm([this](QWidget&) {
            Fill("edTitle", "Unsaved");
            ExpectMessage("Unit1 must be saved before adding to Repository. Save now?", "NoButton");
            Click("OKButton");
        });
        EXPECT_THROW(Item("Unsaved"), Exception);
        ExpectFileDialog({Path("base/Greeting.pas")});
        SaveProjectAs("base/Base.sproj");
        AddShownForm([this](QWidget&) {
            auto& forms = Get<QComboBox>("cmbxForms");
            EXPECT_EQ(FromQt(forms.currentText()), "Form1");
            // Without a form chosen there is nothing to keep.
            forms.setCurrentIndex(-1);
            EXPECT_FALSE(Get<QPushButton>("OKButton").isEnabled());
            forms.setCurrentIndex(0);
            Fill("edTitle", "Greeter");
            Fill("meDesc", "A form that greets");
            // Its own page of the gallery.
            ExpectDialog("New Category Name", [](QWidget&) {
                Fill("NameEdit", "Greeters");
                Click("OKButton");
            });
            Click("btnNewCategory");
            Click("OKButton");
        });
    });
    Run({"-NS", WriteProgram("app/App.spr", "")}, [&] {
        const auto greeter = Item("Greeter");
        EXPECT_EQ(greeter->Description, "A form that greets");
        EXPECT_EQ(greeter->Category, "InternalRepositoryCategory.Greeters");
        EXPECT_TRUE(Ancestors("Greeter").empty());

        // Used, the template's own unit joins the project.
        Choose("Greeter", "RReference");
        EXPECT_THAT(ListedFiles(), ElementsAre("Greeting.pas"));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("unit Greeting;"));

        Choose("Greeter", "RInherit");
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("class(TForm1)"));
        EXPECT_THAT(ListedFiles(), ElementsAre("Greeting.pas", "Unit2.pas"));
        ExpectFileDialog({Path("app/Child.pas")});
        Menu("FileSaveItem");

        // A grandchild through the project's own form, before its parent is a template, cannot be kept.
        Choose("Form2", "RInherit");
        ExpectFileDialog({Path("app/Grand.pas")});
        Menu("FileSaveItem");
        AddShownForm([this](QWidget&) {
            EXPECT_EQ(FromQt(Get<QComboBox>("cmbxForms").currentText()), "Form3");
            Fill("edTitle", "Grand");
            ExpectMessage("Child must be added to Repository before adding");
            Click("OKButton");
            Click("CancelButton");
        });
        EXPECT_THROW(Item("Grand"), Exception);

        ActivateModule("Child.pas");
        AddShownForm([](QWidget&) {
            Fill("edTitle", "Child");
            Click("OKButton");
        });
        ActivateModule("Grand.pas");
        AddShownForm([](QWidget&) {
            Fill("edTitle", "Grand");
            Click("OKButton");
        });
        EXPECT_THAT(Ancestors("Child"), ElementsAre("Greeting"));
        EXPECT_THAT(Ancestors("Grand"), ElementsAre("Greeting", "Child"));
        EXPECT_FALSE(CanDelete("Greeting"));
        EXPECT_FALSE(CanDelete("Child"));
        EXPECT_TRUE(CanDelete("Grand"));

        // A copy beside the template's unit gets the next free names of its unit and its form.
        const uint64_t syncs = MainThreadDiskSyncs();
        Choose("Greeter", "RCopy");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the copy waited for the disk";
        const std::string copy = Page().GetEditBuffer()->GetText();
        EXPECT_THAT(copy, HasSubstr("unit Greeting1;"));
        EXPECT_THAT(copy, HasSubstr("Form4: TForm4;"));
        EXPECT_THAT(ListedFiles(), testing::Contains("Greeting1.pas"));
        ShowDesign();
        ExpectFileDialog({Path("app/Greeting1.pas")});
        Menu("FileSaveItem");
        EXPECT_THAT(Read("app/Greeting1.sfm"), HasSubstr("Form4"));
        EXPECT_THAT(Read("base/Greeting.pas"), HasSubstr("unit Greeting;"));
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

// Whether a template may be deleted is decided by the whole names that its descendants keep: one whose name is the
// start of another template's stays deletable beside it.
TEST_F(FormTemplates, ATemplateNamedLikeTheStartOfAnotherStaysDeletable) {
    Run({"-NS", WriteProgram("app/App.spr", "")}, [&] {
        for (const std::string name : {"Tool1", "Tool10"}) {
            Menu("File|New|Form");
            ExpectFileDialog({Path("app/" + name + ".pas")});
            Menu("FileSaveItem");
            AddShownForm([&](QWidget&) {
                Fill("edTitle", name);
                Click("OKButton");
            });
        }
        Choose("Tool10", "RInherit");
        ExpectFileDialog({Path("app/Sub.pas")});
        Menu("FileSaveItem");
        AddShownForm([](QWidget&) {
            Fill("edTitle", "Sub");
            Click("OKButton");
        });
        EXPECT_THAT(Ancestors("Sub"), ElementsAre("Tool10"));
        EXPECT_TRUE(CanDelete("Tool1"));
        EXPECT_FALSE(CanDelete("Tool10"));
        ExpectMessage("Save changes to project App?", "NoButton");
    });
}

// A frame kept in the repository is placed as one of the project's: used, its unit joins the project, and "Frames"
// then offers it.
TEST_F(FormTemplates, AFrameOfTheRepositoryJoinsTheProjectAndIsPlacedThroughFrames) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        Menu("File|New|Frame");
        ShowDesign()->CreateComponent("TButton", nullptr, std::nullopt);
        ForceDirectories(Path("base"));
        ExpectFileDialog({Path("base/Strip.pas")});
        Menu("FileSaveItem");
        AddShownForm([](QWidget&) {
            Fill("edTitle", "Strip");
            Click("OKButton");
        });
        ExpectMessage("Save changes", "NoButton");
    });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        // Not the project's yet: nothing to place.
        ExpectMessage("No frames are available to insert.");
        PlaceFrame();
        WaitForDialogs();

        Choose("Strip", "RReference");
        EXPECT_THAT(ListedFiles(), ElementsAre("Unit1.pas", "Strip.pas"));
        ActivateUnit1();
        ShowDesign();
        ExpectDialog("ViewDialog", [](QWidget&) { Click("OKButton"); });
        PlaceFrame();
        WaitFor([] { return ActiveDesigner()->FindComponent("Frame21") != nullptr; });
        const auto button = ActiveDesigner()->FindComponent("Frame21.Button1");
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->GetInherited());
        EXPECT_THAT(ActiveRoot()->GetUnitsNeeded(), testing::Contains("Strip"));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
