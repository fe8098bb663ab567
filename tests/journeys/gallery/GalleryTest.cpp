/*
 * Drives the dialogs and menus that offer new items: New Items, the customizing of the New menu,
 * the Object Repository and the Template Libraries. A test prepares settings or files, then acts
 * inside Run, which stands for one session of the IDE; a second Run in the same test shows what
 * was kept from the first. In wraps the opening of a dialog, and the steps given to it run while
 * that dialog is open. Stored items come from a repository file that StoreNotes writes inside the
 * session, before the dialogs that are to show them are opened.
 */
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>

#include "base/Text.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tavrin/repository/new-menu/NewMenuList.h"
#include "tests/journeys/Journey.h"
#include "tests/tavrin/repository/StoredItems.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using namespace testing;

// The helpers find widgets by name in the running IDE, so they are for use inside Run, and those
// that name a dialog's widgets while that dialog is open.
struct Gallery : Journey {
    /// The Tool Palette's new items would read the gallery as the IDE starts and whenever the active project
    /// changes; these journeys see it read when asked. The palette has loaded before, as it has for a user who turned
    /// its new items off: its first load would turn them on again.
    Gallery() {
        WithSettings([](TRegistryIniFile& settings) {
            settings.WriteString("ToolForm", "First Load", "False");
            settings.WriteString("ToolForm", "ShowPaletteWizards", "False");
        });
    }

    /// Answers the repository's file.
    static std::string StoreNotes(std::string_view items) {
        // The creator belongs to the session's gallery manager, so a test registers it again in a
        // later Run that needs note items.
        GalleryManager->RegisterCreator(New<TNoteCreator>());
        WriteFile(ObjectRepository->GetPath(), RepositoryXml(items));
        return ObjectRepository->GetPath();
    }

    // The dialog is announced before the menu item is chosen, because the steps have to be in
    // place when it opens. Steps must end by closing the dialog, with a button or with Return, as
    // the tests here do.
    void In(std::string_view menuItem, std::string dialog, const std::function<void()>& steps) {
        ExpectDialog(std::move(dialog), [&](QWidget&) { steps(); });
        Menu(menuItem);
        // On a first start New Items opens once the design packages held back have loaded.
        WaitForDialogs();
    }
    void InNewItems(const std::function<void()>& steps) { In("FileNewOtherItem", "New Items", steps); }

    static TGalleryList& List() { return Get<TGalleryList>("GalleryList"); }
    // Names come in the order in which the list holds them, so a test can check the sorting as
    // well as the contents.
    static TStrings Shown() {
        TStrings names;
        for (const TGalleryItem* item : List().GetItems())
            names.push_back(item->Name);
        return names;
    }
    // Flush applies the text at once, so Shown can be checked on the next line. A test that types
    // into the dialog instead has to wait for the list to change.
    static void Search(std::string_view text) {
        Fill("Filter", text);
        Get<TFilterEdit>("Filter").Flush();
    }
    // The menu is updated first, as it would be on opening, so that the item is triggered in its
    // current state.
    static void Popup(std::string_view item) {
        Get<TMenu>("GalBrowPopup").Update();
        Get<QAction>(item).trigger();
    }
    // Takes a row by the start of its first column's text, and gives the tree the focus so that a
    // following Press or Type goes to it.
    static TVirtualTree& SelectRow(std::string_view name, std::string_view textStart) {
        auto& tree = Get<TVirtualTree>(name);
        tree.SelectOnly(tree.Find([&](TVirtualNode& node) { return tree.OnGetText(node, 0).starts_with(textStart); }));
        tree.setFocus();
        return tree;
    }
    // Plays the end of a drag without moving the mouse. The data carries a format but no content,
    // so what is dragged has to be selected beforehand with SelectRow. The point is in the
    // target's own coordinates. sendEvent returns after the event has been handled, which lets the
    // data and both events live on the stack.
    static void Drop(const char* format, QWidget& target, QPoint point) {
        QMimeData data;
        data.setData(format, {});
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&target, &enter);
        QCoreApplication::sendEvent(&target, &drop);
    }
};

TEST_F(Gallery, AddNewProjectOffersTheProjectsThatAGroupCanTake) {
    Run({"-NS"}, [&] {
        In("ProjectAddNewProjectItem", "New Items", [&] {
            // It opens on the projects, and a group is none of them.
            EXPECT_THAT(Shown(), AllOf(Contains("Console Application"), Not(Contains("Project Group"))));
            // The list is also empty when searched for a group by name, so the item is left out of
            // this dialog altogether and not merely out of the category it opens on.
            Search("Group");
            EXPECT_THAT(Shown(), IsEmpty());
            Click("CancelButton");
        });
    });
}

TEST_F(Gallery, TypingNarrowsTheTreeAndTheDialogReopensAsItWasLeft) {
    Run({"-NS"}, [&] {
        // The repository must not have been read yet, or the notes stored next could come too late
        // to be seen.
        EXPECT_FALSE(ObjectRepository->GetLoaded());
        StoreNotes(NoteXml("Letter") + NoteXml("A memorandum with a long name"));
        InNewItems([&] {
            SelectRow("CategoryView", "Other Files");
            Screenshot("new-items");
            // The focus is in the category tree, and the letters still reach the filter. They
            // match "Letter" whatever their case.
            Type("lett");
            WaitFor([] { return Shown() == TStrings{"Letter"}; });
            // The filter narrows the categories too: while "lett" stands, this one cannot be
            // selected.
            EXPECT_FALSE(SelectCategory(Get<TVirtualTree>("CategoryView"), "Quorvel.Perrin.Other"));
            Search("nothing like it");
            EXPECT_FALSE(Get("OKButton").isEnabled());
            // The star spans any characters and the match may begin inside the name: "m*long"
            // finds "A memorandum with a long name" from its "memorandum" on, while "Letter" has
            // no m at all.
            Search("m*long");
            Screenshot("new-items-found");
            Click("RReference");
            Click("OKButton");
        });
        // The template runs once OK has closed the dialog, and "use" at the start reflects the
        // choice of RReference.
        EXPECT_EQ(TNoteTemplate::LastRun, "use A memorandum with a long name");

        InNewItems([&] {
            Popup("ViewDetails");
            Get("CategoryView").setFocus();
            // The line break acts as Return and accepts the item found, which closes the dialog
            // without a click on OK.
            Type("project group\n");
        });
        EXPECT_TRUE(MainProjectGroup().HasProjectGroup());
    });
    // A new session has to find the view and the selected item as the last New Items dialog left
    // them.
    Run({"-NS"}, [&] {
        InNewItems([&] {
            EXPECT_EQ(List().View(), TGalleryView::Details);
            EXPECT_EQ(List().GetSelectedItem()->Name, "Project Group");
            Screenshot("new-items-details");
            Click("CancelButton");
        });
    });
}

TEST_F(Gallery, TheDescriptionPaneDescribesTheSelectedItem) {
    Run({"-NS"}, [&] {
        InNewItems([&] {
            const auto& pane = Get<QLabel>("Description");
            int described = 0;
            for (const char* category : {"Other Files", "Sarvik Projects", "Sarvik Files"}) {
                SelectRow("CategoryView", category);
                for (const TGalleryItem* item : List().GetItems()) {
                    List().SelectItem(item->IDString);
                    EXPECT_FALSE(item->Description.empty()) << item->Name;
                    EXPECT_EQ(FromQt(pane.text()), item->Description) << item->Name;
                    ++described;
                }
            }
            // Without this count the test would pass on empty categories, where the inner loop
            // checks nothing.
            EXPECT_GE(described, 6);
            Screenshot("new-items-description");
            Click("CancelButton");
        });
    });
}

TEST_F(Gallery, TheNewMenuAndTheDefaultApplicationFollowTheirCustomizing) {
    const auto firstEntry = [] {
        // The menu's entries are brought up to date by Update, so it comes before the first one is
        // read.
        auto& menu = Get<TMenu>("FileNewItem");
        menu.Update();
        // The menu gives its items letters of their own: the user reads the caption without its mark.
        return StripHotkey(FromQt(menu.actions().front()->text()));
    };
    Run({"-NS"}, [&] {
        In("FileNewCustomizeItem", "Customize New Menu", [&] {
            SelectRow("trvwCategories", "Other Files");
            SelectRow("btngrpNewItems", "Text File");
            // A text file is no application: the button refuses the drop and goes on showing its
            // invitation.
            Drop("application/x-orvo-menu-entry", Get("btnDefaultApp"), {5, 5});
            EXPECT_EQ(Text(&Get("btnDefaultApp")), "[Drag an item here]");
            // The focus is still on the menu's entries, where SelectRow put it, so Del removes
            // Text File from the New menu. It is then dragged back in from the gallery.
            Press("Del");
            SelectRow("btngrpGalleryItems", "Text File");
            Screenshot("customize");
            // A drop two pixels below the top edge puts the entry first, which firstEntry checks
            // later. The viewport is the target because a scrolling view takes its drops there.
            Drop("application/x-orvo-gallery-item", *Get<TVirtualTree>("btngrpNewItems").viewport(), {30, 2});

            // Return on an entry asks for a new caption, so the answer is prepared before the key
            // is pressed.
            ExpectDialog("InputDialog", [](QWidget&) {
                Fill("InputEdit", "Scrap");
                Click("OKButton");
            });
            SelectRow("btngrpNewItems", "Text File");
            Press("Return");
            SelectRow("btngrpNewItems", "Project Group");
            Drop("application/x-orvo-menu-entry", Get("btnDefaultApp"), {5, 5});
            Click("OKButton");
        });
        EXPECT_EQ(firstEntry(), "Scrap");
        // Choosing a default application creates nothing in the session where it is chosen; it
        // takes effect at the next start.
        EXPECT_FALSE(MainProjectGroup().HasProjectGroup());
    });
    Run({"-NS"}, [&] {
        EXPECT_EQ(firstEntry(), "Scrap");
        EXPECT_TRUE(MainProjectGroup().HasProjectGroup());
    });
    // With a file on the command line the IDE opens that file and leaves the default application
    // out.
    Run({"-NS", Write("a.txt", "")}, [] { EXPECT_FALSE(MainProjectGroup().HasProjectGroup()); });
}

TEST_F(Gallery, OnlyOKKeepsWhatWasEditedInTheRepository) {
    Run({"-NS"}, [&] {
        const std::string file = StoreNotes(NoteXml("zeta") + NoteXml("fixed") + NoteXml("alpha"));
        // The same edits are made twice. Cancel comes first, and the second round finds alpha,
        // fixed and zeta again, which proves that nothing was kept; then OK stores them.
        for (const char* button : {"CancelButton", "OKButton"})
            In("ToolsRepositoryItem", "Object Repository", [&] {
                SelectRow("trvwCategories", "Sarvik Files");
                // The notes were stored as zeta, fixed, alpha, so this order is the list's own
                // sorting.
                EXPECT_THAT(Shown(), ElementsAre("alpha", "fixed", "zeta"));
                Screenshot("repository");
                // This takes alpha, the first in the list. The edit that follows falls on "fixed",
                // for which Delete is disabled.
                Click("DeleteButton");
                EXPECT_FALSE(Get("DeleteButton").isEnabled());
                Click("EditButton");
                Click(button);
            });
        EXPECT_THAT(ReadFile(file), AllOf(HasSubstr("\"fixed (edited)\""), Not(HasSubstr("alpha"))));

        // A second repository object on the same file plays another IDE. It holds the lock while
        // the dialog is opened, so the user is told who is editing and, after Yes, gets a dialog
        // whose OK is disabled.
        TOrvoObjectRepository anotherIDE(GalleryManager->Creators());
        ASSERT_TRUE(anotherIDE.LockRepository());
        ExpectMessage("is being edited by", "YesButton");
        In("ToolsRepositoryItem", "Object Repository", [&] {
            EXPECT_FALSE(Get("OKButton").isEnabled());
            Click("CancelButton");
        });
    });
}

TEST_F(Gallery, ADamagedRepositoryIsReportedAndTheRestStillWorks) {
    Run({"-NS"}, [&] {
        // The order of the two declarations matters: the file is written by the first and read
        // back by the second, to be compared at the end.
        const std::string file = StoreNotes("<unclosed>"), damaged = ReadFile(file);
        // A stored item in the New menu makes the menu look into the repository when it is
        // updated.
        SetNewMenuItems({{"a stored item"}});
        ExpectMessage("Invalid template library file");
        Get<TMenu>("FileNewItem").Update();
        // One message is expected for two updates: the menu reports the damage the first time and
        // stays quiet the second. Opening the Object Repository or New Items reports it anew.
        Get<TMenu>("FileNewItem").Update();
        ExpectMessage("Invalid template library file");
        Menu("ToolsRepositoryItem");
        ExpectMessage("Invalid template library file");
        InNewItems([&] { Type("project group\n"); });
        EXPECT_TRUE(MainProjectGroup().HasProjectGroup());
        // The damaged file must stay as it was, so that whatever it holds can still be rescued by
        // hand.
        EXPECT_EQ(ReadFile(file), damaged);
    });
}

TEST_F(Gallery, TheToolPalettesNewItemsTellOfADamagedRepositoryOnlyOnceWithTheNewMenu) {
    // Overrides the False that the fixture's constructor wrote, and has to be done before Run,
    // since the palette reads it as the IDE starts.
    WithSettings([](TRegistryIniFile& settings) { settings.WriteString("ToolForm", "ShowPaletteWizards", "True"); });
    Run({"-NS"}, [&] {
        StoreNotes("<unclosed>");
        SetNewMenuItems({{"a stored item"}});
        ExpectMessage("Invalid template library file");
        Get<TMenu>("FileNewItem").Update();
        // The palette reads the gallery again, as it does when the active project changes.
        EnvironmentOptions().EvToolPaletteOptionsChanged.Send();
        Get<TMenu>("FileNewItem").Update();
        // A dialog that the user opens tells of the damage again, although the menu and the
        // palette have fallen silent.
        ExpectMessage("Invalid template library file");
        Menu("ToolsRepositoryItem");
    });
}

TEST_F(Gallery, ATemplateLibraryAddsItsItemsUntilItIsRemoved) {
    const std::string bad = Write("libs/bad.orvotemplatelib", "<TemplateLibrary/>");
    const std::string good = Write("libs/good.orvotemplatelib", R"(<TemplateLibrary id="L" Version="3">
        <Name>Letters</Name><Items><Item id="n" Creator="Note"><Name>Invitation</Name></Item></Items></TemplateLibrary>)");
    Run({"-NS"}, [&] {
        In("ToolsTemplateLibrariesItem", "Template Libraries", [&] {
            EXPECT_FALSE(Get("RemoveButton").isEnabled());
            // These answers are used up in this order by a single click on Add: the bad file is
            // refused for its missing id, and the file dialog then comes back for the good one.
            ExpectFileDialog({bad});
            ExpectMessage("id attribute is not specified");
            ExpectFileDialog({good});
            Click("AddButton");
            ExpectFileDialog({good});
            Click("AddButton");
            EXPECT_EQ(Get<TVirtualTree>("LibraryList").RootNodeCount(), 2);
            Screenshot("libraries");
            ExpectDialog("Template Library Letters", [](QWidget&) { Press("Esc"); });
            Click("PropertiesButton");
            Click("OKButton");
        });
    });
    Run({"-NS"}, [&] {
        // The library's item names Note as its creator, which this session has to know. The
        // repository itself gets no items, so Invitation can come from the library alone.
        StoreNotes("");
        InNewItems([&] {
            Search("invit");
            EXPECT_THAT(Shown(), ElementsAre("Invitation"));
            // Prepared before Popup, which opens this dialog on top of New Items.
            ExpectDialog("Template Libraries", [](QWidget&) {
                SelectRow("LibraryList", "Letters");
                Press("Del");
                Click("OKButton");
            });
            Popup("TemplateLibraries");
            // New Items is still open with "invit" in its filter, so the empty list shows that it
            // was read again once the library had gone.
            EXPECT_THAT(Shown(), IsEmpty());
            Click("CancelButton");
        });
    });
}

}  // namespace
}  // namespace tavrin
