/*
 * Tests that an extension built on TIDESourceModule adds its menu and picture to the IDE's and
 * hears its module being saved. The extension fills a menu bar and an image list of its own as it
 * is constructed, then hands both over through MainMenu and ImageLists.
 */
#include <QMenuBar>

#include "plugin-api/MainWindowServices.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tavrin/workbench/help/IDESourceModule.h"
#include "tests/journeys/Journey.h"
#include "ui/Images.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

/// An extension with a menu of its own, late in the order, and one picture.
class TExtension : public TIDESourceModule {
public:
    explicit TExtension(Ref<IOTAModule> module) : TIDESourceModule(std::move(module)) {
        auto* extras = new TMenu("ExtrasMenu", "E&xtras", &FMenu);
        // The high index is why the test finds this menu last in the main menu.
        extras->menuAction()->setProperty(MenuGroupIndexProperty, 1000);
        FMenu.addMenu(extras);
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        FImages.AddMasked(picture, Qt::white);
        MainMenu = &FMenu;
        ImageLists.push_back(&FImages);
    }

private:
    // MainMenu and ImageLists hold the addresses of these two, which are valid only while the
    // extension lives.
    QMenuBar FMenu;
    TImageList FImages;
};

TEST_F(Journey, AnExtensionModuleJoinsItsMenusAndImagesToTheIDEsAndHearsItsModule) {
    Run({"-NS", Write("Notes.txt", "text\n")}, [&] {
        const auto services = Service<INTAServices>();
        // Counted before the extension exists; its one picture then makes images + 1.
        const int images = services->GetImageList()->Count();
        auto extension = New<TExtension>(Service<IOTAModuleServices>()->CurrentModule());
        std::string heard;
        extension->AfterSaveEvent.Add([&] { heard += "saved "; });
        const QList<QAction*> menus = services->GetMainMenu()->actions();
        EXPECT_EQ(FromQt(menus.back()->objectName()), "ExtrasMenu");
        EXPECT_EQ(services->GetImageList()->Count(), images + 1);
        Type("more ");
        Press("Ctrl+S");
        // One save gives one "saved "; hearing it twice would fail here.
        EXPECT_EQ(heard, "saved ");
    });
}

}  // namespace
