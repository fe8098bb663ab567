#include "plugin-api/ProjectResource.h"
#include "plugin-api/Projects.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

TEST_F(PascalProjects, APlugInEditsTheResourcesOfAProject) {
    Run({"-NS"}, [&] {
        Menu("File|New|Library");
        SaveProjectAs("Res/Greet.sproj");
        const auto project = Supports<IOTAProject>(MainProjectGroup().GetActiveProject());
        // Once the source is read: it names the file.
        WaitFor([&] { return project->GetModuleFileCount() == 2; });
        const auto resources = Supports<IOTAProjectResource>(project->GetModuleFileEditor(1));
        ASSERT_TRUE(resources);
        EXPECT_EQ(resources->GetFileName(), Path("Res/Greet.res"));
        EXPECT_TRUE(resources->FindEntry(IconGroupResType, "MAINICON"));

        const auto entry = resources->CreateEntry(uint16_t{10}, "GREETING", 0x1030, 0, 0, 0, 0);
        entry->SetDataSize(2);
        std::ranges::copy(std::string_view("Hi"), entry->GetData().begin());
        entry->SetHeaderValue(rhvLanguage, 0x0407);
        Menu("FileSaveAllItem");
    });
    TResFile saved;
    saved.LoadFromFile(Path("Res/Greet.res"));
    const TResEntry* greeting = saved.Find(10, TResId("GREETING"));
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->Data(), "Hi");
    EXPECT_EQ(greeting->LanguageId, 0x0407);
}

// A compile reads the resources as they are in memory, which saves nothing: Save All still writes what a plug-in
// added before it.
TEST_F(PascalProjects, ResourcesThatACompileReadFromMemoryAreStillSavedAfterIt) {
    Run({"-NS"}, [&] {
        Menu("File|New|Library");
        SaveProjectAs("Res/Greet.sproj");
        const auto project = Supports<IOTAProject>(MainProjectGroup().GetActiveProject());
        WaitFor([&] { return project->GetModuleFileCount() == 2; });
        const auto resources = Supports<IOTAProjectResource>(project->GetModuleFileEditor(1));
        ASSERT_TRUE(resources);
        const auto entry = resources->CreateEntry(uint16_t{10}, "GREETING", 0x1030, 0, 0, 0, 0);
        entry->SetDataSize(2);
        std::ranges::copy(std::string_view("Hi"), entry->GetData().begin());
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_TRUE(resources->GetModified()) << "the compile counted as a save";
        Menu("FileSaveAllItem");
    });
    TResFile saved;
    saved.LoadFromFile(Path("Res/Greet.res"));
    const TResEntry* greeting = saved.Find(10, TResId("GREETING"));
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->Data(), "Hi");
}

}  // namespace
