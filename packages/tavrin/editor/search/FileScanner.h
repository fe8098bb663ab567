#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "edit-engine/search/SearchPattern.h"
#include "tavrin/editor-core/options/EditorTypes.h"

inline namespace tessel {
class TStream;
}

/// The reading and matching of a search in files. For any thread.
namespace tavrin {

/// Is asked often; false ends the work.
using TGoOn = std::function<bool()>;

/// Visits the regular files that match a mask, sorted by name and depth first. It enters no directory twice, whatever
/// links lead there, and no subdirectory whose name starts with a dot. One that cannot be read is empty.
void ScanDirectories(const TStrings& directories, const TStrings& masks, bool recurse, const TGoOn& goOn,
                     const std::function<void(const std::string& fileName)>& visit);

/// Finds a pattern's matches in one text after another. Lines and columns are those that the editor would show.
class TFileScanner {
public:
    /// `MatchText` is the line, or of a very long one the part around the match. The match lies at the 1-based byte
    /// `PaintColumnNumber` of that, and at `NavigateColumnNumber` of the line.
    using TReport = std::function<void(TMatchInfo)>;

    /// Throws EEditorError with the pattern's error, and so does a search whose pattern proves too costly.
    TFileScanner(std::string_view pattern, qvreditu::TEdSearchFlags flags, TGoOn goOn, TReport report);

    /// A form is searched as text. Any other binary file is skipped, and so is one that cannot be opened.
    void SearchFile(const std::string& fileName);
    void SearchText(std::string_view text);

private:
    void SearchStream(TStream& stream, size_t filled, size_t start);
    void SearchLines(std::string_view lines);
    void SearchLine(std::string_view line);
    void CheckPattern() const;

    qvreditu::TSearchPattern FPattern;
    /// The pattern can run over many lines at once, whatever their encoding.
    bool FSkipsAhead;
    TGoOn FGoOn;
    TReport FReport;
    /// Grows to hold the longest line.
    std::string FBuffer;
    int FCurrentLine = 1;
};

}  // namespace tavrin
