#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/forms/FormStreams.h"
#include "edit-engine/Tokenizer.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/support/FileClock.h"
#include "tests/support/Gui.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace tavrin {
namespace {

using namespace std::literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;
using EditorBuffer = TBufferTest;

TEST_F(EditorBuffer, SavingKeepsTheBytesThatWereNotEdited) {
    const std::string acrossPieces = std::string(65535, 'x') + "中";
    const struct {
        std::string stored, shown, saved;
    } cases[] = {
        {"a\r\nb\nc\r", "a\r\nb\nc\r", "!a\r\nb\nc\r"},
        {"\xEF\xBB\xBFä", "ä", "\xEF\xBB\xBF!ä"},
        {"\xE4", "ä", "!\xE4"},
        {"\xFF\xFEz\0"s, "z", "\xFF\xFE!\0z\0"s},
        {"\0\1 \t"s, "\0\1 \t"s, "!\0\1 \t"s},
        {acrossPieces, acrossPieces, "!" + acrossPieces},
        {"", "", "!"},
    };
    for (const auto& [stored, shown, saved] : cases) {
        TEditBuffer& buffer = Open(stored);
        EXPECT_EQ(buffer.GetText(), shown);
        EXPECT_FALSE(buffer.GetIsModified());
        Replace(buffer, 0, 0, "!");
        EXPECT_TRUE(buffer.GetIsModified());
        buffer.Save();
        EXPECT_FALSE(buffer.GetIsModified());
        EXPECT_FALSE(buffer.CheckFileDate());
        EXPECT_EQ(ReadFile(buffer.FileName()), saved);
        Close(buffer);
    }
}

TEST_F(EditorBuffer, AsksBeforeCharactersAreLost) {
    for (const auto& [button, saved] : {std::pair{"YesButton", "\xEF\xBB\xBF中ä"}, {"NoButton", "?\xE4"}}) {
        TEditBuffer& buffer = Open("\xE4");
        Replace(buffer, 0, 0, "中");
        std::string question;
        AnswerNextMessage(button, &question);
        buffer.Save();
        EXPECT_THAT(question, HasSubstr("contains international characters"));
        EXPECT_EQ(ReadFile(buffer.FileName()), saved);
        Close(buffer);
    }
}

TEST_F(EditorBuffer, AFailedRenameInAPlugInsFileSystemLeavesTheOldFile) {
    struct TFailingFileSystem : TDefaultFileSystem {
        std::string GetIDString() override { return "Failing"; }
        std::string GetTempFileName(std::string_view name) override { return Concat({name, ".new"}); }
        bool RenameFile(std::string_view from, std::string_view to) override {
            return !(Fails && from.ends_with(".new")) && TDefaultFileSystem::RenameFile(from, to);
        }
        bool Fails = true;
    } fileSystem;
    const auto save = [&](TTimeStamp age) {
        TTimeStamp diskAge = NoTime;
        WriteEditorStream(Folder / "a", fileSystem, age, diskAge, [](TStream& stream) { stream.Write("new"); });
    };
    const auto refusal = [&](TTimeStamp age) {
        try {
            save(age);
        } catch (const EEditorStreamError& error) {
            return std::string(error.what());
        }
        return std::string("saved");
    };
    WriteFile(Folder / "a", "old");
    for (const TTimeStamp age : {NoTime, Now()}) {  // without a backup, and with one
        EXPECT_EQ(refusal(age), Format("Unable to rename '%s' to '%s': the file system 'Failing' refused it.",
                                       Folder / "a.new", Folder / "a"));
        EXPECT_EQ(ReadFile(Folder / "a"), "old");
    }
    fileSystem.Fails = false;
    // What stands in the way of the old file's stepping aside is named, with the system's reason.
    ForceDirectories(Folder / "a.new.old/kept");
    EXPECT_EQ(refusal(NoTime), Format("Unable to rename '%s' to '%s': '%s' already exists.", Folder / "a",
                                      Folder / "a.new.old", Folder / "a.new.old"));
    EXPECT_EQ(ReadFile(Folder / "a"), "old");
    DeleteTree(Folder / "a.new.old");
    save(NoTime);
    EXPECT_EQ(ReadFile(Folder / "a"), "new");
    EXPECT_THAT(ListDirectory(Folder.Path(), "a.*"), testing::IsEmpty());
}

TEST_F(EditorBuffer, EditedToAnotherTextMarksTheLinesThatDifferAndUndoesInOneStep) {
    const struct {
        std::string before, after;
        std::vector<int> changed;
    } cases[] = {
        {"a\nb\nc\n", "a\nB\nc\n", {2}},
        {"a\nb\nc\n", "a\nc\n", {}},
        {"a\nb\n", "new\na\nb\nend", {1, 4}},
        {"a\r\nb\r\nc", "a\r\nb\r\nc\r\nd", {3, 4}},
        {"", "x\r\ny", {1, 2}},
        {"same\n", "same\n", {}},
        // Mixed line ends, and a line whose line end alone changed, come out as the text has them.
        {"a\r\nb\r\nc\r\n", "a\r\nB\nc\r\nd\n", {2, 4}},
        {"a\nb\r\nc\n", "a\r\nb\r\nc", {1, 3}},
        {"x\r\n", "x\r\ny\rz\n", {2, 3}},
    };
    for (const auto& [before, after, changed] : cases) {
        SCOPED_TRACE(testing::PrintToString(after));
        TEditBuffer& buffer = Open(before);
        buffer.EditTextTo(after);
        EXPECT_EQ(buffer.GetText(), after);
        const TEditorBuffer& editor = *buffer.GetEkView().Editor;
        std::vector<int> marked;
        for (int line = 1; line <= editor.LastLine(); ++line)
            if (editor.LineFlags(line) & LineFlagUnsaved)
                marked.push_back(line);
        EXPECT_EQ(marked, changed);
        if (before != after) {
            SourceEditorOf(buffer)->Undo();
            EXPECT_EQ(buffer.GetText(), before);
        }
        Close(buffer);
    }
}

TEST_F(EditorBuffer, UndoingPastASaveModifiesItAgain) {
    TEditBuffer& buffer = Open("a");
    const auto source = SourceEditorOf(buffer);
    Replace(buffer, 1, 1, "b");
    buffer.Save();
    source->Undo();
    EXPECT_EQ(buffer.GetText(), "a");
    EXPECT_TRUE(buffer.GetIsModified());
    source->Redo();
    EXPECT_FALSE(buffer.GetIsModified());
    EXPECT_EQ(buffer.FileAge, buffer.DiskAge);

    auto& undoAfterSave = EnvironmentOptions().UndoAfterSave;
    const bool was = undoAfterSave.Value();
    undoAfterSave.Set(false);
    const TFinally restored([&] { undoAfterSave.Set(was); });
    buffer.Save();
    source->Undo();
    EXPECT_EQ(buffer.GetText(), "ab");
}

/// The colours of a long line are found again after each edit from near the edit only: they are what a scan of the
/// whole text gives, whatever the edit opens or closes, and so are the colours of the lines after it. Two long lines
/// are edited in turn; lines are pasted into them, large pieces taken out, so that a line shrinks below a long one and
/// grows again. Undone, the edits leave the text as it was, in the colours it had.
TEST_F(EditorBuffer, ALongLineKeepsTheColoursOfAWholeScanThroughEditsAndTheirUndo) {
    const struct {
        std::string_view name;
        std::vector<std::string_view> pieces, typed;
    } languages[] = {
        {"Unit1.pas",
         {"property P: Integer read F write G default 3; ", "{ brace } ", "(* star *) ", "'text' ", "#13#$0A ",
          "a.end ", "&begin ", "asm mov eax, $10 end; ", "1.5e3 $FF Grüße ", "x.. y "},
         {"{", "}", "(*", "*)", "'", "asm ", " end", ";", " ", ".", "&", "x", "property ", "//", "$", "{$", "{$I a}",
          "{$IFDEF X}"}},
        {"Main.cpp",
         {"#define X 1 ", "/* star */ ", "\"te\\\"xt\" ", "'c' ", "0x1Fu 1.5e3f 017 ", "L\"wide\" ", "a.b->c; ", "\\ ",
          "u8R\"raw\" "},
         {"/*", "*/", "\"", "'", "#", "\\", " ", "x", "0x", "//", "\t"}},
        {"Page.js",
         {"var x = 12; ", "/* star */ ", "\"text\" ", "a && b || c; ", "if (x) { y(); } "},
         {"/*", "*/", "\"", "'", " ", "x", "//", "&&", "\\"}},
        {"Look.css",
         {"a{color:red;background:url(x.png)} ", "/* star */ ", "'q' \"d\" ", "#fff 1.5em ", "@media x{b{c:d}} "},
         {"{", "}", "/*", "*/", "'", "\"", ":", ";", "url(", ")", " "}},
        {"Page.html",
         {"<p class=\"x\">text</p> ", "<!-- mark --> ", "<style>a{b:url(c)} /* s */</style> ", "<%= s %> ", "<br/> "},
         {"<", ">", "\"", "'", "<!--", "-->", "<style>", "</style>", "<%", "%>", "=", " ", "/", "/*", "*/"}},
    };
    for (const auto& [name, pieces, typed] : languages) {
        SCOPED_TRACE(name);
        std::string line;
        for (size_t piece = 0; std::ssize(line) < 40'000; ++piece)
            line += pieces[piece % pieces.size()];
        // The second long line starts elsewhere in the pieces, so that the two differ.
        const std::string second = line.substr(pieces[0].size() + pieces[1].size()) + std::string(pieces[0]);
        const std::string original = "type\n" + line + "\nx end y\n" + second + "\nz\n";
        TEditBuffer& buffer = Open(original, name);
        TEditorBuffer& engine = *buffer.GetEkView().Editor;
        TTokenizer& tokenizer = *engine.Classes().Tokenizer();
        // A whole scan of each line from its class, kept for the lines that an edit left as they were.
        std::map<std::string, std::pair<std::vector<uint8_t>, uint8_t>, std::less<>> scanned;
        const auto expectWholeScan = [&] {
            if (scanned.size() > 64)
                scanned.clear();
            uint8_t lineClass = 0;
            for (int each = 1; each <= engine.Text().LineCount(); ++each) {
                const std::string_view text = engine.Text().Line(each);
                std::string key = static_cast<char>(lineClass) + std::string(text);
                auto found = scanned.find(key);
                if (found == scanned.end()) {
                    std::vector<uint8_t> codes(text.size());
                    tokenizer.Tokenize(lineClass, text, codes);
                    found = scanned.emplace(std::move(key), std::pair(codes, tokenizer.CalcLineClass(lineClass, text)))
                                .first;
                }
                const std::vector<uint8_t>& whole = found->second.first;
                lineClass = found->second.second;
                const std::span<const uint8_t> codes = engine.Classes().Tokenize(each, text.size());
                const auto differs = std::ranges::mismatch(codes, whole).in1 - codes.begin();
                ASSERT_EQ(differs, std::ssize(whole))
                    << "line " << each << " first differs at " << differs << " of " << text.size();
            }
        };
        const auto lineStart = [&](int wanted) {
            int offset = 0;
            for (int each = 1; each < wanted; ++each)
                offset += engine.Text().LineLength(each) + 1;
            return offset;
        };
        // What is pasted: a few lines of the language's own, and a large piece of it with a line break inside.
        const std::string lines =
            std::string(pieces[1]) + "\n" + std::string(pieces[0]) + "\n" + std::string(pieces[2]);
        const std::string large = line.substr(0, 4'000) + "\n" + line.substr(4'000, 13'000);
        expectWholeScan();
        ASSERT_GT(std::ranges::count(engine.Classes().Tokenize(2, 1000), scComment), 0) << "the language's colours";

        std::mt19937 random(7);
        const auto any = [&](size_t count) { return static_cast<int>(random() % count); };
        int steps = 0;
        for (; steps < 150; ++steps) {
            // Now one long line, now the other, and now and then any line.
            int target = 2;
            for (int each = 1; each <= engine.Text().LineCount(); ++each)
                if (engine.Text().LineLength(each) > engine.Text().LineLength(target) / 2 && any(2) == 0)
                    target = each;
            if (any(8) == 0)
                target = 1 + any(engine.Text().LineCount());
            const int start = lineStart(target), length = engine.Text().LineLength(target);
            // Mostly near the end, where the caret of a long line often is, now and then before its first points,
            // and anywhere else.
            const int at = start + std::max(0, any(2)   ? length - any(200)
                                               : any(4) ? any(length + 1)
                                                        : any(std::min(length + 1, 12)));
            const int total = static_cast<int>(buffer.GetText().size());
            int to = std::min(at + (any(3) == 0 ? any(12) : 0), start + length);
            std::string_view text = typed[any(typed.size())];
            switch (any(24)) {
                case 0: text = "\n"; break;
                case 1: text = lines; break;
                case 2: text = large; break;
                case 3: to = std::min(at + 20'000, total); break;
                case 4: to = std::max(at, start + length - 6'000); break;  // Below a long line, mostly.
                default: break;
            }
            SCOPED_TRACE(steps);
            Replace(buffer, at, to, text);
            // Now and then only the start of a line is asked for, as a window at its start does.
            if (any(4) == 0)
                engine.Classes().Tokenize(target, any(engine.Text().LineLength(target) + 1));
            expectWholeScan();
        }
        const auto source = SourceEditorOf(buffer);
        for (; steps > 0; --steps) {
            source->Undo();
            if (steps % 16 == 0)
                expectWholeScan();
        }
        EXPECT_EQ(buffer.GetText(), original);
        expectWholeScan();
    }
}

/// Edits that are no undo can lead the text back to what was read or saved, as when the designer takes out the field
/// that a change put in: the buffer tells that it is as saved, by its whole text, in pieces cut anywhere.
TEST_F(EditorBuffer, TellsWhetherItsTextIsAsSavedWhateverEditsLedThere) {
    std::string large;
    for (int line = 0; line < 10000; ++line)
        large += "line\n";
    const struct {
        std::string stored;
        int at;
        std::string inserted;
        bool takenOut;
    } cases[] = {
        {"ab", 1, "!", true},
        {"ab", 1, "!", false},
        {large, 25000, "field;\n", true},
        {large, 25000, "field;\n", false},
        {"", 0, "x", true},
    };
    for (const auto& [stored, at, inserted, takenOut] : cases) {
        SCOPED_TRACE(inserted + (takenOut ? " taken out" : " kept"));
        TEditBuffer& buffer = Open(stored);
        EXPECT_TRUE(buffer.TextIsAsSaved());
        Replace(buffer, at, 0, inserted);
        EXPECT_FALSE(buffer.TextIsAsSaved());
        if (takenOut)
            Replace(buffer, at, at + int(inserted.size()), "");
        EXPECT_EQ(buffer.TextIsAsSaved(), takenOut);
        EXPECT_TRUE(buffer.GetIsModified());
        Close(buffer);
    }
    // Once saved, the saved text is the new one; one of the same length but other bytes is not it.
    TEditBuffer& buffer = Open("abc");
    Replace(buffer, 1, 0, "!");
    buffer.Save();
    EXPECT_TRUE(buffer.TextIsAsSaved());
    Replace(buffer, 0, 1, "z");
    EXPECT_FALSE(buffer.TextIsAsSaved());
    Close(buffer);
}

/// A save whose file reaches the disk later: the file holds the text written from the moment it is written, so edits
/// made before the save is finished that lead back to that text find it as saved, and finishing the save leaves them
/// modified all the same. A save that is undone puts the old file back: no text is as saved until the next save.
TEST_F(EditorBuffer, TheTextWrittenIsTheSavedOneUntilItsSaveIsUndone) {
    TEditBuffer& buffer = Open("abc");
    Replace(buffer, 1, 0, "!");
    const uint64_t revision = buffer.WriteSave();
    EXPECT_TRUE(buffer.TextIsAsSaved());
    Replace(buffer, 0, 0, "x");
    EXPECT_FALSE(buffer.TextIsAsSaved());
    Replace(buffer, 0, 1, "");
    EXPECT_TRUE(buffer.TextIsAsSaved());
    buffer.FinishSave(revision);
    EXPECT_TRUE(buffer.TextIsAsSaved());
    EXPECT_TRUE(buffer.GetIsModified());

    Replace(buffer, 0, 0, "y");
    buffer.WriteSave();
    buffer.SaveUndone();
    EXPECT_TRUE(buffer.GetIsModified());
    EXPECT_FALSE(buffer.TextIsAsSaved());
    Replace(buffer, 0, 1, "");
    EXPECT_FALSE(buffer.TextIsAsSaved());
    buffer.Save();
    EXPECT_TRUE(buffer.TextIsAsSaved());
    EXPECT_FALSE(buffer.GetIsModified());
    Close(buffer);
}

TEST_F(EditorBuffer, ABinaryFormIsEditedAsTextKeepsItsLayoutAndAMalformedOneIsNotWritten) {
    // A resource, and the bare stream that fpc writes.
    const std::pair<std::string (*)(std::string_view), const char*> layouts[] = {{ObjectTextToResource, "Unit1.sfm"},
                                                                                 {ObjectTextToBinary, "Unit2.sfm"}};
    for (const auto& [layout, name] : layouts) {
        const std::string stored = layout("object F: TF X = 1 end");
        TEditBuffer& buffer = Open(stored, name);
        ASSERT_EQ(buffer.GetText(), "object F: TF\r\n  X = 1\r\nend\r\n");
        EXPECT_EQ(buffer.OpenEditorStream(true)->ReadToEnd(), ObjectTextToResource("object F: TF X = 1 end"));
        EXPECT_EQ(Open(stored, std::string(name) + ".~1~").GetText(), buffer.GetText());

        Replace(buffer, 20, 21, "(");
        EXPECT_THROW(buffer.Save(), EConvertError);
        EXPECT_EQ(ReadFile(buffer.FileName()), stored);
        EXPECT_TRUE(buffer.GetIsModified());

        Replace(buffer, 20, 21, "2");
        buffer.Save();
        EXPECT_EQ(ReadFile(buffer.FileName()), layout("object F: TF X = 2 end")) << name;
    }
}

TEST_F(EditorBuffer, ReloadsAFileThatChangedAndKeepsTheCaret) {
    TEditBuffer& buffer = Open("1\n2\n3\n4");
    TEditView& view = *OpenNewView(buffer);
    MovePage(view, {.Cursor = {2, 4}, .TopLine = 2});
    WriteFile(buffer.FileName(), "1\n2\n3");
    FileSetAge(buffer.FileName(), buffer.DiskAge + NanosecondsPerSecond);
    EXPECT_TRUE(buffer.CheckFileDate());
    EXPECT_FALSE(buffer.CheckFileDate());
    buffer.ReloadFile();
    EXPECT_EQ(view.EkView.Cursor, (TEdPos{2, 3}));
    EXPECT_EQ(view.EkView.WinTopLine, 2);

    DeleteFile(buffer.FileName());
    EXPECT_THROW(buffer.ReloadFile(), EOSError);
    EXPECT_EQ(buffer.GetText(), "1\n2\n3");
}

TEST_F(EditorBuffer, SeesAChangeThatKeepsTheFilesTimeButNotItsOwnSave) {
    const struct {
        const char* how;
        std::function<void(const std::string& file)> change;
    } changes[] = {
        {"written within the same tick, or by a tool that puts the time back",
         [](const std::string& file) {
             const TTimeStamp age = FileAge(file);
             WriteFile(file, "theirs, longer");
             FileSetAge(file, age);
         }},
        {"replaced by another file of the same size and time, as a copy that keeps the time makes it",
         [](const std::string& file) {
             const std::string other = file + ".other";
             WriteFile(other, "oats");
             FileSetAge(other, FileAge(file));
             ASSERT_EQ(rename(other.c_str(), file.c_str()), 0);
         }},
        {"rewritten in place, its size and time put back, which only the change time tells",
         [](const std::string& file) {
             const TTimeStamp age = FileAge(file);
             UntilTheFileClockPasses(GetTargetInfo(file)->Changed);
             std::fstream(file, std::ios::in | std::ios::out) << "oats";
             FileSetAge(file, age);
         }},
    };
    for (const auto& [how, change] : changes) {
        TEditBuffer& buffer = Open("ours");
        Replace(buffer, 0, 4, "mine");
        buffer.Save();
        EXPECT_FALSE(buffer.CheckFileDate()) << "its own save";
        Replace(buffer, 0, 4, "ours");
        buffer.Save();
        const TTimeStamp saved = FileAge(buffer.FileName());
        change(buffer.FileName());
        ASSERT_EQ(FileAge(buffer.FileName()), saved) << how;
        EXPECT_TRUE(buffer.CheckFileDate()) << how;
        EXPECT_FALSE(buffer.CheckFileDate()) << how << ": told once";
        buffer.ReloadFile();
        EXPECT_FALSE(buffer.CheckFileDate()) << how << ": read again";
        Close(buffer);
    }
}

TEST_F(EditorBuffer, SeesNoChangeWhereOnlyTheFilesModeOrLinksChanged) {
    TEditBuffer& buffer = Open("ours");
    Replace(buffer, 0, 4, "mine");
    for (const bool modified : {true, false}) {
        SCOPED_TRACE(modified ? "with edits unsaved" : "as loaded");
        const std::string file = buffer.FileName();
        UntilTheFileClockPasses(GetTargetInfo(file)->Changed);
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        ASSERT_EQ(link(file.c_str(), (file + ".link").c_str()), 0);
        EXPECT_FALSE(buffer.CheckFileDate());
        DeleteFile(file + ".link");
        buffer.ReloadFile();
    }
    Close(buffer);
}

TEST_F(EditorBuffer, IsFoundByItsExactNameWhileItIsOpen) {
    EXPECT_THROW(NewOwned<TEditBuffer>(nullptr, Folder / "Missing.pas", "", true), EOSError);
    TEditBuffer& buffer = Open("");
    EXPECT_THAT(EditBufferList(), ElementsAre(&buffer));
    EXPECT_EQ(FindEditBuffer(Folder / "Unit1.pas"), &buffer);
    EXPECT_EQ(FindEditBuffer(Folder / "unit1.pas"), nullptr);
    EXPECT_EQ(FindEditBuffer("Unit1.pas"), nullptr);
    EXPECT_EQ(ExpandedFindEditBuffer("Unit1.pas"), &buffer);
    buffer.IgnoreForOpen = true;
    EXPECT_FALSE(ExpandedLockEditBuffer("Unit1.pas"));
    EXPECT_THAT(GetEditorBufferFilenames(false), ElementsAre(Pair("Unit1.pas", true)));
}

/// A thread that has found a buffer keeps the main thread from nothing: the buffer ends, or is renamed, while the
/// thread still holds it, and the thread then reads nothing of it. What it read before stays its own.
TEST_F(EditorBuffer, EndsAndIsRenamedWhileAnotherThreadHoldsIt) {
    for (const bool rename : {false, true}) {
        TEditBuffer& buffer = Open("text");
        TSignal holding, changed;
        std::optional<std::string> before, after;
        std::optional<TBufferStatus> status;
        bool changedInTime = false;
        std::jthread reader([&, name = buffer.FileName()] {
            const TLockedBuffer held = LockEditBuffer(name);
            before = held.Text();
            holding.Set();
            changedInTime = changed.Wait(TMilliseconds(5'000));
            after = held.Text();
            status = held.Status();
        });
        ASSERT_TRUE(holding.Wait(TMilliseconds(20'000)));
        if (rename)
            buffer.Rename(Folder / "Renamed.pas");
        else
            Close(buffer);
        changed.Set();
        reader.join();
        EXPECT_TRUE(changedInTime) << "the main thread waited for the reader";
        EXPECT_EQ(before, "text");
        EXPECT_EQ(after, std::nullopt);
        EXPECT_FALSE(status);
        if (rename) {
            EXPECT_EQ(LockEditBuffer(Folder / "Renamed.pas").Text(), "text");
            Close(buffer);
        }
    }
}

/// Readers on several threads read one buffer at once, and the main thread reads it meanwhile, each its own copy:
/// typing after a read changes nothing of what was read.
TEST_F(EditorBuffer, ReadersOfABufferHoldUpNobody) {
    TEditBuffer& buffer = Open("text");
    TSignal holding, letGo;
    bool letGoInTime = false;
    std::jthread holder([&, name = buffer.FileName()] {
        const TLockedBuffer held = LockEditBuffer(name);
        holding.Set();
        letGoInTime = letGo.Wait(TMilliseconds(20'000));
    });
    ASSERT_TRUE(holding.Wait(TMilliseconds(20'000)));
    std::optional<TBufferReading> read;
    std::jthread([&, name = buffer.FileName()] { read = LockEditBuffer(name).Read(); }).join();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Text, "text");
    EXPECT_EQ(read->FileDate, buffer.GetEditorFileDate());

    EXPECT_THAT(GetEditorBufferFilenames(false), ElementsAre(Pair("Unit1.pas", false)));
    EXPECT_EQ(LockEditBuffer(buffer.FileName()).Text(), "text");
    Replace(buffer, 0, 0, "more ");
    EXPECT_EQ(read->Text, "text");
    EXPECT_EQ(LockEditBuffer(buffer.FileName()).Status()->Size, 9);
    TEditBuffer& other = Open("", "B.pas");
    EXPECT_THAT(EditBufferList(), ElementsAre(&other, &buffer));
    letGo.Set();
    holder.join();
    EXPECT_TRUE(letGoInTime);
}

TEST_F(EditorBuffer, DebuggingUnlocksOnlyWhatItLocked) {
    TEditBuffer &usual = Open("", "A.pas"), &locked = Open("", "B.pas"), &package = Open("", "C.qpk");
    locked.SetReadOnly(true);
    DebugMarkAllReadOnly(true);
    DebugMarkAllReadOnly(true);
    EXPECT_TRUE(usual.GetReadOnly());
    EXPECT_FALSE(package.GetReadOnly());
    DebugMarkAllReadOnly(false);
    EXPECT_FALSE(usual.GetReadOnly());
    EXPECT_TRUE(locked.GetReadOnly());
}

TEST_F(EditorBuffer, AWritersPassIsOneStepAndCaretsStayWithTheirText) {
    TEditBuffer& buffer = Open("0123456789ABCDEFGHIJ\r\n");
    TEditView& view = *OpenNewView(buffer);
    MovePage(view, {.Cursor = {17, 1}});
    {
        const auto writer = buffer.CreateUndoableWriter();
        writer->CopyTo(10);
        writer->DeleteTo(15);
        writer->Insert("abc");
        EXPECT_EQ(writer->Position(), 13);
        writer->CopyTo(5);
        writer->CopyTo(19);
        writer->Insert("\n");
        writer->DeleteTo(std::numeric_limits<int>::max());
    }
    EXPECT_EQ(buffer.GetText(), "0123456789abcFGHI\r\n");
    EXPECT_EQ(RipCharacter(view.EkView), "G");
    EXPECT_FALSE(SourceEditorOf(buffer)->Undo());
    EXPECT_EQ(buffer.GetText(), "0123456789ABCDEFGHIJ\r\n");

    Replace(buffer, 0, 0, "x");
    buffer.CreateWriter()->Insert("y");
    EXPECT_FALSE(buffer.GetEkView().Editor->UndoAvailable);
}

/// A unit of lines "abcdef" whose last step deleted the "abc" of each line. The user's Undo takes that step back in
/// parts, one edit in each of the main thread's turns, from the last line up.
struct UndoInParts : TBufferTest {
    static constexpr int Lines = 100;

    static std::string Text() {
        std::string text;
        for (int line = 0; line < Lines; ++line)
            text += "abcdef\n";
        return text;
    }

    TEditBuffer& OpenEdited() {
        TEditBuffer& buffer = Open(Text());
        {
            const auto writer = buffer.CreateUndoableWriter();
            for (int line = 0; line < Lines; ++line) {
                writer->CopyTo(7 * line);
                writer->DeleteTo(7 * line + 3);
            }
        }
        EXPECT_EQ(buffer.GetText().size(), 4u * Lines);
        return buffer;
    }

    static qvreditu::TEditorBuffer& Engine(TEditBuffer& buffer) { return *buffer.GetEkView().Editor; }

    static void StartUndo(TEditBuffer& buffer) {
        Engine(buffer).ReversalPart = {};
        Engine(buffer).ReversalEditsAtOnce = 0;
        EditKernel().EkEval(buffer.GetEkView(), {TEdOp::Undo, TEdOp::EndMac});
        ASSERT_TRUE(Engine(buffer).Reversing());
        ASSERT_LT(buffer.GetText().size(), 5u * Lines) << "the undo has taken back the last lines' edits alone";
    }

    static void GoOnToTheEnd(TEditBuffer& buffer) {
        for (int turn = 0; Engine(buffer).Reversing() && turn <= Lines; ++turn)
            ProcessPostedCalls();
        ASSERT_FALSE(Engine(buffer).Reversing());
    }
};

// A plug-in's writer that moves while the undo goes on moves in the text the whole undo leaves, and what it inserts
// lands there, not at the end of the text taken back so far.
TEST_F(UndoInParts, APlugInsWriterMovesInTheTextTheUndoLeaves) {
    TEditBuffer& buffer = OpenEdited();
    StartUndo(buffer);
    {
        const auto writer = buffer.CreateUndoableWriter();
        writer->CopyTo(7 * 85 + 5);
        EXPECT_EQ(writer->Position(), 7 * 85 + 5);
        EXPECT_EQ(writer->GetCurrentPos().Line, 86);
        writer->Insert("X");
        EXPECT_EQ(writer->Position(), 7 * 85 + 6);
    }
    EXPECT_FALSE(Engine(buffer).Reversing());
    std::string expected = Text();
    expected.insert(7 * 85 + 5, "X");
    EXPECT_EQ(buffer.GetText(), expected);
    // The insert is a step of its own.
    SourceEditorOf(buffer)->Undo();
    EXPECT_EQ(buffer.GetText(), Text());
}

// The background parser never reads a half undone text: a parse asked for meanwhile waits, and runs once the undo
// has ended.
TEST_F(UndoInParts, TheBackgroundParserWaitsForItsEnd) {
    struct TParser : IParseThreadParser {
        explicit TParser(std::function<void()> parse) : Parse(std::move(parse)) {}
        void ThreadParse() override { Parse(); }
        std::function<void()> Parse;
    };
    TParseThread parser;
    const TScopedValue current(ParseThread, &parser);
    TEditBuffer& buffer = OpenEdited();
    // Before the parser goes, so that the buffer lets its lock go while the parser is still there.
    const TFinally closed([&] { Close(buffer); });
    StartUndo(buffer);

    std::mutex lock;
    std::vector<std::string> seen;
    TSignal parsed;
    parser.Add(New<TParser>([&, engine = buffer.GetEkView().Editor] {
        std::string text;
        {
            const std::scoped_lock read(EkCriticalSection);
            text = *engine->Text().Whole();
        }
        const std::scoped_lock record(lock);
        seen.push_back(std::move(text));
        parsed.Set();
    }));
    parser.SetDelay(TMilliseconds::zero());
    parser.Resume();
    EXPECT_TRUE(parser.Locked() && !parser.Parsing());

    GoOnToTheEnd(buffer);
    // The undo lets the lock go at its end: the parser, held off until then, takes it for its parse, and may still
    // hold it when the undo's last part returns.
    ASSERT_TRUE(parsed.Wait(TMilliseconds(20'000)));
    const std::scoped_lock record(lock);
    EXPECT_THAT(seen, testing::Each(Text()));
}

/// The unit with every third line changed.
std::string EveryThirdLineChanged() {
    std::string text;
    for (int line = 0; line < UndoInParts::Lines; ++line)
        text += line % 3 == 0 ? "changed " + std::to_string(line) + "\r\n" : "abcdef\n";
    return text;
}

// A text made another in parts: its lines are compared aside, read-only meanwhile, then edited one edit in each of
// the window's turns, the status telling how far; it ends as that text byte for byte, and one Undo takes it back.
TEST_F(UndoInParts, ATextEditedInPartsEndsWholeAndUndoesInOneStep) {
    TEditBuffer& buffer = Open(Text());
    Engine(buffer).ReversalPart = {};
    Engine(buffer).ReversalEditsAtOnce = 0;
    std::optional<std::exception_ptr> ended;
    buffer.EditTextInParts(EveryThirdLineChanged(), "Recovering", [&](std::exception_ptr failure) { ended = failure; });
    EXPECT_TRUE(buffer.TakingBack());
    EXPECT_TRUE(buffer.GetReadOnly());
    EXPECT_EQ(buffer.ComparingFor(), "Recovering");
    ASSERT_TRUE(WaitUntil([&] { return Engine(buffer).Reversing(); }));
    EXPECT_EQ(Engine(buffer).ReversalProgress()->Caption, "Recovering");
    EXPECT_NE(buffer.GetText(), EveryThirdLineChanged());
    ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended);
    EXPECT_EQ(buffer.GetText(), EveryThirdLineChanged());
    EXPECT_FALSE(buffer.TakingBack());
    EXPECT_FALSE(buffer.GetReadOnly());
    EXPECT_TRUE(buffer.GetIsModified());
    // The changed lines alone show as changed.
    for (int line = 1; line <= Lines; ++line)
        EXPECT_EQ((Engine(buffer).LineFlags(line) & qvreditu::LineFlagUnsaved) != 0, line % 3 == 1) << line;
    SourceEditorOf(buffer)->Undo();
    EXPECT_EQ(buffer.GetText(), Text());
}

// A save or a writer that comes while the lines are being compared finds the whole text there: the edit is made at
// once, still one step, and the comparison's late answer changes nothing. A close tells that the edit was not made.
TEST_F(UndoInParts, PendingEditsEndedWhileComparingMakeTheWholeEditAtOnce) {
    TEditBuffer& buffer = Open(Text());
    std::optional<std::exception_ptr> ended;
    buffer.EditTextInParts(EveryThirdLineChanged(), "Recovering", [&](std::exception_ptr failure) { ended = failure; });
    buffer.EvEndPendingEdits.Send();
    EXPECT_EQ(buffer.GetText(), EveryThirdLineChanged());
    EXPECT_FALSE(buffer.TakingBack());
    ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended);
    ProcessPostedCalls();
    EXPECT_EQ(buffer.GetText(), EveryThirdLineChanged());
    SourceEditorOf(buffer)->Undo();
    EXPECT_EQ(buffer.GetText(), Text());

    TEditBuffer& closed = Open(Text(), "Closed.pas");
    std::optional<std::exception_ptr> closedEnded;
    closed.EditTextInParts(EveryThirdLineChanged(), "Recovering",
                           [&](std::exception_ptr failure) { closedEnded = failure; });
    Close(closed);
    ASSERT_TRUE(WaitUntil([&] { return closedEnded.has_value(); }));
    EXPECT_TRUE(*closedEnded);
}

TEST_F(EditorBuffer, AReadOnlyFileStopsAWriterButAMarkedPageDoesNot) {
    TEditBuffer& buffer = Open("a");
    FileSetReadOnly(buffer.FileName(), true);
    buffer.GetSourceEditable();
    EXPECT_THAT([&] { Replace(buffer, 0, 1, ""); }, testing::ThrowsMessage<Exception>(HasSubstr("marked read-only")));

    TEditView& view = *OpenNewView(buffer);
    view.MarkReadOnly();
    buffer.SetReadOnly(false);
    InsertString(view.EkView, "typed");
    Replace(buffer, 0, 0, "w");
    view.ClearReadOnly();
    InsertString(view.EkView, "t");
    EXPECT_EQ(buffer.GetText(), "wta");
}

TEST_F(EditorBuffer, ReadersAndStreamsAbortRatherThanMixTwoTexts) {
    TEditBuffer& buffer = Open("abc");
    const auto reader = buffer.CreateReader();
    const auto stream = buffer.OpenEditorStream(true);
    EXPECT_EQ(reader->GetText(1, std::numeric_limits<int>::max()), "bc");
    EXPECT_EQ(reader->GetText(3, 1), "");
    stream->Seek(2);
    EXPECT_EQ(stream->ReadBytes(3),
              "\xBF"
              "ab");
    EXPECT_EQ(stream->ReadToEnd(), "c");

    Replace(buffer, 0, 1, "");
    stream->Seek(0);
    EXPECT_THROW(reader->GetText(0, 1), EAbort);
    EXPECT_THROW(stream->ReadToEnd(), EAbort);
}

TEST_F(EditorBuffer, AReaderGivesTheWholeOfALargeTextAndAbortsOnceItChanged) {
    std::string text;
    for (int line = 0; line < 100'000; ++line)
        text += "  Result := 'value ' + IntToStr(A * " + std::to_string(line) + ");\n";
    TEditBuffer& buffer = Open(text);
    const auto reader = buffer.CreateReader();
    const Ref<IReader> whole = Supports<IReader>(reader);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->TextSize(), int64_t(text.size()));
    EXPECT_EQ(ReadAllText(*whole), text);

    Replace(buffer, 0, 1, "");
    EXPECT_THROW(ReadAllText(*whole), EAbort);
}

// A scan shares the text only where it lies in one block already: joining the pieces of an edited text for it would
// leave the buffer with a second whole copy beside the block that code insight still holds.
TEST_F(EditorBuffer, AReaderJoinsTheTextForCodeInsightButNotForAScan) {
    // Of many chunks, so that an edit leaves the rest where they lie.
    std::string text = "unit A;\ninterface\nimplementation\n";
    for (int line = 0; line < 20'000; ++line)
        text += "  // step " + std::to_string(line) + "\n";
    TEditBuffer& buffer = Open(text + "end.\n");
    const auto reader = [&] { return Supports<IReader>(buffer.CreateReader()); };
    const std::shared_ptr<const std::string> held = reader()->SharedText();
    ASSERT_TRUE(held);
    EXPECT_EQ(reader()->SharedBlock(), held) << "A text in one block is shared as it is";

    Replace(buffer, 0, 0, "{ x }");
    EXPECT_EQ(reader()->SharedBlock(), nullptr);
    EXPECT_EQ(reader()->SharedBlock(), nullptr) << "Asking for a scan joins nothing";
    EXPECT_EQ(ReadAllText(*reader()), "{ x }" + text + "end.\n");
    std::string visited;
    int pieces = 0;
    EXPECT_TRUE(reader()->VisitText([&](std::string_view piece) {
        visited += piece;
        ++pieces;
    })) << "A scan may look at the pieces in place";
    EXPECT_EQ(visited, "{ x }" + text + "end.\n");
    EXPECT_GT(pieces, 1);
    const std::shared_ptr<const std::string> joined = reader()->SharedText();
    ASSERT_TRUE(joined);
    EXPECT_NE(joined, held);
    EXPECT_EQ(*joined, "{ x }" + *held);
    EXPECT_EQ(reader()->SharedBlock(), joined);
}

TEST_F(EditorBuffer, IsEditedLineByLine) {
    TEditBuffer& buffer = Open("b\nc");
    TEditBufferStrings lines(buffer.GetEkView());
    lines.Insert(0, "a");
    lines.Add("d");
    lines.Put(1, "ä");
    EXPECT_EQ(lines.GetText(), "a\nä\nc\nd");
    lines.Delete(3);
    lines.Delete(0);
    EXPECT_EQ(lines.GetText(), "ä\nc");
    EXPECT_THROW(lines.Delete(-1), Exception);
    EXPECT_THROW(lines.Insert(3, ""), Exception);
}

TEST_F(EditorBuffer, APlugInHearsOfItsLifeAndMayOutliveIt) {
    struct TListener : IOTAEditorNotifier, IOTAEditLineNotifier {
        void BeforeSave() override { Heard.push_back("saving"); }
        void AfterSave() override { Heard.push_back("saved"); }
        void Modified() override { Heard.push_back("modified"); }
        void Destroyed() override { Heard.push_back("destroyed"); }
        void LineChanged(int from, int to, intptr_t) override { Heard.push_back(std::to_string(from * 10 + to)); }
        TStrings Heard;
    };
    TEditBuffer& buffer = Open("a\nb\n");
    const auto source = SourceEditorOf(buffer);
    const auto listener = New<TListener>();
    source->AddNotifier(listener);
    source->GetEditLineTracker()->AddNotifier(listener);
    source->GetEditLineTracker()->AddLine(2, 7);
    Replace(buffer, 0, 0, "\n\n");
    buffer.Save();

    const auto writer = source->CreateUndoableWriter();
    writer->Insert("x");
    Close(buffer);
    writer->Insert("y");
    EXPECT_THAT(listener->Heard, ElementsAre("24", "modified", "saving", "saved", "destroyed", "destroyed"));
    EXPECT_EQ(source->GetFileName(), "");
    EXPECT_FALSE(source->CreateReader());
    EXPECT_FALSE(source->Undo());
}

TEST_F(EditorBuffer, APlugInSetsItsOptions) {
    TEditSource& source = EditSourceOf(Open(""));
    source.SetOptionValue(TOTABufferOption::UseTabCharacter, false);
    source.SetTabStops("3 7");
    EXPECT_EQ(source.GetTabStops(), "3 7");
    EXPECT_EQ(source.Indent(2), "      ");
    source.SetOptionValue(TOTABufferOption::UseTabCharacter, true);
    EXPECT_EQ(source.Indent(2), "\t\t");
    source.SetRightMargin(4095);
    EXPECT_THROW(source.SetRightMargin(4096), Exception);
    EXPECT_EQ(source.GetRightMargin(), 4095);
}

TEST_F(EditorBuffer, TellsOfItsMakingItsChangesAndItsEndThroughTheBufferEvents) {
    const auto events = Service<IEditBufferEvents>();
    ASSERT_TRUE(events);
    TObject listener;
    std::vector<std::string> heard;
    int evaluated = 0;
    events->EvEditBufferCreated.Add(&listener, [&](TEditBuffer& made) { heard.push_back("made " + made.FileName()); });
    events->EvEditBufferDestroyed.Add(&listener,
                                      [&](TEditBuffer& ended) { heard.push_back("ended " + ended.FileName()); });
    events->EvEditBufferModified.Add(&listener, [&] { ++evaluated; });

    TEditBuffer& buffer = Open("proc a\n b\nend;\n");
    const std::string name = buffer.FileName();
    EXPECT_EQ(evaluated, 0) << "nothing was changed yet";
    Replace(buffer, 0, 0, "x");
    EXPECT_GT(evaluated, 0);
    // Folding, caret moves and a parse's fold marks leave the text as it is, also while an editor's report of the
    // change is still to come.
    const int typed = evaluated;
    using namespace qvreditu;
    buffer.GetEkView().Editor->ModifyFlags.Set(TModifyFlag::Changed);
    const TElision block{{{6, 1}, {3, 3}}, {0, "body"}};
    EditKernel().EkEval(buffer.GetEkView(), {TElisionBlockArgs{TElisionOp::Add, &block}, TEdOp::CursorDown,
                                             TElideLinesArgs{true, TElideScope::All}, TEdOp::EndMac});
    EXPECT_EQ(evaluated, typed);
    EditKernel().EkEval(buffer.GetEkView(), {TEdOp::Undo, TEdOp::EndMac});
    EXPECT_GT(evaluated, typed) << "an undo changes the text";
    const int undone = evaluated;
    buffer.MarkModified();
    EXPECT_GT(evaluated, undone) << "marked to be saved";
    Close(buffer);
    EXPECT_THAT(heard, ElementsAre("made " + name, "ended " + name));

    // Once the buffers have ended, nobody hears of them.
    DoneEditorBuffers();
    EXPECT_FALSE(Service<IEditBufferEvents>());
    InitEditorBuffers();
}

}  // namespace
}  // namespace tavrin
