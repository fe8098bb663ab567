/*
 * Tests copying, deleting and renaming of files and folder trees, and telling binary files from
 * text. Each test builds a small tree in a temporary folder, where every file made by Make holds
 * its own relative name, so that its contents reveal where a copy came from. Tree then lists the
 * result, contents before their folder. Most cases concern what must not happen: following a link,
 * replacing a file unasked or losing one.
 */
#include "tavrin/services/files/FileUtils.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/Exceptions.h"

namespace tavrin {
namespace {

using namespace testing;

struct FileUtils : Test {
    void Make(std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) {
            ForceDirectories(ExtractFileDir(Dir / name));
            WriteFile(Dir / name, name);
        }
    }
    void Link(std::string_view name, std::string_view target) {
        // Stores the target as a full path, so the link still leads to the same place after being
        // copied to another folder.
        std::filesystem::create_symlink(Dir / target, Dir / name);
    }
    /// What lies in a folder, contents first; folders end in "/".
    TStrings Tree(std::string_view folder) {
        TStrings names;
        ScanFiles(Dir / folder, false, [&](const std::string& path, bool isDirectory) {
            names.push_back(path.substr((Dir / folder).size()) + (isDirectory ? "/" : ""));
        });
        return names;
    }

    TTempDirectory Dir;
};

TEST_F(FileUtils, TreeCopyTakesMatchingFilesAndVisibleFolders) {
    Make({"from/a.pas", "from/b.txt", "from/sub/c.txt", "from/.git/d.pas"});
    Link("from/sub/loop", "from");
    // The destination lies inside the source, so the copy must not descend into what it is
    // creating. The mask applies to files but not to folders: "sub" is made although "c.txt" is
    // left out, and the dot folder is passed over.
    EXPECT_TRUE(TreeCopy(Dir / "from", Dir / "from/sub/to", "*.pas", false));
    EXPECT_THAT(Tree("from/sub/to"), ElementsAre("/a.pas", "/sub/loop", "/sub/", "/"));
    EXPECT_EQ(FileAge(Dir / "from/sub/to/a.pas"), FileAge(Dir / "from/a.pas"));
}

TEST_F(FileUtils, TreeCopyCopiesALinkToAFolderAsTheLink) {
    Make({"from/a", "outside/big", "to/kept/b"});
    // If this link were followed, the copy would take in the whole file system.
    std::filesystem::create_directory_symlink("/", Dir / "from/root");
    Link("from/out", "outside");
    // The destination already has a real folder named "kept", and the link must not replace it.
    Link("from/kept", "outside");
    Link("from/loop", "from");
    EXPECT_TRUE(TreeCopy(Dir / "from", Dir / "to", false));
    // Nothing was entered through a link, and a folder already there stays as it was.
    EXPECT_THAT(Tree("to"), UnorderedElementsAre("/a", "/root", "/out", "/loop", "/kept/b", "/kept/", "/"));
    EXPECT_EQ(std::filesystem::read_symlink(Dir / "to/root"), "/");
    EXPECT_EQ(std::filesystem::read_symlink(Dir / "to/out"), std::string(Dir / "outside"));
}

TEST_F(FileUtils, TreeCopyAsksBeforeReplacing) {
    Make({"from/a", "from/b", "from/c", "from/d", "to/a", "to/b", "to/c"});
    // "d" has no answer because it needs no question, being absent from the destination. It is
    // still not copied, as the cancel at "c" ends the whole run and makes the result false.
    const std::map<std::string, TReplaceAnswer> answers{
        {"a", TReplaceAnswer::Skip}, {"b", TReplaceAnswer::Replace}, {"c", TReplaceAnswer::Cancel}};
    EXPECT_FALSE(TreeCopyAsking(Dir / "from", Dir / "to", "*",
                                [&](const std::string& file) { return answers.at(ExtractFileName(file)); }));
    EXPECT_EQ(ReadFile(Dir / "to/a") + ReadFile(Dir / "to/b") + ReadFile(Dir / "to/c"), "to/afrom/bto/c");
    EXPECT_FALSE(FileExists(Dir / "to/d"));
}

TEST_F(FileUtils, TreeDelSparesLinkTargetsAndDotFolders) {
    Make({"tree/sub/a", "kept/b", "other/.git/c", "other/d"});
    // A read-only file must not stop the deletion.
    FileSetReadOnly(Dir / "tree/sub/a", true);
    Link("tree/link", "kept");
    TreeDel(Dir / "tree/");
    // The dot folder is spared, so "other" cannot be removed and the call throws, but "d" has been
    // deleted by then.
    EXPECT_THROW(TreeDel(Dir / "other"), EOSError);
    EXPECT_THAT(Tree("other"), ElementsAre("/.git/c", "/.git/", "/"));
    EXPECT_FALSE(DirectoryExists(Dir / "tree"));
    EXPECT_TRUE(FileExists(Dir / "kept/b"));
}

TEST_F(FileUtils, NeitherRenamingNorCopyingLosesAFile) {
    Make({"a", "b"});
    EXPECT_THROW(CheckedRenameFile(Dir / "a", Dir / "b"), ENonAIRException);
    // Copying a file onto itself must leave its contents alone; opening it for writing first would
    // empty it.
    UIFileCopy(Dir / "a", Dir / "a", false);
    EXPECT_EQ(ReadFile(Dir / "a") + ReadFile(Dir / "b"), "ab");
}

TEST_F(FileUtils, TellsBinaryFromText) {
    // A zero byte marks a file as binary, unless the contents pass as UTF-16, with or without a
    // mark. The last case has its zero after 2048 other bytes, beyond the part that is examined,
    // and so counts as text.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"plain", false},
        {Encode("unit A;\r\n", TEncoding::Utf16LE), false},
        {Concat({Preamble(TEncoding::Utf16BE), Encode("語 語", TEncoding::Utf16BE)}), false},
        {std::string("ab\0d", 4), true},
        {std::string(2048, 'a') + '\0', false},
    };
    for (const auto& [bytes, binary] : cases) {
        WriteFile(Dir / "file", bytes);
        EXPECT_EQ(IsBinaryFile(Dir / "file"), binary) << PrintToString(bytes);
    }
    // A file that does not exist is reported as not binary instead of raising an error.
    EXPECT_FALSE(IsBinaryFile(Dir / "missing"));
}

}  // namespace
}  // namespace tavrin
