#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Interfaces.h"

inline namespace tessel {

/// Bytes with a position. Raw bytes in memory are held in std::string, like text.
class TStream : public virtual IInterface {
public:
    /// Answers how many bytes it read: fewer than asked only at the end.
    virtual size_t Read(void* buffer, size_t count) = 0;
    /// Writes all or throws.
    virtual void Write(std::string_view bytes) = 0;
    virtual int64_t Position() const = 0;
    virtual void Seek(int64_t position) = 0;
    virtual int64_t Size() const = 0;
    /// Completes what was written, and throws if that fails. A stream that replaces a file does so only here.
    virtual void Commit() {}

    int64_t Remaining() const { return Size() - Position(); }
    /// Throws EStreamError, before it allocates anything, when fewer bytes are left.
    std::string ReadBytes(size_t count);
    void ReadBuffer(void* buffer, size_t count);
    std::string ReadToEnd();
    /// Writes the rest of the source.
    void CopyFrom(TStream& source);

    /// Numbers are little-endian.
    template <class T>
        requires std::is_trivially_copyable_v<T>
    T ReadValue() {
        T value;
        ReadBuffer(&value, sizeof value);
        return value;
    }
    template <class T>
        requires std::is_trivially_copyable_v<T>
    void WriteValue(const T& value) {
        Write({reinterpret_cast<const char*>(&value), sizeof value});
    }
};

class TMemoryStream : public TStream {
public:
    explicit TMemoryStream(std::string bytes = {}) : FBytes(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    void Write(std::string_view bytes) override;
    int64_t Position() const override { return static_cast<int64_t>(FPosition); }
    void Seek(int64_t position) override;
    int64_t Size() const override { return static_cast<int64_t>(FBytes.size()); }

    const std::string& Bytes() const { return FBytes; }
    /// Leaves the stream empty.
    std::string TakeBytes();

private:
    std::string FBytes;
    size_t FPosition = 0;
};

/// An unbuffered stream on a regular file. Failures throw EOSError with the file's name.
class TFileStream : public TStream {
public:
    enum class TMode { Read, ReadWrite, Create, Append };

    explicit TFileStream(std::string_view fileName, TMode mode = TMode::Read);
    ~TFileStream() override;

    size_t Read(void* buffer, size_t count) override;
    void Write(std::string_view bytes) override;
    int64_t Position() const override;
    void Seek(int64_t position) override;
    int64_t Size() const override;

    const std::string& FileName() const { return FFileName; }

protected:
    TFileStream(std::string fileName, int handle) : FFileName(std::move(fileName)), FHandle(handle) {}

    std::string FFileName;
    int FHandle;
};

/// How files are saved: the bytes go to a temporary file beside the target, and Commit renames it over the target.
/// Without Commit the target stays as it was. Mode bits are kept, a symbolic link is followed, and a read-only
/// target is refused. The next save of a target removes the temporary files that killed saves of it left.
class TSafeFileStream : public TFileStream {
public:
    enum class TAccess { Usual, OwnerOnly };

    explicit TSafeFileStream(std::string_view fileName, TAccess access = TAccess::Usual);
    ~TSafeFileStream() override;

    void Commit() override;
    /// Where the bytes are until Commit.
    const std::string& TemporaryName() const { return FTemporary; }

private:
    /// Throws EOSError: what failed, on which file, why, and the system's reason.
    [[noreturn]] void FailToSave(std::string_view reason, int error) const;

    std::string FTarget;
    std::string FTemporary;
};

/// Removes the temporary files that killed saves left in the folder; those of saves still running stay.
void RemoveStaleSaveTemporaries(std::string_view folder);

}  // namespace tessel
