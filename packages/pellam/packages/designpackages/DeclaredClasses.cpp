// Which classes the Pascal units of a package group declare, as the cache asks for each class that no library
// describes.
#include "pellam/packages/designpackages/DeclaredClasses.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"

namespace pellam {

namespace {

// The units are gone over byte by byte: these test ASCII alone, inline, where the C library's tests would be called
// for each byte and ask the locale.
constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr char AsciiLowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsIdentChar(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

/// IsIdentChar for every byte, looked up: the scans below ask it of every byte of a unit.
constexpr auto IdentBytes = [] {
    std::array<bool, 256> bytes{};
    for (size_t c = 0; c < bytes.size(); ++c)
        bytes[c] = IsIdentChar(static_cast<char>(c));
    return bytes;
}();

constexpr bool IsIdentByte(char c) {
    return IdentBytes[static_cast<unsigned char>(c)];
}

bool IsIdentifier(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, IsIdentChar);
}

/// The blanks of the C locale: space, tab, and the line and page ends.
constexpr bool IsSourceBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Bytes in lower case, the letters of ASCII only: a compiled unit is no text, and a Pascal identifier is ASCII.
std::string AsciiLower(std::string bytes) {
    char* c = bytes.data();
    char* const end = c + bytes.size();
#ifdef __SSE2__
    // Sixteen bytes at a time; bytes above 127 compare as negative, and are no capitals.
    const __m128i beforeA = _mm_set1_epi8('A' - 1), afterZ = _mm_set1_epi8('Z' + 1), caseBit = _mm_set1_epi8(0x20);
    for (; end - c >= 16; c += 16) {
        const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(bytes16, beforeA), _mm_cmpgt_epi8(afterZ, bytes16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c), _mm_or_si128(bytes16, _mm_and_si128(capital, caseBit)));
    }
#endif
    for (; c != end; ++c)
        *c = AsciiLowerChar(*c);
    return bytes;
}

/// Whether what follows a name at `next` makes it a class's declaration: blanks, "=", blanks and the word "class".
bool ClassFollows(std::string_view source, size_t next) {
    const auto skipBlanks = [&] {
        while (next < source.size() && IsSourceBlank(source[next]))
            ++next;
    };
    skipBlanks();
    if (next >= source.size() || source[next] != '=')
        return false;
    ++next;
    skipBlanks();
    return source.substr(next, 5) == "class" && (next + 5 >= source.size() || !IsIdentByte(source[next + 5]));
}

/// Whether a name spelt so in a compiled unit is one that the unit declares rather than one it refers to.
bool SpeltAsDeclared(std::string_view spelt) {
    bool letter = false;
    for (const char c : spelt) {
        if (IsAsciiLower(c))
            return true;
        letter = letter || IsAsciiLetter(c);
    }
    return !letter;
}

bool SameAsciiText(std::string_view spelt, std::string_view lowerName) {
    return spelt.size() == lowerName.size() &&
           std::ranges::equal(spelt, lowerName, [](char a, char b) { return AsciiLowerChar(a) == b; });
}

/// Whether the lower-case source declares the lower-case name, which need not be an identifier.
bool SourceDeclares(std::string_view source, std::string_view name) {
    for (size_t at = source.find(name); at != std::string_view::npos; at = source.find(name, at + 1))
        if ((at == 0 || !IsIdentByte(source[at - 1])) && ClassFollows(source, at + name.size()))
            return true;
    return false;
}

/// Whether the compiled unit declares the lower-case name, which need not be an identifier: the name's length, then
/// the name in any case.
bool CompiledDeclares(std::string_view compiled, std::string_view name) {
    if (name.empty() || name.size() > 255 || compiled.size() < name.size() + 1)
        return false;
    const char length = static_cast<char>(name.size());
    const size_t last = compiled.size() - name.size() - 1;
    for (size_t at = compiled.find(length); at <= last; at = compiled.find(length, at + 1)) {
        const std::string_view spelt = compiled.substr(at + 1, name.size());
        if (SameAsciiText(spelt, name) && SpeltAsDeclared(spelt))
            return true;
    }
    return false;
}

/// A byte that is an identifier's character, taken as a length, is at least this: only a run of at least as many
/// identifier characters can hold a name whose length is such a byte.
constexpr size_t ShortestLengthInARun = '0';

/// The hash of a name's spelling in lower case: the case bit of every byte set, which leaves digits as they are and
/// tells the characters of an identifier apart still. Eight bytes at a time.
uint64_t FoldedHash(const char* name, size_t length) {
    constexpr uint64_t caseBits = 0x2020202020202020;
    const auto mix = [](uint64_t h) {
        h ^= h >> 31;
        h *= 0xbf58476d1ce4e5b9;
        return h ^ (h >> 29);
    };
    uint64_t hash = length * 0x9e3779b97f4a7c15;
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, name + at, 8);
        hash = mix(hash ^ (word | caseBits));
    }
    if (const size_t rest = length - at) {
        uint64_t word = 0;
        std::memcpy(&word, name + at, rest);
        hash = mix(hash ^ (word | (caseBits >> (8 * (8 - rest)))));
    }
    return hash;
}

/// The names that a unit declares, by the hash of their spelling in lower case: a table of open addressing, at most
/// half full, built once the unit has been gone over, with each spelling once, in lower case, after its length, in a
/// text of its own. The unit's text is not needed after that: it is mostly what the unit declares for its compiler.
class TNameTable {
public:
    /// The name of `length` bytes at `at` of the unit's text.
    void Add(uint64_t hash, size_t at, size_t length) { FFound.push_back({hash, at, length}); }

    void Build(std::string_view text) {
        if (FFound.empty())
            return;
        size_t capacity = 16;
        while (capacity < 2 * FFound.size())
            capacity *= 2;
        FSlots.assign(capacity, {0, Empty});
        const size_t mask = capacity - 1;
        // Where no name stands.
        FSpellings.assign(1, '\0');
        for (const TFound& name : FFound) {
            const std::string_view spelt = text.substr(name.At, name.Length);
            const auto check = static_cast<uint32_t>(name.Hash >> 32);
            size_t slot = name.Hash & mask;
            bool known = false;
            for (; FSlots[slot].At != Empty && !known; slot = (slot + 1) & mask)
                known = FSlots[slot].Check == check && SameAsciiText(spelt, Spelling(FSlots[slot].At));
            if (known)
                continue;
            if (FSpellings.size() + spelt.size() + 5 > std::numeric_limits<uint32_t>::max())
                throw std::length_error("The unit declares too many names");
            FSlots[slot] = {check, static_cast<uint32_t>(FSpellings.size())};
            // A length of 255 or more is written as 255 and four bytes of it.
            const auto length = static_cast<uint32_t>(spelt.size());
            FSpellings.push_back(static_cast<char>(std::min<uint32_t>(length, 255)));
            if (length >= 255)
                FSpellings.append(reinterpret_cast<const char*>(&length), sizeof length);
            for (const char c : spelt)
                FSpellings.push_back(AsciiLowerChar(c));
        }
        FFound = {};
        FSpellings.shrink_to_fit();
    }

    /// Whether the unit declares the name, in lower case, whose FoldedHash is `hash`.
    bool Has(std::string_view name, uint64_t hash) const {
        if (FSlots.empty())
            return false;
        const auto check = static_cast<uint32_t>(hash >> 32);
        const size_t mask = FSlots.size() - 1;
        for (size_t slot = hash & mask; FSlots[slot].At != Empty; slot = (slot + 1) & mask)
            if (FSlots[slot].Check == check && Spelling(FSlots[slot].At) == name)
                return true;
        return false;
    }

private:
    static constexpr uint32_t Empty = 0;
    /// A name by the upper half of its hash, which the lower half's slot leaves to tell, and where its spelling is.
    struct TSlot {
        uint32_t Check;
        uint32_t At;
    };
    struct TFound {
        uint64_t Hash;
        size_t At, Length;
    };

    std::string_view Spelling(uint32_t at) const {
        const std::string_view spellings = FSpellings;
        uint32_t length = static_cast<unsigned char>(spellings[at++]);
        if (length == 255) {
            std::memcpy(&length, spellings.data() + at, sizeof length);
            at += sizeof length;
        }
        return spellings.substr(at, length);
    }

    std::vector<TFound> FFound;
    std::vector<TSlot> FSlots;
    std::string FSpellings;
};

/// Which bytes of a unit are an identifier's characters, and which are a length that a name can have with no
/// identifier's character before it (1 to 47), one bit for each byte, 64 to a word, and a word more past the end
/// whose bits are clear: the scan goes from one start of a name that these tell to the next rather than byte by byte.
struct TUnitBits {
    explicit TUnitBits(std::string_view bytes) : Ident(bytes.size() / 64 + 2, 0), ShortLength(Ident.size(), 0) {
        const char* data = bytes.data();
        const size_t size = bytes.size();
        uint64_t* ident = Ident.data();
        uint64_t* shortLength = ShortLength.data();
        size_t at = 0;
#ifdef __SSE2__
        // Sixty-four bytes at a time, sixteen to a comparison: a letter in either case, a digit or "_"; a short
        // length. Bytes above 127 compare as negative.
        const __m128i caseBit = _mm_set1_epi8(0x20), beforeA = _mm_set1_epi8('a' - 1), afterZ = _mm_set1_epi8('z' + 1),
                      before0 = _mm_set1_epi8('0' - 1), after9 = _mm_set1_epi8('9' + 1),
                      underscore = _mm_set1_epi8('_'), zero = _mm_setzero_si128(),
                      shortest = _mm_set1_epi8(static_cast<char>(ShortestLengthInARun));
        for (; at + 64 <= size; at += 64) {
            uint64_t identWord = 0, lengthWord = 0;
            for (int part = 0; part < 64; part += 16) {
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + part));
                const __m128i lower = _mm_or_si128(c, caseBit);
                const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, beforeA), _mm_cmpgt_epi8(afterZ, lower));
                const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, before0), _mm_cmpgt_epi8(after9, c));
                const __m128i isIdent = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(c, underscore));
                const __m128i isLength = _mm_and_si128(_mm_cmpgt_epi8(c, zero), _mm_cmpgt_epi8(shortest, c));
                identWord |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isIdent))) << part;
                lengthWord |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isLength))) << part;
            }
            ident[at / 64] = identWord;
            shortLength[at / 64] = lengthWord;
        }
#endif
        for (; at < size; ++at) {
            const uint64_t bit = uint64_t{1} << (at % 64);
            if (IsIdentByte(data[at]))
                ident[at / 64] |= bit;
            if (const auto c = static_cast<unsigned char>(data[at]); c >= 1 && c < ShortestLengthInARun)
                shortLength[at / 64] |= bit;
        }
    }

    std::vector<uint64_t> Ident, ShortLength;
};

/// Whether the bits from `at` on, `count` of them, are all set; there are that many.
bool AllSet(const uint64_t* words, size_t at, size_t count) {
    while (count > 0) {
        const size_t offset = at % 64, taken = std::min<size_t>(64 - offset, count);
        const uint64_t mask = (taken == 64 ? ~uint64_t{0} : (uint64_t{1} << taken) - 1) << offset;
        if ((words[at / 64] & mask) != mask)
            return false;
        at += taken;
        count -= taken;
    }
    return true;
}

}  // namespace

/// What one Pascal source or compiled unit declares, as it was gone over.
struct TUnitDeclarations {
    bool Compiled = false;
    /// The identifiers declared, by the hashes of their spellings in lower case.
    TNameTable Names;
    /// The file that the unit was read from; a unit given as its text keeps that instead.
    std::string Path;
    std::string Text;

    /// The unit as it was read, for a name that is no identifier: a compiled unit as it stands, a source with the
    /// letters of ASCII in lower case. A unit read from its file is read again, as such a name is seldom asked.
    std::string Whole() const {
        if (Path.empty())
            return Text;
        return Compiled ? ReadFile(Path) : AsciiLower(ReadFile(Path));
    }
};

namespace {

std::shared_ptr<TUnitDeclarations> SourceDeclarations(const std::string& lowerSource) {
    auto unit = std::make_shared<TUnitDeclarations>();
    const std::string_view source = lowerSource;
    // A declaration is a run of identifier characters, blanks, "=", blanks and "class": each "=" is looked at, and
    // the run before it.
    for (size_t equal = source.find('='); equal != std::string_view::npos; equal = source.find('=', equal + 1)) {
        size_t end = equal;
        while (end > 0 && IsSourceBlank(source[end - 1]))
            --end;
        if (end == 0 || !IsIdentByte(source[end - 1]) || !ClassFollows(source, end))
            continue;
        size_t start = end - 1;
        while (start > 0 && IsIdentByte(source[start - 1]))
            --start;
        unit->Names.Add(FoldedHash(source.data() + start, end - start), start, end - start);
    }
    unit->Names.Build(source);
    return unit;
}

std::shared_ptr<TUnitDeclarations> CompiledDeclarations(const std::string& compiled) {
    auto unit = std::make_shared<TUnitDeclarations>();
    unit->Compiled = true;
    // A name of the unit is a byte of its length and as many identifier characters, one of them a small letter or
    // none of them a letter. The first byte has no length before it.
    const char* bytes = compiled.data();
    const size_t size = compiled.size();
    const TUnitBits bits(compiled);
    const uint64_t* ident = bits.Ident.data();
    const uint64_t* shortLength = bits.ShortLength.data();
    const auto take = [&](size_t at, size_t length) {
        if (length <= size - at && AllSet(ident, at, length) && SpeltAsDeclared({bytes + at, length}))
            unit->Names.Add(FoldedHash(bytes + at, length), at, length);
    };
    for (size_t word = 0; word + 1 < bits.Ident.size(); ++word) {
        // A name of 1 to 47 bytes begins after its length, which is no identifier's character.
        const uint64_t lengthBefore = shortLength[word] << 1 | (word ? shortLength[word - 1] >> 63 : 0);
        for (uint64_t starts = ident[word] & lengthBefore; starts; starts &= starts - 1) {
            const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(starts));
            take(at, static_cast<unsigned char>(bytes[at - 1]));
        }
        // A longer one begins where 48 identifier characters follow: the bits of this word that 47 set bits follow,
        // in it or in the next one.
        if (!ident[word])
            continue;
        unsigned __int128 run = ident[word] | static_cast<unsigned __int128>(ident[word + 1]) << 64;
        for (const int shift : {1, 2, 4, 8, 16, 16})
            run &= run >> shift;
        for (uint64_t starts = static_cast<uint64_t>(run) & (word ? ~uint64_t{0} : ~uint64_t{1}); starts;
             starts &= starts - 1) {
            const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(starts));
            if (const size_t length = static_cast<unsigned char>(bytes[at - 1]); length >= ShortestLengthInARun)
                take(at, length);
        }
    }
    unit->Names.Build(compiled);
    return unit;
}

/// What the files gone over declared, by path, with the time and size each file had then: every design package's
/// load asks again for the folders of its group, which are mostly those of the loads before it.
class TFileDeclarations {
public:
    std::shared_ptr<const TUnitDeclarations> Of(const std::string& path, bool compiled) {
        const auto info = GetFileInfo(path);
        const TTimeStamp age = info ? info->Modified : NoTime;
        const int64_t size = info ? info->Size : -1;
        {
            std::lock_guard lock(FLock);
            if (const auto found = FFiles.find(path); found != FFiles.end() && age != NoTime &&
                                                      found->second.Age == age && found->second.Size == size &&
                                                      found->second.Unit->Compiled == compiled)
                return found->second.Unit;
        }
        // Only the names stay: the text goes once it has been gone over.
        std::shared_ptr<TUnitDeclarations> unit =
            compiled ? CompiledDeclarations(ReadFile(path)) : SourceDeclarations(AsciiLower(ReadFile(path)));
        unit->Path = path;
        std::lock_guard lock(FLock);
        if (age != NoTime)
            FFiles[path] = {age, size, unit};
        return unit;
    }

private:
    struct TEntry {
        TTimeStamp Age = NoTime;
        int64_t Size = -1;
        std::shared_ptr<const TUnitDeclarations> Unit;
    };
    std::mutex FLock;
    std::map<std::string, TEntry, std::less<>> FFiles;
};

TFileDeclarations& FileDeclarations() {
    static TFileDeclarations files;
    return files;
}

/// The unit files of each folder listed, with the folder's time then.
class TFolderListings {
public:
    std::vector<TUnitFile> Of(const std::string& folder) {
        const TTimeStamp age = FileAge(folder);
        {
            std::lock_guard lock(FLock);
            if (const auto found = FFolders.find(folder);
                found != FFolders.end() && age != NoTime && found->second.first == age)
                return found->second.second;
        }
        std::vector<TUnitFile> files;
        for (const auto& file : ListDirectory(folder)) {
            const std::string extension = ExtractFileExt(file.Name);
            if (file.IsRegular && IndexText(extension, {".pas", ".pp", ".ppu"}) >= 0)
                files.push_back({JoinPath(folder, file.Name), SameText(extension, ".ppu")});
        }
        // The time of a folder goes by the system's coarse clock: one changed a moment ago may change again and
        // keep its time, and is listed again next time.
        std::lock_guard lock(FLock);
        if (age != NoTime && Now() - age > NanosecondsPerSecond)
            FFolders[folder] = {age, files};
        else
            FFolders.erase(folder);
        return files;
    }

private:
    std::mutex FLock;
    std::map<std::string, std::pair<TTimeStamp, std::vector<TUnitFile>>, std::less<>> FFolders;
};

TFolderListings& FolderListings() {
    static TFolderListings folders;
    return folders;
}

struct TNotedFolders {
    std::mutex Lock;
    std::vector<std::string> Folders;
};

TNotedFolders& NotedFolders() {
    static TNotedFolders noted;
    return noted;
}

}  // namespace

void NoteDesignUnitFolder(const std::string& folder) {
    auto& noted = NotedFolders();
    std::lock_guard lock(noted.Lock);
    if (std::ranges::find(noted.Folders, folder) == noted.Folders.end())
        noted.Folders.push_back(folder);
}

std::vector<std::string> NotedDesignUnitFolders() {
    auto& noted = NotedFolders();
    std::lock_guard lock(noted.Lock);
    return noted.Folders;
}

std::vector<TUnitFile> UnitFilesIn(const std::string& folder) {
    return FolderListings().Of(folder);
}

void ReadDeclarationsAhead(const std::vector<std::string>& folders, const std::function<bool()>& stopped) {
    for (const std::string& folder : folders)
        for (const auto& [path, compiled] : UnitFilesIn(folder)) {
            if (stopped && stopped())
                return;
            try {
                FileDeclarations().Of(path, compiled);
            } catch (const std::exception&) {
            }
        }
}

void TDeclaredClasses::AddFile(const std::string& path, bool compiled) {
    FFiles.emplace_back(path, compiled);
}

void TDeclaredClasses::AddSource(std::string lowerSource) {
    auto unit = SourceDeclarations(lowerSource);
    unit->Text = std::move(lowerSource);
    Add(std::move(unit));
}

void TDeclaredClasses::AddCompiled(std::string compiled) {
    auto unit = CompiledDeclarations(compiled);
    unit->Text = std::move(compiled);
    Add(std::move(unit));
}

void TDeclaredClasses::Add(std::shared_ptr<const TUnitDeclarations> unit) {
    // Its names stay in the unit, which is kept for the loads after: a load asks for a few classes, and copying
    // every unit's names into one set would cost more than looking in each.
    FUnits.push_back(std::move(unit));
}

bool TDeclaredClasses::Declares(std::string_view className) {
    const std::string name = AsciiLower(std::string(className));
    const bool identifier = IsIdentifier(name);
    const auto declares = [&, hash = identifier ? FoldedHash(name.data(), name.size())
                                                : 0](const TUnitDeclarations& unit) {
        if (identifier)
            return unit.Names.Has(name, hash);
        std::string whole;
        // A file gone since declares nothing more.
        if (!Guarded([&] { whole = unit.Whole(); }))
            return false;
        return unit.Compiled ? CompiledDeclares(whole, name) : SourceDeclares(whole, name);
    };
    if (std::ranges::any_of(FUnits, [&](const auto& unit) { return declares(*unit); }))
        return true;
    // The files are gone over in their order until one declares it: a class of the group is mostly found before
    // the last, and only one that none declares has them all read.
    while (FFilesRead < FFiles.size()) {
        const auto& [path, compiled] = FFiles[FFilesRead++];
        std::shared_ptr<const TUnitDeclarations> unit;
        if (!Guarded([&] { unit = FileDeclarations().Of(path, compiled); }))
            continue;
        Add(unit);
        if (declares(*unit))
            return true;
    }
    return false;
}

void TDeclaredClasses::Clear() {
    FUnits.clear();
    FFiles.clear();
    FFilesRead = 0;
}

}  // namespace pellam
