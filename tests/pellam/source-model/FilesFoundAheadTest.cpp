#include <gmock/gmock.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/source-model/project/EntryText.h"
#include "pellam/source-model/project/FilesFoundAhead.h"
#include "pellam/source-model/project/ProjectCodeManager.h"
#include "pellam/source-model/project/UsesList.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

struct FilesFoundAheadTest : testing::Test {
    FilesFoundAheadTest() {
        ForceDirectories(Folder / "src/d1");
        for (const char* unit : {"src/d1/First.pas", "src/Odd.pas", "src/Other.inc"})
            WriteFile(Folder / unit, "unit X;\ninterface\nimplementation\nend.\n");
        WriteFile(Source,
                  "package Big;\nrequires\n  rtl;\ncontains\n"
                  "  First in 'src/d1/First.pas',\n"
                  "  Odd in 'SRC/odd.PAS' {Form1},\n"
                  "  Gone in 'src\\Gone.pas',\n"
                  "  { Commented in 'src/Other.inc', } Macro in '$(Root)/Macro.pas',\n"
                  "  Notes in 'src/d1/Notes.txt',\n  Name.In.Dots.Last in 'src/d1/Last.pas',\n"
                  "  First2 in 'src/d1/First.pas';\nend.\n");
    }

    /// A program that uses four thousand units, each by its file in one of seven folders: its text.
    static std::string WriteLongProgram(const std::string& fileName) {
        std::string uses;
        for (int unit = 0; unit < 4'000; ++unit)
            uses += Format("%s  Unit%d in 'src/d%d/Unit%d.pas'", unit ? ",\n" : "", unit, unit % 7, unit);
        const std::string text = "program Big;\n\nuses\n" + uses + ";\n\nbegin\nend.\n";
        WriteFile(fileName, text);
        return text;
    }

    const TTempDirectory Folder;
    const std::string Source = Folder / "Big.spk";
    const std::function<bool(double)> Going = [](double) { return true; };
};

// What the reading thread finds for each literal is what the parse would find on the main thread: the disk's case,
// the source's own folder, a missing file as written, each literal once; a comment names nothing and a macro is left
// to the parse.
TEST_F(FilesFoundAheadTest, FindsWhatTheParseWouldFindOnTheMainThread) {
    const auto held = FindFilesAhead(Source, Going);
    ASSERT_TRUE(held);
    const auto found = FilesFoundAhead(Source);
    ASSERT_TRUE(found);
    const TEntryText names(Source, nullptr);
    // The entry made ahead is the one that the parse makes of the unit named plainly, with the item's text; a file
    // that is not a unit gets none, as the parse may name another.
    const struct {
        const char* literal;
        std::string file;
        const char* unit;
    } cases[] = {
        {"src/d1/First.pas", Folder / "src/d1/First.pas", "First"},
        {"SRC/odd.PAS", Folder / "src/Odd.pas", "Odd"},
        {"src\\Gone.pas", names.ProjectExpandFileName("src\\Gone.pas"), "Gone"},
        {"src/d1/Notes.txt", Folder / "src/d1/Notes.txt", nullptr},
        {"src/d1/Last.pas", Folder / "src/d1/Last.pas", "Name.In.Dots.Last"},
    };
    size_t next = 0;
    for (const auto& [literal, file, unit] : cases) {
        const auto* each = found->Find(literal, next);
        ASSERT_TRUE(each) << literal;
        EXPECT_EQ(each->File, file) << literal;
        EXPECT_EQ(each->File, names.ProjectExpandFileName(literal)) << literal;
        EXPECT_EQ(each->Quoted, names.Quoted(each->File)) << literal;
        ASSERT_EQ(bool(each->Entry), unit != nullptr) << literal;
        if (!unit)
            continue;
        const auto plain = New<TUsesEntry>(
            TUsesInfo{.FileName = file, .UnitName = unit, .UsesFormType = TUsesFormType::Form}, nullptr);
        EXPECT_EQ(each->Entry->FileName(), plain->FileName()) << literal;
        EXPECT_EQ(each->Entry->ModuleName(), plain->ModuleName()) << literal;
        EXPECT_EQ(each->Entry->BuildAction, plain->BuildAction) << literal;
        EXPECT_EQ(each->Entry->Project(), nullptr) << literal;
        EXPECT_EQ(each->ClauseItem, names.ClauseItem(*plain)) << literal;
    }
    EXPECT_EQ(found->Find("src/Other.inc", next), nullptr);
    EXPECT_EQ(found->Find("$(Root)/Macro.pas", next), nullptr);
    // Out of the source's order too.
    next = 0;
    ASSERT_TRUE(found->Find("SRC/odd.PAS", next));
    EXPECT_EQ(found->Find("src/d1/First.pas", next)->File, Folder / "src/d1/First.pas");
}

// Only while the opening holds what was found, and only for the source as it was read.
TEST_F(FilesFoundAheadTest, AnswersOnlyWhileHeldAndForTheSourceAsItWasRead) {
    EXPECT_FALSE(FilesFoundAhead(Source));
    auto held = FindFilesAhead(Source, Going);
    ASSERT_TRUE(FilesFoundAhead(Source));
    EXPECT_FALSE(FilesFoundAhead(Folder / "Other.spk"));
    FileSetAge(Source, FileAge(Source) + 1'000'000'000);
    EXPECT_FALSE(FilesFoundAhead(Source)) << "The source changed since it was read";
    held = FindFilesAhead(Source, Going);
    const auto kept = FilesFoundAhead(Source);
    ASSERT_TRUE(kept);
    held.reset();
    EXPECT_FALSE(FilesFoundAhead(Source)) << "A later parse took what the opening has let go";
    size_t next = 0;
    EXPECT_TRUE(kept->Find("src/d1/First.pas", next)) << "A parse keeps what it took";
}

// Cancel ends the work with nothing; a source that cannot be read is left to its parse, which says why.
TEST_F(FilesFoundAheadTest, StopsAtCancelAndLeavesAnUnreadableSourceToItsParse) {
    std::string many = "package Many;\ncontains\n";
    for (int unit = 0; unit < 5000; ++unit)
        many += "  U" + std::to_string(unit) + " in 'src/U" + std::to_string(unit) + ".pas',\n";
    WriteFile(Source, many + "  Last in 'Last.pas';\nend.\n");
    int asked = 0;
    EXPECT_FALSE(FindFilesAhead(Source, [&](double) { return ++asked < 2; }));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(FilesFoundAhead(Source));
    EXPECT_FALSE(FindFilesAhead(Folder / "Missing.spk", Going));
}

/// What the parse of a package's text makes: its list's entries, its clauses' items and the units' symbols, and
/// the entries themselves.
struct TPackageParse {
    TStrings Lines;
    std::vector<const TCustomFileEntry*> Entries;
    TNamesHash Names;
};

TPackageParse ParsePackage(const std::string& fileName, const std::string& text, bool program = false) {
    const auto module = New<TTextModule>(text, fileName);
    const auto manager = program ? New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown)
                                 : New<TPascalPackageCodeManager>(module, TModuleTarget::Package);
    EXPECT_TRUE(manager->SourceIsValid());
    TPackageParse parse;
    for (const auto& entry : manager->GetUsesList().Entries()) {
        parse.Lines.push_back(Concat({"entry ", entry->FileName(), " ", entry->ModuleName(), " ", entry->ContainerId,
                                      " ", entry->BuildAction, entry->Project() ? " joined" : ""}));
        parse.Entries.push_back(entry.Get());
        parse.Names.Add(entry->FileName());
    }
    // Each entry is found by its name, as the first of that name.
    for (const auto& entry : manager->GetUsesList().Entries())
        parse.Lines.push_back(
            Format("finds %s at %d", entry->FileName(),
                   std::ranges::find(parse.Entries, manager->GetUsesList().FindFileEntry(entry->FileName())) -
                       parse.Entries.begin()));
    const TProjectLayout& layout = manager->Layout();
    for (const TUnitClause* clause : {&layout.Requires, &layout.Uses}) {
        parse.Lines.push_back(Format("clause %d-%d malformed=%d comments=%d", clause->Span.Start, clause->Span.End,
                                     clause->Malformed, clause->HasOtherComments));
        for (const auto& item : clause->Items)
            parse.Lines.push_back(Format("item %s %d-%d %d %s", item.Text, item.Span.Start, item.Span.End,
                                         item.SeparatorPos, item.Entry->FileName()));
    }
    for (const auto& symbol : manager->Uses.Symbols.Symbols())
        parse.Lines.push_back(Format("symbol %s %d", symbol.GetIdent(), symbol.IdentPos));
    parse.Lines.push_back(Format("uses Dotted.Name.Last=%d", manager->Uses.Symbols.Contains("Dotted.Name.Last")));
    // And of a program what its parse found of its application after the clause.
    const auto span = [](const std::optional<TTextSpan>& each) {
        return each ? Format("%d-%d", each->Start, each->End) : std::string("none");
    };
    parse.Lines.push_back(Format(
        "target %d res %d-%d title '%s' %s forms %d %s run %s %d-%d", static_cast<int>(manager->ModuleTarget()),
        layout.Res.Start, layout.Res.End, layout.AppTitle.Value, span(layout.AppTitle.Span), layout.CreateForms.size(),
        span(layout.CreateFormsSpan), layout.AppWinFormType, layout.AppWinFormRun.Start, layout.AppWinFormRun.End));
    // The list's hash of its names is theirs one by one.
    EXPECT_TRUE(manager->GetUsesList().NamesHash() == parse.Names);
    return parse;
}

// A package's contains clause read by the thread that reads the project ahead is taken whole by the parse of the text
// as it was read, which then makes what the parse of each item would: the same entries, items, symbols and clauses.
// An edit made since the text was read, a clause of other forms than `Name in 'file'`, or a condition, leaves each
// item to the parse, which makes what it always has.
TEST_F(FilesFoundAheadTest, APackagesClauseReadAheadIsTakenWholeByTheParseOfTheSameText) {
    ForceDirectories(Folder / "src/d2");
    const std::string plain =
        "package Big;\n\n{$DESCRIPTION 'Big'}\nrequires\n  rtl,\n  Some.Designtime;\n\ncontains\n"
        "  First in 'src/d1/First.pas',\n  Second in 'src/d2/Second.pas',\n"
        "  Dotted.Name.Last in 'src/d1/Last.pas',\n  Gone in 'src/Gone.pas';\n\nend.\n";
    const struct {
        const char *name, *source, *edit;
        bool taken;
    } cases[] = {
        {"Plain", plain.c_str(), nullptr, true},
        {"Edited after the read", plain.c_str(), "Secnd", false},
        {"Without requires",
         "package Big;\ncontains\n  First in 'src/d1/First.pas',Second in 'src/d2/Second.pas';\nend.\n", nullptr, true},
        {"A form's comment",
         "package Big;\ncontains\n  First in 'src/d1/First.pas' {Form1},\n  Second in 'x.pas';\nend.\n", nullptr,
         false},
        {"A condition",
         "package Big;\ncontains\n  First in 'src/d1/First.pas'{$IFDEF X},\n  Second in 'x.pas'{$ENDIF};\nend.\n",
         nullptr, false},
        {"A file that is no unit",
         "package Big;\ncontains\n  First in 'src/d1/First.pas',\n  Notes in 'n.txt';\nend.\n", nullptr, false},
        {"A literal twice",
         "package Big;\ncontains\n  First in 'src/d1/First.pas',\n  Again in 'src/d1/First.pas';\nend.\n", nullptr,
         false},
    };
    for (const auto& [name, source, edit, taken] : cases) {
        SCOPED_TRACE(name);
        WriteFile(Source, source);
        const std::string text = edit ? ReplaceStr(source, "Second", edit) : std::string(source);
        const TPackageParse before = ParsePackage(Source, text);
        const auto held = FindFilesAhead(Source, Going);
        ASSERT_TRUE(held);
        const auto found = FilesFoundAhead(Source);
        const TPackageParse ahead = ParsePackage(Source, text);
        EXPECT_THAT(ahead.Lines, testing::ElementsAreArray(before.Lines));
        EXPECT_EQ(found->ClauseTaken(), taken);
        size_t next = 0;
        if (const auto* first = found->Find("src/d1/First.pas", next); taken)
            EXPECT_THAT(ahead.Entries, testing::Contains(first->Entry.Get())) << "The entries are those made ahead";
    }
}

// A program's uses clause is taken whole as a package's is, and the code after it up to its application is passed
// over as it was read ahead: the parse finds the same application's statements, directives and entries as one that
// reads each token, whatever comments, directives, dotted names or edits stand in the body.
TEST_F(FilesFoundAheadTest, AProgramsClauseAndBodyReadAheadAreTakenByTheParseOfTheSameText) {
    ForceDirectories(Folder / "src/d2");
    const std::string uses =
        "program Big;\n\nuses\n  First in 'src/d1/First.pas',\n  Second in 'src/d2/Second.pas';\n\n";
    const std::string application =
        "  Application.Title := 'Big';\n  Application.CreateForm(TForm1, Form1);\n"
        "  Application.Run(TMain.Create);\nend.\n";
    const std::string body = "var Count: Integer;\nbegin\n  Count := 1; WriteLn('It''s ', Count, #13);\n";
    const struct {
        const char* name;
        std::string source;
        const char* edit;
    } cases[] = {
        {"Plain", uses + body + application, nullptr},
        {"Without an application", uses + body + "end.\n", nullptr},
        {"Edited after the read", uses + body + application, "Count := 2"},
        {"Comments in the body",
         uses + "{$R *.res}\n" + body + "  { Application.Title := 'Not'; } // Application\n  (* x *)" + application,
         nullptr},
        {"A condition in the body",
         uses + body + "{$IFDEF Never}\n  Application.Title := 'Not';\n{$ENDIF}\n" + application, nullptr},
        {"A resource and an include in the body",
         uses + body + "{$R Extra.res}{$E bin}\n  Count := 2;\n{$I Missing.inc}\n" + application, nullptr},
        {"A dotted name before it", uses + body + "  Forms.Application.Title := 'Dotted';\n" + application, nullptr},
        {"A name before a comment", uses + body + "  Count{ c }.Application := 0;\n" + application, nullptr},
    };
    for (const auto& [name, source, edit] : cases) {
        SCOPED_TRACE(name);
        WriteFile(Source, source);
        const std::string text = edit ? ReplaceStr(source, "Count := 1", edit) : source;
        const TPackageParse before = ParsePackage(Source, text, true);
        const auto held = FindFilesAhead(Source, Going);
        ASSERT_TRUE(held);
        const auto found = FilesFoundAhead(Source);
        const TPackageParse ahead = ParsePackage(Source, text, true);
        EXPECT_THAT(ahead.Lines, testing::ElementsAreArray(before.Lines));
        EXPECT_EQ(found->ClauseTaken(), edit == nullptr);
    }
}

/// A text in memory whose reader knows its size, as the editor's does.
class TSizedTextModule : public TTextModule {
public:
    using TTextModule::TTextModule;
    std::optional<int64_t> TextSize() override { return static_cast<int64_t>(Text.size()); }
};

// A change of a long program's text is read aside a moment later, and the next parse, such as a Make's, takes the
// uses clause read there while the text is the one that was read: it finds what a parse of each item finds. A text
// changed since the read is read by the parse itself, never taken from the read before; a short text is not read aside.
TEST_F(FilesFoundAheadTest, AChangedProgramIsReadAsideAndItsParseTakesThatWhileTheTextIsTheSame) {
    const std::string program = Folder / "Big.spr";
    const std::string text = WriteLongProgram(program);
    const auto waitForTheRead = [](const TPascalProjectCodeManager& manager) {
        while (manager.ReadingAhead())
            ProcessPostedCalls();
    };
    const struct {
        const char* name;
        std::string before, after;
        bool editedSinceTheRead, readAside;
    } cases[] = {
        {"Unchanged since the read", text, ReplaceStr(text, "begin\n", "begin\n  WriteLn;\n"), false, true},
        {"Changed since the read", text, ReplaceStr(text, "begin\n", "begin\n  WriteLn;\n"), true, true},
        {"A unit added since the read", text, ReplaceStr(text, "Unit0 in", "Added in 'Added.pas',\n  Unit0 in"), true,
         true},
        {"Short", "program Big;\nuses\n  Unit0 in 'src/d0/Unit0.pas';\nbegin\nend.\n",
         "program Big;\nuses\n  Unit1 in 'src/d1/Unit1.pas';\nbegin\nend.\n", false, false},
    };
    for (const auto& [name, before, after, editedSinceTheRead, readAside] : cases) {
        SCOPED_TRACE(name);
        const auto module = New<TSizedTextModule>(before, program);
        const auto manager = New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown);
        ASSERT_TRUE(manager->SourceIsValid());
        module->Text = editedSinceTheRead ? before + "{ an edit whose read is still to come }" : after;
        manager->Modified();
        EXPECT_EQ(manager->ReadingAhead(), readAside);
        waitForTheRead(*manager);
        const auto found = FilesFoundAhead(program);
        EXPECT_EQ(bool(found), readAside);
        if (editedSinceTheRead) {
            // The change comes as the parse begins: what was read stands for another text.
            module->Text = after;
            manager->Modified();
        }
        ASSERT_TRUE(manager->SourceIsValid());
        // As ParsePackage writes them.
        TStrings entries, plain;
        for (const auto& entry : manager->GetUsesList().Entries())
            entries.push_back(Concat({"entry ", entry->FileName(), " ", entry->ModuleName(), " ", entry->ContainerId,
                                      " ", entry->BuildAction, entry->Project() ? " joined" : ""}));
        std::ranges::copy_if(ParsePackage(program, after, true).Lines, std::back_inserter(plain),
                             [](const std::string& line) { return line.starts_with("entry "); });
        EXPECT_TRUE(entries == plain) << entries.size() << " entries where a parse of each item makes " << plain.size();
        if (found)
            EXPECT_EQ(found->ClauseTaken(), !editedSinceTheRead);
        waitForTheRead(*manager);
        manager->Destroyed();
    }
    // A module that goes while its text is read aside, in the pause or in the read, ends the read with it.
    for (const bool inTheRead : {false, true}) {
        SCOPED_TRACE(inTheRead ? "Gone in the read" : "Gone in the pause");
        const auto module = New<TSizedTextModule>(text, program);
        const auto manager = New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown);
        manager->Modified();
        ASSERT_TRUE(manager->ReadingAhead());
        // The pause is over once the text is taken for the read.
        for (const size_t before = module->BytesRead; inTheRead && module->BytesRead == before;)
            ProcessPostedCalls();
        manager->Destroyed();
        EXPECT_FALSE(manager->ReadingAhead());
        ProcessPostedCalls();
        EXPECT_FALSE(FilesFoundAhead(program)) << "The read outlived its module";
    }
}

// A command that comes before the read aside, in the pause or before any change, starts the read at once and goes
// on once it is done, never parsing the long text itself; a change during the read reads the text again, and a module
// that goes meanwhile tells the command so. What is done comes only from the event loop, which holds the read here.
TEST_F(FilesFoundAheadTest, ACommandThatComesBeforeTheReadAsideGoesOnOnceItIsDone) {
    const std::string program = Folder / "Big.spr";
    const std::string text = WriteLongProgram(program);
    const std::string edited = ReplaceStr(text, "Unit0 in", "Added in 'Added.pas',\n  Unit0 in");
    enum TWhen { InThePause, Unread, ChangedInTheRead, GoneInTheRead };
    for (const TWhen when : {InThePause, Unread, ChangedInTheRead, GoneInTheRead}) {
        SCOPED_TRACE(when);
        const auto module = New<TSizedTextModule>(text, program);
        const auto manager = New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown);
        ASSERT_TRUE(manager->SourceIsValid());
        module->Text = edited;
        if (when != Unread)
            manager->Modified();
        else
            manager->TPascalCodeManager::Modified();  // As a change of the version before its read was asked for.
        std::vector<bool> told;
        const size_t before = module->BytesRead;
        ASSERT_TRUE(manager->WhenReadAhead([&](bool read) { told.push_back(read); }));
        EXPECT_GT(module->BytesRead, before) << "The read did not start at once";
        EXPECT_TRUE(told.empty());
        if (when == ChangedInTheRead) {
            module->Text = text;
            manager->Modified();
        }
        if (when == GoneInTheRead)
            manager->Destroyed();
        while (told.empty())
            ProcessPostedCalls();
        EXPECT_EQ(told, std::vector<bool>{when != GoneInTheRead});
        if (when == GoneInTheRead) {
            EXPECT_FALSE(FilesFoundAhead(program));
            continue;
        }
        EXPECT_FALSE(manager->ReadingAhead());
        // Read now, nothing is to wait for, and the parse takes what was read, of the text as it is now.
        const auto found = FilesFoundAhead(program);
        ASSERT_TRUE(found);
        EXPECT_FALSE(manager->WhenReadAhead([&](bool read) { told.push_back(read); }));
        ASSERT_TRUE(manager->SourceIsValid());
        EXPECT_TRUE(found->ClauseTaken());
        EXPECT_EQ(manager->GetUsesList().Entries().size(), when == ChangedInTheRead ? 4'000U : 4'001U);
        EXPECT_FALSE(manager->WhenReadAhead([&](bool read) { told.push_back(read); })) << "Parsed, yet waited for";
        manager->Destroyed();
        ProcessPostedCalls();
        EXPECT_EQ(told.size(), 1U);
    }
}

/// A program's manager whose read aside meets what the test sets: the search as it is, a folder of it that cannot be
/// read, which the system refuses, or a failure of another kind.
class TSearchFailingManager : public TPascalProjectCodeManager {
public:
    using TPascalProjectCodeManager::TPascalProjectCodeManager;

    enum class TFailure { None, UnreadableFolder, OutOfRange, FoundNothing };
    TFailure Failure = TFailure::None;
    mutable std::atomic<int> Searches = 0;

protected:
    std::shared_ptr<const void> FindFilesInText(const std::string& fileName, TTimeStamp modified, std::string text,
                                                const std::function<bool(double done)>& progress) const override {
        ++Searches;
        switch (Failure) {
            case TFailure::UnreadableFolder:
                throw EOSError(Format("Cannot list the folder \"%s\"", ExtractFilePath(fileName) + "src/d3"), EACCES);
            case TFailure::OutOfRange: throw std::out_of_range("vector::_M_range_check");
            case TFailure::FoundNothing: return nullptr;
            case TFailure::None: break;
        }
        return TPascalProjectCodeManager::FindFilesInText(fileName, modified, std::move(text), progress);
    }
};

// A read aside that fails, whatever fails in it, or that finds nothing, is done: a command that waits for it goes on,
// the read is not started again while the text stands, the next parse reads the text itself, and why the search failed
// is kept, in the system's words, until a change, which reads the text aside again.
TEST_F(FilesFoundAheadTest, AReadAsideThatFailsIsDoneAndOnlyAChangeReadsAgain) {
    const std::string program = Folder / "Big.spr";
    const std::string text = WriteLongProgram(program);
    const std::string edited = ReplaceStr(text, "Unit0 in", "Added in 'Added.pas',\n  Unit0 in");
    using enum TSearchFailingManager::TFailure;
    const struct {
        TSearchFailingManager::TFailure failure;
        std::string error;
    } cases[] = {
        {UnreadableFolder, Format("Cannot list the folder \"%s\". %s", Folder / "src/d3", SysErrorMessage(EACCES))},
        {OutOfRange, "vector::_M_range_check"},
        {FoundNothing, ""},
    };
    // What is done comes from the event loop alone; a read never told done is a failure, not a test that hangs.
    const auto until = [](const std::function<bool()>& done) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             !done() && std::chrono::steady_clock::now() < end;)
            ProcessPostedCalls(), std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    for (const auto& [failure, error] : cases) {
        SCOPED_TRACE(error);
        const auto module = New<TSizedTextModule>(text, program);
        const auto manager = New<TSearchFailingManager>(module, TModuleTarget::Unknown);
        ASSERT_TRUE(manager->SourceIsValid());
        manager->Failure = failure;
        module->Text = edited;
        manager->Modified();
        std::vector<bool> told;
        ASSERT_TRUE(manager->WhenReadAhead([&](bool read) { told.push_back(read); }));
        ASSERT_TRUE(until([&] { return !told.empty(); })) << "The command waits for ever";
        EXPECT_EQ(told, std::vector<bool>{true});
        EXPECT_FALSE(manager->ReadingAhead());
        EXPECT_EQ(manager->ReadAheadError(), error);
        // Asked again, as the commands' update after each idle moment and a Make ask.
        EXPECT_FALSE(manager->ReadAheadNow()) << "The failed read was started again";
        EXPECT_FALSE(manager->WhenReadAhead([&](bool read) { told.push_back(read); }));
        EXPECT_EQ(manager->Searches, 1);
        ASSERT_TRUE(manager->SourceIsValid());
        EXPECT_EQ(manager->GetUsesList().Entries().size(), 4'001U);
        EXPECT_EQ(manager->ReadAheadError(), error) << "Why it failed went before a change";
        EXPECT_EQ(told.size(), 1U);

        // A change reads the text aside again, which finds what it reads once the search works.
        manager->Failure = None;
        module->Text = text;
        manager->Modified();
        EXPECT_EQ(manager->ReadAheadError(), "");
        ASSERT_TRUE(manager->WhenReadAhead([&](bool read) { told.push_back(read); }));
        ASSERT_TRUE(until([&] { return told.size() == 2; }));
        EXPECT_EQ(manager->Searches, 2);
        ASSERT_TRUE(FilesFoundAhead(program));
        ASSERT_TRUE(manager->SourceIsValid());
        EXPECT_EQ(manager->GetUsesList().Entries().size(), 4'000U);
        manager->Destroyed();
        ProcessPostedCalls();
    }
}

// A mark of a change that leaves the text as it was parsed, such as the project's after a save of its options, keeps
// the parse; a real change, even one that leaves the size as it was, parses again, and so does a read of the project
// from the disk.
TEST_F(FilesFoundAheadTest, TheParseStandsWhileTheTextIsTheOneItRead) {
    const std::string program = Folder / "Small.spr";
    const std::string text = "program Small;\nuses\n  Unit1 in 'src/d1/Unit1.pas';\nbegin\nend.\n";
    const auto module = New<TSizedTextModule>(text, program);
    const auto manager = New<TPascalProjectCodeManager>(module, TModuleTarget::Unknown);
    ASSERT_TRUE(manager->SourceIsValid());
    manager->Modified();
    EXPECT_TRUE(manager->IsParsed()) << "An unchanged text was parsed again";
    // As the project is read again from the disk, its items with it.
    manager->ReadAgainAtNextChange();
    manager->Modified();
    EXPECT_FALSE(manager->IsParsed());
    ASSERT_TRUE(manager->SourceIsValid());
    manager->Modified();
    EXPECT_TRUE(manager->IsParsed());
    module->Text = ReplaceStr(text, "Unit1", "Unit2");
    manager->Modified();
    EXPECT_FALSE(manager->IsParsed());
    ASSERT_TRUE(manager->SourceIsValid());
    EXPECT_EQ(manager->GetUsesList().Entries().at(0)->ModuleName(), "Unit2");
    module->Text += "{ after the end }";
    manager->Modified();
    EXPECT_FALSE(manager->IsParsed());
    manager->Destroyed();
}

// The list's index of its entries by name follows a rename of any of them, by the entry's setter or by Assign, which
// tells no handler, and an entry added after it; a rename in another list leaves this one's answers as they were.
TEST(UsesListTest, FindsEachEntryByItsNameAsItIsNow) {
    const auto entry = [](std::string_view name) { return New<TCustomFileEntry>(name, "File", nullptr); };
    TUsesList list, other;
    const Ref first = entry("/p/A.pas"), second = entry("/p/B.pas"), elsewhere = entry("/q/C.pas");
    list.Add(first);
    list.Add(second);
    other.Add(elsewhere);
    ASSERT_EQ(list.FindFileEntry("/p/A.pas"), first.Get());
    first->SetFileName("/p/A2.pas");
    EXPECT_EQ(list.FindFileEntry("/p/A2.pas"), first.Get());
    EXPECT_EQ(list.FindFileEntry("/p/A.pas"), nullptr);
    second->Assign(*entry("/p/B2.pas"));
    EXPECT_EQ(list.FindFileEntry("/p/B2.pas"), second.Get());
    EXPECT_EQ(list.FindFileEntry("/p/B.pas"), nullptr);
    elsewhere->SetFileName("/q/D.pas");
    const Ref third = entry("/p/E.pas");
    list.Add(third);
    EXPECT_EQ(list.FindFileEntry("/p/E.pas"), third.Get());
    EXPECT_EQ(list.FindFileEntry("/p/A2.pas"), first.Get());
    EXPECT_EQ(other.FindFileEntry("/q/D.pas"), elsewhere.Get());
    list.Assign({second});
    EXPECT_EQ(list.FindFileEntry("/p/A2.pas"), nullptr);
    EXPECT_EQ(list.FindFileEntry("/p/B2.pas"), second.Get());
}

// The hash of a list's names takes that of a run of them made elsewhere, until any entry's name changes.
TEST(UsesListTest, HashesItsNamesWithARunHashedElsewhereUntilANameChanges) {
    const auto entry = [](std::string_view name) { return New<TCustomFileEntry>(name, "File", nullptr); };
    const Ref first = entry("/p/A.pas"), second = entry("/p/B.pas"), third = entry("/p/C.pas");
    const auto hashOf = [](std::initializer_list<std::string_view> names) {
        TNamesHash hash;
        for (std::string_view name : names)
            hash.Add(name);
        return hash;
    };
    TNamesHash run;
    run.Add(hashOf({"/p/B.pas"}));
    EXPECT_TRUE(run == hashOf({"/p/B.pas"}));
    TUsesList list;
    list.Add(first);
    list.Add(second);
    list.NoteRunMadeElsewhere(1, run);
    list.Add(third);
    EXPECT_TRUE(list.NamesHash() == hashOf({"/p/A.pas", "/p/B.pas", "/p/C.pas"}));
    EXPECT_FALSE(list.NamesHash() == hashOf({"/p/B.pas", "/p/A.pas", "/p/C.pas"})) << "The order counts";
    // A run said to be of other names counts as those, until a name changes.
    list.NoteRunMadeElsewhere(2, hashOf({"/p/X.pas"}));
    EXPECT_TRUE(list.NamesHash() == hashOf({"/p/A.pas", "/p/B.pas", "/p/X.pas"}));
    first->SetFileName("/p/A2.pas");
    EXPECT_TRUE(list.NamesHash() == hashOf({"/p/A2.pas", "/p/B.pas", "/p/C.pas"}));
    list.NoteRunMadeElsewhere(2, hashOf({"/p/X.pas"}));
    list.Assign({first, third});
    EXPECT_TRUE(list.NamesHash() == hashOf({"/p/A2.pas", "/p/C.pas"})) << "Assign lets the runs go";
}

// A run of entries made elsewhere comes with its index by name, which the list takes, the entries before it holding
// over the run's of their names, until any entry's name changes.
TEST(UsesListTest, TakesTheIndexOfARunMadeElsewhereUntilANameChanges) {
    const auto entry = [](std::string_view name) { return New<TCustomFileEntry>(name, "File", nullptr); };
    const Ref before = entry("/p/A.pas"), run = entry("/p/B.pas"), again = entry("/p/A.pas"), after = entry("/p/C.pas");
    TUsesList list;
    list.Add(before);
    list.Add(run);
    list.Add(again);
    // An index that the run's names alone would not make shows that it is the one taken.
    list.NoteRunMadeElsewhere(1, {}, {{"/p/B.pas", run.Get()}, {"/p/A.pas", again.Get()}, {"/p/Z.pas", run.Get()}});
    list.Add(after);
    EXPECT_EQ(list.FindFileEntry("/p/A.pas"), before.Get());
    EXPECT_EQ(list.FindFileEntry("/p/B.pas"), run.Get());
    EXPECT_EQ(list.FindFileEntry("/p/C.pas"), after.Get());
    EXPECT_EQ(list.FindFileEntry("/p/Z.pas"), run.Get());
    run->SetFileName("/p/B2.pas");
    EXPECT_EQ(list.FindFileEntry("/p/Z.pas"), nullptr);
    EXPECT_EQ(list.FindFileEntry("/p/B2.pas"), run.Get());
    EXPECT_EQ(list.FindFileEntry("/p/A.pas"), before.Get());
}

// A package's look-ups by a name without a directory, and of a unit without a file, give what a look through every
// entry gives, as names change and entries come and go.
TEST(UsesListTest, FindsByBareNameAndFilelessUnitAsALookThroughAllWould) {
    const auto uses = [](std::string_view file, std::string_view unit) {
        return New<TUsesEntry>(TUsesInfo{.FileName = std::string(file), .UnitName = std::string(unit)}, nullptr);
    };
    const Ref plain = New<TCustomFileEntry>("rtl.scp", "File", nullptr);
    const Ref rtl = uses("rtl.scp", "rtl"), widgets = uses("", "Widgets"), named = uses("/p/Forms.pas", "Forms"),
              fileless = uses("", "Forms"), later = uses("", "Later");
    TUsesList list;
    for (const Ref<TCustomFileEntry>& entry :
         {Ref<TCustomFileEntry>(plain), Ref<TCustomFileEntry>(rtl), Ref<TCustomFileEntry>(widgets),
          Ref<TCustomFileEntry>(named), Ref<TCustomFileEntry>(fileless)})
        list.Add(entry);
    const auto scanned = [&](std::string_view unit) -> TUsesEntry* {
        for (const auto& entry : list.Entries())
            if (TUsesEntry* each = AsUsesEntry(entry.Get()); each && SameText(each->ModuleName(), unit))
                return each->FileName().empty() ? each : nullptr;
        return nullptr;
    };
    const auto expectAsScanned = [&](const char* step) {
        for (std::string_view unit : {"rtl", "widgets", "Forms", "Later", "Gone"})
            EXPECT_EQ(list.FindUnitWithoutFile(unit), scanned(unit)) << step << ": " << unit;
    };
    EXPECT_EQ(list.FindUsesEntry("rtl.scp", TUsesNameType::File), rtl.Get()) << "Past a plain entry of the name";
    EXPECT_EQ(list.FindUsesEntry("Forms.pas", TUsesNameType::File), nullptr) << "A bare name is a whole name";
    EXPECT_EQ(list.FindUsesEntry("Gone.scp", TUsesNameType::File), nullptr);
    expectAsScanned("as added");
    EXPECT_EQ(list.FindUnitWithoutFile("Forms"), nullptr) << "The first of the unit has a file";
    list.Add(later);
    expectAsScanned("one added after");
    named->SetFileName("");
    named->SetModuleName("Forms");
    expectAsScanned("a file's name let go");
    EXPECT_EQ(list.FindUnitWithoutFile("forms"), named.Get());
    widgets->SetFileName("/p/Widgets.pas");
    rtl->SetFileName("/p/rtl.scp");
    expectAsScanned("names given");
    EXPECT_EQ(list.FindUsesEntry("rtl.scp", TUsesNameType::File), nullptr);
    list.Assign({fileless, named});
    expectAsScanned("assigned");
    EXPECT_EQ(list.FindUnitWithoutFile("Forms"), fileless.Get());
}

}  // namespace
}  // namespace pellam
