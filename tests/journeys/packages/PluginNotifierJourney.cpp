/*
 * Checks what a listening plug-in hears as files are opened, closed, saved and renamed, and that
 * the IDE finishes the user's command when the plug-in fails. The file's name decides where it
 * fails, as with Bad, Worse, Odd and Doubt. The plug-in leaves a trace of what it heard, and
 * TakeTrace hands over what has come since the last call, so a comparison also proves that nothing
 * else was heard. Expected fault messages are queued before the command that causes them.
 */
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "tests/journeys/Journey.h"
#include "tests/plugins/Trace.h"

namespace {

/// A plug-in loaded at the start that follows the files the user opens, closes and saves, and fails on some of them.
struct PluginNotifier : Journey {
    PluginNotifier() {
        // Entered in the constructor, so the setting is there before the first Run starts the IDE
        // that loads the plug-in.
        WithSettings([](auto& settings) { settings.WriteString("Known IDE Packages", TestPackage("Listener"), "-"); });
    }
    static bool IsOpen(const std::string& fileName) {
        return Service<IOTAModuleServices>()->FindModule(fileName) != nullptr;
    }
};

TEST_F(PluginNotifier, ItsCommandIsOnTheToolsMenuAndOnItsKey) {
    const std::string good = Write("Good.pas", "unit Good;\ninterface\nimplementation\nend.\n");
    Run({"-NS", good}, [&] {
        EXPECT_EQ(TakeTrace(), "opened:Good.pas");
        Menu("Tools|Count Open Files");
        EXPECT_EQ(TakeTrace(), "count:1");
        Press("Ctrl+Alt+L");
        // The key gives the same count as the menu: one open file, traced once.
        EXPECT_EQ(TakeTrace(), "count:1");
    });
}

TEST_F(PluginNotifier, HearsTheFilesThatOpenAndCloseAndOneItFailsOnOpensAndClosesAllTheSame) {
    const std::string good = Write("Good.pas", "unit Good;\ninterface\nimplementation\nend.\n");
    const std::string bad = Write("Bad.pas", "unit Bad;\ninterface\nimplementation\nend.\n");
    Run({"-NS", good}, [&] {
        EXPECT_EQ(TakeTrace(), "opened:Good.pas");
        // Its fault is told once, with the plug-in's name, and the file opens.
        ExpectFileDialog({bad});
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot follow Bad.pas");
        Menu("FileOpenItem");
        WaitForDialogs();
        EXPECT_TRUE(IsOpen(bad));
        EXPECT_TRUE(IsOpen(good));

        // The plug-in fails anew on the close, so the message is expected a second time.
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot follow Bad.pas");
        Menu("FileCloseItem");
        WaitForDialogs();
        EXPECT_FALSE(IsOpen(bad));
        // With Bad.pas gone, Good.pas is the file in front, and the same command closes it.
        Menu("FileCloseItem");
        EXPECT_FALSE(IsOpen(good));
        // The trace was last taken before Bad.pas was opened, so this single entry shows that
        // neither its opening nor its closing was recorded.
        EXPECT_EQ(TakeTrace(), "closing:Good.pas");
    });
}

TEST_F(PluginNotifier, HearsTheSavesAndAFileItFailsOnIsSavedAllTheSame) {
    const std::string good = Write("Good.pas", "unit Good;\ninterface\nimplementation\nend.\n");
    const std::string worse = Write("Worse.pas", "unit Worse;\ninterface\nimplementation\nend.\n");
    Run({"-NS", good}, [&] {
        // The text lands at the start of the file, which the starts_with checks on the saved file
        // rely on.
        Type("{ kept }");
        Menu("FileSaveItem");
        WaitFor([&] { return Read("Good.pas").starts_with("{ kept }"); });
        EXPECT_EQ(TakeTrace(), "opened:Good.pas saved:Good.pas");

        // The fault is told with the plug-in's name, and the file is saved.
        ExpectFileDialog({worse});
        Menu("FileOpenItem");
        WaitForDialogs();
        Type("{ kept }");
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot keep up with Worse.pas");
        Menu("FileSaveItem");
        WaitForDialogs();
        WaitFor([&] { return Read("Worse.pas").starts_with("{ kept }"); });
        // Here the save is in the trace although the plug-in failed on it, unlike the events of
        // Bad.pas, which leave no entry.
        EXPECT_EQ(TakeTrace(), "opened:Worse.pas saved:Worse.pas");
        // The save command going grey shows that the file no longer counts as changed, in spite of
        // the fault.
        WaitFor([] { return !FindItem("FileSaveItem")->isEnabled(); });
    });
}

TEST_F(PluginNotifier, AFileItFailsOnAsItIsRenamedIsSavedUnderTheNewName) {
    const std::string odd = Write("Odd.pas", "unit Odd;\ninterface\nimplementation\nend.\n");
    Run({"-NS", odd}, [&] {
        EXPECT_EQ(TakeTrace(), "opened:Odd.pas");
        ExpectFileDialog({Path("Even.pas")});
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot rename Odd.pas");
        Menu("FileSaveAsItem");
        WaitForDialogs();
        WaitFor([&] { return FileExists(Path("Even.pas")); });
        EXPECT_TRUE(Service<IOTAModuleServices>()->FindModule(Path("Even.pas")));
        // The failed rename leaves no entry, and the save is traced under the old name although
        // the file on the disk is Even.pas.
        EXPECT_EQ(TakeTrace(), "saved:Odd.pas");
    });
}

TEST_F(PluginNotifier, AFileWhoseSaveQuestionsItFailsOnIsSavedAndSavedUnderANewName) {
    const std::string doubt = Write("Doubt.pas", "unit Doubt;\ninterface\nimplementation\nend.\n");
    Run({"-NS", doubt}, [&] {
        EXPECT_EQ(TakeTrace(), "opened:Doubt.pas");
        // A question that fails counts as no objection: the fault is told once, naming the plug-in, and the save goes
        // on.
        Type("{ kept }");
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot judge the save of Doubt.pas");
        Menu("FileSaveItem");
        WaitForDialogs();
        WaitFor([&] { return Read("Doubt.pas").starts_with("{ kept }"); });
        EXPECT_EQ(TakeTrace(), "saved:Doubt.pas");

        // Save As puts three questions to the plug-in, about the save, the new name and the
        // further files. Each failure is told by its own message, and none stops the save.
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot judge the save of Doubt.pas");
        ExpectFileDialog({Path("Sure.pas")});
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot judge the new name of Doubt.pas");
        ExpectMessage("The plug-in Listener.qpl failed: The listener cannot judge the further files of Doubt.pas");
        Menu("FileSaveAsItem");
        WaitForDialogs();
        WaitFor([&] { return Read("Sure.pas").starts_with("{ kept }"); });
        EXPECT_TRUE(Service<IOTAModuleServices>()->FindModule(Path("Sure.pas")));
        // The rename succeeds here, so it is traced first with the new name; the save that follows
        // still carries the old one.
        EXPECT_EQ(TakeTrace(), "renamed:Sure.pas saved:Doubt.pas");
    });
}

}  // namespace
