#include "tests/journeys/editor-window/EditWindows.h"
#include "tests/support/ClipboardOwners.h"

namespace {

/// Another program on the IDE's display holds the clipboard and answers a paste only once the key has returned, as a
/// busy one does: a paste that waited for it would have given it up with nothing pasted, so the window stays live
/// meanwhile, the text lands where the paste was asked, and a paste overtaken by typing is dropped with a word in the
/// status bar.
TEST_F(EditorWindow, APasteFromASlowProgramLeavesTheWindowLive) {
    const clipboard_owners::TServer server;
    UseDisplay(server.Display());
    clipboard_owners::TOwner late(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "pasted ", 0,
                                  clipboard_owners::UntilReleased);
    Run({"-NS", A}, [&] {
        const auto said = [] { return Top().StatusBar().SimpleText(); };
        Press("Ctrl+V");
        EXPECT_EQ(Editor().Lines().Get(0), "alpha");
        late.Release();
        WaitFor([] { return Editor().Lines().Get(0) == "pasted alpha"; });
        EXPECT_EQ(Editor().EkView()->Cursor, (TEdPos{8, 1}));
        Screenshot("editor-slow-paste");
        Press("Ctrl+Z");
        EXPECT_EQ(Editor().Lines().Get(0), "alpha");

        // A program of the same kind takes the clipboard and holds its answer until the user has typed.
        clipboard_owners::TOwner next(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "pasted ", 0,
                                      clipboard_owners::UntilReleased);
        Press("End");
        Press("Ctrl+V");
        Type("!");
        next.Release();
        WaitFor([&] { return said().starts_with("Nothing was pasted"); });
        EXPECT_EQ(Editor().Lines().Get(0), "alpha!");
        Screenshot("editor-slow-paste-dropped");
        ExpectMessage("Save changes to a.txt?", "NoButton");
    });
}

}  // namespace
