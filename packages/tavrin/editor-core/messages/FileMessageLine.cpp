#include <unordered_map>

#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"
#include "tavrin/editor-core/messages/MsgLines.h"

namespace tavrin {

/// Tracks the places of all lines about one file, and lives as long as they do. A line keeps its slot in the tracker,
/// so adding and freeing one costs the same however many there are.
class TFileEntry : public std::enable_shared_from_this<TFileEntry> {
public:
    static void Attach(TFileMessageLine& line) {
        const std::string& fileName = TheFileBuffer().Normalized(line.FPlace.FileName);
        const auto& entries = TheFileBuffer().Entries;
        const auto found = entries.find(fileName);
        line.FFileEntry =
            found == entries.end() ? std::make_shared<TFileEntry>(fileName) : found->second->shared_from_this();
        line.FTrackIndex = line.FFileEntry->FMsgTracker.Add(line.GetLine(), line.GetColumn(), &line);
    }

    static void BufferCreated(TEditBuffer& buffer) { TheFileBuffer().EditBufferCreated(buffer); }

    static void Detach(TFileMessageLine& line) {
        if (const auto entry = std::move(line.FFileEntry); entry && entry->Tracks(line))
            entry->FMsgTracker.ClearTrackPos(line.FTrackIndex);
    }

    explicit TFileEntry(std::string fileName) : FFileName(std::move(fileName)) {
        TheFileBuffer().Entries[FFileName] = this;
        FMsgTracker.OnLineMoved = [](int, int newLine, void*& line) {
            if (newLine < 1 && line)
                Detach(*static_cast<TFileMessageLine*>(line));
        };
        if (TEditBuffer* buffer = FindEditBuffer(FFileName))
            FMsgTracker.SetEditBuffer(&buffer->GetEkView());
    }

    ~TFileEntry() { TheFileBuffer().Entries.erase(FFileName); }

    TCharPos TrackPos(const TFileMessageLine& line) const {
        if (!Tracks(line))
            throw Exception("File tracking position not found");
        return FMsgTracker.GetPosition(line.FTrackIndex);
    }

private:
    /// The entries by file name. A buffer that ends lets go of its trackers by itself.
    struct TFileBuffer {
        void EditBufferCreated(TEditBuffer& buffer) {
            if (const auto found = Entries.find(buffer.FileName()); found != Entries.end())
                found->second->FMsgTracker.SetEditBuffer(&buffer.GetEkView());
        }

        /// Messages come in runs about one file, so the last name is kept.
        const std::string& Normalized(const std::string& fileName) {
            if (fileName != FLastGiven || FLastNormal.empty()) {
                FLastNormal = NormalizePath(fileName);
                FLastGiven = fileName;
            }
            return FLastNormal;
        }

        std::unordered_map<std::string, TFileEntry*> Entries;

    private:
        std::string FLastGiven, FLastNormal;
    };

    /// Never destroyed, since lines may be the last thing to go.
    static TFileBuffer& TheFileBuffer() {
        static auto& files = *new TFileBuffer;
        return files;
    }

    bool Tracks(const TFileMessageLine& line) const { return FMsgTracker.GetData(line.FTrackIndex) == &line; }

    std::string FFileName;
    TEdTracker FMsgTracker;
};

namespace {

void ShowPlace(const TMessagePlace& place, bool focus) {
    if (const auto places = Service<IMessagePlaces>())
        places->ShowPlace(place, focus);
}

}  // namespace

void TrackMessagesIn(TEditBuffer& buffer) {
    TFileEntry::BufferCreated(buffer);
}

TFileMessageLine::TFileMessageLine(TMessagePlace place, std::string message)
    : FPlace(std::move(place)), FMessage(std::move(message)) {
    FPlace.Line = std::max(FPlace.Line, 1);
    if (!FPlace.FileName.empty())
        TFileEntry::Attach(*this);
}

TFileMessageLine::~TFileMessageLine() {
    TFileEntry::Detach(*this);
}

std::optional<TMessagePlace> TFileMessageLine::TrackedPlace() const {
    if (!FFileEntry)
        return std::nullopt;
    const TCharPos pos = FFileEntry->TrackPos(*this);
    return TMessagePlace{GetFileName(), pos.LineNum, pos.Index};
}

void TFileMessageLine::GotoSource() {
    // Opening a file can clear the messages.
    const TWeak self = this;
    try {
        if (const auto place = TrackedPlace())
            ShowPlace(*place, true);
    } catch (...) {
        if (self && Group()) {
            auto removed =
                std::make_shared<TLines>(Group()->Remove([this](const TLine& line) { return &line == this; }));
            Post(nullptr, [removed] { removed->clear(); });
        }
        throw;
    }
}

void TFileMessageLine::TrackSource() {
    if (const auto place = TrackedPlace())
        ShowPlace(*place, false);
}

}  // namespace tavrin
