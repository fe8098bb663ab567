#include "tavrin/editor/search/FileScanner.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <bit>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <ranges>
#include <set>
#include <unordered_map>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Utf8.h"
#include "base/forms/FormStreams.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/editor/search/VClient.h"

namespace tavrin {
namespace {

/// Small enough to stay in the processor's cache between reading and searching.
constexpr size_t WindowSize = 256 << 10;
/// A zero byte this near the start makes a file binary.
constexpr size_t BinaryProbeSize = 1024;
constexpr size_t MostBytesBeforeMatch = 256, LongestExcerpt = 1024;
constexpr char LineEnds[] = "\r\n";

using TDirectory = std::unique_ptr<DIR, int (*)(DIR*)>;

/// A link to a file counts as the file; a link to a directory, or one that leads nowhere, counts as neither.
enum class TKind { Directory, File, Other };

struct TListing {
    /// errno when the directory could not be read.
    int Error = 0;
    dev_t Device = 0;
    ino_t Inode = 0;
    /// Sorted by name, bytewise.
    std::vector<std::pair<std::string, TKind>> Entries;
};

TListing List(const std::string& directory) {
    TListing result;
    TDirectory listing(opendir(directory.c_str()), closedir);
    struct stat status{};
    if (!listing || fstat(dirfd(listing.get()), &status) != 0) {
        result.Error = errno;
        return result;
    }
    result.Device = status.st_dev;
    result.Inode = status.st_ino;
    std::vector<std::pair<std::string, TKind>> entries;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN && fstatat(dirfd(listing.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            type = IFTODT(status.st_mode);
        if (type == DT_LNK)
            type = fstatat(dirfd(listing.get()), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode)
                       ? DT_REG
                       : DT_UNKNOWN;
        entries.emplace_back(name, type == DT_DIR ? TKind::Directory : type == DT_REG ? TKind::File : TKind::Other);
    }
    // A folder's names differ, so the names alone decide. Sorting their places moves no text, which counts in a
    // tree of ten thousand files.
    std::vector<uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, [&](uint32_t a, uint32_t b) {
        return std::strcmp(entries[a].first.c_str(), entries[b].first.c_str()) < 0;
    });
    result.Entries.reserve(entries.size());
    for (const uint32_t index : order)
        result.Entries.push_back(std::move(entries[index]));
    return result;
}

bool Entered(std::string_view name, TKind kind) {
    return kind == TKind::Directory && !name.starts_with('.');
}

/// Listings held for the walk, beyond which the helpers wait for it.
constexpr size_t MostListingsAhead = 4096;

}  // namespace

struct TListingsAhead::TState {
    enum class TPhase { Asked, Listing, Done };
    struct TEntry {
        TPhase Phase = TPhase::Asked;
        /// The walk waits for it.
        bool Awaited = false;
        TListing Listing;
    };

    /// Of the walk: when it enters subdirectories, they are listed ahead.
    void Start(bool recurse) {
        std::scoped_lock lock(Lock);
        Recurse = recurse;
    }

    /// Forgets what the walk has not taken; a helper that is listing keeps its entry.
    void Stop() {
        std::scoped_lock lock(Lock);
        Stack.clear();
        std::erase_if(Entries, [](const auto& entry) { return entry.second.Phase != TPhase::Listing; });
        Expanded.clear();
        Held = 0;
        Recurse = false;
        UpdateWork();
    }

    /// Of the walk, which takes the directories in this order.
    void Ask(const TStrings& directories) {
        std::unique_lock lock(Lock);
        for (const std::string& directory : directories | std::views::reverse)
            Push(directory);
        UpdateWork();
        lock.unlock();
        WorkArrived();
    }

    /// A helper's.
    bool ListOne() {
        std::unique_lock lock(Lock);
        while (!Stack.empty() && Held < MostListingsAhead) {
            const std::string directory = std::move(Stack.back());
            Stack.pop_back();
            // The walk may have listed it itself.
            const auto found = Entries.find(directory);
            if (found == Entries.end() || found->second.Phase != TPhase::Asked)
                continue;
            // Other entries come and go while it is listed, but it stays where it is.
            TEntry& entry = found->second;
            entry.Phase = TPhase::Listing;
            UpdateWork();
            lock.unlock();
            TListing listing = List(directory);
            lock.lock();
            entry.Listing = std::move(listing);
            entry.Phase = TPhase::Done;
            ++Held;
            const bool asked = AskBelow(directory, entry.Listing);
            const bool awaited = entry.Awaited;
            lock.unlock();
            if (awaited)
                Listed.notify_all();
            if (asked)
                WorkArrived();
            return true;
        }
        UpdateWork();
        return false;
    }

    /// Of the walk: lists it here unless a helper has begun.
    TListing Take(const std::string& directory) {
        std::unique_lock lock(Lock);
        const auto found = Entries.find(directory);
        if (found == Entries.end() || found->second.Phase == TPhase::Asked) {
            // Its place on the stack is passed over by the helpers.
            if (found != Entries.end())
                Entries.erase(found);
            lock.unlock();
            TListing listing = List(directory);
            lock.lock();
            if (AskBelow(directory, listing)) {
                lock.unlock();
                WorkArrived();
            }
            return listing;
        }
        TEntry& entry = found->second;
        entry.Awaited = true;
        Listed.wait(lock, [&] { return entry.Phase == TPhase::Done; });
        TListing listing = std::move(entry.Listing);
        Entries.erase(directory);
        const bool wasFull = Held-- == MostListingsAhead;
        UpdateWork();
        if (wasFull && WorkPending) {
            lock.unlock();
            WorkArrived();
        }
        return listing;
    }

    std::function<void()> WorkArrived;
    std::atomic<bool> WorkPending = false;

private:
    void Push(const std::string& directory) {
        if (Entries.try_emplace(directory).second)
            Stack.push_back(directory);
    }

    /// The subdirectories that the walk will enter, each directory's once.
    bool AskBelow(const std::string& directory, const TListing& listing) {
        if (!Recurse || listing.Error != 0 || !Expanded.insert({listing.Device, listing.Inode}).second)
            return false;
        const std::string prefix = IncludeTrailingPathDelimiter(directory);
        const size_t before = Stack.size();
        for (const auto& [name, kind] : listing.Entries | std::views::reverse)
            if (Entered(name, kind))
                Push(prefix + name);
        UpdateWork();
        return Stack.size() > before;
    }

    void UpdateWork() { WorkPending = !Stack.empty() && Held < MostListingsAhead; }

    std::mutex Lock;
    std::condition_variable Listed;
    /// The next to list on top.
    std::vector<std::string> Stack;
    std::unordered_map<std::string, TEntry> Entries;
    /// The directories whose subdirectories have been asked for.
    std::set<std::pair<dev_t, ino_t>> Expanded;
    /// Listed and not yet taken.
    size_t Held = 0;
    bool Recurse = false;
};

TListingsAhead::TListingsAhead(std::function<void()> workArrived) : FState(std::make_unique<TState>()) {
    FState->WorkArrived = std::move(workArrived);
}

TListingsAhead::~TListingsAhead() = default;

bool TListingsAhead::HasWork() const {
    return FState->WorkPending;
}

bool TListingsAhead::ListOne() {
    return FState->ListOne();
}

namespace {

class TDirectoryWalk {
public:
    /// A directory that was named is entered even through a link.
    void Walk(const std::string& directory) {
        const TListing listing = Ahead ? Ahead->Take(directory) : List(directory);
        if (listing.Error != 0)
            return Fail(
                EOSError(Format("Cannot read folder \"%s\"", ExcludeTrailingPathDelimiter(directory)), listing.Error)
                    .Message());
        if (!Seen.insert({listing.Device, listing.Inode}).second)
            return;
        const std::string prefix = IncludeTrailingPathDelimiter(directory);
        for (const auto& [name, kind] : listing.Entries) {
            if (!GoOn())
                return;
            if (Recurse && Entered(name, kind))
                Walk(prefix + name);
            else if (kind == TKind::File && Wanted(name))
                Visit(prefix + name);
        }
    }

    const TStrings& Masks;
    bool Recurse;
    const TGoOn& GoOn;
    const std::function<void(const std::string&)>& Visit;
    const std::function<void(const std::string&)>& Fail;
    TListingsAhead::TState* Ahead;
    std::set<std::pair<dev_t, ino_t>> Seen;

private:
    bool Wanted(std::string_view name) const {
        return std::ranges::any_of(Masks, [name](const std::string& mask) { return MatchesMask(name, mask); });
    }
};

/// A file that is read once from start to end. Its size when it was opened tells where its end is, so that a small
/// file takes one read; a file that the system reports no size for, as under /proc, is read until nothing comes.
class TSearchedFile : public TStream {
public:
    explicit TSearchedFile(const std::string& fileName)
        : FFileName(fileName), FHandle(open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (FHandle < 0)
            Fail("open");
        struct stat status{};
        if (fstat(FHandle, &status) != 0 || !S_ISREG(status.st_mode)) {
            const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            close(FHandle);
            Fail("open", error);
        }
        FSize = status.st_size;
    }
    ~TSearchedFile() override { close(FHandle); }

    size_t Read(void* buffer, size_t count) override {
        size_t done = 0;
        while (done < count && (FSize == 0 || FPosition < FSize)) {
            const ssize_t got = TEMP_FAILURE_RETRY(read(FHandle, static_cast<char*>(buffer) + done, count - done));
            if (got < 0)
                Fail("read");
            if (got == 0)
                break;
            done += got;
            FPosition += got;
        }
        return done;
    }
    void Write(std::string_view) override { Fail("write", EBADF); }
    int64_t Position() const override { return FPosition; }
    void Seek(int64_t) override { Fail("seek in", ESPIPE); }
    int64_t Size() const override { return FSize; }

private:
    [[noreturn]] void Fail(std::string_view verb, int error = errno) const {
        throw EOSError(Format("Cannot %s file \"%s\"", verb, FFileName), error);
    }

    const std::string& FFileName;
    int FHandle;
    int64_t FSize = 0, FPosition = 0;
};

/// Passes over a group in brackets, parentheses or braces, whatever it holds.
void SkipGroup(std::string_view& rest) {
    const char opener = rest.front();
    rest.remove_prefix(1);
    if (opener == '[') {
        const size_t close = rest.find(']', rest.starts_with("^]") ? 2 : rest.starts_with(']') ? 1 : 0);
        rest.remove_prefix(close == rest.npos ? rest.size() : close + 1);
        return;
    }
    for (int depth = 1; depth > 0 && !rest.empty();) {
        const char c = rest.front();
        if (c == '[') {
            SkipGroup(rest);
            continue;
        }
        depth += (c == '(' || c == '{') - (c == ')' || c == '}');
        rest.remove_prefix(c == '\\' ? std::min<size_t>(2, rest.size()) : 1);
    }
}

/// The longest run of characters that every match of an expression holds; empty when there is none to be sure of.
std::string RequiredLiteral(std::string_view expression) {
    std::string best, run;
    const auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    for (std::string_view rest = expression; !rest.empty();) {
        const char c = rest.front();
        if (c == '|')
            return {};
        if (c == '(' || c == '{' || c == '[') {
            endRun();
            SkipGroup(rest);
            continue;
        }
        if (std::string_view(".^$*+?").find(c) != std::string_view::npos ||
            (c == '\\' && (rest.size() < 2 || std::string_view("<>dwstnrx").find(rest[1]) != std::string_view::npos))) {
            endRun();
            const bool byCode = rest.starts_with("\\x");
            rest.remove_prefix(c == '\\' ? std::min<size_t>(2, rest.size()) : 1);
            // A character by its code: its digits are no literal.
            if (byCode && rest.size() >= 2 && IsHexDigit(rest[0]) && IsHexDigit(rest[1]))
                rest.remove_prefix(2);
            continue;
        }
        if (c == '\\')
            rest.remove_prefix(1);
        const size_t length = DecodeUtf8(rest, 0).Length;
        const std::string_view literal = rest.substr(0, length);
        rest.remove_prefix(length);
        if (rest.starts_with('*') || rest.starts_with('?')) {
            endRun();
            continue;
        }
        run += literal;
        if (rest.starts_with('+'))
            endRun();
    }
    endRun();
    return best;
}

/// A part of the pattern that a line must hold to match, and that can be looked for over many lines at once, whatever
/// their encoding.
std::optional<TLinePrefilter> Prefilter(std::string_view pattern, TEdSearchFlags flags) {
    const std::string literal = flags.Has(sfRegExp) ? RequiredLiteral(pattern) : std::string(pattern);
    if (literal.empty() || !IsAscii(literal) || literal.find_first_of(LineEnds) != literal.npos)
        return std::nullopt;
    return TLinePrefilter(literal, flags);
}

/// How often a byte comes in Pascal sources, as counted over fpc's own: the earlier in this list, the more often;
/// those not in it seldom.
constexpr std::string_view CommonBytes =
    " etnraoi\ns,;0l:dcybuT_p-1ASE$fgI2mRC()PhN*DOLF=/3.M'x9vBU4G}{wk6V8W5H7X\tYKj[]z+J";

size_t Commonness(char c) {
    const size_t rank = CommonBytes.find(c);
    return rank == CommonBytes.npos ? 0 : CommonBytes.size() - rank;
}

char OtherCase(char c) {
    return IsAsciiLetter(c) ? static_cast<char>(c ^ 0x20) : c;
}

/// Whether the processor has the wider vectors that the functions built for them use, and the system keeps them
/// across a switch of threads. Asked at the first search: the compiler's own check brings in a constructor that asks
/// the processor for every feature it knows as the library loads, before main, and on a virtual machine each of its
/// 13 questions leaves the guest (4 us each).
bool HasWideVectors() {
#if defined(__x86_64__)
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_OSXSAVE) || !(ecx & bit_AVX))
            return false;
        unsigned low = 0, high = 0;
        asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        constexpr unsigned VectorStates = 0b110;  // The 128-bit and the 256-bit registers.
        if ((low & VectorStates) != VectorStates)
            return false;
        return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2);
    }();
    return has;
#else
    return false;
#endif
}

/// This sees nearly every byte that is searched, so it takes many at a time.
[[gnu::always_inline]] inline int CountLineEndsIn(std::string_view text) {
    using TLanes [[gnu::vector_size(64), gnu::aligned(1), gnu::may_alias]] = signed char;
    constexpr ptrdiff_t Width = sizeof(TLanes), MostRounds = 127;
    const char* at = text.data();
    const char* const end = at + text.size();
    int count = 0;
    while (end - at > Width) {
        TLanes counts{};
        for (int round = 0; round < MostRounds && end - at > Width; ++round, at += Width) {
            const TLanes here = *reinterpret_cast<const TLanes*>(at), next = *reinterpret_cast<const TLanes*>(at + 1);
            counts -= (here == '\n') | ((here == '\r') & (next != '\n'));  // True is -1.
        }
        for (int lane = 0; lane < Width; ++lane)
            count += counts[lane];
    }
    for (; at < end; ++at)
        count += *at == '\n' || (*at == '\r' && (at + 1 == end || at[1] != '\n'));
    return count;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] int CountLineEndsWide(std::string_view text) {
    return CountLineEndsIn(text);
}
#endif

int CountLineEnds(std::string_view text) {
#if defined(__x86_64__)
    if (HasWideVectors())
        return CountLineEndsWide(text);
#endif
    return CountLineEndsIn(text);
}

/// Just after the last line end at or before `offset`, or 0. A byte at a time: the library's search for any of a
/// set of bytes asks for each byte whether it is in the set, which cost more than the search for the match itself.
size_t AfterLineEndBefore(std::string_view text, size_t offset) {
    for (size_t at = offset < text.size() ? offset + 1 : text.size(); at > 0; --at)
        if (text[at - 1] == '\n' || text[at - 1] == '\r')
            return at;
    return 0;
}

size_t CharStartAt(std::string_view text, size_t offset) {
    while (offset > 0 && offset < text.size() && IsUtf8Continuation(text[offset]))
        --offset;
    return offset;
}

TMatchInfo Describe(std::string_view line, int lineNumber, const TRegexMatch& match) {
    const bool whole = line.size() <= LongestExcerpt;
    const size_t first = whole ? 0 : CharStartAt(line, match.Start - std::min(match.Start, MostBytesBeforeMatch));
    return {.MatchText = std::string(line.substr(first, CharStartAt(line, first + LongestExcerpt) - first)),
            .LineNumber = lineNumber,
            .NavigateColumnNumber = static_cast<int>(match.Start) + 1,
            .PaintColumnNumber = static_cast<int>(match.Start - first) + 1,
            .MatchLength = static_cast<int>(match.End - match.Start)};
}

}  // namespace

TLinePrefilter::TLinePrefilter(std::string_view literal, TEdSearchFlags flags) : FCompared(flags.Has(sfCase)) {
    // Without case, a "k" or an "s" can also be a letter beyond ASCII, of another length; any other ASCII letter
    // cannot. Of such a literal the longest part without them is looked for: it lies on the line of the whole.
    if (!FCompared)
        for (size_t start = 0; start < literal.size();) {
            const size_t end = std::min(literal.find_first_of("kKsS", start), literal.size());
            if (end - start > FLiteral.size())
                FLiteral = literal.substr(start, end - start);
            start = end + 1;
        }
    else
        FLiteral = literal;
    if (FLiteral.empty()) {
        FPattern.emplace(literal, TEdSearchFlags());
        return;
    }
    literal = FLiteral;
    if (!FCompared)
        std::ranges::transform(FLiteral, FLiteral.begin(), AsciiLower);
    const auto commonness = [&](size_t index) {
        return Commonness(literal[index]) * (FCompared || !IsAsciiLetter(literal[index]) ? 1 : 2);
    };
    std::vector<size_t> order(literal.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, commonness);
    FRare[0] = order[0];
    FRare[1] = order[std::min<size_t>(1, order.size() - 1)];
    for (int which = 0; which < 2; ++which) {
        const char c = literal[FRare[which]];
        FRareCases[which][0] = c;
        FRareCases[which][1] = FCompared ? c : OtherCase(c);
    }
}

size_t TLinePrefilter::Find(std::string_view text) const {
    if (FPattern) {
        const std::optional<TRegexMatch> match = FPattern->Find(text);
        return match ? match->Start : text.npos;
    }
    return FindPair(text);
}

bool TLinePrefilter::Matches(const char* at) const {
    if (FCompared)
        return std::memcmp(at, FLiteral.data(), FLiteral.size()) == 0;
    for (size_t index = 0; index < FLiteral.size(); ++index)
        if (AsciiLower(at[index]) != FLiteral[index])
            return false;
    return true;
}

namespace {

/// Where a literal could start: a place holds both of its bytes, in either case where `BothCases`, where the literal
/// has them. Gives the first place that `matches` takes.
template <bool BothCases, class TMatches>
[[gnu::always_inline]] inline size_t FindPairIn(std::string_view text, size_t length, const size_t (&offsets)[2],
                                                const char (&cases)[2][2], const TMatches& matches) {
    using TBytes [[gnu::vector_size(32), gnu::aligned(1), gnu::may_alias]] = char;
    using TWords [[gnu::vector_size(32)]] = uint64_t;
    constexpr size_t Width = sizeof(TBytes), WordBytes = sizeof(uint64_t);
    const size_t farther = std::max(offsets[0], offsets[1]);
    if (text.size() < length)
        return text.npos;
    const char* const data = text.data();
    const size_t blocksEnd = text.size() >= farther + Width ? text.size() - farther - Width + 1 : 0;
    size_t start = 0;
    while (start < blocksEnd) {
        // Nothing is called in here, so that what is compared stays in the processor's registers: a call costs them.
        TWords both{};
        for (; start < blocksEnd; start += Width) {
            const TBytes first = *reinterpret_cast<const TBytes*>(data + start + offsets[0]),
                         second = *reinterpret_cast<const TBytes*>(data + start + offsets[1]);
            if constexpr (BothCases)
                both = reinterpret_cast<TWords>(((first == cases[0][0]) | (first == cases[0][1])) &
                                                ((second == cases[1][0]) | (second == cases[1][1])));
            else
                both = reinterpret_cast<TWords>((first == cases[0][0]) & (second == cases[1][0]));
            if ((both[0] | both[1] | both[2] | both[3]) != 0)
                break;
        }
        if (start >= blocksEnd)
            break;
        for (size_t word = 0; word < Width / WordBytes; ++word)
            for (uint64_t lanes = both[word]; lanes != 0;) {
                // A lane that holds both is all ones.
                const int bit = std::countr_zero(lanes) & ~7;
                lanes &= ~(uint64_t{0xFF} << bit);
                const size_t place = start + word * WordBytes + bit / 8;
                if (place + length <= text.size() && matches(data + place))
                    return place;
            }
        start += Width;
    }
    for (; start + length <= text.size(); ++start)
        if (matches(data + start))
            return start;
    return text.npos;
}

#if defined(__x86_64__)
template <bool BothCases, class TMatches>
[[gnu::target("avx2")]] size_t FindPairWide(std::string_view text, size_t length, const size_t (&offsets)[2],
                                            const char (&cases)[2][2], const TMatches& matches) {
    return FindPairIn<BothCases>(text, length, offsets, cases, matches);
}
#endif

template <bool BothCases, class TMatches>
size_t FindPairAnyWidth(std::string_view text, size_t length, const size_t (&offsets)[2], const char (&cases)[2][2],
                        const TMatches& matches) {
#if defined(__x86_64__)
    if (HasWideVectors())
        return FindPairWide<BothCases>(text, length, offsets, cases, matches);
#endif
    return FindPairIn<BothCases>(text, length, offsets, cases, matches);
}

}  // namespace

size_t TLinePrefilter::FindPair(std::string_view text) const {
    const auto matches = [this](const char* at) { return Matches(at); };
    return FCompared ? FindPairAnyWidth<false>(text, FLiteral.size(), FRare, FRareCases, matches)
                     : FindPairAnyWidth<true>(text, FLiteral.size(), FRare, FRareCases, matches);
}

void ScanDirectories(const TStrings& directories, const TStrings& masks, bool recurse, const TGoOn& goOn,
                     const std::function<void(const std::string&)>& visit,
                     const std::function<void(const std::string&)>& fail, TListingsAhead* ahead) {
    TListingsAhead::TState* const state = ahead ? ahead->FState.get() : nullptr;
    TDirectoryWalk walk{masks, recurse, goOn, visit, fail, state};
    if (state) {
        state->Start(recurse);
        state->Ask(directories);
    }
    TFinally forget([&] {
        if (state)
            state->Stop();
    });
    for (const std::string& directory : directories)
        walk.Walk(directory);
}

TFileScanner::TFileScanner(std::string_view pattern, TEdSearchFlags flags, TGoOn goOn, TReport report)
    : FPattern(pattern, flags),
      FPrefilter(Prefilter(pattern, flags)),
      FGoOn(std::move(goOn)),
      FReport(std::move(report)) {
    CheckPattern();
}

void TFileScanner::CheckPattern() const {
    if (FPattern.Error() != SearchOk)
        throw EEditorError(ExplainSearchError(FPattern.Error()));
}

void TFileScanner::SearchFile(const std::string& fileName) {
    std::optional<TSearchedFile> file(std::in_place, fileName);
    if (!FBuffer)
        GrowBuffer(WindowSize, 0);
    const std::string_view head(FBuffer.get(), file->Read(FBuffer.get(), FBufferSize));
    const auto wholeFile = [&] { return std::string(head) + file->ReadToEnd(); };
    const std::optional<TEncoding> encoding = DetectPreamble(head);
    if (IsFormFile(fileName) && TestStreamFormat(head) == TStreamOriginalFormat::Binary)
        SearchText(ObjectResourceToText(wholeFile()));
    else if (encoding && encoding != TEncoding::Utf8)
        SearchText(DecodeText(wholeFile()));
    else if (head.substr(0, BinaryProbeSize).find('\0') == head.npos)
        SearchStream(*file, head.size(), encoding ? Preamble(*encoding).size() : 0);
}

void TFileScanner::SearchText(std::string_view text) {
    FCurrentLine = 1;
    SearchLines(text, true);
}

/// The buffer holds the file's first `filled` bytes, of which the text begins at `start`.
void TFileScanner::SearchStream(TStream& stream, size_t filled, size_t start) {
    FCurrentLine = 1;
    while (FGoOn()) {
        const std::string_view window(FBuffer.get() + start, filled - start);
        if (filled < FBufferSize)
            return SearchLines(window, true);

        // A CR at the very end may be half of a line end.
        const size_t whole = AfterLineEndBefore(window, window.size() - 1 - window.ends_with('\r'));
        const size_t rest = window.size() - whole;
        SearchLines(window.substr(0, whole), false);
        std::memmove(FBuffer.get(), window.data() + whole, rest);
        if (rest > FBufferSize / 2)
            GrowBuffer(2 * FBufferSize, rest);
        start = 0;
        filled = rest + stream.Read(FBuffer.get() + rest, FBufferSize - rest);
    }
}

void TFileScanner::GrowBuffer(size_t size, size_t kept) {
    // Not cleared: every byte looked at has been read into it first.
    auto grown = std::make_unique_for_overwrite<char[]>(size);
    if (kept > 0)
        std::memcpy(grown.get(), FBuffer.get(), kept);
    FBuffer = std::move(grown);
    FBufferSize = size;
}

void TFileScanner::SearchLines(std::string_view lines, bool last) {
    while (!lines.empty() && FGoOn()) {
        if (FPrefilter) {
            const size_t next = FPrefilter->Find(lines);
            // Most files hold no match at all: past the last one, no line needs its number.
            if (next == lines.npos && last)
                break;
            const size_t skipped = next != lines.npos ? AfterLineEndBefore(lines, next) : lines.size();
            FCurrentLine += CountLineEnds(lines.substr(0, skipped));
            lines.remove_prefix(skipped);
            if (next == lines.npos)
                break;
        }
        const size_t length =
            std::ranges::find_if(lines, [](char c) { return c == '\r' || c == '\n'; }) - lines.begin();
        SearchLine(lines.substr(0, length));
        lines.remove_prefix(std::min(length + (lines.substr(length).starts_with(CRLF) ? 2 : 1), lines.size()));
        ++FCurrentLine;
    }
    CheckPattern();
}

void TFileScanner::SearchLine(std::string_view line) {
    std::string converted;
    if (!IsValidUtf8(line))
        line = converted = Decode(line, TEncoding::Ansi);
    for (size_t from = 0; const std::optional<TRegexMatch> match = FPattern.Find(line, from);) {
        // An empty match, as of "^$", counts only where the line has no other before it.
        const bool empty = match->Start == match->End;
        if (!empty || from == 0)
            FReport(Describe(line, FCurrentLine, *match));
        if (match->End == line.size() || !FGoOn())
            break;
        from = match->End + (empty ? DecodeUtf8(line, match->End).Length : 0);
    }
    CheckPattern();
}

}  // namespace tavrin
