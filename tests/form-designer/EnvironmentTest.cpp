#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Threads.h"
#include "design-runtime/DescriptionCache.h"
#include "design-runtime/DesignAbi.h"
#include "form-designer/DesignClasses.h"
#include "form-designer/surface/DesignSurface.h"
#include "plugin-api/Creators.h"
#include "plugin-api/Exceptions.h"
#include "tests/form-designer/Fixture.h"
#include "tests/support/DesignLibrary.h"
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
        TDesignEnvironment first(cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
        first.Start();
        EXPECT_FALSE(first.Ready());  // the build runs on a worker
        WaitForDesignLibrary(first);
        built = first.Runtime().Library().Path();
        EXPECT_EQ(first.LastError(), "");
        EXPECT_TRUE(first.Classes()->FindClass("TButton"));
        ASSERT_EQ(heard->Heard.size(), 1u);
        EXPECT_EQ(heard->Heard.back(), first.Classes());
    }
    // The next session finds it under the same key and builds nothing; it loads nothing either until a form asks.
    TDesignEnvironment next(cache / "design", {}, FpcDesignLibrary());
    next.SetUnits({StandardPackageUnit()});
    EXPECT_FALSE(next.Loading());
    EXPECT_FALSE(next.Ready());
    WaitForDesignLibrary(next);
    EXPECT_FALSE(next.Building());
    EXPECT_EQ(next.Runtime().Library().Path(), built);
    ASSERT_EQ(heard->Heard.size(), 2u);
    EXPECT_TRUE(heard->Heard.back()->FindClass("TButton"));
    UnregisterDesignNotification(index);
    // Other package units are another key.
    TTempDirectory packages;
    EXPECT_NE(next.LibraryFolder({{.Name = "Extra", .Directory = packages.Path()}}), next.LibraryFolder({}));
}

/// A library kept from an IDE that spoke an earlier version of the design interface is not the one to use: the
/// first form builds the library again, as for a package that changed, and the user sees no error.
TEST(DesignEnvironment, ALibraryKeptByAnIdeOfAnotherInterfaceVersionIsBuiltAgain) {
    NeedApplication();
    TTempDirectory cache;
    std::string kept;
    {
        TDesignEnvironment first(cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
        WaitForDesignLibrary(first);
        kept = first.Runtime().Library().Path();
    }
    // In its place, one that answers as libraries of the version before did.
    const std::string source = cache / "Earlier.pas";
    WriteFile(source,
              Format("library Earlier;\n\nfunction td_abi_version: Int32; cdecl;\nbegin\n  td_abi_version := %d;\n"
                     "end;\n\nexports td_abi_version;\n\nend.\n",
                     design::abi::Version - 1));
    const auto made = RunProcess({.Arguments = {"fpc", "-v0", "-FE" + cache.Path(), source}});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    // Under a name of its own: a path this process opened once gives its first library again.
    DeleteFile(kept);
    kept = ExtractFileDir(kept) + Format("/libdesign-FFFFFFFFFFFFFFFF-%d-0.so", static_cast<int>(getpid()));
    WriteFile(kept, ReadFile(cache / "libEarlier.so"));

    TDesignEnvironment next(cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
    WaitForDesignLibrary(next);
    EXPECT_EQ(next.LastError(), "");
    EXPECT_NE(next.Runtime().Library().Path(), kept);
    EXPECT_TRUE(next.Classes()->FindClass("TButton"));
}

/// Before a library is in use, the classes of every library kept from before are read ahead, on a worker, and the
/// main thread only keeps them: a class that none of them holds has the main thread read none, and a newer library
/// that was never described does not take the place of those that were.
TEST(DesignEnvironment, TheClassesOfTheKeptLibrariesAreReadAheadThoughTheNewestWasNeverDescribed) {
    NeedApplication();
    TTempDirectory cache;
    std::string built;
    {
        TDesignEnvironment first(cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
        first.Start();
        WaitForDesignLibrary(first);
        built = first.Runtime().Library().Path();
    }
    // The one built here has its classes read already: an older copy, described as it was, and a newer one, never
    // described, are kept beside it.
    const design::TDescriptionCache descriptions(cache / "design/descriptions");
    const auto keptCopy = [&](std::string_view folder, int64_t seconds, bool described) {
        const std::string copy = cache / Format("design/library-%s/libdesign-copy.so", folder);
        ForceDirectories(ExtractFileDir(copy));
        WriteFile(copy, ReadFile(built));
        FileSetAge(copy, Now() + seconds * NanosecondsPerSecond);
        if (described)
            descriptions.Store(copy, descriptions.Find(built).value());
        return copy;
    };
    const std::string older = keptCopy("1111111111111111", -3600, true);
    keptCopy("2222222222222222", 3600, false);

    TDesignEnvironment next(cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
    const auto ahead = next.KnownClassesAhead();
    ASSERT_TRUE(ahead);
    EXPECT_FALSE(next.KnownClassesAhead());  // handed out once
    std::function<void()> keep;
    std::thread([&] { keep = ahead(); }).join();
    ASSERT_TRUE(keep);
    EXPECT_FALSE(ClassesReadOfLibrary(older));
    keep();
    ASSERT_TRUE(ClassesReadOfLibrary(older));
    EXPECT_EQ(next.KnownClass("TButton").value().UnitName, ClassesReadOfLibrary(older)->FindClass("TButton")->UnitName);
    EXPECT_FALSE(next.KnownClass("TNoSuchClass"));
    EXPECT_FALSE(next.Loading());
}

/// Before a library is in use, a change of packages compiles nothing: the first form that needs one builds it of the
/// units as they are then. Once one is in use, a change builds anew, and one made while a build runs builds again
/// after it, whose builder lasts to its end.
TEST(DesignEnvironment, UnitsChangedBeforeAnyFormWaitForOneAndLaterChangesBuildAtOnce) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    const std::vector<ormic::TDesignUnit> extra{{.Name = "Extra", .Directory = packages.Path(), .Registers = false}};
    TDesignEnvironment environment(cache / "design", {}, FpcDesignLibrary());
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

/// Packages that change one after another while a build runs are built once after it, of the units as they are then;
/// a change back to the units that the running build is of joins it.
TEST(DesignEnvironment, ChangesWhileABuildRunsAreBuiltOnceAfterItAndTheSameUnitsJoinIt) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    WriteFile(packages / "Other.pas", "unit Other;\n\ninterface\n\nimplementation\n\nend.\n");
    const ormic::TDesignUnit extra{.Name = "Extra", .Directory = packages.Path(), .Registers = false},
        other{.Name = "Other", .Directory = packages.Path(), .Registers = false};
    TDesignEnvironment environment(cache / "design", {}, FpcDesignLibrary());
    const unsigned before = ormic::DesignLibraryBuildsBegun();
    int told = 0;
    environment.Loaded.Add([&](const std::string&) { ++told; });
    environment.Require();
    ASSERT_TRUE(environment.Building());
    environment.SetUnits({});
    environment.SetUnits({extra});
    environment.SetUnits({extra, other});
    environment.SetUnits({other});
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    EXPECT_EQ(ormic::DesignLibraryBuildsBegun() - before, 2u);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(environment.LastError(), "");
    EXPECT_EQ(ExtractFileDir(environment.Runtime().Library().Path()), environment.LibraryFolder({other}));

    // Asked for and taken back while the build runs: nothing more is built.
    environment.SetUnits({extra});
    environment.SetUnits({other});
    environment.SetUnits({extra});
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    EXPECT_EQ(ormic::DesignLibraryBuildsBegun() - before, 3u);
    EXPECT_EQ(ExtractFileDir(environment.Runtime().Library().Path()), environment.LibraryFolder({extra}));
}

/// A form that waits for the first library while a package is installed gets the library of the units with the
/// package, once, not the one that the build under way makes of the units before it.
TEST(DesignEnvironment, AWaitForTheFirstLibraryIsAnsweredByTheBuildOfTheUnitsAsTheyAreNow) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    const ormic::TDesignUnit extra{.Name = "Extra", .Directory = packages.Path(), .Registers = false};
    TDesignEnvironment environment(cache / "design", {}, FpcDesignLibrary());
    environment.Require();
    ASSERT_TRUE(environment.Building());
    environment.SetUnits({extra});
    // The form's wait, and the installation's, which tells what the palette gained.
    std::vector<std::string> answers, installed;
    environment.WhenReady(nullptr, [&](bool ready) {
        answers.push_back(ready ? ExtractFileDir(environment.Runtime().Library().Path()) : std::string());
    });
    environment.AfterLoading(nullptr, [&] {
        installed.push_back(environment.Ready() ? ExtractFileDir(environment.Runtime().Library().Path()) : "");
    });
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], environment.LibraryFolder({extra}));
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], environment.LibraryFolder({extra}));
    // With nothing on its way, at once.
    environment.AfterLoading(nullptr, [&] { installed.emplace_back(); });
    EXPECT_EQ(installed.size(), 2u);
}

/// While design packages load one at a time the environment is held: a form that asks for the library meanwhile gets
/// the one of the units that the loads leave, built once the last hold ends; with a library in use, a change of units
/// made while held builds then too, and the library in use stays until the new one is there.
TEST(DesignEnvironment, HeldItBuildsNothingUntilTheLastResumeAndThenTheUnitsAsTheyAreThen) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    const std::vector<ormic::TDesignUnit> extra{{.Name = "Extra", .Directory = packages.Path(), .Registers = false}};
    TDesignEnvironment environment(cache / "design", {}, FpcDesignLibrary());
    environment.Hold();
    environment.Hold();
    const TObject receiver;
    bool ready = false;
    environment.WhenReady(&receiver, [&](bool inUse) { ready = inUse; });
    environment.SetUnits(extra);
    environment.Resume();
    EXPECT_FALSE(environment.Loading());
    environment.Resume();
    EXPECT_FALSE(environment.Held());
    EXPECT_TRUE(environment.Building());
    ASSERT_TRUE(WaitUntil([&] { return ready; }, TMilliseconds(120'000)));
    EXPECT_EQ(ExtractFileDir(environment.Runtime().Library().Path()), environment.LibraryFolder(extra));

    environment.Hold();
    environment.SetUnits({});
    EXPECT_FALSE(environment.Building());
    EXPECT_TRUE(environment.Ready());
    environment.Resume();
    EXPECT_TRUE(environment.Building());
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    EXPECT_EQ(environment.LastError(), "");
    EXPECT_EQ(ExtractFileDir(environment.Runtime().Library().Path()), environment.LibraryFolder({}));
}

/// A library built anew while a form is open, as when design packages come after it, takes the form over: the
/// surface shows the form of the new library, as large as it was, whose controls answer the designer.
TEST(DesignEnvironment, AFormOpenWhileTheLibraryIsBuiltAnewStaysOnItsSurface) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    TDesignEnvironment environment(cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
    auto sfm = New<TSfmDesigner>(environment);
    WaitForDesignLibrary(environment);
    const std::string file = cache / "Unit1.sfm";
    // Its Height holds its menu bar.
    WriteFile(file,
              "object Form1: TForm1\r\n  Width = 400\r\n  Height = 300\r\n  Menu = MainMenu1\r\n"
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
    auto* formHost = dynamic_cast<design::TDesignSurface*>(surface)->FormHost();
    const QSize drawn = formHost->size();

    environment.SetUnits({StandardPackageUnit(), {.Name = "Extra", .Directory = packages.Path(), .Registers = false}});
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    ASSERT_EQ(environment.LastError(), "");
    EXPECT_EQ(shownButtons(), 1);
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Height"), "300");
    EXPECT_EQ(std::stoi(root->GetDesigner()->GetRootComponent()->GetPropValue("ClientHeight")), clientHeight);
    EXPECT_EQ(formHeight(), 300);
    // The surface draws the moved form as large as it drew it before.
    EXPECT_EQ(formHost->size().width(), drawn.width());
    EXPECT_EQ(formHost->size().height(), drawn.height());
    const auto button = root->GetDesigner()->FindComponent("Button1");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetPropValue("Caption"), "Kept");
    button->SetPropValue("Caption", "Changed");
    EXPECT_EQ(surface->findChild<QPushButton*>()->text().toStdString(), "Changed");
    root->Close();
}

/// A form of the standard package's library opened from its file while that library is still being built.
class WaitingFormTest : public testing::Test {
protected:
    static void SetUpTestSuite() { NeedApplication(); }

    /// The form Form1 of the given caption, as its file has it, opened before the library is ready.
    Ref<IRoot> Open(std::string_view caption) {
        WriteFile(file, Concat({"object Form1: TForm1\r\n  Caption = '", caption, "'\r\nend\r\n"}));
        return sfm->LoadRoot(nullptr, file, "");
    }

    TTempDirectory cache;
    TDesignEnvironment environment{cache / "design", {StandardPackageUnit()}, FpcDesignLibrary()};
    Ref<TSfmDesigner> sfm = New<TSfmDesigner>(environment);
    const std::string file = cache / "Unit1.sfm";
};

/// A form asked for before any library is in use opens at once as waiting: its surface shows its frame with what it
/// waits for, it is written as it was read, and it is read and shown once the library is built. A new
/// form waits as well and takes the text set meanwhile.
TEST_F(WaitingFormTest, AFormAskedForBeforeTheLibraryIsBuiltOpensOnceItIs) {
    const auto root = Open("Early");
    EXPECT_TRUE(environment.Building());
    EXPECT_TRUE(root->GetIsDormant());
    EXPECT_EQ(root->GetName(), "Form1");
    EXPECT_THAT(root->GetStream(true), testing::HasSubstr("Caption = 'Early'"));
    QWidget* surface = root->GetDesigner()->GetSurface();
    surface->show();
    const auto* frame = surface->findChild<QLabel*>("WaitingFrame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->text().toStdString(), "Building the design library...");
    root->Show();  // asks for nothing more while it waits

    struct TCreator : IOTAModuleCreator {
        std::string GetAncestorName() override { return "TFrame"; }
        std::string GetFormName() override { return "Frame2"; }
    };
    const auto made = sfm->CreateRoot(nullptr, cache / "Unit2.sfm", New<TCreator>());
    EXPECT_TRUE(made->GetIsDormant());
    EXPECT_EQ(made->GetName(), "Frame2");
    EXPECT_EQ(made->GetAncestorClassName(), "TFrame");
    made->SetStream("object Frame2: TFrame2\r\n  Width = 222\r\nend\r\n");
    EXPECT_THAT(made->GetStream(true), testing::HasSubstr("Width = 222"));

    ASSERT_TRUE(WaitUntil([&] { return !root->GetIsDormant() && !made->GetIsDormant(); }, TMilliseconds(120'000)));
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Early");
    EXPECT_FALSE(surface->findChild<QLabel*>("WaitingFrame"));
    EXPECT_TRUE(surface->findChild<QWidget*>("Form1"));
    EXPECT_EQ(made->GetDesigner()->GetRootComponent()->GetPropValue("Width"), "222");
    EXPECT_TRUE(environment.Classes()->FindClass("TFrame")->InheritsFrom("TCustomFrame"));
    made->Close();
    root->Close();
}

/// A stream given to a form that waits for the library is read in place of its file's once the library is ready, and
/// the caller hears so then; saved before, the form writes what its file has, as the stream may not read, and is
/// modified once it has. A sleeping form that is given a stream does the same as it wakes.
TEST_F(WaitingFormTest, AStreamGivenToAWaitingFormIsWrittenOnlyOnceItHasRead) {
    const auto ended = std::make_shared<std::vector<std::exception_ptr>>();
    const auto root = Open("Saved");
    ASSERT_TRUE(root->GetIsDormant());
    root->SetStreamThen("object Form1: TForm1\r\n  Caption = 'Recovered'\r\nend\r\n",
                        [ended](std::exception_ptr failure) { ended->push_back(failure); });
    EXPECT_TRUE(ended->empty());
    root->Save();
    EXPECT_THAT(ReadFile(file), testing::HasSubstr("Caption = 'Saved'"));

    ASSERT_TRUE(WaitUntil([&] { return !ended->empty(); }, TMilliseconds(120'000)));
    ASSERT_EQ(ended->size(), 1u);
    EXPECT_FALSE(ended->front());
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Recovered");
    EXPECT_TRUE(root->GetModified());
    root->Save();
    EXPECT_THAT(ReadFile(file), testing::HasSubstr("Caption = 'Recovered'"));

    // So too for a form put to sleep, which reads the stream only as it wakes.
    root->MakeDormant();
    ASSERT_TRUE(root->GetIsDormant());
    root->SetStreamThen("object Form1: TForm1\r\n  Caption = 'Again'\r\nend\r\n",
                        [ended](std::exception_ptr failure) { ended->push_back(failure); });
    root->Save();
    EXPECT_THAT(ReadFile(file), testing::HasSubstr("Caption = 'Recovered'"));
    EXPECT_EQ(ended->size(), 1u);
    root->Resurrect();
    ASSERT_TRUE(WaitUntil([&] { return ended->size() == 2; }, TMilliseconds(120'000)));
    EXPECT_FALSE(ended->back());
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Again");
    EXPECT_TRUE(root->GetModified());
    root->Save();
    EXPECT_THAT(ReadFile(file), testing::HasSubstr("Caption = 'Again'"));
    root->Close();
    EXPECT_EQ(ended->size(), 2u);
}

/// A second stream given to a form that waits for the library takes the first one's place: the first hears that it
/// was left unread, which is no failure, the form reads the second, and a save meanwhile writes what its file has, not
/// the first stream.
TEST_F(WaitingFormTest, AStreamGivenToAWaitingFormInPlaceOfAnEarlierOneLeavesTheEarlierUnread) {
    const auto root = Open("Saved");
    ASSERT_TRUE(root->GetIsDormant());
    std::vector<std::pair<int, std::exception_ptr>> ended;
    for (const int given : {1, 2})
        root->SetStreamThen(Format("object Form1: TForm1\r\n  Caption = 'Given %d'\r\nend\r\n", given),
                            [&ended, given](std::exception_ptr failure) { ended.emplace_back(given, failure); });
    root->Save();
    EXPECT_THAT(ReadFile(file), testing::HasSubstr("Caption = 'Saved'"));

    ASSERT_TRUE(WaitUntil([&] { return ended.size() == 2; }, TMilliseconds(120'000)));
    std::ranges::sort(ended, {}, &std::pair<int, std::exception_ptr>::first);
    EXPECT_THROW(std::rethrow_exception(ended[0].second), EStreamLeftUnread);
    EXPECT_FALSE(ended[1].second);
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Given 2");
    EXPECT_TRUE(root->GetModified());
    root->Close();
}

/// A library that fails to build leaves the waiting form on its frame with the reason; the next library that is
/// built opens it.
/// Once a library is in use, the libraries kept from before that nothing can load any more go, on a worker: the one of
/// units whose files changed since it was made, unless a build holds its folder's lock. One of other units as they
/// still are stays, less a copy that a library built anew in its place replaced, and so does one kept before the units
/// of libraries were noted.
TEST(DesignEnvironment, OnceALibraryIsInUseTheKeptOnesThatNoUnitsCanLoadAnyMoreGo) {
    NeedApplication();
    TTempDirectory cache, packages;
    const auto writeExtra = [&](std::string_view constant) {
        WriteFile(packages / "Extra.pas",
                  Format("unit Extra;\n\ninterface\n\nconst %s = 1;\n\nimplementation\n\nend.\n", constant));
    };
    writeExtra("Before");
    const std::vector<ormic::TDesignUnit> extra{{.Name = "Extra", .Directory = packages.Path(), .Registers = false}};
    std::string before;
    {
        TDesignEnvironment first(cache / "design", extra, FpcDesignLibrary());
        first.Require();
        WaitForDesignLibrary(first);
        before = ExtractFileDir(first.Runtime().Library().Path());
        const auto keptCopy = [&](const std::string& folder, std::string_view name) {
            ForceDirectories(folder);
            WriteFile(JoinPath(folder, name), ReadFile(first.Runtime().Library().Path()));
        };
        // A library of no units, with the note of them and a copy that one built anew replaced; and one of before.
        const std::string none = first.LibraryFolder({});
        keptCopy(none, "libdesign-a.so");
        keptCopy(none, "libdesign-b.so");
        WriteFile(JoinPath(none, "made-of.txt"), "");
        keptCopy(cache / "design/library-1111111111111111", "libdesign-copy.so");
        // Built by another IDE that still runs, which may be about to load them: beside the one in use, and in a
        // folder of units that changed. And what a session that ended while it pruned left half deleted.
        const std::string running = Format("libdesign-1-%d-0.so", static_cast<int>(getppid()));
        keptCopy(none, running);
        const std::string changed = cache / "design/library-2222222222222222";
        keptCopy(changed, running);
        WriteFile(JoinPath(changed, "made-of.txt"), Format("Extra\t%s\t0\t\n", packages.Path()));
        keptCopy(cache / "design/pruned-library-3333333333333333", "libdesign-half.so");
        // One of those units too, which a build of another IDE is writing in.
        keptCopy(cache / "design/library-4444444444444444", "libdesign-building.so");
        WriteFile(cache / "design/library-4444444444444444/made-of.txt", Format("Extra\t%s\t0\t\n", packages.Path()));
    }
    const auto building = ormic::TryLockDesignLibraryFolder(cache / "design/library-4444444444444444");
    ASSERT_TRUE(building);
    writeExtra("After");
    TDesignEnvironment next(cache / "design", extra, FpcDesignLibrary());
    next.Require();
    WaitForDesignLibrary(next);
    const std::string after = ExtractFileDir(next.Runtime().Library().Path());
    EXPECT_NE(after, before);
    ASSERT_TRUE(WaitUntil([&] { return !DirectoryExists(before); }, TMilliseconds(30'000)))
        << "the library of the units as they were is kept";
    EXPECT_TRUE(FileExists(next.Runtime().Library().Path()));
    ASSERT_TRUE(WaitUntil([&] { return ListDirectory(next.LibraryFolder({}), "libdesign-*.so").size() == 2; },
                          TMilliseconds(30'000)))
        << "the copy that a library built anew replaced is kept";
    EXPECT_TRUE(FileExists(cache / "design/library-1111111111111111/libdesign-copy.so"));
    ASSERT_TRUE(WaitUntil([&] { return ListDirectory(cache / "design", "pruned-*").empty(); }, TMilliseconds(30'000)))
        << "a folder left half deleted is kept";
    const std::string running = Format("libdesign-1-%d-0.so", static_cast<int>(getppid()));
    EXPECT_TRUE(FileExists(JoinPath(next.LibraryFolder({}), running)));
    EXPECT_TRUE(FileExists(JoinPath(cache / "design/library-2222222222222222", running)));
    ASSERT_TRUE(WaitUntil([&] { return next.Pruned(); }, TMilliseconds(30'000)));
    EXPECT_TRUE(FileExists(cache / "design/library-4444444444444444/libdesign-building.so"))
        << "a folder whose build holds its lock is pruned under it";
}

/// A library whose build failed, or whose session ended before it was in use, is pruned as well once nothing can load
/// it any more: its folder knows what it was made of from its build.
TEST(DesignEnvironment, TheFolderOfAFailedBuildGoesOnceItsUnitsChanged) {
    NeedApplication();
    TTempDirectory cache, packages;
    const std::vector<ormic::TDesignUnit> extra{{.Name = "Extra", .Directory = packages.Path(), .Registers = false}};
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nbegin nonsense\nend.\n");
    std::string failed;
    {
        TDesignEnvironment first(cache / "design", extra, FpcDesignLibrary());
        failed = first.LibraryFolder(extra);
        first.Require();
        ASSERT_TRUE(WaitUntil([&] { return !first.Loading(); }, TMilliseconds(120'000)));
        EXPECT_THAT(first.LastError(), testing::HasSubstr("could not be built"));
        ASSERT_TRUE(DirectoryExists(failed));
    }
    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    TDesignEnvironment next(cache / "design", extra, FpcDesignLibrary());
    ASSERT_NE(next.LibraryFolder(extra), failed);
    next.Require();
    WaitForDesignLibrary(next);
    ASSERT_TRUE(WaitUntil([&] { return next.Pruned(); }, TMilliseconds(30'000)));
    EXPECT_FALSE(DirectoryExists(failed));
    EXPECT_TRUE(FileExists(next.Runtime().Library().Path()));
}

/// A second library taken into use in one session, as a package changes, prunes again: the folder of a build that
/// failed meanwhile goes at once rather than at the next session, and the library that the session mapped stays.
TEST(DesignEnvironment, ASecondLibraryOfTheSessionPrunesWhatNothingCanLoadAnyMore) {
    NeedApplication();
    TTempDirectory cache, packages;
    const std::vector<ormic::TDesignUnit> extra{{.Name = "Extra", .Directory = packages.Path(), .Registers = false}};
    TDesignEnvironment environment(cache / "design", {}, FpcDesignLibrary());
    environment.Require();
    WaitForDesignLibrary(environment);
    ASSERT_TRUE(WaitUntil([&] { return environment.Pruned(); }, TMilliseconds(30'000)));
    const std::string first = environment.Runtime().Library().Path();

    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nbegin nonsense\nend.\n");
    const std::string failed = environment.LibraryFolder(extra);
    environment.SetUnits(extra);
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    EXPECT_THAT(environment.LastError(), testing::HasSubstr("could not be built"));
    ASSERT_TRUE(DirectoryExists(failed));

    WriteFile(packages / "Extra.pas", "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n");
    ASSERT_NE(environment.LibraryFolder(extra), failed);
    environment.SetUnits(extra);
    ASSERT_TRUE(WaitUntil([&] { return !environment.Building(); }, TMilliseconds(120'000)));
    EXPECT_EQ(environment.LastError(), "");
    EXPECT_NE(environment.Runtime().Library().Path(), first);
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(failed); }, TMilliseconds(30'000)));
    EXPECT_TRUE(FileExists(first)) << "a library that the session mapped";
}

TEST(DesignEnvironment, AFormWhoseLibraryFailsWaitsForTheNextOne) {
    NeedApplication();
    TTempDirectory cache, packages;
    WriteFile(packages / "Broken.pas", "unit Broken;\n\ninterface\n\nimplementation\n\nbegin nonsense\nend.\n");
    const ormic::TDesignUnit broken{.Name = "Broken", .Directory = packages.Path(), .Registers = false};
    TDesignEnvironment environment(cache / "design", {StandardPackageUnit(), broken}, FpcDesignLibrary());
    auto sfm = New<TSfmDesigner>(environment);
    WriteFile(cache / "Unit1.sfm", "object Form1: TForm1\r\n  Caption = 'Later'\r\nend\r\n");
    const auto root = sfm->LoadRoot(nullptr, cache / "Unit1.sfm", "");
    QWidget* surface = root->GetDesigner()->GetSurface();
    const auto* frame = surface->findChild<QLabel*>("WaitingFrame");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitUntil([&] { return frame->text().startsWith("The design library could not be built"); },
                          TMilliseconds(120'000)))
        << frame->text().toStdString();
    EXPECT_FALSE(environment.Ready());
    EXPECT_TRUE(root->GetIsDormant());

    environment.SetUnits({StandardPackageUnit()});
    root->Show();
    ASSERT_TRUE(WaitUntil([&] { return !root->GetIsDormant(); }, TMilliseconds(120'000)));
    EXPECT_EQ(root->GetDesigner()->GetRootComponent()->GetPropValue("Caption"), "Later");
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
