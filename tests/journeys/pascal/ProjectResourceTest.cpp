#include <optional>

#include "plugin-api/ProjectResource.h"
#include "plugin-api/Projects.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

/// A plug-in adds a resource to a new library's and sees what Save All writes.
class ProjectResources : public PascalProjects {
protected:
    struct TSavedGreeting {
        std::string Data;
        uint16_t LanguageId = 0;
    };

    /// The resources of a new library saved as Res/Greet.sproj, once its source is read: it names their file.
    Ref<IOTAProjectResource> ResourcesOfANewLibrary() {
        Menu("File|New|Library");
        SaveProjectAs("Res/Greet.sproj");
        const auto project = Supports<IOTAProject>(MainProjectGroup().GetActiveProject());
        WaitFor([&] { return project->GetModuleFileCount() == 2; });
        return Supports<IOTAProjectResource>(project->GetModuleFileEditor(1));
    }

    /// Adds a resource of type 10 named GREETING that holds "Hi".
    static Ref<IOTAResourceEntry> AddGreeting(IOTAProjectResource& resources) {
        const auto entry = resources.CreateEntry(uint16_t{10}, "GREETING", 0x1030, 0, 0, 0, 0);
        entry->SetDataSize(2);
        std::ranges::copy(std::string_view("Hi"), entry->GetData().begin());
        return entry;
    }

    /// The greeting as the resource file on disk holds it; none where it holds none.
    std::optional<TSavedGreeting> SavedGreeting() const {
        TResFile saved;
        saved.LoadFromFile(Path("Res/Greet.res"));
        const TResEntry* greeting = saved.Find(10, TResId("GREETING"));
        if (!greeting)
            return std::nullopt;
        return TSavedGreeting{greeting->Data(), greeting->LanguageId};
    }
};

TEST_F(ProjectResources, APlugInEditsTheResourcesOfAProject) {
    Run({"-NS"}, [&] {
        const auto resources = ResourcesOfANewLibrary();
        ASSERT_TRUE(resources);
        EXPECT_EQ(resources->GetFileName(), Path("Res/Greet.res"));
        EXPECT_TRUE(resources->FindEntry(IconGroupResType, "MAINICON"));

        AddGreeting(*resources)->SetHeaderValue(rhvLanguage, 0x0407);
        Menu("FileSaveAllItem");
    });
    const auto greeting = SavedGreeting();
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->Data, "Hi");
    EXPECT_EQ(greeting->LanguageId, 0x0407);
}

// A compile reads the resources as they are in memory, which saves nothing: Save All still writes what a plug-in
// added before it.
TEST_F(ProjectResources, ResourcesThatACompileReadFromMemoryAreStillSavedAfterIt) {
    Run({"-NS"}, [&] {
        const auto resources = ResourcesOfANewLibrary();
        ASSERT_TRUE(resources);
        AddGreeting(*resources);
        ASSERT_TRUE(Compile()) << BuildMessages();
        EXPECT_TRUE(resources->GetModified()) << "the compile counted as a save";
        Menu("FileSaveAllItem");
    });
    const auto greeting = SavedGreeting();
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->Data, "Hi");
}

}  // namespace
