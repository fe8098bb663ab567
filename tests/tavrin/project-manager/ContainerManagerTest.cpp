/*
 * Checks how a file name is matched to the container creator that claims it by extension or name
 * mask, optionally for one personality. Some tests build their own TContainerManager, while the
 * service test changes the shared one and asks through IDefaultFileContainers. A newly registered
 * creator takes a default over from its earlier holder, and removing a creator does not hand the
 * default back. The last test covers the file filters and the dialog in which the user picks a
 * tool.
 */
#include "plugin-api/Services.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tests/tavrin/project-manager/Projects.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

// Its defaults apply just to the personalities it lists; for others the general default stands.
struct TPascalCreator : TTestCreator, IPerPersonalityContainer {
    using TTestCreator::TTestCreator;
    TStrings GetPersonalities() override { return {"Pascal"}; }
};

struct TTool : TTestCreator, IInternalTool, IAddFilters, ISelectableContainer {
    using TTestCreator::TTestCreator;
    std::string GetDefaultExt() override { return Extensions; }
    void SetDefaultExt(std::string_view extensions) override { Extensions = extensions; }
    // Reads the first default, so a TTool must be created with at least one.
    std::string GetFilters() override { return "Scripts|*" + Defaults.front(); }
    std::string GetDescription() override { return "Compiles resource scripts"; }
    // Deliberately written with a mask, a blank and a bare extension. The manager rewrites it
    // through SetDefaultExt when another creator takes one of the defaults.
    std::string Extensions = "*.rc; .res";
};

TEST(ContainerManager, ADefaultChangesHandsAlone) {
    TContainerManager manager;
    auto first = New<TTool>("First", TStrings{".rc", ".res", "Make*.in"});
    manager.RegisterItemContainerCreator(first);
    // Registering alone is not enough: until InitializeContainerCreators has run, no default is
    // known.
    EXPECT_EQ(manager.GetContainerId("/a/x.rc", ""), "");
    manager.InitializeContainerCreators();
    // Registering the same creator twice must not disturb its defaults.
    manager.RegisterItemContainerCreator(first);
    EXPECT_EQ(manager.GetContainerId("/a/X.RC", ""), "First");
    // The mask "Make*.in" is matched against the whole name, so the extension ".in" alone does not
    // qualify.
    EXPECT_EQ(manager.GetContainerId("/a/config.in", ""), "");
    EXPECT_EQ(manager.GetContainerId("/a/Makefile.in", ""), "First");

    manager.RegisterItemContainerCreator(New<TTestCreator>("Second", TStrings{".rc"}));
    EXPECT_EQ(manager.GetContainerId("x.res", ""), "First");
    // Only ".rc" went to Second, so it is cut from the tool's list and ".res" remains.
    EXPECT_EQ(first->Extensions, ".res");
    manager.UnregisterItemContainerCreator(first);
    EXPECT_EQ(manager.GetContainerId("x.res", ""), "");
    EXPECT_EQ(manager.GetContainerId("x.rc", ""), "Second");

    auto pascal = New<TPascalCreator>("Pascal", TStrings{".rc"});
    manager.RegisterItemContainerCreator(pascal);
    EXPECT_EQ(manager.GetContainerId("x.rc", "Pascal"), "Pascal");
    EXPECT_EQ(manager.GetContainerId("x.rc", "Other"), "Second");
    manager.UnregisterItemContainerCreator(pascal);
    // Pascal is no longer registered, so its id is not accepted and the default for ".rc" is given
    // instead.
    EXPECT_EQ(manager.ValidateContainer("Pascal", "x.rc", "Pascal"), "Second");
}

// The service keeps what it found of a kind of file, as the entries of a large package ask it for each: a name mask
// still tells files of one extension apart, and a change of the defaults is seen at once.
using ContainerManagerService = TProjectManagerTest;

TEST_F(ContainerManagerService, AnswersEachFileAsTheManagerDoes) {
    const auto defaults = Service<IDefaultFileContainers>();
    ASSERT_TRUE(defaults);
    auto script = New<TTestCreator>("Script", TStrings{".rc"});
    ContainerManager().RegisterItemContainerCreator(script);
    auto pascal = New<TPascalCreator>("Pascal", TStrings{".pas"});
    ContainerManager().RegisterItemContainerCreator(pascal);
    // The second pass repeats the questions, so an answer that was kept must equal the one first
    // worked out.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(defaults->DefaultFileContainerId("/a/x.rc", ""), "Script");
        // Script names no personality, so it also serves Pascal, whereas the ".pas" default is not
        // offered when no personality is given.
        EXPECT_EQ(defaults->DefaultFileContainerId("/a/Y.RC", "Pascal"), "Script");
        EXPECT_EQ(defaults->DefaultFileContainerId("/a/x.pas", "Pascal"), "Pascal");
        EXPECT_EQ(defaults->DefaultFileContainerId("/a/x.pas", ""), "");
        EXPECT_EQ(defaults->DefaultFileContainerId("", ""), "");
    }
    // Registered after the answers above were given. From now on two files ending in ".in" must
    // get different answers, so one answer per extension would not do.
    auto make = New<TTestCreator>("Make", TStrings{"Make*.in"});
    ContainerManager().RegisterItemContainerCreator(make);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(defaults->DefaultFileContainerId("/a/config.in", "Pascal"), "");
        EXPECT_EQ(defaults->DefaultFileContainerId("/a/Makefile.in", "Pascal"), "Make");
    }
    ContainerManager().UnregisterItemContainerCreator(script);
    EXPECT_EQ(defaults->DefaultFileContainerId("/a/x.rc", ""), "");
    // The manager is shared and not local to this test, so the creators it was given are taken out
    // again.
    ContainerManager().UnregisterItemContainerCreator(make);
    ContainerManager().UnregisterItemContainerCreator(pascal);
}

TEST(ContainerManager, OffersEachFilterOnceAndLetsTheUserChooseATool) {
    NeedApplication();
    TContainerManager manager;
    manager.RegisterItemContainerCreator(New<TTestCreator>("Unlisted", TStrings{}));
    manager.RegisterItemContainerCreator(New<TTool>("A", TStrings{".r"}));
    manager.RegisterItemContainerCreator(New<TTool>("B", TStrings{".rc"}));
    manager.RegisterItemContainerCreator(New<TTool>("C", TStrings{".rc"}));
    // B and C offer the same filter, which appears once; Unlisted offers none. The filters do not
    // come in the order of registration.
    EXPECT_EQ(manager.GetAdditionalFilters(), "Scripts|*.rc|Scripts|*.r");

    // Row 0 means no tool and gives an empty id; row 2 is B.
    for (const auto& [row, expected] : {std::pair{0, ""}, {2, "B"}}) {
        OnNextDialog([row](QWidget& dialog) {
            auto* list = FindComponent<TVirtualTree>(&dialog, "ContainerListView");
            list->SelectOnly(list->Child(nullptr, row));
            ClickButton(dialog, "OKButton");
        });
        EXPECT_EQ(manager.PromptUserForContainerId("x.foo"), expected);
    }
}

}  // namespace
}  // namespace tavrin
