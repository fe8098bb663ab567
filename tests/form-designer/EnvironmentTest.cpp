#include <QPushButton>
#include "base/Threads.h"
#include "tests/form-designer/Fixture.h"
#include "tests/support/StandardPackage.h"

namespace designer {
namespace {

TEST(DesignEnvironment, TheLibraryIsBuiltInTheBackgroundAndKeptForTheNextSession) {
    NeedApplication();
    // The palette hears the classes of every library that is built or loaded.
    struct TClassesHeard : IDesignNotification {
        void ClassesChanged(const Ref<IDesignClasses>& classes) override { Heard.push_back(classes); }
        std::vector<Ref<IDesignClasses>> Heard;
    };
    const auto heard = New<TClassesHeard>();
    const int index = RegisterDesignNotification(heard);
    TTempDirectory cache;
    std::string built;
    {
        TDesignEnvironment first(cache / "design", {StandardPackageUnit()});
        first.Start();
        EXPECT_FALSE(first.Ready());  // the build runs on a worker
        first.WaitUntilReady();
        built = first.Runtime().Library().Path();
        EXPECT_EQ(first.LastError(), "");
        EXPECT_TRUE(first.Classes()->FindClass("TButton"));
        ASSERT_EQ(heard->Heard.size(), 1u);
        EXPECT_EQ(heard->Heard.back(), first.Classes());
    }
    // The next session finds it under the same key and builds nothing; it loads nothing either until a form asks.
    TDesignEnvironment next(cache / "design", {});
    next.SetUnits({StandardPackageUnit()});
    EXPECT_FALSE(next.Loading());
    EXPECT_FALSE(next.Ready());
    next.WaitUntilReady();
    EXPECT_FALSE(next.Building());
    EXPECT_EQ(next.Runtime().Library().Path(), built);
    ASSERT_EQ(heard->Heard.size(), 2u);
    EXPECT_TRUE(heard->Heard.back()->FindClass("TButton"));
    UnregisterDesignNotification(index);
    // Other package units are another key.
    TTempDirectory packages;
    EXPECT_NE(next.LibraryFolder({{.Name = "Extra", .Directory = packages.Path()}}), next.LibraryFolder({}));
}

/// Before a library is in use, a change of packages compiles nothing: the first form that needs one builds it of the
/// units as they are then. Once one is in use, a change builds anew, and one made while a build runs builds again
/// after it, whose builder lasts to its end.
TEST(DesignEnvironment, UnitsChangedBeforeAnyFormWaitForOneAndLaterChangesBuildAtOnce) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    const std::vector<ormic::TDesignUnit> extra{{.Name = "Extra", .Directory = packages.Path(), .Registers = false}};
    TDesignEnvironment environment(cache / "design", {});
    environment.SetUnits(extra);
    EXPECT_FALSE(environment.Building());
    // A package whose code is asked for starts the build and returns at once; Loaded follows.
    std::string heard = "nothing";
    environment.Loaded.Add([&](const std::string& error) { heard = error; });
    environment.Require();
    EXPECT_TRUE(environment.Building());
    ASSERT_TRUE(WaitUntil([&] { return environment.Ready(); }, TMilliseconds(120'000)));
    EXPECT_EQ(heard, "");
    EXPECT_EQ(environment.LastError(), "");
    EXPECT_EQ(ExtractFileDir(environment.Runtime().Library().Path()), environment.LibraryFolder(extra));

    environment.SetUnits({});
    EXPECT_TRUE(environment.Building());
    environment.SetUnits(extra);
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    EXPECT_EQ(environment.LastError(), "");
    EXPECT_EQ(ExtractFileDir(environment.Runtime().Library().Path()), environment.LibraryFolder(extra));
}

/// A library built anew while a form is open, as when design packages come after it, takes the form over: the
/// surface shows the form of the new library, as large as it was, whose controls answer the designer.
TEST(DesignEnvironment, AFormOpenWhileTheLibraryIsBuiltAnewStaysOnItsSurface) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    TDesignEnvironment environment(cache / "design", {StandardPackageUnit()});
    auto sfm = New<TSfmDesigner>(environment);
    const std::string file = cache / "Unit1.sfm";
    // Its Height holds its menu bar.
    WriteFile(file, "object Form1: TForm1\r\n  Width = 400\r\n  Height = 300\r\n  Menu = MainMenu1\r\n"
                    "  object Button1: TButton\r\n    Caption = 'Kept'\r\n  end\r\n"
                    "  object MainMenu1: TMainMenu\r\n    object File1: TMenuItem\r\n      Caption = 'File'\r\n"
                    "    end\r\n  end\r\nend\r\n");
    const auto root = sfm->LoadRoot(nullptr, file, "");
    QWidget* surface = root->GetDesigner()->GetSurface();
    surface->resize(600, 400);
    surface->show();
    const auto shownButtons = [&] {
        const auto buttons = surface->findChildren<QPushButton*>();
        return std::ranges::count_if(buttons, [&](QPushButton* button) { return button->isVisibleTo(surface); });
    };
    const auto form = root->GetDesigner()->GetRootComponent();
    const auto formHeight = [&] { return surface->findChild<QWidget*>("Form1")->height(); };
    ASSERT_EQ(shownButtons(), 1);
    EXPECT_EQ(form->GetPropValue("Height"), "300");
    EXPECT_EQ(formHeight(), 300);
    const int clientHeight = std::stoi(form->GetPropValue("ClientHeight"));
    EXPECT_LT(clientHeight, 300);

    environment.SetUnits({StandardPackageUnit(), {.Name = "Extra", .Directory = packages.Path(), .Registers = false}});
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    ASSERT_EQ(environment.LastError(), "");
    EXPECT_EQ(shownButtons(), 1);
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Height"), "300");
    EXPECT_EQ(std::stoi(root->GetDesigner()->GetRootComponent()->GetPropValue("ClientHeight")), clientHeight);
    EXPECT_EQ(formHeight(), 300);
    const auto button = root->GetDesigner()->FindComponent("Button1");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetPropValue("Caption"), "Kept");
    button->SetPropValue("Caption", "Changed");
    EXPECT_EQ(surface->findChild<QPushButton*>()->text().toStdString(), "Changed");
    root->Close();
}

TEST(DesignEnvironment, AFormAskedForBeforeTheLibraryIsReadyWaitsWhileEventsAreServed) {
    NeedApplication();
    TTempDirectory cache;
    TDesignEnvironment environment(cache / "design", {});
    auto sfm = New<TSfmDesigner>(environment);
    const std::string file = cache / "Unit1.sfm";
    WriteFile(file, "object Form1: TForm1\r\n  Caption = 'Early'\r\nend\r\n");
    environment.Start();
    bool served = false;
    Post(nullptr, [&] { served = true; });
    const auto root = sfm->LoadRoot(nullptr, file, "");
    EXPECT_TRUE(served);
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Early");
    root->Close();
}

}  // namespace
}  // namespace designer

namespace designer {
namespace {

TEST_F(DesignerTest, DesignersAreFoundByExtensionAndOneIsInFront) {
    for (const char* extension : {"sfm", ".sfm", "SFM"})
        EXPECT_TRUE(Designers()->Find(extension)) << extension;
    EXPECT_FALSE(Designers()->Find("xfm"));
    EXPECT_THAT(Designers()->GetExtensions(), testing::ElementsAre("sfm"));
    EXPECT_TRUE(Designers()->GetClasses()->FindClass("tbutton"));

    struct TFront : IDesignNotification {
        void DesignerActivated(const Ref<IDesigner>& designer) override {
            Heard.push_back(designer ? designer->GetRoot()->GetName() : "none");
        }
        TStrings Heard;
    };
    const auto front = New<TFront>();
    const int index = RegisterDesignNotification(front);
    const auto root = Open("object Form1: TForm1\r\nend\r\n");
    root->Show();
    EXPECT_EQ(ActiveRoot().Get(), root.Get());
    root->Hide();
    EXPECT_FALSE(ActiveDesigner());
    EXPECT_THAT(front->Heard, testing::ElementsAre("Form1", "none"));
    EXPECT_THAT([&] { Designers()->Find("sfm")->LoadRoot(Module, "Unit1.sfm", "memory"); },
                testing::ThrowsMessage<Exception>(testing::HasSubstr("file system memory")));
    UnregisterDesignNotification(index);
}

}  // namespace
}  // namespace designer
