#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "pellam/packages/designpackages/DeclaredClasses.h"

namespace pellam {
namespace {

/// A compiled unit's name as it keeps it: a byte of its length, then the name.
std::string Spelt(std::string_view name) {
    return std::string(1, static_cast<char>(name.size())) + std::string(name);
}

TEST(DeclaredClasses, AnswersForEveryClassWhatTheUnitsDeclare) {
    TDeclaredClasses declared;
    declared.AddSource(
        "unit one;\ninterface\ntype\n  tfirst = class(tcomponent)\n  end;\n"
        "  tsecond=class\n  end;\n  tspaced \t=\n  class\n  end;\n"
        "  tnotaclass = classification;\n  trecord = record end;\n  xtprefixed = class end;\n"
        "  tref = class of tfirst;\n  tlast = class");
    declared.AddSource("  tother = class end;");
    std::string compiled = "PPU\x01" + Spelt("TCompiled") + "\x02" + Spelt("CLASSES") + Spelt("TCOMPONENT") +
                           Spelt("_123") + Spelt("TTooShort").substr(0, 5) + "\x09" + "TCut";
    compiled[0] = 3;  // "PPU" read as a name of three capitals: a reference
    declared.AddCompiled(compiled);

    const struct {
        const char* Name;
        bool Declared;
    } rows[] = {
        {"TFirst", true},                              // any case asked
        {"tsecond", true},                             // no blanks around "="
        {"TSpaced", true},                             // blanks and line ends between
        {"TRef", true},                                // a class reference reads as a declaration too
        {"TLast", true},                               // at the source's end
        {"TOther", true},                              // in the second source
        {"TNotAClass", false},                         // "class" only begins a longer word
        {"TRecord", false},    {"TPrefixed", false},   // only the end of a longer name
        {"TFirs", false},                              // only the start of one
        {"One", false},        {"TComponent", false},  // named in capitals: declared elsewhere
        {"TCompiled", true},                           // spelt with small letters
        {"_123", true},                                // no letters to tell
        {"Classes", false},    {"PPU", false},
        {"TCut", false},  // its length says more bytes than the unit holds
        {"TTooShort", false},  {"TFirst = class", false},
        {"TAbsent", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(declared.Declares(row.Name), row.Declared) << row.Name;

    // A byte of a run of identifier characters can be the length of a name that begins right after it: "0" is 48.
    TDeclaredClasses inRun;
    const std::string longName(48, 'q');
    inRun.AddCompiled("\x02x0" + longName + "!" + "\x03y0" + longName.substr(1));
    EXPECT_TRUE(inRun.Declares("x0"));
    EXPECT_TRUE(inRun.Declares(longName));
    EXPECT_FALSE(inRun.Declares(longName.substr(1)));  // its run ends before the 48 bytes that "0" asks

    declared.Clear();
    EXPECT_FALSE(declared.Declares("TFirst"));
    EXPECT_FALSE(declared.Declares("TCompiled"));
}

/// The names that a compiled unit declares, gone over byte by byte: a byte of a name's length, then as many identifier
/// characters, one of them a small letter or none of them a letter.
std::set<std::string> DeclaredByteByByte(std::string_view compiled) {
    const auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::set<std::string> names;
    for (size_t at = 1; at < compiled.size(); ++at) {
        const size_t length = static_cast<unsigned char>(compiled[at - 1]);
        if (length == 0 || at + length > compiled.size())
            continue;
        const std::string_view spelt = compiled.substr(at, length);
        if (std::ranges::all_of(spelt, ident) &&
            (std::ranges::any_of(spelt, [](char c) { return std::islower(static_cast<unsigned char>(c)); }) ||
             std::ranges::none_of(spelt, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })))
            names.insert(std::string(spelt));
    }
    return names;
}

TEST(DeclaredClasses, ACompiledUnitDeclaresWhatAScanByteByByteFinds) {
    // Units of random bytes, most of them identifier characters and small lengths, across many words of 64 bytes.
    std::mt19937 random(57);
    const std::string alphabet = "abcXYZ019_ \x01\x02\x03\x04\x05\x30\xff";
    for (int unit = 0; unit < 50; ++unit) {
        std::string compiled(std::uniform_int_distribution<size_t>(0, 700)(random), ' ');
        for (char& c : compiled)
            c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        TDeclaredClasses declared;
        declared.AddCompiled(compiled);
        const auto expected = DeclaredByteByByte(compiled);
        for (const std::string& name : expected)
            EXPECT_TRUE(declared.Declares(name)) << name;
        // And nothing else: every run of identifier characters, and every start of one, that is not among them.
        for (size_t at = 0; at < compiled.size(); ++at)
            for (size_t length = 1; length <= 6 && at + length <= compiled.size(); ++length)
                if (const std::string name = compiled.substr(at, length);
                    std::ranges::all_of(
                        name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }) &&
                    !std::ranges::any_of(expected, [&](const std::string& each) { return SameText(each, name); }))
                    EXPECT_FALSE(declared.Declares(name)) << name;
    }
}

TEST(DeclaredClasses, ANameThatIsNoIdentifierIsLookedForInTheUnitsThemselves) {
    TDeclaredClasses declared;
    declared.AddSource("type\n  tlist<t> = class end;\n  a.b = class end;");
    declared.AddCompiled(Spelt("TPair<K,V>"));
    EXPECT_TRUE(declared.Declares("TList<T>"));
    EXPECT_TRUE(declared.Declares("b"));
    EXPECT_TRUE(declared.Declares("a.b"));
    EXPECT_TRUE(declared.Declares("TPair<K,V>"));
    EXPECT_FALSE(declared.Declares("TList<U>"));
    EXPECT_FALSE(declared.Declares("TPair<K"));
}

TEST(DeclaredClasses, AFolderIsListedAgainOnlyOnceItsTimeChanges) {
    TTempDirectory folder;
    const auto names = [&] {
        std::vector<std::string> listed;
        for (const auto& [path, compiled] : UnitFilesIn(folder.Path()))
            listed.push_back(ExtractFileName(path) + (compiled ? "+" : ""));
        return listed;
    };
    WriteFile(folder / "One.pas", "");
    WriteFile(folder / "one.ppu", "");
    WriteFile(folder / "Notes.txt", "");
    // Changed a moment ago, it could change again under the same time: it is listed each time.
    EXPECT_EQ(names(), (std::vector<std::string>{"One.pas", "one.ppu+"}));
    WriteFile(folder / "Two.pp", "");
    EXPECT_EQ(names(), (std::vector<std::string>{"One.pas", "Two.pp", "one.ppu+"}));

    const TTimeStamp age = Now() - 60 * NanosecondsPerSecond;
    FileSetAge(folder.Path(), age);
    EXPECT_EQ(names().size(), 3u);
    DeleteFile(folder / "Two.pp");
    FileSetAge(folder.Path(), age);
    EXPECT_EQ(names().size(), 3u) << "kept while the folder keeps its time";
    FileSetAge(folder.Path(), age + NanosecondsPerSecond);
    EXPECT_EQ(names(), (std::vector<std::string>{"One.pas", "one.ppu+"}));
}

TEST(DeclaredClasses, AFileIsReadAgainOnlyWhenItsTimeOrSizeChanges) {
    TTempDirectory folder;
    const std::string source = folder / "One.pas", compiled = folder / "one.ppu";
    WriteFile(source, "unit One; type TFirst = class end; TList<T> = class end;");
    WriteFile(compiled, Spelt("TCompiled"));
    const TTimeStamp sourceAge = FileAge(source), compiledAge = FileAge(compiled);
    const auto load = [&] {
        TDeclaredClasses declared;
        declared.AddFile(source, false);
        declared.AddFile(compiled, true);
        return declared;
    };
    auto first = load();
    EXPECT_TRUE(first.Declares("TFirst"));
    EXPECT_TRUE(first.Declares("TList<T>"));
    EXPECT_TRUE(first.Declares("TCompiled"));

    // Written again as long under the same time, a file is what it was read as before: the next load reads nothing.
    WriteFile(source, "unit One; type TOther = class end; TList<U> = class end;");
    WriteFile(compiled, Spelt("TReplaced"));
    FileSetAge(source, sourceAge);
    FileSetAge(compiled, compiledAge);
    auto cached = load();
    EXPECT_TRUE(cached.Declares("TFirst"));
    EXPECT_TRUE(cached.Declares("TCompiled"));
    EXPECT_FALSE(cached.Declares("TOther"));
    EXPECT_FALSE(cached.Declares("TReplaced"));

    // Of another size under the same time, it is read again.
    WriteFile(compiled, Spelt("TCompiledToo"));
    FileSetAge(compiled, compiledAge);
    auto resized = load();
    EXPECT_TRUE(resized.Declares("TCompiledToo"));
    EXPECT_FALSE(resized.Declares("TCompiled"));
    EXPECT_TRUE(resized.Declares("TFirst"));

    // A new time makes it read again, and what it no longer declares is gone.
    FileSetAge(source, sourceAge + NanosecondsPerSecond);
    auto changed = load();
    EXPECT_TRUE(changed.Declares("TOther"));
    EXPECT_TRUE(changed.Declares("TList<U>"));
    EXPECT_FALSE(changed.Declares("TFirst"));
    EXPECT_FALSE(changed.Declares("TList<T>"));

    // The files after the one that declares a class are not read for it. A file that is gone cannot be read: the
    // load hears of it once, and asks the files after it.
    DeleteFile(source);
    TStrings reported;
    const auto before = SetErrorReporter([&](const std::exception& error) { reported.push_back(error.what()); });
    TDeclaredClasses gone;
    gone.AddFile(compiled, true);
    gone.AddFile(source, false);
    gone.AddFile(compiled, true);
    EXPECT_TRUE(gone.Declares("TCompiledToo"));
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(gone.Declares("TAbsent"));
    EXPECT_FALSE(gone.Declares("TOther"));
    SetErrorReporter(before);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("One.pas"), std::string::npos) << reported[0];
}

TEST(DeclaredClasses, AUnitGoneOverAnswersForItsIdentifiersWithoutItsText) {
    TTempDirectory folder;
    const std::string source = folder / "Two.pas", compiled = folder / "two.ppu";
    // A name longer than a length's byte, and names spelt more than once.
    const std::string longName = "TLong" + std::string(300, 'x');
    WriteFile(source, "unit Two; type TFirst = class end; " + longName + " = class end; TFirst = class end;");
    WriteFile(compiled, Spelt("TCompiled") + "!" + Spelt("tcompiled") + Spelt("TCompiledToo"));
    TDeclaredClasses declared;
    declared.AddFile(source, false);
    declared.AddFile(compiled, true);
    EXPECT_FALSE(declared.Declares("TAbsent"));

    DeleteFile(source);
    DeleteFile(compiled);
    for (const std::string& name :
         {std::string("TFirst"), longName, std::string("TCompiled"), std::string("TCompiledToo")})
        EXPECT_TRUE(declared.Declares(name)) << name;
    EXPECT_FALSE(declared.Declares(longName + "x"));
    EXPECT_FALSE(declared.Declares(longName.substr(0, 299)));
    EXPECT_FALSE(declared.Declares("TCompiledTo"));
}

TEST(DeclaredClasses, AReadingAheadThatIsStoppedEndsWithinTheFileItReads) {
    // A large folder of units, each written again later as long and under the same time: what was read ahead answers
    // for it then, and what was not is read anew.
    TTempDirectory folder;
    constexpr int Count = 1500;
    const TTimeStamp age = Now() - 60 * NanosecondsPerSecond;
    const auto unit = [](int index, std::string_view prefix) {
        std::string text = "unit U" + std::to_string(index) + "; type " + std::string(prefix) + std::to_string(index) +
                           " = class end;\n";
        for (int line = 0; line < 120; ++line)
            text += "  TRecord" + std::to_string(line) + " = record A, B: Integer; end;\n";
        return text;
    };
    const auto path = [&](int index) { return folder / ("U" + std::to_string(10000 + index) + ".pas"); };
    const auto write = [&](int index, std::string_view prefix) {
        WriteFile(path(index), unit(index, prefix));
        FileSetAge(path(index), age);
    };
    for (int index = 0; index < Count; ++index)
        write(index, "TOld");
    const auto readsAnew = [&](int index) {
        write(index, "TNew");
        TDeclaredClasses declared;
        declared.AddFile(path(index), false);
        return declared.Declares("TNew" + std::to_string(index));
    };

    // Stopped before it begins, it reads nothing.
    ReadDeclarationsAhead({folder.Path()}, [] { return true; });
    EXPECT_TRUE(readsAnew(0));

    // Stopped by its owner's end while it reads, on a kept worker as the mapping of packages reads: the end waits for
    // the file in hand only, and the files after it are left.
    {
        TKeptWorkers workers("Reading ahead");
        TSignal reading;
        auto job = workers.Run("Declarations", [&](const TKeptJob& piece) {
            ReadDeclarationsAhead({folder.Path()}, [&] {
                reading.Set();
                return piece.Terminated();
            });
        });
        ASSERT_TRUE(reading.Wait(std::chrono::seconds(10)));
        const auto begun = std::chrono::steady_clock::now();
        job.reset();
        const auto waited = std::chrono::steady_clock::now() - begun;
        // The bound leaves room for a busy machine's wake of the worker; the last file, read anew below, shows that the
        // rest was left.
        EXPECT_LT(waited, std::chrono::milliseconds(250))
            << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    }
    EXPECT_TRUE(readsAnew(Count - 1));

    // Not stopped, it reads the folder whole.
    ReadDeclarationsAhead({folder.Path()});
    write(Count - 2, "TNew");
    TDeclaredClasses declared;
    declared.AddFile(path(Count - 2), false);
    EXPECT_TRUE(declared.Declares("TOld" + std::to_string(Count - 2)));
}

}  // namespace
}  // namespace pellam
