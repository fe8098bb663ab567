/*
 * Checks that commands supplied by a plug-in appear in the folder explorer's context menu and act
 * on the selected folders. The explorer gets a notifier; opening the context menu passes it the
 * selected paths and collects the items it adds. Triggering an item hands it one context per
 * folder, and the notifier's record shows what arrived.
 */
#include "tavrin/services/ui/BaseExplorer.h"

#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QFileSystemModel>
#include <QTreeView>

#include "base/Files.h"
#include "base/Paths.h"
#include "tests/support/Gui.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

using namespace tavrin;
using testing::ElementsAre;

namespace {

/// What a plug-in may hand over that is no command.
struct TOtherThing : IInterface {};

/// Commands named X and Y, of which Y is off; running one records the folders it was given.
struct TCommands : IOTAExplorerMenuItemCreatorNotifier {
    // Writes into its owner's record through a reference, so the notifier must outlive its items.
    struct TItem : IOTAExplorerMenuItem {
        TItem(TCommands& owner, std::string caption, bool enabled)
            : Owner(owner), Caption(std::move(caption)), Enabled(enabled) {}
        std::string GetCaption() override { return Caption; }
        bool GetChecked() override { return Caption == "X"; }
        bool GetEnabled() override { return Enabled; }
        void Execute(const TOTAMenuContexts& contexts) override {
            for (const auto& context : contexts)
                Owner.Ran.push_back(Caption + ":" + ExtractFileName(context->GetIdent()));
        }
        TCommands& Owner;
        std::string Caption;
        bool Enabled;
    };

    // Puts an object that is no menu item between two that are. The explorer has to skip it and
    // still take the one after it.
    void AddMenu(const TStrings& paths, std::vector<Ref<IInterface>>& items) override {
        Asked = paths;
        items.push_back(New<TItem>(*this, "X", true));
        items.push_back(New<TOtherThing>());
        items.push_back(New<TItem>(*this, "Y", false));
    }

    TStrings Asked, Ran;
};

TEST(Explorer, ThePlugInsCommandsActOnTheSelectedFolders) {
    NeedApplication();
    const TTempDirectory dir;
    ForceDirectories(dir.Path() + "/a");
    ForceDirectories(dir.Path() + "/b");
    const auto commands = New<TCommands>();
    TBaseExplorerForm explorer("Folders", "FolderExplorer", commands);
    // The reference cast throws if the tree has another kind of model, which ends the test here
    // instead of crashing later.
    auto& model = dynamic_cast<QFileSystemModel&>(*explorer.findChild<QTreeView*>("VETreeview")->model());
    // The model reads folders in the background.
    ASSERT_TRUE(WaitUntil([&] { return model.index(ToQt(dir.Path() + "/b")).isValid(); }));
    explorer.SelectPath(dir.Path() + "/a");
    // The second argument adds to the selection; without it this call would replace "a".
    explorer.SelectPath(dir.Path() + "/b", true);
    ASSERT_THAT(explorer.SelectedPaths(), ElementsAre(dir.Path() + "/a", dir.Path() + "/b"));

    TMenu& menu = explorer.ContextMenu();
    EXPECT_EQ(commands->Asked, explorer.SelectedPaths());
    // Brings the captions, ticks and enabled states up to date before they are read.
    menu.Update();
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 2);
    // Items come out last first, so Y stands above X although X was added first.
    EXPECT_EQ(items[0]->text(), "Y");
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_EQ(items[1]->text(), "X");
    EXPECT_TRUE(items[1]->isChecked());
    // One trigger runs X for both folders in the order they were selected, giving "X:a" and "X:b".
    items[1]->trigger();
    EXPECT_THAT(commands->Ran, ElementsAre("X:a", "X:b"));
}

}  // namespace
