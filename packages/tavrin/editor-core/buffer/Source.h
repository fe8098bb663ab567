#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Interfaces.h"

/// How the text of a module is read and written. Positions are 0-based byte offsets into UTF-8.
namespace tavrin {

struct IReader : virtual IInterface {
    /// Up to `count` bytes; empty at the end of the text.
    virtual std::string GetText(int position, int count) = 0;
    /// The size of the whole text where it is known at once, so that it can be read in one piece.
    virtual std::optional<int64_t> TextSize() { return std::nullopt; }
    /// The whole text, where the reader keeps it in one piece that stays as it is for as long as the reader lives, so
    /// that a scan may read it in place; null where it does not.
    virtual const std::string* HeldText() { return nullptr; }
    /// The whole text as one block that nobody changes, shared with the reader's source rather than copied from it;
    /// null where the source cannot share it.
    virtual std::shared_ptr<const std::string> SharedText() { return nullptr; }
    /// The same for a reader that reads the text once and lets it go, such as a scan: a source whose text lies in
    /// pieces answers null rather than joining them into a new block, which would stay beside the old one for as
    /// long as anybody else holds that.
    virtual std::shared_ptr<const std::string> SharedBlock() { return SharedText(); }
    /// Hands the whole text to `visit` in the pieces that the reader keeps it in, in their order and in place, and
    /// answers true; a reader that has no pieces to hand answers false and visits nothing. The pieces stay valid only
    /// during their visit.
    virtual bool VisitText(const std::function<void(std::string_view piece)>& visit) {
        (void)visit;
        return false;
    }
};

/// One pass over the text, from its start. Positions are those before the first change, and one that has been passed
/// does nothing. What is left when the writer is released stays as it is.
struct IWriter : virtual IInterface {
    virtual void CopyTo(int position) = 0;
    virtual void DeleteTo(int position) = 0;
    virtual void Insert(std::string_view text) = 0;
};

struct ISource : virtual IInterface {
    virtual Ref<IReader> GetReader() = 0;
    virtual Ref<IWriter> GetWriter() = 0;
    /// Its whole pass is one step of undo.
    virtual Ref<IWriter> GetUndoableWriter() = 0;
    virtual std::string GetFileName() = 0;
    virtual bool GetReadOnly() = 0;
    virtual int GetRightMargin() = 0;
    /// The blanks or tabs of so many levels of indentation.
    virtual std::string Indent(int count) = 0;
    virtual void SaveTo(std::string_view fileName) = 0;
    virtual void ShowSource(int position) = 0;
    /// Puts the caret at `position`, with `topPosition` on the top line; a negative one centres the caret's line.
    virtual void ShowText(int topPosition, int position) = 0;
    /// As ShowText, with the caret `columns` further along its line, past its end if need be; a source that is
    /// shown nowhere has no caret to place there.
    virtual void ShowTextIndented(int topPosition, int position, int columns) {
        (void)columns;
        ShowText(topPosition, position);
    }
};

std::string ReadAllText(IReader& reader);
/// Into a string whose memory is reused.
void ReadAllText(IReader& reader, std::string& text);
/// The line end that inserted text takes: that of the first line, or CR LF when there is only one.
std::string_view LineBreakOf(IReader& reader);
/// Whether `position` starts a line that holds nothing but blanks, read from that line alone.
bool StartsBlankLine(IReader& reader, int position);

struct IShowSource : virtual IInterface {
    virtual void ShowSource(int position) = 0;
};

}  // namespace tavrin
