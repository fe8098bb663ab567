#include <QMenu>
#include <QMenuBar>

#include "tavrin/services/IDEIntf.h"
#include "tests/journeys/packages/PascalPackage.h"
#include "ui/Components.h"

namespace {

/// A user who opens the Component menu to write, install and gather components.
class ComponentMenu : public PascalPackageUser {
protected:
    /// The menu's items as it shows them, "-" for a separator.
    static TStrings Items() {
        TStrings items;
        for (const QAction* action : Get<QMenu>("ComponentMenu").actions())
            items.push_back(action->isSeparator() ? "-" : FromQt(action->text()));
        return items;
    }
    /// The menu's items by the names that find them.
    static TStrings Names() {
        TStrings names;
        for (const QAction* action : Get<QMenu>("ComponentMenu").actions())
            names.push_back(MenuItemNames(*action).front());
        return names;
    }
};

// Writing a component comes first, then installing one, then making a template of a selection, then the packages.
TEST_F(ComponentMenu, ItsItemsStandInTheOrderOfWritingInstallingAndGathering) {
    Run({"-NS"}, [&] {
        Menu("File|New|Package");
        Get<QMenu>("ComponentMenu").popup({0, 0});
        Settle();
        EXPECT_THAT(Items(),
                    ElementsAre("&New Component...", "&Install Component...", "-", "Create Component &Template...", "-",
                                "Install &Packages...", "&Design Packages...", "Add &Unit to Package..."));
        EXPECT_THAT(Names(), ElementsAre("ComponentNewItem", "ComponentAddToPackage", "ComponentN1",
                                         "ComponentInstallCompositeItem", "ComponentN2", "ComponentInstallPackagesItem",
                                         "ComponentDesignPackagesItem", "ComponentAddUnitToPackageItem"));
        Get<QMenu>("ComponentMenu").close();
    });
}

// A key or a toolbar button that a user stored, or a plug-in's lookup, under the names the items had before still
// reaches them.
TEST_F(ComponentMenu, ItsItemsAnswerToTheNamesTheyHadBefore) {
    Run({"-NS"}, [&] {
        TActionList& commands = *tavrin::QuorvelIDE->GetActionList();
        for (const auto& [before, now] : std::vector<std::pair<std::string, std::string>>{
                 {"ComponentNewComponentCommand", "ComponentNewCommand"},
                 {"ComponentInstallComponentCommand", "ComponentAddtoPackageCommand"},
                 {"ComponentInstallComponentItem", "ComponentAddtoPackageCommand"},
                 {"ComponentCreateTemplateCommand", "ComponentInstallCompositeCommand"},
                 {"ComponentCreateTemplateItem", "ComponentInstallCompositeCommand"}}) {
            ASSERT_NE(commands.Find(now), nullptr) << now;
            EXPECT_EQ(commands.Find(before), commands.Find(now)) << before;
            EXPECT_EQ(FindMenuItem(tavrin::QuorvelIDE->GetMainMenu(), before), commands.Find(now)) << before;
        }
    });
}

}  // namespace
