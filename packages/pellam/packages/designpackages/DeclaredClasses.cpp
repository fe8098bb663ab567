// Which classes the Pascal units of a package group declare, as the cache asks for each class that no library
// describes.
#include "pellam/packages/designpackages/DeclaredClasses.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <mutex>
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
    for (char& c : bytes)
        c = AsciiLowerChar(c);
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
    return std::ranges::any_of(spelt, IsAsciiLower) || std::ranges::none_of(spelt, IsAsciiLetter);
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

/// Which bytes of a unit are an identifier's characters, one bit for each, 64 to a word: the scans go from run to run
/// of them rather than byte by byte. The bits past the end are clear.
class TIdentifierBits {
public:
    explicit TIdentifierBits(std::string_view bytes) : FSize(bytes.size()), FWords(bytes.size() / 64 + 1, 0) {
        size_t at = 0;
#ifdef __SSE2__
        // Sixteen bytes at a time: a letter in either case, a digit or "_". Bytes above 127 compare as negative.
        const __m128i caseBit = _mm_set1_epi8(0x20), beforeA = _mm_set1_epi8('a' - 1), afterZ = _mm_set1_epi8('z' + 1),
                      before0 = _mm_set1_epi8('0' - 1), after9 = _mm_set1_epi8('9' + 1),
                      underscore = _mm_set1_epi8('_');
        for (; at + 16 <= bytes.size(); at += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
            const __m128i lower = _mm_or_si128(c, caseBit);
            const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, beforeA), _mm_cmpgt_epi8(afterZ, lower));
            const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, before0), _mm_cmpgt_epi8(after9, c));
            const __m128i ident = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(c, underscore));
            FWords[at / 64] |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(ident))) << (at % 64);
        }
#endif
        for (; at < bytes.size(); ++at)
            if (IsIdentByte(bytes[at]))
                FWords[at / 64] |= uint64_t{1} << (at % 64);
    }

    /// The first byte at or after `from` that is an identifier's (`ident`) or is not, or the end.
    size_t Next(size_t from, bool ident) const {
        if (from >= FSize)
            return FSize;
        size_t word = from / 64;
        uint64_t bits = (ident ? FWords[word] : ~FWords[word]) & (~uint64_t{0} << (from % 64));
        while (bits == 0) {
            if (++word == FWords.size())
                return FSize;
            bits = ident ? FWords[word] : ~FWords[word];
        }
        return std::min(FSize, word * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }

private:
    size_t FSize;
    std::vector<uint64_t> FWords;
};

std::shared_ptr<const TUnitDeclarations> SourceDeclarations(std::string lowerSource) {
    auto unit = std::make_shared<TUnitDeclarations>();
    const std::string_view source = lowerSource;
    const TIdentifierBits identifiers(source);
    for (size_t at = identifiers.Next(0, true); at < source.size();) {
        const size_t end = identifiers.Next(at + 1, false);
        if (ClassFollows(source, end))
            unit->Names.emplace(source.substr(at, end - at));
        at = identifiers.Next(end, true);
    }
    unit->Text = std::move(lowerSource);
    return unit;
}

/// A byte that is an identifier's character, taken as a length, is at least this: only a run of identifier
/// characters longer than it can hold a name that begins inside it.
constexpr size_t ShortestLengthInARun = '0';

std::shared_ptr<const TUnitDeclarations> CompiledDeclarations(std::string compiled) {
    auto unit = std::make_shared<TUnitDeclarations>();
    unit->Compiled = true;
    const std::string_view bytes = compiled;
    // A name of the unit is a run of identifier characters, or the start of one, after a byte of its length.
    const auto take = [&](size_t at, size_t runEnd) {
        const size_t length = static_cast<unsigned char>(bytes[at - 1]);
        if (length == 0 || at + length > runEnd)
            return;
        if (const std::string_view spelt = bytes.substr(at, length); SpeltAsDeclared(spelt))
            unit->Names.insert(AsciiLower(std::string(spelt)));
    };
    // The first byte has no length before it.
    const TIdentifierBits identifiers(bytes);
    for (size_t at = identifiers.Next(1, true); at < bytes.size();) {
        const size_t end = identifiers.Next(at + 1, false);
        take(at, end);
        for (size_t inside = at + 1; inside + ShortestLengthInARun <= end; ++inside)
            take(inside, end);
        at = identifiers.Next(end, true);
    }
    unit->Text = std::move(compiled);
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
        auto unit = compiled ? CompiledDeclarations(ReadFile(path)) : SourceDeclarations(AsciiLower(ReadFile(path)));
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

}  // namespace

void ReadDeclarationsAhead(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        for (const auto& file : ListDirectory(folder)) {
            const std::string extension = ExtractFileExt(file.Name);
            if (!file.IsRegular || IndexText(extension, {".pas", ".pp", ".ppu"}) < 0)
                continue;
            try {
                FileDeclarations().Of(JoinPath(folder, file.Name), SameText(extension, ".ppu"));
            } catch (const std::exception&) {
            }
        }
}

void TDeclaredClasses::AddFile(const std::string& path, bool compiled) {
    FFiles.emplace_back(path, compiled);
}

void TDeclaredClasses::AddSource(std::string lowerSource) {
    Add(SourceDeclarations(std::move(lowerSource)));
}

void TDeclaredClasses::AddCompiled(std::string compiled) {
    Add(CompiledDeclarations(std::move(compiled)));
}

void TDeclaredClasses::Add(std::shared_ptr<const TUnitDeclarations> unit) {
    // Its names stay in the unit, which is kept for the loads after: a load asks for a few classes, and copying
    // every unit's names into one set would cost more than looking in each.
    FUnits.push_back(std::move(unit));
}

bool TDeclaredClasses::Declares(std::string_view className) {
    const std::string name = AsciiLower(std::string(className));
    const auto declares = [&, identifier = IsIdentifier(name)](const TUnitDeclarations& unit) {
        if (identifier)
            return unit.Names.contains(name);
        return unit.Compiled ? CompiledDeclares(unit.Text, name) : SourceDeclares(unit.Text, name);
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
