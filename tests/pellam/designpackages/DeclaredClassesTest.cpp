#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Files.h"
#include "pellam/packages/designpackages/DeclaredClasses.h"

namespace pellam {
namespace {

/// A compiled unit's name as it keeps it: a byte of its length, then the name.
std::string Spelt(std::string_view name) {
    return std::string(1, static_cast<char>(name.size())) + std::string(name);
}

TEST(DeclaredClasses, AnswersForEveryClassWhatTheUnitsDeclare) {
    TDeclaredClasses declared;
    declared.AddSource("unit one;\ninterface\ntype\n  tfirst = class(tcomponent)\n  end;\n"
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
        {"TFirst", true},        // any case asked
        {"tsecond", true},       // no blanks around "="
        {"TSpaced", true},       // blanks and line ends between
        {"TRef", true},          // a class reference reads as a declaration too
        {"TLast", true},         // at the source's end
        {"TOther", true},        // in the second source
        {"TNotAClass", false},   // "class" only begins a longer word
        {"TRecord", false},
        {"TPrefixed", false},    // only the end of a longer name
        {"TFirs", false},        // only the start of one
        {"One", false},
        {"TComponent", false},   // named in capitals: declared elsewhere
        {"TCompiled", true},     // spelt with small letters
        {"_123", true},          // no letters to tell
        {"Classes", false},
        {"PPU", false},
        {"TCut", false},         // its length says more bytes than the unit holds
        {"TTooShort", false},
        {"TFirst = class", false},
        {"TAbsent", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(declared.Declares(row.Name), row.Declared) << row.Name;

    declared.Clear();
    EXPECT_FALSE(declared.Declares("TFirst"));
    EXPECT_FALSE(declared.Declares("TCompiled"));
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

TEST(DeclaredClasses, AFileIsReadAgainOnlyWhenItsTimeChanges) {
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
    const auto first = load();
    EXPECT_TRUE(first.Declares("TFirst"));
    EXPECT_TRUE(first.Declares("TList<T>"));
    EXPECT_TRUE(first.Declares("TCompiled"));

    // Written again under the same time, a file is what it was read as before: the next load reads nothing.
    WriteFile(source, "unit One; type TSecond = class end;");
    WriteFile(compiled, Spelt("TOther"));
    FileSetAge(source, sourceAge);
    FileSetAge(compiled, compiledAge);
    const auto cached = load();
    EXPECT_TRUE(cached.Declares("TFirst"));
    EXPECT_TRUE(cached.Declares("TCompiled"));
    EXPECT_FALSE(cached.Declares("TSecond"));

    // A new time makes it read again, and what it no longer declares is gone.
    FileSetAge(source, sourceAge + NanosecondsPerSecond);
    FileSetAge(compiled, compiledAge + NanosecondsPerSecond);
    const auto changed = load();
    EXPECT_TRUE(changed.Declares("TSecond"));
    EXPECT_TRUE(changed.Declares("TOther"));
    EXPECT_FALSE(changed.Declares("TFirst"));
    EXPECT_FALSE(changed.Declares("TList<T>"));
    EXPECT_FALSE(changed.Declares("TCompiled"));

    // A file that is gone cannot be read: the load hears of it.
    DeleteFile(source);
    TDeclaredClasses gone;
    EXPECT_ANY_THROW(gone.AddFile(source, false));
}

}  // namespace
}  // namespace pellam
