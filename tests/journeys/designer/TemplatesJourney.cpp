/*
 * Drives the IDE through saving selected components as a named template and placing that template
 * from the palette like a single component. Each Run call is one IDE session, and a later Run in
 * the same test stands for a restart, so what it finds must have come from disk. Between sessions
 * the second test damages the library file, which ties its steps to a fixed order.
 */
#include <filesystem>

#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// A user who saves components as a template and places them again, also after a restart.
class TemplatesUser : public DesignerUser {
protected:
    /// Selects all that the new application's form holds and saves it as a template of that name.
    void SaveAllAsTemplate(std::string name) {
        Menu("EditSelectAllItem");
        ExpectDialog("Component Template Information", [name](QWidget&) {
            Fill("ComponentName", name);
            Click("OKButton");
        });
        Menu("ComponentInstallCompositeItem");
        WaitForDialogs();
    }
    /// The template library in the home folder, wherever the IDE keeps it.
    std::string Library() const {
        // Searches the whole home folder and takes the first match; an empty string means no
        // library has been written yet.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("")))
            if (entry.path().filename() == "orvo.sct")
                return entry.path();
        return {};
    }
};

TEST_F(TemplatesUser, SavedComponentsComeBackAsOnePaletteItem) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        Place("TButton", QPoint(40, 40));
        Place("TEdit", QPoint(40, 100));
        Menu("EditSelectAllItem");
        ExpectDialog("Component Template Information", [](QWidget&) {
            Fill("ComponentName", "TButtonAndEdit");
            Click("OKButton");
        });
        Menu("ComponentInstallCompositeItem");
        WaitForDialogs();
        Screenshot("template-created");

        // Button1 and Edit1 are still on the form, so the template's copies get the next free
        // names, Button2 and Edit2.
        Place("TButtonAndEdit", QPoint(200, 200));
        EXPECT_TRUE(designer->FindComponent("Button2"));
        EXPECT_TRUE(designer->FindComponent("Edit2"));
        ExpectMessage("Save changes", "NoButton");
    });
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        // On this new form nothing holds the names yet, so the same template yields Button1 and
        // Edit1.
        Place("TButtonAndEdit", QPoint(40, 40));
        EXPECT_TRUE(designer->FindComponent("Button1"));
        EXPECT_TRUE(designer->FindComponent("Edit1"));
        ExpectMessage("Save changes", "NoButton");
    });
}

TEST_F(TemplatesUser, ALibraryThatCannotBeReadIsKeptAndTheNextTemplateGoesToANewOne) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        Place("TButton", QPoint(40, 40));
        SaveAllAsTemplate("TOldButton");
        ExpectMessage("Save changes", "NoButton");
    });
    const std::string library = Library();
    ASSERT_FALSE(library.empty());
    // Drops the last five bytes, so a 100-byte library keeps its first 95 and ends too early.
    const std::string cut = ReadFile(library).substr(0, GetFileInfo(library)->Size - 5);
    WriteFile(library, cut);

    ExpectMessage("It was kept as \"" + library + ".damaged\"");
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        ShowDesign();
        WaitForDialogs();
        Place("TEdit", QPoint(40, 40));
        SaveAllAsTemplate("TNewEdit");
        ExpectMessage("Save changes", "NoButton");
    });
    // The kept file must equal the shortened content byte for byte, even after a new template was
    // saved.
    EXPECT_EQ(ReadFile(library + ".damaged"), cut);

    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        Place("TNewEdit", QPoint(40, 40));
        EXPECT_TRUE(designer->FindComponent("Edit1"));
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
