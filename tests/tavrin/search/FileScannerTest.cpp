/*
 * Runs the file search bottom up: scanning one file, the prefilter for literals, walking
 * directories, the pool that scans files on several threads, those threads themselves, and the
 * named directory groups. Most scanner tests go through Matches, which writes bytes to a temporary
 * file and gives the matches back as one string to compare. The walk tests use THelpers to list
 * directories on other threads while ScanDirectories walks, and demand the same order as without
 * them. Tests with threads compare complete results, so a lost, repeated or misplaced item fails
 * them.
 */
#include "tavrin/editor/search/FileScanner.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/forms/FormStreams.h"
#include "tavrin/editor/search/DirectoryGroups.h"
#include "tavrin/editor/search/FileSearchPool.h"
#include "tavrin/editor/search/SearchThreads.h"

namespace tavrin {
namespace {

using namespace qvreditu;
using testing::ElementsAre;

/// Each match as "line:column:text".
std::string Matches(std::string_view bytes, std::string_view pattern, TEdSearchFlags flags = {},
                    std::string_view name = "a.pas") {
    // The file keeps the given name, since the extension can decide how it is read: the form test
    // passes a.SFM.
    const TTempDirectory folder;
    WriteFile(folder / name, bytes);
    TStrings found;
    TFileScanner(
        pattern, flags, [] { return true; },
        [&](const TMatchInfo& match) {
            // Two columns are in play: the printed one is NavigateColumnNumber, while the text is
            // cut from MatchText at PaintColumnNumber. Both count from 1, hence the - 1 for
            // substr.
            found.push_back(Format("%d:%d:%s", match.LineNumber, match.NavigateColumnNumber,
                                   match.MatchText.substr(match.PaintColumnNumber - 1, match.MatchLength)));
        })
        .SearchFile(folder / name);
    return Join(found, " ");
}

TEST(FileScanner, FindsWhatTheEditorWouldShow) {
    // Puts a match at byte 600001 of its line with 600,000 more bytes behind it. The matches on
    // the lines before and after show that the line is still counted once.
    const std::string wide(600'000, '.');
    const struct {
        std::string Bytes, Pattern;
        TEdSearchFlags Flags;
        std::string Expected;
    } cases[] = {
        {"ab Ab\nx\nab", "ab", {}, "1:1:ab 1:4:Ab 3:1:ab"},
        {"ab Ab abc", "ab", {sfCase, sfWord}, "1:1:ab"},
        {"x\r\nx\rx\n\ra\r\n", "a", {}, "5:1:a"},
        {"aaa", "^a", sfRegExp, "1:1:a"},
        {"a\n\nb\n", "^$", sfRegExp, "2:1:"},
        {"a\nb", "a[^x]b", sfRegExp, ""},
        {"\xEF\xBB\xBF"
         "äxa",
         "a",
         {},
         "1:4:a"},
        {"Gr\xF6\xDF"
         "e a",
         "a",
         {},
         "1:9:a"},  // Not UTF-8.
        {"Gr\xF6\xDF"
         "e",
         "größe",
         {},
         "1:1:Größe"},
        {"\xFF\xFE" + Encode("x\r\n a", TEncoding::Utf16LE), "a", {}, "2:2:a"},
        {std::string("a\0a", 3), "a", {}, ""},
        {"a\n" + wide + "a" + wide + "\na", "a", {}, "1:1:a 2:600001:a 3:1:a"},
        // What a line must hold to match, looked for first
        {"  procedure TA.Create;\nTA.Create\n",
         "^ *(procedure|constructor) +T[A-Za-z0-9_]+\\.Create",
         {sfRegExp, sfCase},
         "1:1:  procedure TA.Create"},
        {"ac\nabc\nab\n", "ab?c", sfRegExp, "1:1:ac 2:1:abc"},
        {"ad\nabcd\nx\n", "a(bc)*d", sfRegExp, "1:1:ad 2:1:abcd"},
        {"x\ny\n", "x|y", sfRegExp, "1:1:x 2:1:y"},
        {"a.b axb\n", "a\\.b", sfRegExp, "1:1:a.b"},
        {"xab ab\n", "\\<ab", sfRegExp, "1:5:ab"},
        {"a RESULT := b\nresult:=\n", "result :=", {}, "1:3:RESULT :="},
        {"xfreeandnil FreeAndNil(\n", "freeandnil", sfWord, "1:13:FreeAndNil"},
        {"x := \xE2\x84\xAA;\n", "k;", {}, "1:6:\xE2\x84\xAA;"},
        {"x := \xE2\x84\xAA"
         "1;\n",
         "k\\d", sfRegExp,
         "1:6:\xE2\x84\xAA"
         "1"},
        {"x := \xE2\x84\xAAlass;\nRe\xC5\xBFult := nil;\n", "klass", {}, "1:6:\xE2\x84\xAAlass"},
        {"x := \xE2\x84\xAAlass;\nRe\xC5\xBFult := nil;\n", "result := nil", {}, "2:1:Re\xC5\xBFult := nil"},
        // A word at either end of a line, between line ends of either kind
        {"freeandnil(x);\r\nx FreeAndNil\r\nfreeandnilx\r\n", "freeandnil", sfWord, "1:1:freeandnil 2:3:FreeAndNil"},
        {"a\r\nb\r\n\r\nab\rb\n", "b$", sfRegExp, "2:1:b 4:2:b 5:1:b"},
        // Characters by their codes, which a literal part must not take for themselves
        {"aAb\na41b\n", "a\\x41b", sfRegExp, "1:1:aAb"},
        {"a\tb\n", "a\\tb", sfRegExp, "1:1:a\tb"},
    };
    // The message shows only the first 20 bytes, as one case is over a million bytes long.
    for (const auto& [bytes, pattern, flags, expected] : cases)
        EXPECT_EQ(Matches(bytes, pattern, flags), expected) << bytes.substr(0, 20);
}

TEST(LinePrefilter, FindsTheFirstPlaceWhereverItLies) {
    // The first place of the literal, found one place at a time.
    const auto slowly = [](std::string_view text, std::string_view literal, bool matchCase) {
        // Adding to start, rather than subtracting the sizes, keeps the unsigned arithmetic from
        // wrapping when the literal is longer than the text.
        for (size_t start = 0; start + literal.size() <= text.size(); ++start)
            if (std::ranges::equal(text.substr(start, literal.size()), literal,
                                   [&](char a, char b) { return matchCase ? a == b : AsciiLower(a) == AsciiLower(b); }))
                return start;
        return std::string_view::npos;
    };
    // The fillers are made of near misses, such as the literal without its first or last letter,
    // so that a search that checks only some of the bytes would stop too early.
    const struct {
        std::string Literal, Filler;
    } cases[] = {
        {"x", "abc"},
        {"Result := nil", "Result := ni; esult := nil "},
        {"freeandnil", "FreeAndNi; reeandnil fREEANDNIl "},
        {"_Q(", "_q _Q ( Q( "},
        {"zz", "z z"},
        {"sks", "s k ks"},
    };
    for (const auto& [literal, filler] : cases)
        for (const bool matchCase : {true, false}) {
            const TLinePrefilter prefilter(literal, matchCase ? TEdSearchFlags(sfCase) : TEdSearchFlags());
            // In Unicode the Kelvin sign (E2 84 AA) folds to k and the long s (C5 BF) to s, so
            // without case a line can match though it lacks the ASCII letter. Such literals, here
            // "Result := nil" and "sks", cannot be looked for whole and get the looser check
            // below.
            const bool partly = !matchCase && literal.find_first_of("kKsS") != literal.npos;
            std::string near;
            while (near.size() < 100)
                near += filler;
            // Takes lengths 0, 7, 14 and so on, and in each the places up to the last where the
            // literal fits, so it is also tried right at the end of the text. Lengths shorter than
            // the literal are passed over.
            for (size_t size = 0; size <= near.size(); size += 7)
                for (size_t place = 0; place + literal.size() <= size; ++place) {
                    std::string text = near.substr(0, size);
                    std::string shown = literal;
                    // Odd places get the literal with its case swapped and even ones as written,
                    // so a search without case meets both spellings.
                    if (!matchCase && place % 2 == 1)
                        std::ranges::transform(shown, shown.begin(), [](char c) {
                            // Flipping bit 0x20 swaps the case of ASCII letters only; a ':' (0x3A)
                            // would turn into 0x1A, so other characters stay.
                            return IsAsciiLetter(c) ? static_cast<char>(c ^ 0x20) : c;
                        });
                    text.replace(place, literal.size(), shown);
                    // The right answer is not simply place, because the filler can hold the
                    // literal earlier: "z z" repeated gives "z zz z", with "zz" at 2. The slow
                    // search settles it.
                    const size_t expected = slowly(text, literal, matchCase), found = prefilter.Find(text);
                    // Without case, only a part of a literal with a "k" or an "s" is looked for: it may be found
                    // before, never after.
                    if (partly) {
                        // The part looked for may begin inside the literal, so the bound is the
                        // literal's end: 13 bytes past expected for "Result := nil". A result of
                        // npos is the largest size_t and fails here, so a missed match is caught.
                        // Where the text has no match, a false hit is allowed.
                        if (expected != text.npos)
                            EXPECT_LT(found, expected + literal.size()) << literal << " in \"" << text << "\"";
                    } else
                        EXPECT_EQ(found, expected) << literal << " in \"" << text << "\" " << matchCase;
                }
            // The filler alone, with nothing put in, also covers the search that must end with
            // npos, as for "x" in "abcabc".
            if (!partly)
                EXPECT_EQ(prefilter.Find(near), slowly(near, literal, matchCase)) << literal;
        }
}

TEST(FileScanner, CountsLinesWhereverAReadEnds) {
    // The lines are three bytes long, so shifts of 0, 1 and 2 move a read's end, wherever it lies,
    // behind the x, between CR and LF, and behind the LF. A CR and LF counted as two line ends
    // when split would give more than 200001.
    for (const int shift : {0, 1, 2}) {
        std::string text(shift, ' ');
        for (int line = 0; line < 200'000; ++line)
            text += "x\r\n";
        EXPECT_EQ(Matches(text + "a", "a"), "200001:1:a");
    }
}

TEST(FileScanner, ReadsABinaryFormAsText) {
    const std::string form = ObjectTextToResource("object F: TF\r\n  Caption = 'Hi'\r\nend\r\n");
    EXPECT_EQ(Matches(form, "Caption", {}, "a.SFM"), "2:3:Caption");
}

TEST(FileScanner, ReportsPatternsThatCannotRun) {
    // The file is empty, so the unclosed bracket must be reported even when there is no line to
    // try it on.
    EXPECT_THROW(Matches("", "(a", sfRegExp), EEditorError);
    // Sixty letters can be split among the nested repeats in 2^59 ways, and the "!" makes each of
    // them fail. Giving up on such a match has to surface as an error, not as a file without
    // matches.
    EXPECT_THROW(Matches(std::string(60, 'a') + "!", "^(a+)+$", sfRegExp), EEditorError);
}

/// Threads that list directories ahead of a walk, as the search's workers do.
class THelpers {
public:
    // Threads start in the constructor's body, when the members they use have been initialised.
    explicit THelpers(int count) {
        for (int helper = 0; helper < count; ++helper)
            FThreads.emplace_back([this] { Help(); });
    }
    ~THelpers() {
        {
            // FDone changes under the lock so that a helper between its test and its wait cannot
            // miss it. The threads are joined afterwards, when FThreads is destroyed.
            std::scoped_lock guard(FLock);
            FDone = true;
        }
        FArrived.notify_all();
    }

    /// None without helpers.
    TListingsAhead* Listings() { return FThreads.empty() ? nullptr : &FAhead; }

private:
    void Help() {
        std::unique_lock guard(FLock);
        while (true) {
            // The condition is tested before the first wait too, so work that came in before this
            // thread started is not missed.
            FArrived.wait(guard, [&] { return FDone || FAhead.HasWork(); });
            if (FDone)
                return;
            // Listing runs unlocked so that helpers can work side by side, and so that FAhead's
            // callback, which takes FLock, cannot block on a lock its own thread holds.
            guard.unlock();
            while (FAhead.ListOne()) {
            }
            guard.lock();
        }
    }

    std::mutex FLock;
    std::condition_variable FArrived;
    bool FDone = false;
    TListingsAhead FAhead{[this] {
        {
            // Taking and releasing the lock looks idle but is needed: a helper that has just found
            // no work holds FLock until it really waits. Notifying without this could fall into
            // that gap and leave it asleep.
            std::scoped_lock guard(FLock);
        }
        FArrived.notify_all();
    }};
    // Must stay the last member: members are destroyed in reverse order, so the threads are joined
    // while the lock, the condition and FAhead still exist.
    std::vector<std::jthread> FThreads;
};

TEST(FileScanner, WalksEachDirectoryOnceInOrderAndEntersNoLinkedOne) {
    const TTempDirectory root, outside;
    for (const char* name : {"z.pas", "b/c.PAS", "b/c.txt", ".git/d.pas", "a.pas", "locked/e.pas"}) {
        ForceDirectories(ExtractFileDir(root / name));
        WriteFile(root / name, "");
    }
    WriteFile(outside / "o.pas", "");
    // Leads back to the root, so a walk that followed it would go round in a circle.
    ASSERT_EQ(symlink(root.Path().c_str(), (root / "b/loop").c_str()), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), (root / "b/out").c_str()), 0);
    // A link to a file is reported, unlike the links to directories; it appears as b/linked.pas
    // below.
    ASSERT_EQ(symlink((root / "z.pas").c_str(), (root / "b/linked.pas").c_str()), 0);
    // The names of this link without a target and of the pipe below fit the mask, yet neither is
    // expected in the result.
    ASSERT_EQ(symlink((root / "none").c_str(), (root / "b/dangling.pas").c_str()), 0);
    ASSERT_EQ(mkfifo((root / "pipe.pas").c_str(), S_IRWXU), 0);
    // Whoever runs this can read every folder.
    const bool locks = geteuid() != 0 && chmod((root / "locked").c_str(), 0) == 0;
    // Alone, and with helpers that list ahead of the walk.
    for (const int helpers : {0, 3}) {
        THelpers ahead(helpers);
        const auto walk = [&](const TStrings& directories, bool recurse) {
            TStrings files;
            // Files and messages go into one list, so the place of an error within the walk is
            // checked as well. The message is cut at its first quote to leave out the path. The
            // name a.pas fits both masks but is expected once.
            ScanDirectories(
                directories, {"*.pas", "a.*"}, recurse, [] { return true; },
                [&](const std::string& file) { files.push_back(ExtractRelativePath(root.Path(), file)); },
                [&](const std::string& message) { files.push_back(message.substr(0, message.find('"'))); },
                ahead.Listings());
            return files;
        };
        TStrings all = {"a.pas", "b/c.PAS", "b/linked.pas", "z.pas"};
        // The error takes the place where the folder's own file would stand, between b/linked.pas
        // and z.pas.
        if (locks)
            all.insert(all.begin() + 3, "Cannot read folder ");
        else
            all.insert(all.begin() + 3, "locked/e.pas");
        // The second directory lies within the first and must add nothing, though it is written
        // with a trailing slash.
        EXPECT_EQ(walk({root.Path(), root / "b/"}, true), all) << helpers;
        EXPECT_THAT(walk({root.Path()}, false), ElementsAre("a.pas", "z.pas")) << helpers;
        // A folder that is named is entered, even through a link.
        EXPECT_THAT(walk({root / "b/out"}, true), ElementsAre("b/out/o.pas")) << helpers;
    }
    // With no rights on the folder, its file could not be removed afterwards.
    chmod((root / "locked").c_str(), S_IRWXU);
}

TEST(FileScanner, WalksInTheSameOrderWhileOthersListAhead) {
    const TTempDirectory root;
    // Files beside folders, in names that sort before and after them.
    for (const char* top : {"a", "m", "z"})
        for (const char* middle : {"b", "n", "y"})
            for (const char* bottom : {"c", "o", "x"})
                for (const char* file : {"a.pas", "n.pas", "z.pas"}) {
                    const std::string name = root / Format("%s/%s/%s/%s", top, middle, bottom, file);
                    ForceDirectories(ExtractFileDir(name));
                    WriteFile(name, "");
                    // Puts a file of the same name one folder higher: a/b/c/a.pas also gives
                    // a/b/a.pas. The three bottom folders write it over again, so this adds 9 * 3
                    // = 27 files to the 81 below.
                    WriteFile(IncludeTrailingPathDelimiter(ExtractFileDir(ExtractFileDir(name))) + file, "");
                }
    ASSERT_EQ(symlink((root / "m").c_str(), (root / "z/b/loop").c_str()), 0);
    const auto walk = [&](TListingsAhead* ahead) {
        TStrings files;
        // The root is named twice and contains m/n, which is named first, so repeats would show in
        // the count of 108.
        ScanDirectories(
            {root / "m/n/", root.Path(), root.Path()}, {"*.pas"}, true, [] { return true; },
            [&](const std::string& file) { files.push_back(file); }, [](const std::string&) {}, ahead);
        return files;
    };
    const TStrings alone = walk(nullptr);
    // Each file once, those that were named first.
    ASSERT_EQ(alone.size(), 3u * 3 * 3 * 3 + 3 * 3 * 3);
    EXPECT_EQ(alone.front(), root / "m/n/a.pas");
    // How the threads interleave differs from run to run, so the walk is repeated, each time with
    // new helpers and new listings.
    for (int round = 0; round < 20; ++round) {
        THelpers helpers(4);
        ASSERT_EQ(walk(helpers.Listings()), alone) << round;
    }
}

TEST(FileScanner, SaysWhyAFileCannotBeRead) {
    TFileScanner scanner("a", {}, [] { return true; }, [](TMatchInfo) {});
    // Opening this one succeeds, but reading at address 0, which is not mapped, fails. The next
    // one already fails to open, so both kinds of error are covered.
    EXPECT_THROW(scanner.SearchFile("/proc/self/mem"), EOSError);
    EXPECT_THROW(scanner.SearchFile("/no/such/file"), EOSError);
}

TEST(FileSearchPool, HandsOverEveryMatchInTheOrderOfTheFilesHoweverManyAFileHas) {
    const TTempDirectory folder;
    // More matches in a file than the workers keep waiting for the hand-over.
    const int counts[] = {30'000, 1, 0, 30'000, 7};
    TStrings files;
    for (const int count : counts) {
        files.push_back(folder / Format("%d.txt", files.size()));
        std::string text;
        for (int line = 0; line < count; ++line)
            text += "a\n";
        WriteFile(files.back(), text);
    }
    std::vector<std::pair<std::string, int>> handed;
    // Declared before the pool, which uses the threads, so they outlive it; the same goes for
    // handed, which the hand-over fills.
    TSearchThreads threads;
    TFileSearchPool pool(
        threads, "a", {}, [](TFileScanner& scanner, const std::string& fileName) { scanner.SearchFile(fileName); },
        [&](TFileMatches& matches) {
            // Matches are added singly with their file name, so the result does not depend on how
            // many hand-overs a file takes.
            for (const TMatchInfo& match : matches.Matches)
                handed.emplace_back(matches.FileName, match.LineNumber);
        },
        2);
    for (const std::string& file : files)
        pool.Add(file);
    // handed is read below without a lock, so the hand-overs must be over once this returns.
    pool.Finish();
    std::vector<std::pair<std::string, int>> expected;
    for (size_t file = 0; file < files.size(); ++file)
        for (int line = 1; line <= counts[file]; ++line)
            expected.emplace_back(files[file], line);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the pairs on failure, 60,008 of
    // them here.
    EXPECT_TRUE(handed == expected) << handed.size() << " of " << expected.size();
}

/// Calls that wait for each other end only if none waits for a thread that another holds.
TEST(SearchThreads, RunEachCallAtOnceAndEndOnceTheCallsAreOver) {
    // Limits each wait, so that a missing thread makes the test fail instead of hang.
    constexpr auto Patience = std::chrono::seconds(20);
    TSearchThreads threads;
    std::mutex lock;
    std::condition_variable changed;
    int started = 0, ended = 0;
    // The threads stay for the next calls, and more are made where they do not suffice.
    for (const int calls : {3, 2, 5}) {
        started = ended = 0;
        for (int call = 0; call < calls; ++call)
            threads.Run("Test", [&, calls] {
                std::unique_lock held(lock);
                ++started;
                changed.notify_all();
                // Each call holds its thread until the others have started. With three calls on
                // two threads, the third could start only after one of them had given up, and that
                // one adds nothing to ended.
                changed.wait_for(held, Patience, [&] { return started == calls; });
                ended += started == calls;
                changed.notify_all();
            });
        // The last round calls End while calls may still be running, and ended must be complete
        // when it returns. The earlier rounds wait on the condition instead, as their threads are
        // needed again.
        if (calls == 5) {
            threads.End();
        } else {
            std::unique_lock held(lock);
            changed.wait_for(held, Patience, [&] { return ended == calls; });
        }
        EXPECT_EQ(ended, calls);
    }
}

TEST(DirectoryGroups, UnwindListsWithQuotesAndCycles) {
    TDirectoryGroups groups;
    groups.SetDirectoryList("one", {"/a", " ", "@two"});
    groups.SetDirectoryList("two", {"/b, /c", "@one"});
    // Semicolon, comma and line end separate items, blanks around them go and empty items are
    // dropped, while an apostrophe is an ordinary character. "@one" gives /a, then /b and /c
    // through "@two", whose "@one" is not followed again; the unknown "@none" gives nothing.
    EXPECT_THAT(groups.DirectoriesOf(" /o'x ;@one,@none\n" + QuoteSearchItem("/d,e") + ";;/o'y"),
                ElementsAre("/o'x", "/a", "/b", "/c", "/d,e", "/o'y"));
}

TEST(DirectoryGroups, UnwindAGroupWithOrWithoutTheGroupsItNames) {
    TDirectoryGroups groups;
    groups.SetDirectoryList("one", {"/a", "\"/my files\"", "@two", "@none"});
    groups.SetDirectoryList("two", {"/b;c", "@one", "/x\"y"});
    const struct {
        const char* name;
        bool recurse;
        const char* text;
    } cases[] = {
        {"@one", true, "/a;/my files;/b;c;/x\"y"}, {"one", false, "/a;/my files;@two;@none"},
        {"two", true, "/b;c;/a;/my files;/x\"y"},  // "one" names "two" again: each group once
        {"two", false, "/b;c;@one;/x\"y"},         {"none", true, ""},
    };
    for (const auto& [name, recurse, text] : cases) {
        TStrings directories;
        // The group may be named with or without its "@". When not recursing, names of groups stay
        // in the result as "@two" and "@none"; when recursing, the unknown one vanishes.
        groups.Unwind(name, directories, recurse);
        EXPECT_EQ(Join(directories, ";"), text) << name << recurse;
        // As one list, which reads back as the same directories.
        EXPECT_EQ(SplitSearchList(groups.Unwind(name, recurse)), directories) << name << recurse;
    }
    EXPECT_EQ(groups.Unwind("one", false), "/a;\"/my files\";@two;@none");
    // A blank, semicolon, double quote, tab, comma or apostrophe makes an item need quotes, and a
    // double quote inside is doubled.
    EXPECT_EQ(JoinSearchList({"/a b", "/c;d", "/e\"f", "/g\th", "/i,j", "'k'"}),
              "\"/a b\";\"/c;d\";\"/e\"\"f\";\"/g\th\";\"/i,j\";\"'k'\"");
    // An empty item has to be written as a pair of quotes, or it would be dropped on reading.
    EXPECT_EQ(JoinSearchList({""}), "\"\"");
}

TEST(DirectoryGroups, KeepTheirEntriesAsTypedAndOnlyAFirstBlankOne) {
    const struct {
        // Blank lines are dropped, except that a leading one stays as an empty entry if another
        // entry follows. Blanks within a real entry are kept, as in "/b ".
        TStrings lines, stored;
    } cases[] = {
        {{"/a", " ", "/b "}, {"/a", "/b "}},
        {{" ", "/a", "", "/b"}, {"", "/a", "/b"}},
        {{"", " "}, {}},
        {{}, {}},
    };
    for (const auto& [lines, stored] : cases) {
        TDirectoryGroups groups;
        groups.SetDirectoryList("g", lines);
        EXPECT_EQ(groups.GetDirectoryList("g"), stored) << Join(lines, "|");
    }
}

}  // namespace
}  // namespace tavrin
