#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Identifier helpers that the languages' code insight shares.
namespace tavrin {

/// One interned identifier. Key and Ident stay valid until the list is invalidated or destroyed.
struct TSymHash {
    const char* Key = nullptr;
    /// The value entered with the key, or the key itself when there was none.
    const char* Ident = nullptr;
    int32_t Hash = 0;
    /// The caller's; the list never reads it.
    void* Data = nullptr;
    TSymHash* Next = nullptr;
    TSymHash* NextInHash = nullptr;
};

/// Interns many thousands of UTF-8 identifiers per completion request: one bucket table addressed by mask that
/// doubles at two records a bucket, strings packed into large blocks, records reused after an invalidation.
/// The hash takes the bytes as they are, so even a case-blind list finds a key only under the bytes it was entered
/// with; the case-blind equality lets a caller re-case a stored key in place without losing it.
class TSymHashList {
public:
    static constexpr size_t InitialBuckets = 4096;
    static constexpr size_t MinBlockSize = 4096;

    explicit TSymHashList(bool sensitive);
    ~TSymHashList();
    TSymHashList(const TSymHashList&) = delete;
    TSymHashList& operator=(const TSymHashList&) = delete;

    /// The record of the key, entered when it is new. An existing record is returned as it is. With allocKey the
    /// list keeps its own copy of the key; else the caller's must live as long as the record.
    TSymHash* SymEnter(const char* key, const char* value, bool allocKey);
    TSymHash* SymLookup(const char* sym) const;
    /// Forgets every record and string; the bucket table keeps its size, and the next filling of the same size
    /// fits into one string block.
    void InvalidateSymCache();

    bool Sensitive() const { return FSensitive; }
    void SetSensitive(bool value) { FSensitive = value; }

    size_t BucketCount() const { return FSymHashTable.size(); }
    size_t SymCount() const { return FSymCount; }
    size_t StringBlockCount() const { return FStringBlocks.size(); }
    size_t StringBlockChunkSize() const { return FStringBlockChunkSize; }

    static int32_t Hash(const char* s);

private:
    bool Equal(const char* a, const char* b) const;
    TSymHash* AllocSymHash();
    const char* AllocStringFromBlock(const char* s);
    void Grow();

    bool FSensitive;
    size_t FSymCount = 0;
    size_t FResizeThreshold = InitialBuckets * 2;
    std::vector<TSymHash*> FSymHashTable;
    TSymHash* FSymHashes = nullptr;
    TSymHash* FFreeHashes = nullptr;
    std::vector<std::unique_ptr<TSymHash>> FRecords;
    std::vector<std::unique_ptr<char[]>> FStringBlocks;
    size_t FStringBlockAvailable = 0;
    char* FStringBlockCurPtr = nullptr;
    size_t FStringBlockChunkSize = MinBlockSize;
};

/// Orders identifiers without regard to ASCII case; a space ends an identifier as the terminator does, and "_" sorts
/// after every letter and digit. 0 for equal.
int IdentCmp(const char* ident1, const char* ident2);
/// 0 when byte for byte equal, else the difference of the first differing bytes as signed 8-bit values.
int IdentCmpSensitive(const char* ident1, const char* ident2);
/// "A" to "Z" become small; every other character stays.
char32_t LowCase(char32_t ch);
/// Lower-cases every character from the fourth on.
void CamelStr(std::string& s);

}  // namespace tavrin
