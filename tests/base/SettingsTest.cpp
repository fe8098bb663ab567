#include "base/Settings.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"

namespace {

/// Serves the calls posted to the main thread until `done` holds, for 20 s at the most.
void ServePostedCallsUntil(const std::function<bool()>& done) {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !done() && std::chrono::steady_clock::now() < until;)
        ProcessPostedCalls();
}

TEST(Settings, KeepOrderTypesAndAnyName) {
    const TStrings names = {"z", "", "a/b\\c=d|\"e\"", " [x]\r\n\x01"};
    TSettingsStore store, copy;
    for (const auto& name : names)
        store.Write("\\Key\\Odd\n]", name, TSettingValue::String(name));
    store.Write("Key", "Number", TSettingValue::Integer(-3));
    store.Write("Key", "Bytes", TSettingValue::Binary({"\0\xFF", 2}));
    store.CreateKey("Key\\Empty");

    ASSERT_EQ(copy.SetText(store.Text()), 0);
    EXPECT_EQ(copy.ValueNames("KEY\\odd\n]"), names);
    EXPECT_EQ(copy.Find("key", "NUMBER"), TSettingValue::Integer(-3));
    EXPECT_EQ(copy.Text(), store.Text());
}

TEST(Settings, ReadsEscapesBetweenPlainRunsAndKeepsABackslashThatStartsNone) {
    const struct {
        const char* Value;
        std::optional<std::string> Read;  // none: the line is damaged
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("a\qb")", "a\\qb"},                  // a backslash that starts no escape stands for itself
        {R"("\x41\\x\"\r\n-")", "A\\x\"\r\n-"},  // escapes one after another
        {R"("\x4")", "\\x4"},                    // a byte's escape cut short
        {R"("ends in \")", std::nullopt},        // the closing quote escaped
        {R"("open)", std::nullopt},
    };
    for (const auto& [value, read] : cases) {
        TSettingsStore store;
        const int bad = store.SetText(Concat({"[K\\\\Sub\\]\n\"Name\"=", value, "\n"}));
        EXPECT_EQ(bad, read ? 0 : 2) << value;
        EXPECT_EQ(store.Find("K\\Sub", "Name"), read ? std::optional(TSettingValue::String(*read)) : std::nullopt)
            << value;
    }
}

TEST(Settings, AKeyIsFoundHoweverItsSeparatorsAreWritten) {
    TSettingsStore store;
    store.Write("Software\\Olvanta\\Orvo", "Name", TSettingValue::String("value"));
    store.CreateKey("Software\\Olvanta\\Orvo\\Empty");
    for (const char* key : {"Software\\Olvanta\\Orvo", "\\software\\OLVANTA\\orvo\\", "Software\\\\Olvanta\\Orvo"})
        EXPECT_EQ(store.Find(key, "name"), TSettingValue::String("value")) << key;
    for (const char* key : {"Software\\Olvanta", "Software\\Olvanta\\Orv", "Software\\Olvanta\\Orvo\\Empty", "Orvo"})
        EXPECT_EQ(store.Find(key, "Name"), std::nullopt) << key;
    EXPECT_TRUE(store.KeyExists("\\Software\\Olvanta\\Orvo\\Empty\\"));
    EXPECT_FALSE(store.KeyExists("Software\\Olvanta\\Orvo\\Empty\\More"));
    EXPECT_EQ(store.SubKeyNames("Software\\\\Olvanta"), TStrings{"Orvo"});
    EXPECT_TRUE(store.KeyExists("") && store.KeyExists("\\"));
}

/// The key looked up last is kept for the next look-up: every change to the tree, here or in the file, has the next
/// one find the key as it is now.
TEST(Settings, AKeyLookedUpAgainAfterAChangeIsFoundAsItIsNow) {
    TSettingsStore store;
    store.Write("A\\B", "x", TSettingValue::Integer(1));
    EXPECT_EQ(store.Find("A\\B", "x"), TSettingValue::Integer(1));
    store.DeleteKey("A\\B");
    EXPECT_EQ(store.Find("A\\B", "x"), std::nullopt);
    EXPECT_FALSE(store.KeyExists("A\\B"));
    store.Write("a\\b", "x", TSettingValue::Integer(2));
    EXPECT_EQ(store.Find("A\\B", "x"), TSettingValue::Integer(2));
    store.DeleteKey("A");
    EXPECT_EQ(store.ValueNames("A\\B"), TStrings{});
    store.SetText("[A\\B]\n\"x\"=3\n");
    EXPECT_EQ(store.Find("A\\B", "x"), TSettingValue::Integer(3));

    const TTempDirectory folder;
    TSettingsStore first(folder / "s"), second(folder / "s");
    first.Write("K", "v", TSettingValue::Integer(1));
    first.Flush();
    EXPECT_EQ(first.Find("K", "v"), TSettingValue::Integer(1));
    second.Load();
    second.Write("K", "v", TSettingValue::Integer(2));
    second.Flush();
    first.Write("L", "w", TSettingValue::Integer(1));
    first.Flush();  // takes in the other store's file
    EXPECT_EQ(first.Find("K", "v"), TSettingValue::Integer(2));
    WriteFile(folder / "s", "[K]\n\"v\"=4\n");
    first.Load();
    EXPECT_EQ(first.Find("K", "v"), TSettingValue::Integer(4));
}

/// A file read ahead is what the next Load takes, with the changes made before it on top, unless the file has changed
/// since or is damaged: then Load reads it as it would have.
TEST(Settings, ALoadTakesTheFileReadAheadOnlyWhileItIsTheSame) {
    const TTempDirectory folder;
    const std::string file = folder / "s";
    const auto readAhead = [&](std::string_view text) {
        WriteFile(file, text);
        auto store = std::make_unique<TSettingsStore>(file);
        store->ReadAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // for the worker to be done
        return store;
    };

    auto store = readAhead("[K]\n\"v\"=1\n");
    store->Write("K", "w", TSettingValue::Integer(2));
    store->Load();
    EXPECT_EQ(store->Find("K", "v"), TSettingValue::Integer(1));
    EXPECT_EQ(store->Find("K", "w"), TSettingValue::Integer(2));

    store = readAhead("[K]\n\"v\"=1\n");
    WriteFile(file, "[K]\n\"v\"=22\n");
    store->Load();
    EXPECT_EQ(store->Find("K", "v"), TSettingValue::Integer(22)) << "the file written after it was read ahead";

    store = readAhead("[K]\n\"v\"=3\nnot a line\n");
    EXPECT_THROW(store->Load(), Exception);
    EXPECT_EQ(store->Find("K", "v"), TSettingValue::Integer(3));
    EXPECT_TRUE(FileExists(file + ".damaged"));

    TSettingsStore unread(file);
    unread.ReadAhead();
    unread.Load();  // whether the worker is done or not
    EXPECT_EQ(unread.Find("K", "v"), TSettingValue::Integer(3));
}

TEST(Settings, AKeysValuesAreFoundInOneGo) {
    TSettingsStore store;
    store.Write("Software\\Orvo", "One", TSettingValue::String("1"));
    store.Write("Software\\Orvo", "Two", TSettingValue::Integer(2));
    store.CreateKey("Software\\Orvo\\Empty");
    const std::string_view names[] = {"two", "Three", "ONE", "Two"};
    EXPECT_EQ(store.FindEach("\\software\\ORVO\\", names),
              (std::vector<std::optional<TSettingValue>>{TSettingValue::Integer(2), std::nullopt,
                                                         TSettingValue::String("1"), TSettingValue::Integer(2)}));
    EXPECT_EQ(store.FindEach("Software\\Orvo\\Empty", names),
              (std::vector<std::optional<TSettingValue>>(4, std::nullopt)));
    EXPECT_EQ(store.FindEach("Software\\Orvo\\Empty", {}), std::vector<std::optional<TSettingValue>>{});
    EXPECT_EQ(store.FindEach("Software\\Orv", names), std::nullopt);

    using TPairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(TRegistryIniFile("software", store).ReadSectionValues("orvo"), (TPairs{{"One", "1"}, {"Two", "2"}}));
    EXPECT_EQ(TRegistryIniFile("Software", store).ReadSectionValues("Orvo\\Empty"), TPairs{});
    EXPECT_EQ(TRegistryIniFile("Software", store).ReadSectionValues("Orv"), TPairs{});
}

TEST(Settings, TwoStoresKeepEachOthersChanges) {
    const TTempDirectory folder;
    WriteFile(folder / "s", "[K]\n\"shared\"=1\n\"gone\"=1\n");
    TSettingsStore first(folder / "s"), second(folder / "s");
    first.Load();
    second.Load();
    first.Write("K", "shared", TSettingValue::Integer(2));
    first.DeleteValue("K", "gone");
    second.Write("K", "shared", TSettingValue::Integer(1));  // unchanged, as far as it knows
    second.Write("K", "own", TSettingValue::Integer(3));
    first.Flush();
    second.Flush();
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"shared\"=2\n\"own\"=3\n\n");
}

/// A store keeps what it last read or wrote of the file and reads the file again only once another store has written
/// it, however close in time and size their writes come; a flush that leaves the file as it is writes nothing.
TEST(Settings, AStoreReadsTheFileAgainOnlyOnceAnotherHasWrittenIt) {
    const TTempDirectory folder;
    TSettingsStore first(folder / "s"), second(folder / "s");
    for (int round = 0; round < 20; ++round) {
        // The same size each time: only the file's identity tells the other store's write.
        first.Write("K", "first", TSettingValue::Integer(round % 10));
        first.Flush();
        second.Write("K", "second", TSettingValue::Integer(round % 10));
        second.Flush();
    }
    EXPECT_EQ(first.Find("K", "second"), TSettingValue::Integer(8)) << "read before the other store's last write";
    first.Write("K", "third", TSettingValue::Integer(3));
    first.Flush();
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"first\"=9\n\"second\"=9\n\"third\"=3\n\n");
    EXPECT_EQ(first.Find("K", "second"), TSettingValue::Integer(9)) << "what the other store wrote is read";

    struct stat before{}, after{};
    ASSERT_EQ(stat((folder / "s").c_str(), &before), 0);
    first.SetText(first.Text());
    first.Flush();
    ASSERT_EQ(stat((folder / "s").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a flush that changed nothing wrote the file";
    EXPECT_FALSE(first.HasPendingChanges());
}

/// Two IDEs that write their settings at the same time keep each other's keys.
TEST(Settings, TwoProcessesFlushingAtOnceKeepBothWritersKeys) {
    const TTempDirectory folder;
    const std::string file = folder / "s";
    constexpr int Keys = 100;
    const auto writeAll = [&](const char* writer) {
        TSettingsStore store(file);
        store.Load();
        for (int key = 0; key < Keys; ++key) {
            store.Write(writer, Format("Key%d", key), TSettingValue::Integer(key));
            store.Flush();
        }
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            writeAll("Child");
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    writeAll("Parent");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    TSettingsStore read(file);
    read.Load();
    for (const char* writer : {"Parent", "Child"})
        EXPECT_EQ(read.ValueNames(writer).size(), size_t(Keys)) << writer;
}

/// A flush that takes in a large file that another IDE wrote builds the store's new tree without holding the store:
/// reads and writes made meanwhile go on, and what they change joins the new tree and stays pending for the next flush.
TEST(Settings, AFlushTakingInAnotherIDEsFileLeavesTheStoreFreeMeanwhile) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s"), other(folder / "s");
    store.Write("K", "own", TSettingValue::Integer(1));
    store.Flush();
    constexpr int Keys = 4000;
    for (int key = 0; key < Keys; ++key)
        other.Write(Format("Other\\%d", key / 20), Format("Key%d", key), TSettingValue::Integer(key));
    other.Flush();

    bool merged = false;
    store.SetOnMerging([&] {
        merged = true;
        auto meanwhile = std::async(std::launch::async, [&] {
            store.Write("K", "meanwhile", TSettingValue::Integer(2));
            return store.Find("K", "meanwhile");
        });
        // Only a store held for the whole merge keeps this from being ready; then it is once the merge ends.
        ASSERT_EQ(meanwhile.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "the store was held while the tree was built";
        EXPECT_EQ(meanwhile.get(), TSettingValue::Integer(2));
    });
    store.Write("K", "own", TSettingValue::Integer(3));
    store.Flush();
    ASSERT_TRUE(merged) << "the flush did not take in the other IDE's file";
    EXPECT_EQ(store.Find("Other\\199", "Key3999"), TSettingValue::Integer(3999));
    EXPECT_EQ(store.Find("K", "own"), TSettingValue::Integer(3));
    EXPECT_EQ(store.Find("K", "meanwhile"), TSettingValue::Integer(2)) << "a change made during the merge was lost";
    EXPECT_TRUE(store.HasPendingChanges());
    store.Flush();
    EXPECT_FALSE(store.HasPendingChanges());
    TSettingsStore read(folder / "s");
    read.Load();
    EXPECT_EQ(read.Find("K", "meanwhile"), TSettingValue::Integer(2));
    EXPECT_EQ(read.ValueNames("Other\\0").size(), size_t(20));
}

/// The file is written on a thread of its own; what changes meanwhile, while another IDE holds the file, stays
/// pending for the next flush rather than being lost or taken for written.
TEST(Settings, AFlushAsideKeepsWhatChangesWhileTheFileIsWritten) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    store.Write("K", "before", TSettingValue::Integer(1));
    const auto receiver = std::make_unique<TObject>();
    std::optional<std::exception_ptr> result;
    {
        const TFileLock otherIDE(folder / "s.lock");
        ASSERT_TRUE(store.FlushAside(receiver.get(), [&](std::exception_ptr error) { result = error; }));
        store.Write("K", "meanwhile", TSettingValue::Integer(2));
        EXPECT_EQ(store.Find("K", "meanwhile"), TSettingValue::Integer(2));
    }
    ServePostedCallsUntil([&] { return result.has_value(); });
    ASSERT_TRUE(result) << "the flush did not end";
    EXPECT_EQ(*result, nullptr);
    EXPECT_THAT(ReadFile(folder / "s"), testing::HasSubstr("\"before\"=1"));
    EXPECT_EQ(store.Find("K", "meanwhile"), TSettingValue::Integer(2));
    store.Flush();
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"before\"=1\n\"meanwhile\"=2\n\n");
}

/// A flush asked for while one still waits for the file runs after it, once for all who asked meanwhile, and writes
/// what changed before it was asked for: nothing waits for a later flush that may never come.
TEST(Settings, AFlushAsideAskedWhileOneRunsFollowsIt) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    store.Write("K", "first", TSettingValue::Integer(1));
    const auto receiver = std::make_unique<TObject>();
    std::vector<std::string> told;
    const auto tell = [&](std::string who) {
        return [&told, who](std::exception_ptr error) { told.push_back(error ? who + " failed" : who); };
    };
    {
        const TFileLock otherIDE(folder / "s.lock");
        EXPECT_TRUE(store.FlushAside(receiver.get(), tell("first")));
        store.Write("K", "second", TSettingValue::Integer(2));
        EXPECT_FALSE(store.FlushAside(receiver.get(), tell("second"))) << "it follows the first";
        store.Write("K", "third", TSettingValue::Integer(3));
        EXPECT_FALSE(store.FlushAside(receiver.get(), tell("third")));
    }
    ServePostedCallsUntil([&] { return told.size() >= 3; });
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(store.HasPendingChanges());
    EXPECT_EQ(ReadFile(folder / "s"), "[K]\n\"first\"=1\n\"second\"=2\n\"third\"=3\n\n");

    // Asked after the last has been told, it is flushed too, whether the thread aside had ended by then or not.
    told.clear();
    store.Write("K", "fourth", TSettingValue::Integer(4));
    store.FlushAside(receiver.get(), tell("fourth"));
    ServePostedCallsUntil([&] { return !told.empty(); });
    EXPECT_EQ(told, std::vector<std::string>{"fourth"});
    EXPECT_THAT(ReadFile(folder / "s"), testing::HasSubstr("\"fourth\"=4"));
}

/// The one who asked for a flush aside may be gone by the time it ends, as the IDE's settings saver is when the IDE
/// ends during a flush: it is not told, and nothing reads it.
TEST(Settings, AFlushAsideTellsNobodyWhoHasGone) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    store.Write("K", "first", TSettingValue::Integer(1));
    auto gone = std::make_unique<TObject>();
    const auto stays = std::make_unique<TObject>();
    std::vector<std::string> told;
    {
        const TFileLock otherIDE(folder / "s.lock");
        store.FlushAside(gone.get(), [&](std::exception_ptr) { told.push_back("gone"); });
        store.FlushAside(stays.get(), [&](std::exception_ptr) { told.push_back("stays"); });
        gone.reset();
    }
    ServePostedCallsUntil([&] { return !told.empty(); });
    EXPECT_EQ(told, std::vector<std::string>{"stays"});
}

/// Stored aside, a change is read back at once and reaches the file after the flush aside that runs: the caller
/// never waits for the file, even while another IDE holds it.
TEST(Settings, AnIniFileUpdatedAsideReachesTheFile) {
    const TTempDirectory folder;
    TSettingsStore store(folder / "s");
    TRegistryIniFile ini("Base", store);
    ini.WriteString("Tools", "First", "1");
    {
        const TFileLock otherIDE(folder / "s.lock");
        ASSERT_TRUE(store.FlushAside(nullptr, {}));
        ini.WriteString("Tools", "Second", "2");
        ini.UpdateFileAside();
        ini.WriteString("Tools", "Second", "3");
        ini.UpdateFileAside();
        EXPECT_EQ(ini.ReadString("Tools", "Second", ""), "3");
        EXPECT_TRUE(store.FlushingAside());
        EXPECT_FALSE(FileExists(folder / "s"));
    }
    ServePostedCallsUntil([&] { return !store.FlushingAside(); });
    ASSERT_FALSE(store.FlushingAside());
    EXPECT_FALSE(store.HasPendingChanges()) << "the change was left pending";
    EXPECT_EQ(ReadFile(folder / "s"), "[Base\\Tools]\n\"First\"=\"1\"\n\"Second\"=\"3\"\n\n");
}

/// A settings file that cannot be written is told of once: not for each caller that a flush served, nor for each
/// further try, until a flush has succeeded again.
TEST(Settings, AFailingUpdateAsideIsShownOnce) {
    const TTempDirectory folder;
    WriteFile(folder / "file", "");
    TSettingsStore store(JoinPath(folder / "file", "s"));
    TRegistryIniFile ini("Base", store);
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    const TFinally restore([&] { SetErrorReporter(previous); });
    const auto settle = [&] {
        ServePostedCallsUntil([&] { return !store.FlushingAside(); });
        ProcessPostedCalls();
    };
    for (const char* value : {"1", "2", "3"}) {
        ini.WriteString("Tools", "Value", value);
        ini.UpdateFileAside();
    }
    settle();
    ini.WriteString("Tools", "Value", "4");
    ini.UpdateFileAside();
    settle();
    EXPECT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_TRUE(store.HasPendingChanges()) << "what could not be written is kept";
    EXPECT_EQ(ini.ReadString("Tools", "Value", ""), "4");

    // Once it can be written, what was kept reaches it, and the next failure is news again.
    DeleteFile(folder / "file");
    ini.UpdateFileAside();
    settle();
    EXPECT_THAT(ReadFile(JoinPath(folder / "file", "s")), testing::HasSubstr("\"Value\"=\"4\""));
    std::filesystem::remove_all(folder / "file");
    WriteFile(folder / "file", "");
    ini.WriteString("Tools", "Value", "5");
    ini.UpdateFileAside();
    settle();
    EXPECT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
}

TEST(Settings, ADamagedFileIsKeptAside) {
    const TTempDirectory folder;
    const std::string damaged = "[K]\n\"good\"=1\n\"cut\"=\"of";
    WriteFile(folder / "s", damaged);
    TSettingsStore store(folder / "s");
    EXPECT_THAT([&] { store.Load(); }, testing::ThrowsMessage<Exception>(testing::HasSubstr("line 3")));
    EXPECT_EQ(store.ValueNames("K"), TStrings{"good"});
    EXPECT_EQ(ReadFile(folder / "s.damaged"), damaged);
    EXPECT_NO_THROW(store.Load());
}

TEST(IniFile, AValueCannotStartANewLine) {
    TMemIniFile written, read;
    written.WriteString("S", "b", "x\n[Other]\nkey=1");
    written.WriteBool("s", "a", true);
    read.SetText(written.Text());
    EXPECT_EQ(read.ReadSections(), TStrings{"S"});
    EXPECT_EQ(read.ReadSection("S"), (TStrings{"b", "a"}));
    EXPECT_TRUE(read.ReadBool("S", "A"));
}

}  // namespace
