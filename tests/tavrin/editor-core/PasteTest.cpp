#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QClipboard>
#include <QGuiApplication>

#include "base/Environment.h"
#include "base/Streams.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tests/support/ClipboardOwners.h"
#include "tests/support/Gui.h"
#include "ui/Clipboard.h"

namespace tavrin {
namespace {

using namespace clipboard_owners;
using namespace std::chrono_literals;

std::string Text(TEkView& view) {
    TMemoryStream stream;
    WriteToStream(view, stream, true);
    return stream.Bytes();
}

/// The editor on an X server of its own, where another program holds the clipboard and answers only later: the
/// paste holds nothing up, lands where it was asked as one undo step, and is dropped when the user typed, moved or
/// closed meanwhile; an owner that never answers is given up.
[[noreturn]] void PastesAnotherProgramsTextWhenItComes() {
    const TServer server;
    ShowOn(server);
    NeedApplication();
    InitEditorKernel();
    TEkView view;
    NewEditor(view);
    const std::string original = "begin\nend.";
    TMemoryStream stream(original);
    ReadFromStream(view, stream);
    GotoLineCol(view, 2, 1);

    const TObject owner;
    std::optional<TPasteEnd> end;
    const auto keep = [&end](TPasteEnd done) { end = done; };
    // The owner, where one answers, holds its text until the paste has returned: a paste that waited for it would
    // end only once it had given the owner up, with nothing pasted.
    const auto paste = [&](const TObject& holder, TOwner* answers) {
        end.reset();
        if (answers)
            answers->Hold();
        ClipPaste(view, holder, keep);
        if (end || Text(view) != original)
            Fail("The paste ended before the owner answered");
        if (answers)
            answers->Release();
    };
    {
        TOwner late(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "x := 1;\n", 0, UntilReleased);
        paste(owner, &late);
        if (!WaitUntil([&] { return end.has_value(); }) || *end != TPasteEnd::Pasted ||
            Text(view) != "begin\nx := 1;\nend.")
            Fail("The text was not pasted at the caret");
        Undo(view);
        if (Text(view) != original)
            Fail("Undo did not take the paste back in one step");
        GotoLineCol(view, 2, 1);

        paste(owner, &late);
        InsertLiteral(view, U'y');
        if (!WaitUntil([&] { return end.has_value(); }) || *end != TPasteEnd::Dropped || Text(view) != "begin\nyend.")
            Fail("A paste was not dropped after typing");
        Undo(view);
        GotoLineCol(view, 2, 1);

        paste(owner, &late);
        GotoLineCol(view, 1, 1);
        if (!WaitUntil([&] { return end.has_value(); }) || *end != TPasteEnd::Dropped || Text(view) != original)
            Fail("A paste was not dropped after the caret moved");

        // A view whose holder is gone takes nothing; the paste asked after it is answered after it, and lands alone.
        auto closed = std::make_unique<TObject>();
        ClipPaste(view, *closed, [](TPasteEnd) { Fail("A paste reached a view whose holder was gone"); });
        closed.reset();
        paste(owner, &late);
        if (!WaitUntil([&] { return end.has_value(); }) || *end != TPasteEnd::Pasted ||
            Text(view) != "x := 1;\nbegin\nend.")
            Fail("The paste after a closed view's did not land");
        Undo(view);

        // Append adds the block as it was to the other program's text, and the clipboard is ours from then on.
        SetBlockDescription(view, {TBlockType::NonInclusive, {false, {0, 1}, {5, 1}}});
        ClipAppend(view, owner);
        SetBlockDescription(view, {TBlockType::NonInclusive, {false, {0, 2}, {3, 2}}});
        if (!WaitUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); }) ||
            ClipboardText() != "x := 1;\nbegin")
            Fail("Append did not add the block to the other program's text");
    }
    {
        // What the user copied while the other program was asked stays on the clipboard: the append is overtaken.
        const TOwner late(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "x := 1;\n", 0, 300ms);
        if (!WaitUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }))
            Fail("The other program did not take the clipboard");
        ClipAppend(view, owner);
        bool answered = false;
        ReadClipboard("", nullptr, [&answered](TClipboardRead, const std::string&) { answered = true; });
        SetClipboardText("mine");
        if (!WaitUntil([&answered] { return answered; }) || ClipboardText() != "mine")
            Fail("An append overtaken by a copy replaced the copy");
    }
    const TOwner silent(server.Display(), {"TARGETS", "UTF8_STRING"}, false);
    paste(owner, nullptr);
    if (!WaitUntil([&] { return end.has_value(); }, 10'000ms) || *end != TPasteEnd::NoAnswer || Text(view) != original)
        Fail("A silent owner was not given up");
    view.Detach();
    DoneEditorKernel();
    std::_Exit(EXIT_SUCCESS);
}

TEST(Paste, TakesAnotherProgramsTextWhenItComes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PastesAnotherProgramsTextWhenItComes(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace tavrin
