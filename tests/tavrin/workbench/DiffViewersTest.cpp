/*
 * Tests how the difference and merge managers choose a viewer, store external programs and run
 * them. Plug-in viewers are replaced by ones that append to a shared log, so the text of the log
 * shows which viewer got a request and in what order. External programs are real commands, with
 * their results checked on disk. Managers made on the same Settings share only what has been
 * stored there, so a second manager shows what the first one saved.
 */
#include "tavrin/workbench/differences/DiffViewers.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "base/Files.h"
#include "base/Process.h"
#include "base/Streams.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"

namespace {

using namespace tavrin;

/// A plug-in viewer that notes what it was asked to show.
struct TNotingViewer : IOTACustomDifferenceViewer, IOTACustomMergeViewer {
    // The log is held by reference so that several viewers can write to one string. It must
    // outlive them, which holds here because the managers are locals of the tests and the log
    // belongs to the fixture.
    TNotingViewer(std::string name, std::string& log) : Name(std::move(name)), Log(log) {}
    std::string GetName() override { return Name; }
    std::string GetDisplayName() override { return Name + " viewer"; }
    void ShowDifference(const Ref<TStream>&, const Ref<TStream>&, const std::string& leftDisplayName,
                        const std::string&, const std::string&, const std::string&, TOTADiffFlag,
                        TOTADiffFlag) override {
        Log += Name + ":" + leftDisplayName + " ";
    }
    void ShowMerge(const Ref<TStream>&, const Ref<TStream>&, const Ref<TStream>&, const std::string&,
                   const std::string&, const std::string&, const std::string& fileName, const std::string&,
                   const std::string&, const std::string&, bool) override {
        Log += Name + ":" + fileName + " ";
    }
    std::string Name;
    std::string& Log;
};

class DiffViewers : public testing::Test {
protected:
    DiffViewers() { InitIDEServices(); }
    ~DiffViewers() override { DonePersonalityServices(); }

    Ref<TNotingViewer> Viewer(std::string name) { return New<TNotingViewer>(std::move(name), Log); }

    TSettingsStore Store;
    // Declared after Store, which it is built on, so it is constructed later and destroyed
    // earlier.
    TRegistryIniFile Settings{"Base", Store};
    std::string Log;
    TTempDirectory Folder;
};

TEST_F(DiffViewers, WithoutSettingsTheIdesOwnViewerIsPreferredAndTheFirstRegisteredStandsIn) {
    TDifferenceManager manager(Settings);
    EXPECT_EQ(manager.GetDefaultInternalDiffViewerIntf(), nullptr);
    EXPECT_EQ(manager.Preferred, TPreferredViewer::Internal);
    manager.RegisterCustomDifferenceViewer(Viewer("First"));
    EXPECT_EQ(manager.GetDefaultInternalDiffViewerIntf()->GetName(), "First");
    // This viewer takes index 1, yet it becomes the default ahead of "First" at index 0: its name
    // decides, and the order of registration counts only while no viewer of that name is there.
    const int own = manager.RegisterCustomDifferenceViewer(Viewer("olvanta.default"));
    EXPECT_EQ(manager.GetDefaultInternalDiffViewerIntf()->GetName(), "olvanta.default");
    EXPECT_EQ(manager.RegisterCustomDifferenceViewer(nullptr), -1);

    // Unregistering keeps the places of the others.
    manager.UnRegisterCustomDifferenceViewer(0);
    // The count is of places, not of live viewers: index 0 is now empty and index 1 still finds
    // its viewer, so an index handed out earlier stays valid. The null registration above took no
    // place, or this would be 3.
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetDiffViewers(0), nullptr);
    EXPECT_EQ(manager.GetDiffViewers(own)->GetName(), "olvanta.default");
    EXPECT_EQ(manager.GetViewerByDisplayName("OLVANTA.DEFAULT VIEWER")->GetName(), "olvanta.default");
}

TEST_F(DiffViewers, ARequestGoesToTheViewerItAsksForOrThePreferredOne) {
    TDifferenceManager manager(Settings);
    manager.RegisterCustomDifferenceViewer(Viewer("Own"));
    manager.AddNewExternal(TExternalItem("Meld", "Meld", "true", "", "", TViewType::Diff));
    manager.DefaultExternal = "MELD";  // names ignore case
    auto show = [&](TOTADifferenceType type) {
        manager.ShowDifference(nullptr, nullptr, "left", "right", "", "", TOTADiffFlag::File, TOTADiffFlag::File, type);
    };
    show(TOTADifferenceType::Internal);
    // Preferred is still Internal at this point, so both requests reach the same viewer and the
    // log holds two equal entries.
    show(TOTADifferenceType::Preferred);
    EXPECT_EQ(Log, "Own:left Own:left ");
    EXPECT_EQ(manager.GetDefaultDiffViewer()->GetName(), "Own");
    manager.Preferred = TPreferredViewer::External;
    // An external program is presented through a viewer with a fixed name of its own, and the
    // program's title appears only as the display name.
    EXPECT_EQ(manager.GetDefaultDiffViewer()->GetName(), "Olvanta.ExternalDefault");
    EXPECT_EQ(manager.GetDefaultDiffViewer()->GetDisplayName(), "Meld");

    TMergeManager merges(Settings);
    EXPECT_EQ(merges.DefaultInternal, "");
    merges.RegisterCustomMerge(Viewer("FirstMerge"));
    merges.RegisterCustomMerge(Viewer("SecondMerge"));
    // The first merge viewer registered becomes the default by name, and registering a second does
    // not replace it.
    EXPECT_EQ(merges.DefaultInternal, "FirstMerge");
    merges.ShowMerge(nullptr, nullptr, nullptr, "", "", "", "out.pas", "", "", "", TOTADifferenceType::Preferred,
                     false);
    // Both managers' viewers write to the same log, so the two earlier entries are still in front.
    EXPECT_EQ(Log, "Own:left Own:left FirstMerge:out.pas ");
}

TEST_F(DiffViewers, ProgramsAreStoredUnderTheirNamesAndCancelRestoresThem) {
    {
        TDifferenceManager manager(Settings);
        manager.AddNewExternal(
            TExternalItem("Meld", "Meld", "meld", "$(HOME)", "$(LeftFileName) $(RightFileName)", TViewType::Diff));
        // The name and the title differ here, which shows that the list, the lookup and the stored
        // default all go by the name "Term" and not by "Terminal diff".
        manager.AddNewExternal(TExternalItem("Term", "Terminal diff", "x-terminal-emulator", "",
                                             "-e diff -u $(LeftFileName) $(RightFileName)", TViewType::Diff));
        manager.DefaultExternal = "Term";
        manager.Preferred = TPreferredViewer::External;
        manager.SaveItems();
    }
    EXPECT_EQ(Settings.ReadString("DifferenceViewer\\ExternalViewers\\Meld", "Program"), "meld");
    // The manager that saved is already gone, so everything checked from here on was read back
    // from the settings.
    TDifferenceManager manager(Settings);
    TStrings names;
    manager.GetExternalList(names);
    EXPECT_THAT(names, testing::ElementsAre("Meld", "Term"));
    TExternalItem* item = nullptr;
    ASSERT_TRUE(manager.GetExternalByName("term", item));
    EXPECT_EQ(item->CommandLine, "-e diff -u $(LeftFileName) $(RightFileName)");
    EXPECT_EQ(manager.DefaultExternal, "Term");
    EXPECT_EQ(manager.Preferred, TPreferredViewer::External);

    manager.BackUpItems();
    manager.DeleteExternal("MELD");
    EXPECT_EQ(manager.GetExternalCount(), 1);
    manager.RevertItems();
    EXPECT_EQ(manager.GetExternalCount(), 2);

    // Without a default stored, the first program listed is the default.
    Settings.DeleteKey("DifferenceViewer", "DefaultExternalDiffViewer");
    // A new manager is needed because the default is read on construction; the one above still
    // holds the value it read earlier.
    EXPECT_EQ(TDifferenceManager(Settings).DefaultExternal, "Meld");
}

TEST_F(DiffViewers, AMacroValueStaysOneArgumentAndTheProgramIsFoundOnThePath) {
    const std::string hostile = Folder / "it's \"$(x)\"; rm -rf ~.pas";
    // The quotes in this template group words and are then dropped, so "a b" arrives as one
    // argument. Macro values are not parsed again: the blanks, quotes and $(x) inside the file
    // name come through unchanged, giving five arguments with the program's full path first.
    const TExternalItem item("Cmp", "Cmp", "cmp", Folder.Path() + "/", "-s '$(LeftFileName)' $(RightFileName) \"a b\"",
                             TViewType::Diff);
    const TViewerCommand command = ViewerCommand(item, {{"LeftFileName", hostile}, {"RightFileName", "x y"}});
    EXPECT_THAT(command.Arguments, testing::ElementsAre(FindProgram("cmp"), "-s", hostile, "x y", "a b"));
    EXPECT_EQ(command.Directory, Folder.Path());
}

TEST_F(DiffViewers, AnExternalMergeRunsWithoutAShellAndItsSavedStreamsAreOurs) {
    TMergeManager merges(Settings);
    // The folder the program starts in may hold a macro too. It gets the test folder here, which
    // is where a shell running "touch pwned" from the file name would leave its file.
    merges.AddNewExternal(
        TExternalItem("Copy", "Copy", "cp", "$(BaseDisplay)", "-- $(MyFileName) $(OutputFileName)", TViewType::Merge));
    merges.DefaultExternal = "Copy";
    const std::string mine = Folder / "mine; touch pwned", output = Folder / "out $(x) 'q'.pas";
    WriteFile(mine, "my text\n");
    merges.ShowMerge(nullptr, nullptr, nullptr, Folder.Path(), "", "", output, "", "", mine,
                     TOTADifferenceType::External, true);
    NeedApplication();
    // Existence is tested first so that a missing file is not read, and the contents are compared
    // as well because cp creates its output before it has filled it.
    EXPECT_TRUE(WaitUntil([&] { return FileExists(output) && ReadFile(output) == "my text\n"; }));
    EXPECT_FALSE(FileExists(Folder / "pwned"));

    // A difference of two streams saves both; only those files go on exit.
    TDifferenceManager manager(Settings);
    manager.AddNewExternal(TExternalItem("None", "None", "true", "", "$(LeftFileName)", TViewType::Diff));
    manager.DefaultExternal = "None";
    // It has the same prefix and folder as the saved streams but was not made by the manager, so
    // it shows that the clean-up does not simply delete by name.
    const std::string stranger = PrivateTempDirectory() + "/Orvo-other.tmp";
    WriteFile(stranger, "");
    manager.ShowDifference(New<TMemoryStream>("a"), New<TMemoryStream>("b"), "", "", "", "", TOTADiffFlag::Stream,
                           TOTADiffFlag::Buffer, TOTADifferenceType::External);
    auto savedCount = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(PrivateTempDirectory()))
            count += entry.path().filename().string().starts_with("Orvo");
        return count;
    };
    // Two saved streams and the stranger make 3, even though the command line names only the left
    // file. This relies on the folder holding no other "Orvo" file beforehand, which is why the
    // stranger is removed at the end.
    EXPECT_EQ(savedCount(), 3);
    DeleteTempFiles();
    EXPECT_EQ(savedCount(), 1);
    EXPECT_TRUE(FileExists(stranger));
    std::filesystem::remove(stranger);
}

}  // namespace
