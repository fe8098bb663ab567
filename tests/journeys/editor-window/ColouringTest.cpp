/*
 * Opens files of several kinds and checks that given words are drawn in the colours of their
 * syntax elements. Each expectation gives a line, a word and an element, and Shows looks for a
 * pixel of that element's colour within the word. The second test edits a file and checks that
 * lines below the edit are coloured again.
 */
#include "tests/journeys/editor-window/EditWindows.h"

namespace {

class Colouring : public EditorWindow {
protected:
    void ExpectLooks(std::string_view file, std::initializer_list<TLook> looks) {
        // Turns pages until the file's tab is selected, so the file must be open in this window or
        // the loop has no end.
        while (Strip().Caption(Strip().TabIndex()) != file)
            Top().WindowCommand(TWindowCommand::NextPage);
        Settle();
        for (const TLook& look : looks)
            EXPECT_TRUE(Shows(look)) << file << ": " << look.Word << " in line " << look.Line;
        Screenshot(file);
    }
};

TEST_F(Colouring, EachKindOfFileHasItsColours) {
    const TStrings files = {
        Write("page.html", "<html>\n<style>\np { color: red }\n</style>\n<!-- note -->\n</html>\n"),
        Write("page.php", "<?php\n$name = 'text';\nif (true) { echo $name; } // note\n"),
        Write("page.js", "function f() {\n  return \"text\"; /* note */\n}\n"),
        Write("setup.ini", "[section]\nkey=value ; note\n"),
        Write("main.cpp", "#include <vector>\nint main() { return 0x1F; } // note\n"),
        Write("query.sql", "select name from people /* note */\nwhere id = 'text'\n"),
    };
    TStrings arguments = {"-NS"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    Run(arguments, [&] {
        ExpectLooks("page.html", {{1, "html", aiTags}, {3, "color", aiReservedWord}, {5, "note", aiComment}});
        ExpectLooks("page.php", {{2, "'text'", aiString}, {3, "if", aiReservedWord}, {3, "note", aiComment}});
        ExpectLooks("page.js", {{1, "function", aiReservedWord}, {2, "\"text\"", aiString}, {2, "note", aiComment}});
        ExpectLooks("setup.ini", {{1, "section", aiReservedWord}, {2, "value", aiString}, {2, "note", aiComment}});
        ExpectLooks("main.cpp", {{1, "include", aiPreprocessor}, {2, "int", aiReservedWord}, {2, "0x1F", aiHex}});
        ExpectLooks("query.sql", {{1, "select", aiReservedWord}, {1, "note", aiComment}, {2, "'text'", aiString}});
    });
}

TEST_F(Colouring, OpeningACommentRecoloursTheLinesBelow) {
    Run({"-NS", Write("main.cpp", "int a;\nint b;\nint c;\n")}, [&] {
        EXPECT_TRUE(Shows({3, "int", aiReservedWord}));
        Type("/*");
        Settle();
        EXPECT_TRUE(Shows({2, "int", aiComment}));
        EXPECT_TRUE(Shows({3, "int", aiComment}));
        // Shows is content with one matching pixel, so the old colour must be ruled out
        // separately.
        EXPECT_FALSE(Shows({3, "int", aiReservedWord}));
        Press("Down End");
        Type("*/");
        Settle();
        EXPECT_TRUE(Shows({3, "int", aiReservedWord})) << "closed again";
        EXPECT_FALSE(Shows({3, "int", aiComment}));
        Press("Ctrl+S");
    });
    EXPECT_EQ(Read("main.cpp"), "/*int a;\nint b;*/\nint c;\n");
}

}  // namespace
