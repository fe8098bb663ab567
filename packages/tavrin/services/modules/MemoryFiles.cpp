/*
 * Holds named sources in memory, as text or as a stream, and converts between files, strings and
 * streams. Content given with Filtered passes through its file filter once, in the constructor,
 * and the filter is kept so that saving can apply it again. Readers share the one read position
 * inside a file, which is why whole reads begin with a Reset.
 */
#include "tavrin/services/modules/MemoryFiles.h"

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "plugin-api/FileFilter.h"
#include "plugin-api/Services.h"

namespace tavrin {
namespace {

TTimeStamp OrNow(TTimeStamp age) {
    return age == NoTime ? Now() : age;
}

/// Replaces the stream by its text, and answers the filter that made it.
Ref<IOTAFileFilter> ApplyFilter(std::string_view name, Ref<TStream>& stream) {
    auto services = Service<IOTAFileFilterServices>();
    auto filter = services ? services->GetFilterHandler(name, *stream) : nullptr;
    // The filter is answered even if it gives no stream; the content then stays as it was.
    if (filter)
        if (auto text = filter->GetStream(name, stream))
            stream = text;
    return filter;
}

}  // namespace

// The text is taken as already converted: a filter given here is only remembered, not run.
TStringFile::TStringFile(std::string name, std::string text, Ref<IOTAFileFilter> filter)
    : FName(std::move(name)), FText(std::move(text)), FFilter(std::move(filter)) {}

TStringFile::TStringFile(std::string name, std::string bytes, TFiltered) : FName(std::move(name)) {
    Ref<TStream> stream = New<TMemoryStream>(std::move(bytes));
    FFilter = ApplyFilter(FName, stream);
    // From here on GetSize and Read deal in the filter's output, whose length may differ from that
    // of the bytes given.
    FText = stream->ReadToEnd();
}

size_t TStringFile::Read(void* buffer, size_t count) {
    // copy stops at the end of the text: with 10 characters, FPos 8 and a count of 5 it gives 2,
    // and the next read gives 0. FPos thus never passes the size, beyond which copy would throw.
    count = FText.copy(static_cast<char*>(buffer), count, FPos);
    FPos += count;
    return count;
}

TStringFileAge::TStringFileAge(std::string name, std::string text, TTimeStamp age, Ref<IOTAFileFilter> filter)
    : TStringFile(std::move(name), std::move(text), std::move(filter)), FFileAge(OrNow(age)) {}

TStringFileAge::TStringFileAge(std::string name, std::string bytes, TTimeStamp age, TFiltered)
    : TStringFile(std::move(name), std::move(bytes), Filtered), FFileAge(OrNow(age)) {}

TStreamFileAge::TStreamFileAge(std::string name, Ref<TStream> stream, TTimeStamp age)
    : FName(std::move(name)), FStream(std::move(stream)), FFileAge(OrNow(age)) {}

TStreamFileAge::TStreamFileAge(std::string name, Ref<TStream> stream, TTimeStamp age, TFiltered)
    : TStreamFileAge(std::move(name), std::move(stream), age) {
    // Runs after the delegated constructor, as it needs FName and replaces FStream in place.
    FFilter = ApplyFilter(FName, FStream);
}

TIFileStream::TIFileStream(Ref<IFile> file) : FFile(std::move(file)) {
    // The file may have been read before. Its position is shared, so two of these streams on one
    // file disturb each other.
    FFile->Reset();
}

size_t TIFileStream::Read(void* buffer, size_t count) {
    count = FFile->Read(buffer, count);
    FPosition += static_cast<int64_t>(count);
    return count;
}

Ref<IFile> StringToFile(std::string name, std::string text) {
    return New<TStringFile>(std::move(name), std::move(text));
}

Ref<IFile> StringToFile(std::string name, std::string bytes, TFiltered) {
    return New<TStringFile>(std::move(name), std::move(bytes), Filtered);
}

Ref<IFile> StringToIFile(std::string_view name, std::string_view extension, std::string text) {
    return StringToFile(ChangeFileExt(name, extension), std::move(text));
}

Ref<IFileAge> StringToFileAge(std::string name, std::string text, TTimeStamp age, Ref<IOTAFileFilter> filter) {
    return New<TStringFileAge>(std::move(name), std::move(text), age, std::move(filter));
}

Ref<IFileAge> StringToFileAge(std::string name, std::string bytes, TTimeStamp age, TFiltered) {
    return New<TStringFileAge>(std::move(name), std::move(bytes), age, Filtered);
}

Ref<IFileAge> BytesStreamToFileAge(std::string name, const TMemoryStream& stream, TTimeStamp age) {
    return StringToFileAge(std::move(name), stream.Bytes(), age);
}

std::string FileToString(const Ref<IFile>& file) {
    auto text = Supports<IString>(file);
    // An IString gives its text without decoding and leaves the read position alone; other files
    // are read whole and decoded.
    return text ? text->GetString() : DecodeText(FileToBytes(file));
}

std::string FileToBytes(const Ref<IFile>& file) {
    // Leaves the file at its end, whatever position it had before.
    return TIFileStream(file).ReadToEnd();
}

bool IsFileEmpty(const Ref<IFile>& file) {
    return !file || file->GetSize() == 0;
}

TStrings SplitModuleSources(std::string_view text) {
    TStrings sources = Split(text, "\n|");
    // What follows the last "|" is no template: "a\n|b\n|end" splits into "a", "b" and "end", and
    // gives "a\n" and "b\n". The line break went with the separator and is put back.
    sources.pop_back();
    for (auto& source : sources)
        source += '\n';
    return sources;
}

TStrings InitModuleSources(std::string_view resourceName, size_t count) {
    TStrings sources = SplitModuleSources(DecodeText(LoadResource(resourceName)));
    // Lets callers index up to count - 1 unchecked. Surplus templates are returned as well.
    if (sources.size() < count)
        throw Exception(Format("The source templates in %s are incomplete", resourceName));
    return sources;
}

}  // namespace tavrin
