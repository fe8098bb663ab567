#pragma once

#include "base/DateTime.h"
#include "base/Streams.h"
#include "base/Text.h"

inline namespace dravel {
struct IOTAFileFilter;
}

/// Named files that exist only in memory: how creators hand over new sources.
namespace tavrin {

struct IString : virtual IInterface {
    virtual std::string GetString() = 0;
};

struct IFile : virtual IInterface {
    virtual std::string GetName() = 0;
    virtual size_t GetSize() = 0;
    /// Goes on where the last read ended.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual void Reset() = 0;
};

struct IFileAge : virtual IFile {
    virtual TTimeStamp GetFileAge() = 0;
    virtual void SetFileAge(TTimeStamp age) = 0;
    int32_t GetDosFileAge() { return ToPackedDate(GetFileAge()); }
    void SetDosFileAge(int32_t age) { SetFileAge(FromPackedDate(age)); }
};

struct IFileFormat : virtual IFile {
    /// The filter that the content has passed, and that saving it must pass again.
    virtual Ref<IOTAFileFilter> GetFileFilter() = 0;
};

/// Asks for the content to be passed through the registered file filter that handles it.
struct TFiltered {};
inline constexpr TFiltered Filtered;

class TStringFile : public IFileFormat, public IString {
public:
    TStringFile(std::string name, std::string text, Ref<IOTAFileFilter> filter = {});
    TStringFile(std::string name, std::string bytes, TFiltered);

    std::string GetName() override { return FName; }
    size_t GetSize() override { return FText.size(); }
    size_t Read(void* buffer, size_t count) override;
    void Reset() override { FPos = 0; }
    std::string GetString() override { return FText; }
    Ref<IOTAFileFilter> GetFileFilter() override { return FFilter; }

private:
    std::string FName;
    std::string FText;
    Ref<IOTAFileFilter> FFilter;
    size_t FPos = 0;
};

/// An age of NoTime stands for now.
class TStringFileAge : public TStringFile, public IFileAge {
public:
    TStringFileAge(std::string name, std::string text, TTimeStamp age, Ref<IOTAFileFilter> filter = {});
    TStringFileAge(std::string name, std::string bytes, TTimeStamp age, TFiltered);

    TTimeStamp GetFileAge() override { return FFileAge; }
    void SetFileAge(TTimeStamp age) override { FFileAge = age; }

private:
    TTimeStamp FFileAge;
};

/// Text and bytes are held alike.
using TBytesFileAge = TStringFileAge;

class TStreamFileAge : public IFileFormat, public IFileAge {
public:
    TStreamFileAge(std::string name, Ref<TStream> stream, TTimeStamp age);
    TStreamFileAge(std::string name, Ref<TStream> stream, TTimeStamp age, TFiltered);

    std::string GetName() override { return FName; }
    size_t GetSize() override { return static_cast<size_t>(FStream->Size()); }
    size_t Read(void* buffer, size_t count) override { return FStream->Read(buffer, count); }
    void Reset() override { FStream->Seek(0); }
    TTimeStamp GetFileAge() override { return FFileAge; }
    void SetFileAge(TTimeStamp age) override { FFileAge = age; }
    Ref<IOTAFileFilter> GetFileFilter() override { return FFilter; }

private:
    std::string FName;
    Ref<TStream> FStream;
    TTimeStamp FFileAge;
    Ref<IOTAFileFilter> FFilter;
};

/// Reads a file once, from its start. Seeking and writing do nothing.
class TIFileStream : public TStream {
public:
    explicit TIFileStream(Ref<IFile> file);

    size_t Read(void* buffer, size_t count) override;
    void Write(std::string_view) override {}
    int64_t Position() const override { return FPosition; }
    void Seek(int64_t) override {}
    int64_t Size() const override { return static_cast<int64_t>(FFile->GetSize()); }

private:
    Ref<IFile> FFile;
    int64_t FPosition = 0;
};

Ref<IFile> StringToFile(std::string name, std::string text);
Ref<IFile> StringToFile(std::string name, std::string bytes, TFiltered);
Ref<IFile> StringToIFile(std::string_view name, std::string_view extension, std::string text);
Ref<IFileAge> StringToFileAge(std::string name, std::string text, TTimeStamp age, Ref<IOTAFileFilter> filter = {});
Ref<IFileAge> StringToFileAge(std::string name, std::string bytes, TTimeStamp age, TFiltered);
Ref<IFileAge> BytesStreamToFileAge(std::string name, const TMemoryStream& stream, TTimeStamp age);

std::string FileToString(const Ref<IFile>& file);
std::string FileToBytes(const Ref<IFile>& file);
bool IsFileEmpty(const Ref<IFile>& file);

/// The templates in a text, each ended by a "|" at the start of a line.
TStrings SplitModuleSources(std::string_view text);
/// The templates of a shipped file. Throws when it has fewer than `count`.
TStrings InitModuleSources(std::string_view resourceName, size_t count);

}  // namespace tavrin
