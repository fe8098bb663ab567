/*
 * Drives an editor engine through command lists against one view, and prints positions as
 * line:index in failed checks. Text goes in through a read procedure, edits and selections go
 * through Run, and results come back as plain strings or as a picture with the caret drawn in.
 */
#pragma once

#include <gtest/gtest.h>

#include "base/Text.h"
#include "edit-engine/Engine.h"
#include "edit-engine/Queries.h"

namespace qvreditu {

inline void PrintTo(TCharPos pos, std::ostream* out) {
    *out << pos.LineNum << ':' << pos.Index;
}

/// A buffer with one view of ten whole rows, and tab stops every four cells.
struct TTestEditor {
    explicit TTestEditor(std::string_view text = "", TEdModes modes = {}) {
        Engine.EkNew(View);
        View.WinLength = 11;
        View.WinWidth = 41;
        // Whatever modes are passed, typing inserts and the block starts out hidden.
        Buffer().EdModes = modes | TEdModes{TEdMode::InsertMode, TEdMode::BlockHidden};
        Buffer().LineBreak = TLineBreakStyle::LF;
        TTabRack rack{4};
        Run({TSetTabRackArgs{&rack}});
        Load(text);
    }

    // A small pieceSize makes the text arrive over many reads; the lambda returns 0 once the text
    // is used up.
    void Load(std::string_view text, size_t pieceSize = 1 << 20) {
        TEkReadProc read = [&](char* buffer, size_t size) {
            size_t count = text.copy(buffer, std::min(size, pieceSize));
            text.remove_prefix(count);
            return count;
        };
        Run({TReadBufferArgs{&read}});
    }

    /// Loads a text in which "|" stands for the caret.
    void LoadPicture(std::string picture) {
        // The picture must hold a "|", as erase throws when find gives npos. From "ab|c" the caret
        // gets offset 2 in "abc".
        size_t caret = picture.find('|');
        Load(picture.erase(caret, 1));
        View.Cursor = Buffer().ToEdPos(Buffer().Text().PosOf(caret));
    }

    /// The text with "|" at the caret, after a "~" for each column that it lies beyond its line's end.
    std::string Picture() {
        TCharPos caret = queries::Caret(View);
        // A caret at index 5 of a line of 3 gives 2, drawn "~~|"; inside the line the difference
        // is negative and becomes 0.
        int beyond = std::max(caret.Index - Buffer().Text().LineLength(caret.LineNum), 0);
        return Text().insert(Buffer().Text().OffsetOf(caret), std::string(beyond, '~') + "|");
    }

    TEditorBuffer& Buffer() { return *View.Editor; }
    TEdResult Run(TEdCmdList commands) { return Engine.EkEval(View, commands); }
    std::string Text() { return Buffer().Text().Bytes(0, Buffer().Text().Size()); }

    void Type(std::string_view keys) {
        // Each key is a command list of its own, closed by EndMac.
        for (const char& key : keys)
            Run({TLiteralCharArgs{{&key, 1}}, TEdOp::EndMac});
    }

    void Select(TBlockType type, TEdPos from, TEdPos to) {
        Run({TSetBlockTypeArgs{type}, TEdOp::HideBlock, TGotoEdPosArgs{from}, TEdOp::ExtendBlockBeg, TGotoEdPosArgs{to},
             TEdOp::ExtendBlockEnd, TEdOp::HighlightBlock, TEdOp::EndMac});
    }

    std::string BlockText() {
        std::string text;
        queries::WriteBlock(Buffer(), true, [&](std::string_view bytes) { text += bytes; });
        return text;
    }

    TEkInstance Engine;
    TEkView View;
};

}  // namespace qvreditu
