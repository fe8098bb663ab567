#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "edit-engine/View.h"
#include "edit-engine/text/FoldTree.h"
#include "edit-engine/text/LineClasses.h"
#include "edit-engine/text/LineRuler.h"
#include "edit-engine/text/Markers.h"
#include "edit-engine/text/TextStore.h"
#include "edit-engine/text/UndoHistory.h"

namespace qvreditu {

class TTokenizers;

enum class TSeekOrigin { Start, Current, End };

/// A text with all that its views share: modes, markers, the block, folds and the undo history.
/// Clients set the public fields and read through the const operations; they edit through commands.
class TEditorBuffer {
public:
    /// The tokenizers outlive it.
    explicit TEditorBuffer(const TTokenizers& tokenizers);
    ~TEditorBuffer();
    TEditorBuffer(const TEditorBuffer&) = delete;

    /// Kept by the engine. A final line end is followed by an empty last line; only an empty text has 0 lines.
    int NLines = 0;
    bool UndoAvailable = false;
    bool RedoAvailable = false;

    TModifyFlags ModifyFlags;
    TEdModes EdModes{TEdMode::InsertMode, TEdMode::BlockHidden, TEdMode::KeepTrailingBlanks};
    /// Not 0: every edit is refused, except that a count below 0 lets a TReplaceRangeArgs pass.
    int LockRefCount = 0;
    std::vector<TPairDesc> PairTable;
    int LeftMargin = 0;
    int RightMargin = 80;
    /// The line end of all inserted text. Loading sets it to the file's usual one.
    TLineBreakStyle LineBreak = TLineBreakStyle::CRLF;
    /// The client's owner of the buffer.
    void* EditorData = nullptr;

    /// Asked before any edit but a writer's, with the text that it inserts; false refuses it. For DeleteBlock, the
    /// text is empty for the marked block, and otherwise that of the temporary block. It may run commands.
    std::function<bool(TQueryEdit, std::string_view text)> OnQueryEdit;
    /// Told of each single change, in the middle of a command. It may read the buffer but not edit it.
    std::function<void(const TTextChange&)> OnChange;
    /// Told when the whole text was read anew, which leaves ModifyFlags alone.
    std::function<void()> OnLoad;
    /// Whoever takes an undo or redo back in parts between its turns, given the view that the command ran in: with one,
    /// a step of more edits than a part of that long takes back is left to it, to call GoOnReversing until it ends.
    std::function<void(TEkView&)> OnReversalLeft;
    std::chrono::milliseconds ReversalPart{10};
    /// A step of fewer edits is always taken back at once: it costs far less than a part.
    size_t ReversalEditsAtOnce = 1024;

    bool Has(TEdMode mode) const { return EdModes.Has(mode); }
    const TTextStore& Text() const { return FText; }
    /// The text in one block that the caller shares with the buffer (`TTextStore::Join`): neither changes it.
    std::shared_ptr<const std::string> JoinedText() { return FText.Join(); }
    /// The last line that the caret can stand on: at least 1.
    int LastLine() const { return FText.LineCount(); }
    /// Rises with every change of the text.
    uint64_t Revision() const { return FRevision; }

    const TTabRack& TabRack() const { return FTabRack; }
    TLineRuler Ruler(int line) const {
        std::string_view text = FText.Line(line);
        return {text, FTabRack, FRulerMarks.For(line, text.size())};
    }
    TCharPos ToCharPos(TEdPos pos) const { return {Ruler(pos.LineNum).AtCol(pos.Col).Index, pos.LineNum}; }
    TEdPos ToEdPos(TCharPos pos) const { return {Ruler(pos.LineNum).AtIndex(pos.Index).Col, pos.LineNum}; }

    void Seek(TEdFile& file, int64_t offset, TSeekOrigin origin) const;
    /// Answers how many bytes it copied, and moves the cursor past them.
    size_t Read(TEdFile& file, char* dest, size_t amount) const;

    uint16_t LineFlags(int line) const { return FText.HasLine(line) ? FText.Info(line).Flags : 0; }
    void SetLineFlags(int line, uint16_t flags);
    /// Turns every LineFlagUnsaved into LineFlagSaved.
    void MarkLinesSaved();

    bool LinesAreFrozen() const { return FFrozen; }
    /// The text has changed since the freeze, so that lines may stand elsewhere than their frozen numbers say.
    bool ChangedSinceFreeze() const { return FFrozen && FRevision != FFrozenRevision; }
    void FreezeLines();
    /// 0 for a line made since the freeze. While nothing is frozen, both answer their argument.
    int RealToFrozen(int line) const;
    /// For a line deleted since, the one that followed it.
    int FrozenToReal(int frozen) const;
    /// Numbers must not fall from line to line; 0 makes it a line made since the freeze.
    void SetFrozenNumber(int line, int frozen);

    uint8_t SyntaxLang() const { return FSyntaxLang; }
    TLineClasses& Classes() { return FClasses; }

    TMarkers Markers;
    TTrackTables TrackTables;
    TFoldTree Folds;
    TUndoHistory History;
    TBlockType BlockType = TBlockType::NonInclusive;
    /// How far the ends of a column block lie inside tabs, which markers cannot tell.
    int BlockStartIntoTab = 0, BlockEndIntoTab = 0;
    bool SpecialBlockHidden = true;

    // What commands are made of. The view is the one that runs the command.

    void SetSyntaxLang(TEkView& view, uint8_t language);
    void SetTabRack(TEkView& view, TTabRack rack);
    /// If reading throws, nothing has changed. Markers and tracked positions stay; folds and history go. Frozen line
    /// numbers stay frozen: a line that the new text keeps from the old, as their difference tells, keeps its number,
    /// and the tracked positions that follow lines go with it (to where its line stood, for a line the text drops).
    void Load(TEkView& view, TTextStore text);
    /// The one way in which text changes; it heeds no lock and asks nobody. The range is clamped to the text and the
    /// bytes are taken as they are. Answers where they end.
    TCharPos Replace(TEkView& view, TCharRange range, std::string_view text, TEditKind kind = TEditKind::Command);
    /// Both answer whether there was a step.
    bool Undo(TEkView& view);
    bool Redo(TEkView& view);
    /// The same, taking back the step's edits only until that time has passed, at the next edit: the buffer holds the
    /// rest, which GoOnReversing takes back in later parts, and its end leaves all as Undo or Redo would have. The
    /// caller keeps everything else from changing the text meanwhile.
    bool UndoOrRedoUntil(TEkView& view, TEkExecuteOp op, std::chrono::steady_clock::time_point until);
    /// Makes the edits, each at its offset in the text that those before it leave, as one step of the history that
    /// Undo takes back whole, and in parts as UndoOrRedoUntil does: until that time has passed, where there are as many
    /// as a part of that long makes, and the rest through GoOnReversing. The progress tells the caption. Answers
    /// whether there were edits.
    bool EditInPartsUntil(TEkView& view, std::vector<TUndoEdit> edits, std::string caption,
                          std::chrono::steady_clock::time_point until);
    /// Whether an undo or redo taken back in parts has edits left.
    bool Reversing() const { return FReversal != nullptr; }
    /// How far an undo or redo taken back in parts has come: the edits back and the step's count; for edits made in
    /// parts, their caption.
    struct TReversalProgress {
        TEkExecuteOp Op;
        size_t Done, Count;
        std::string Caption;
    };
    std::optional<TReversalProgress> ReversalProgress() const;
    /// Goes on with it until then, or to its end without a time; answers whether it has ended.
    bool GoOnReversing(TEkView& view, std::optional<std::chrono::steady_clock::time_point> until);
    /// The text with each of its line ends made the buffer's.
    std::string WithOwnLineBreaks(std::string_view text) const;
    TBlockState BlockState() const;
    void SetBlockState(const TBlockState& block);

private:
    TTextChange Apply(TEkView& view, TCharRange range, std::string_view text, TUndoEdit& reversal);
    void AssignLineInfo(const TTextChange& change, const std::vector<TLineInfo>& oldLines);
    void RestoreLineInfo(int firstLine, const TUndoEdit& edit);
    struct TReversal;
    std::unique_ptr<TReversal> BeginReversal(TEkExecuteOp op);
    bool ReverseEdits(TEkView& view, TReversal& reversal, std::optional<std::chrono::steady_clock::time_point> until);
    void EndReversal(TEkView& view, TReversal& reversal);
    void NoteSavedState();

    const TTokenizers& FTokenizers;
    std::unique_ptr<TReversal> FReversal;
    TTextStore FText;
    TLineClasses FClasses;
    TTabRack FTabRack;
    TLineMarksTable FRulerMarks;
    uint8_t FSyntaxLang = 0;
    uint64_t FRevision = 0;
    uint64_t FFrozenRevision = 0;
    int FSaveCount = 0;
    int FFreezeCount = 0;
    bool FFrozen = false;
};

/// Marks the view's rows that show those lines of its buffer, which folds may hide, for painting. Without a buffer it
/// does nothing.
void MarkLinesDirty(TEkView& view, int firstLine, int lastLine, int flags = RepaintAll);
/// After a change of the folds or the text, repaints the rows whose fold marks changed, their text too where a fold
/// opened or closed on them, and all of them where the rows show other lines. A parse that gives the same folds again
/// repaints nothing, also after an edit.
void MarkChangedFolds(TEkView& view);

}  // namespace qvreditu
