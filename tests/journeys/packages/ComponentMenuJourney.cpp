#include <QMenu>

#include "tests/journeys/packages/PascalPackage.h"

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
        Get<QMenu>("ComponentMenu").close();
    });
}

}  // namespace
