#pragma once

#include <functional>
#include <memory>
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

class TListingsAhead;

/// Visits the regular files that match a mask, sorted by name and depth first. It enters no directory twice, no link
/// to a directory but those named, and no subdirectory whose name starts with a dot. A directory that cannot be read
/// is passed over, with a message to `fail`. With `ahead`, other threads may list the directories before the walk
/// comes to them.
void ScanDirectories(const TStrings& directories, const TStrings& masks, bool recurse, const TGoOn& goOn,
                     const std::function<void(const std::string& fileName)>& visit,
                     const std::function<void(const std::string& message)>& fail, TListingsAhead* ahead = nullptr);

/// Lets threads that can spare the time list the directories that a walk will enter, deepest first, so that the walk,
/// which keeps the order, seldom waits for the system. For any thread.
class TListingsAhead {
public:
    /// `workArrived` is called, on any thread, when a helper would find a directory to list.
    explicit TListingsAhead(std::function<void()> workArrived);
    ~TListingsAhead();

    bool HasWork() const;
    /// Lists one of the directories that the walk will enter; false when there is none.
    bool ListOne();

    struct TState;

private:
    friend void ScanDirectories(const TStrings&, const TStrings&, bool, const TGoOn&,
                                const std::function<void(const std::string&)>&,
                                const std::function<void(const std::string&)>&, TListingsAhead*);

    std::unique_ptr<TState> FState;
};

/// Finds the places in a text where a literal part of a pattern may be, so that only the lines around them need the
/// pattern. It may find more places than there are, never fewer.
class TLinePrefilter {
public:
    /// Of the flags, sfCase counts.
    TLinePrefilter(std::string_view literal, qvreditu::TEdSearchFlags flags);
    /// An offset within the first place, or npos.
    size_t Find(std::string_view text) const;

private:
    /// Looks at two bytes of the literal, the least common ones, for many places at once.
    size_t FindPair(std::string_view text) const;
    bool Matches(const char* at) const;

    /// Of a search without case, in lower case.
    std::string FLiteral;
    /// Where the bytes looked for first lie in the literal; each is compared in both cases.
    size_t FRare[2] = {};
    char FRareCases[2][2] = {};
    bool FCompared;
    /// For a literal whose letters all have other forms beyond ASCII.
    mutable std::optional<qvreditu::TSearchPattern> FPattern;
};

/// Finds a pattern's matches in one text after another. Lines and columns are those that the editor would show.
class TFileScanner {
public:
    /// `MatchText` is the line, or of a very long one the part around the match. The match lies at the 1-based byte
    /// `PaintColumnNumber` of that, and at `NavigateColumnNumber` of the line.
    using TReport = std::function<void(TMatchInfo)>;

    /// Throws EEditorError with the pattern's error, and so does a search whose pattern proves too costly.
    TFileScanner(std::string_view pattern, qvreditu::TEdSearchFlags flags, TGoOn goOn, TReport report);

    /// A form is searched as text. Any other binary file is skipped. Throws EOSError when the file cannot be read.
    void SearchFile(const std::string& fileName);
    void SearchText(std::string_view text);

private:
    void SearchStream(TStream& stream, size_t filled, size_t start);
    /// The last lines of the text need no counting after their last match.
    void SearchLines(std::string_view lines, bool last);
    void SearchLine(std::string_view line);
    void CheckPattern() const;
    /// Keeps the first `kept` bytes.
    void GrowBuffer(size_t size, size_t kept);

    qvreditu::TSearchPattern FPattern;
    /// What a line must hold to match, found over many lines at once; absent when it cannot be told.
    std::optional<TLinePrefilter> FPrefilter;
    TGoOn FGoOn;
    TReport FReport;
    /// Made for the first file read, so that a scanner that only checks the pattern costs no buffer; grows to hold
    /// the longest line.
    std::unique_ptr<char[]> FBuffer;
    size_t FBufferSize = 0;
    int FCurrentLine = 1;
};

}  // namespace tavrin
