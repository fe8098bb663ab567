#include "tavrin/services/ui/ProjectImages.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/Gui.h"
#include "ui/QtText.h"

using namespace tavrin;

namespace {

std::string IconName(TProjectManagerImages& images, int index) {
    return FromQt(images.ProjectTreeImages().Icon(index).name());
}

TEST(ProjectImages, AFileAskedForBeforeTheFileTypesAreReadHasTheSourceIconAtOnceAndItsOwnOnceTheyAre) {
    NeedApplication();
    TSignal release;
    std::atomic<bool> read = false;
    const auto images = New<TProjectManagerImages>([&] {
        // Bounded, so that a lookup that waited for the reader fails the test rather than hanging it.
        release.Wait(TMilliseconds(30'000));
        TProjectManagerImages::ReadDesktopFileTypes();
        read = true;
    });
    int arrivals = 0;
    images->SystemImagesArrived.Add(&*images, [&] { ++arrivals; });

    const int page = images->AddSystemImage("/home/user/site/page.html");
    EXPECT_FALSE(read);
    EXPECT_EQ(images->AddSystemImage("other.HTML"), page);
    EXPECT_NE(page, piSourceCode);
    EXPECT_EQ(IconName(*images, page), IconName(*images, piSourceCode));
    EXPECT_EQ(images->TypeName("page.html"), "");
    EXPECT_FALSE(images->FileTypesRead());

    release.Set();
    ASSERT_TRUE(WaitUntil([&] { return images->FileTypesRead(); }));
    EXPECT_EQ(arrivals, 1);

    // What an instance that starts with the file types read gives at once.
    const auto ready = New<TProjectManagerImages>();
    ASSERT_TRUE(ready->FileTypesRead());
    const std::string desktops = IconName(*ready, ready->AddSystemImage("index.html"));
    ASSERT_NE(desktops, IconName(*ready, piSourceCode)) << "the desktop has no icon of its own for HTML";
    EXPECT_EQ(IconName(*images, page), desktops);
    EXPECT_EQ(images->AddSystemImage("third.html"), page);
    EXPECT_NE(images->TypeName("page.html"), "");
    // A type that the desktop has no icon for keeps the source icon.
    const int unknown = ready->AddSystemImage("notes.zzqq");
    EXPECT_EQ(unknown, piSourceCode);
}

}  // namespace
