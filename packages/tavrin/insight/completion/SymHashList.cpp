#include "tavrin/insight/completion/SymHashList.h"

#include <bit>
#include <cstring>

#include "base/Text.h"

namespace tavrin {
namespace {

bool HasHighBytes(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return true;
    return false;
}

bool IdentEquals(const char* a, const char* b) {
    if (a == b)
        return true;
    if (HasHighBytes(a) || HasHighBytes(b))
        return std::strcmp(a, b) == 0 || SameText(a, b);
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    return *a == *b;
}

bool IdentEqualsSensitive(const char* a, const char* b) {
    return a == b || std::strcmp(a, b) == 0;
}

}  // namespace

TSymHashList::TSymHashList(bool sensitive) : FSensitive(sensitive), FSymHashTable(InitialBuckets, nullptr) {}

TSymHashList::~TSymHashList() = default;

int32_t TSymHashList::Hash(const char* s) {
    uint32_t h = 0;
    for (; *s; ++s)
        h = std::rotl(h, 5) ^ static_cast<unsigned char>(*s);
    return static_cast<int32_t>(h);
}

bool TSymHashList::Equal(const char* a, const char* b) const {
    return FSensitive ? IdentEqualsSensitive(a, b) : IdentEquals(a, b);
}

TSymHash* TSymHashList::SymLookup(const char* sym) const {
    const int32_t h = Hash(sym);
    for (TSymHash* entry = FSymHashTable[static_cast<uint32_t>(h) & (FSymHashTable.size() - 1)]; entry;
         entry = entry->NextInHash)
        if (entry->Hash == h && Equal(entry->Key, sym))
            return entry;
    return nullptr;
}

TSymHash* TSymHashList::SymEnter(const char* key, const char* value, bool allocKey) {
    if (TSymHash* existing = SymLookup(key))
        return existing;
    const int32_t h = Hash(key);
    if (allocKey)
        key = AllocStringFromBlock(key);
    TSymHash* entry = AllocSymHash();
    entry->Key = key;
    entry->Ident = value ? AllocStringFromBlock(value) : key;
    entry->Hash = h;
    entry->Data = nullptr;
    TSymHash*& bucket = FSymHashTable[static_cast<uint32_t>(h) & (FSymHashTable.size() - 1)];
    entry->NextInHash = bucket;
    bucket = entry;
    entry->Next = FSymHashes;
    FSymHashes = entry;
    if (++FSymCount >= FResizeThreshold)
        Grow();
    return entry;
}

void TSymHashList::Grow() {
    FSymHashTable.assign(FSymHashTable.size() * 2, nullptr);
    FResizeThreshold = FSymHashTable.size() * 2;
    for (TSymHash* entry = FSymHashes; entry; entry = entry->Next) {
        TSymHash*& bucket = FSymHashTable[static_cast<uint32_t>(entry->Hash) & (FSymHashTable.size() - 1)];
        entry->NextInHash = bucket;
        bucket = entry;
    }
}

TSymHash* TSymHashList::AllocSymHash() {
    if (TSymHash* entry = FFreeHashes) {
        FFreeHashes = entry->Next;
        return entry;
    }
    return FRecords.emplace_back(std::make_unique<TSymHash>()).get();
}

const char* TSymHashList::AllocStringFromBlock(const char* s) {
    const size_t length = std::strlen(s);
    const size_t need = (length + 1 + 3) & ~size_t{3};
    if (need > FStringBlockAvailable) {
        // A string longer than a block gets a block of its own size.
        const size_t size = std::max(FStringBlockChunkSize, need);
        FStringBlocks.emplace_back(std::make_unique<char[]>(size));
        FStringBlockCurPtr = FStringBlocks.back().get();
        FStringBlockAvailable = size;
    }
    char* copy = FStringBlockCurPtr;
    std::memcpy(copy, s, length + 1);
    FStringBlockCurPtr += need;
    FStringBlockAvailable -= need;
    return copy;
}

void TSymHashList::InvalidateSymCache() {
    while (TSymHash* entry = FSymHashes) {
        FSymHashes = entry->Next;
        entry->Next = FFreeHashes;
        FFreeHashes = entry;
    }
    std::fill(FSymHashTable.begin(), FSymHashTable.end(), nullptr);
    FSymCount = 0;
    FStringBlockChunkSize = std::max(MinBlockSize, FStringBlocks.size() * FStringBlockChunkSize);
    FStringBlocks.clear();
    FStringBlockAvailable = 0;
    FStringBlockCurPtr = nullptr;
}

int IdentCmp(const char* ident1, const char* ident2) {
    if (ident1 == ident2)
        return 0;
    const auto mapped = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 ? (byte | 0x20) : byte;
    };
    for (;; ++ident1, ++ident2) {
        const int a = mapped(*ident1), b = mapped(*ident2);
        if (a != b)
            return a - b;
        // The terminator and a space both map to a space: either ends the identifier.
        if (a == 0x20)
            return 0;
    }
}

int IdentCmpSensitive(const char* ident1, const char* ident2) {
    for (;; ++ident1, ++ident2) {
        if (*ident1 != *ident2)
            return static_cast<signed char>(*ident1) - static_cast<signed char>(*ident2);
        if (*ident1 == 0)
            return 0;
    }
}

char32_t LowCase(char32_t ch) {
    return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
}

void CamelStr(std::string& s) {
    for (size_t i = 3; i < s.size(); ++i)
        s[i] = static_cast<char>(LowCase(static_cast<unsigned char>(s[i])));
}

}  // namespace tavrin
