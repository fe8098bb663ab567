#pragma once

#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Interfaces.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"

inline namespace dravel {
struct IOTABreakpoint;
struct IOTASourceBreakpoint;
}  // namespace dravel

namespace tavrin {

class TEditView;

/// The flags that the editor keeps on the engine's lines.
enum TLineFlag : uint16_t {
    lfExecutionPoint = 0x01,
    lfEnabledBreak = 0x02,
    lfDisabledBreak = 0x04,
    lfInvalidBreak = 0x08,
    lfErrorLine = 0x10,
    lfVerifiedBreak = 0x20,
    /// With lfExecutionPoint: it is not the current process that stands here.
    lfOtherProcess = 0x80,

    lfAnyBreak = lfEnabledBreak | lfDisabledBreak | lfInvalidBreak | lfVerifiedBreak,
    lfAnyExecutionPoint = lfExecutionPoint | lfOtherProcess,
};

/// Where a process stands, or where the error is that the user looks at.
struct TCurrentSource {
    TWeak<TEditView> CurSource;
    std::string CurFile;
    int CurLine = 0;
    Ref<IInterface> Process;

    /// Takes its mark off the text, and forgets the place.
    void Clear();
};

/// That of the current process; null without one.
extern TCurrentSource* CurCPU;
extern TCurrentSource CurError;

/// Keeps a buffer's line flags true to the debugger and to the text: a breakpoint moves with its line, and is deleted
/// with it.
class TDebugMarks : public virtual TObject {
public:
    /// What it takes of its buffer, which outlives it.
    struct THost {
        /// The buffer's master view, which no page shows.
        TEkView& Text;
        std::function<const std::string&()> FileName;
        std::function<bool()> IsModified;
        /// From now on, line numbers as they are now can be mapped to later ones.
        std::function<void()> FreezeLines;
        std::function<bool()> AnyViewsVisible;
        /// Repaints what has changed; when `full`, everything, and the status bars.
        std::function<void(bool full)> Repaint;
        /// Whether a buffer that may be found holds the file.
        std::function<bool(const std::string& fileName)> IsOpen;
    };

    explicit TDebugMarks(THost host);
    ~TDebugMarks() override;

    /// Marks everything anew from the debugger's state, as is needed when the text was replaced.
    void Reset();
    /// The text is as its file now has it, just read or written: the breakpoints' lines are the file's, and those
    /// that edits deleted with their lines are gone for good.
    void TextSaved();
    /// As TextSaved, for a text written to its file, which may yet be put back: WriteUndone returns to the lines of
    /// the file as it was before.
    void TextWritten();
    /// The file written has been put back by the one before it: the breakpoints' lines in the file are those they
    /// had before it was written, and those that edits deleted before then come back with discarded edits again.
    void WriteUndone();
    /// The edits since the text was saved are gone, the text read again or closed unsaved: the breakpoints that
    /// the edits moved go back to the lines that the file has them on, and those that they deleted with their lines
    /// are set again there.
    void EditsDiscarded();
    /// The line of a breakpoint tracked here in the file as saved, where unsaved edits moved it; none when the
    /// text is as saved, or the breakpoint is not known here from a saved text.
    std::optional<int> SavedLine(const IOTABreakpoint& breakpoint) const;
    /// A breakpoint that an unsaved edit deleted with its line, and the line that the file still has it on.
    struct TDeletedBreakpoint {
        Ref<IOTASourceBreakpoint> Breakpoint;
        int SavedLine = 0;
    };
    const std::vector<TDeletedBreakpoint>& DeletedByEdits() const { return FDeletedByEdits; }
    /// A breakpoint tracked here, set on the text with unsaved edits, stands on this line in the file as saved, as a
    /// copy of those edits kept it. Answers whether it was tracked here.
    bool SavedOn(const IOTASourceBreakpoint& breakpoint, int line);
    /// A breakpoint tracked here, set on the text with unsaved edits, stood on this line in the file as saved until
    /// those edits deleted it with its line, as a copy of them kept it: it goes again, to come back with the edits
    /// discarded. Answers whether it was tracked here.
    bool DeletedOn(const Ref<IOTASourceBreakpoint>& breakpoint, int line);
    /// The buffer has a new name.
    void FileRenamed(std::string_view oldName);

    /// Marks the breakpoints anew where they are.
    void UpdateBreakMarks();
    /// Marks one line anew as UpdateBreakMarks would; `breakpoint`, if given, is one of the line's.
    void UpdateBreakMark(int line, IOTASourceBreakpoint* breakpoint);
    void ToggleBreakpoint(int line, bool flag);

    /// Whether the line is known to have code.
    bool IsBreakpointableLine(int line) const;
    /// Asks again which lines have code. Answers whether that changed anything.
    bool SetBreakpointables();
    /// Marks the breakpoints and, where the text shows, the lines with code anew.
    void CodeChanged();

    /// Marks the place, which must be in this buffer, as its error line or as a process's execution point.
    void SetMark(TCurrentSource& place);
    /// Answers whether it had marked the place.
    bool ClearMark(const TCurrentSource& place);
    /// Marks them anew where they are.
    void UpdatePlaceMarks();
    /// Repaints the buffer's pages where they have changed.
    void Refresh() const { FHost.Repaint(false); }

private:
    using TBreakpoint = Ref<IOTASourceBreakpoint>;

    bool IsHere(const TBreakpoint& breakpoint) const;
    void Track(const TBreakpoint& breakpoint);
    bool Untrack(const TBreakpoint& breakpoint);
    /// Keeps the line of a tracked breakpoint's entry, as the tracker moves it; below 1 when it is tracked no more.
    void TrackedAt(const IOTASourceBreakpoint* breakpoint, int line);
    void BreakpointChanged(const TBreakpoint& breakpoint, bool exists);
    void BreakpointMoved(int oldLine, int newLine, IOTASourceBreakpoint* moved);
    /// The breakpoint goes with its line, which an edit has deleted.
    void DeletedWithItsLine(const TBreakpoint& breakpoint);
    /// A breakpoint that an edit deleted with its line, and the line that it stood on before the edit: undoing the
    /// edit brings it back there, redoing it deletes it again.
    struct TLineDeletion {
        TBreakpoint Breakpoint;
        int Line = 0;
        bool Gone = true;
        /// FClears when it was made: once the debugger's breakpoints are all gone, what stands since has them if it
        /// has them, and the record brings back none.
        uint64_t Clears = 0;
    };
    void RecordLineDeletion(const TBreakpoint& breakpoint, int line);
    void LineDeletionUndone(TLineDeletion& deletion);
    void LineDeletionRedone(TLineDeletion& deletion);
    void PlaceMoved(int newLine, TCurrentSource& place);
    void ClearFlags(int line, uint16_t flags);
    void SetFlags(int line, uint16_t flags);

    THost FHost;
    /// The data of an entry is its breakpoint, which FBreakpoints keeps alive.
    TEdTracker FBreakListTable;
    /// In the order they were tracked, and where each stands among them: untracking one takes it out at once, where
    /// deleting all of a unit's breakpoints looked through the rest for each one.
    std::list<TBreakpoint> FBreakpoints;
    std::unordered_map<const IOTASourceBreakpoint*, std::list<TBreakpoint>::iterator> FBreakpointAt;
    /// The line of each entry of FBreakListTable, and how many stand on each line: the answer for one breakpoint
    /// marks its line without looking through them all.
    std::unordered_map<const IOTASourceBreakpoint*, int> FTrackedLines;
    std::unordered_map<int, int> FBreakpointsOnLine;
    /// The line of each tracked breakpoint in the text as last read or written, for those tracked since.
    std::unordered_map<const IOTASourceBreakpoint*, int> FSavedLines;
    std::vector<TDeletedBreakpoint> FDeletedByEdits;
    /// FSavedLines and FDeletedByEdits as they were before the last write, while it may be put back.
    struct TBeforeWrite {
        std::unordered_map<const IOTASourceBreakpoint*, int> SavedLines;
        std::vector<TDeletedBreakpoint> DeletedByEdits;
    };
    std::optional<TBeforeWrite> FBeforeWrite;
    /// How often the debugger's breakpoints have all gone at once.
    uint64_t FClears = 0;
    /// The data of an entry is its TCurrentSource.
    TEdTracker FPlaces;
    /// By line; empty while unknown.
    std::vector<bool> FBreakpointables;
    /// Set while this changes a breakpoint itself, and so need not hear of it.
    bool FChangingBreakpoint = false;
};

/// The lines with code of a file as the last build knows them, numbered as the text was when it was built; none when
/// it knows of none. The build answers it once it is there; until the debugger knows the lines, they come from it.
using TBuiltCodeLines = std::function<std::vector<int>(std::string_view fileName)>;
void SetBuiltCodeLines(TBuiltCodeLines lines);
/// A build has ended: the lines with code that it knows are marked in the texts that show.
void BuiltCodeLinesChanged();

/// The line of a source breakpoint in its file as saved: the line it had before the unsaved edits of an open text
/// moved it, else the line it stands on. What describes the files on the disk, such as the desktop, writes this.
int SavedBreakpointLine(IOTABreakpoint& breakpoint);
/// The source breakpoint, just set on a text whose unsaved edits came back from a copy of them, stands on this line
/// in its file as saved: the text's discarded edits take it back there, and the desktop keeps it there. Answers
/// whether an open text with unsaved edits has it; where none has, it belongs on that line.
bool BreakpointSavedOn(IOTABreakpoint& breakpoint, int line);
/// The source breakpoint, just set on its line in its file as saved, was deleted with that line by the unsaved edits
/// that came back from a copy of them: it goes again from the text that has them, as BreakpointsDeletedByEdits tells.
/// Where no open text has those edits, it stays, as the file has it.
void BreakpointDeletedByEditsOn(const Ref<IOTASourceBreakpoint>& breakpoint, int line);
/// The source breakpoints that unsaved edits deleted with their lines, each with the line that its file has it on.
std::vector<std::pair<Ref<IOTASourceBreakpoint>, int>> BreakpointsDeletedByEdits();

void InitDebugMarks();
void DoneDebugMarks();

}  // namespace tavrin
