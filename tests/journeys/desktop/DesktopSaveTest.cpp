#include "base/Files.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/IDENotifier.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "tests/journeys/desktop/DesktopJourney.h"
#include "tests/support/Undo.h"

namespace {

using namespace tavrin;
using testing::HasSubstr;
using testing::SizeIs;

/// A plug-in's notifier that keeps a section of its own in the desktop files the IDE saves.
struct TDesktopKeeper : IOTAIDENotifier {
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool&) override {
        if (code == TOTAFileNotification::DefaultDesktopSave)
            WriteFile(fileName,
                      ReadFile(fileName) + "[Keeper]\nSeen=" + std::to_string(ReadFile(fileName).size()) + "\n");
    }
};

/// The real window's own notifiers, which take no part in desktop saves, leave the desktop's bytes to the thread that
/// writes aside; a plug-in's notifier that does take part is shown them on this thread and adds to the file.
TEST_F(DesktopJourney, TheDesktopsBytesGoAsideUnlessAPlugInTakesPartInItsSave) {
    Run({"-NS"}, [&] {
        ASSERT_TRUE(HasFileNotifiers(TOTAFileNotification::PackageInstalled)) << "the window has its own notifiers";
        const auto temporaries = [&] { return ListDirectory(Path(""), ".Aside.dsk.orvo-*.tmp"); };
        {
            const THeldWritesAside held(Path("busy.txt"));
            SaveDeskFile(Path("Aside.dsk"), false, false);
            ASSERT_THAT(temporaries(), SizeIs(1));
            EXPECT_EQ(temporaries().front().Size, 0) << "the desktop's bytes were written on the main thread";
        }
        EXPECT_THAT(Read("Aside.dsk"), HasSubstr("[Main Window]"));

        const Ref<IOTAServices> services = Service<IOTAServices>();
        const int index = services->AddNotifier(New<TDesktopKeeper>());
        {
            const THeldWritesAside held(Path("busy.txt"));
            SaveDeskFile(Path("Shown.dsk"), false, false);
        }
        services->RemoveNotifier(index);
        const std::string shown = Read("Shown.dsk");
        EXPECT_THAT(shown, HasSubstr("[Main Window]"));
        // It saw the whole desktop before it added its part.
        EXPECT_THAT(shown, HasSubstr("[Keeper]\nSeen=" + std::to_string(shown.find("[Keeper]")) + "\n"));
    });
}

}  // namespace
