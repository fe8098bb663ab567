/*
 * Two file filters let form files be edited as text: one passes text forms through unchanged, the
 * other converts binary forms to text on reading and back on saving. A filter is chosen by
 * HandlesStream, which looks at the file's extension first and then at the start of its content.
 * Registering keeps the indexes that the service gave, and unregistering hands them back.
 */
#include "tavrin/editor-core/buffer/FormFilters.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormValues.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/ConvertedStream.h"
#include "tavrin/services/files/FileFilters.h"

namespace tavrin {
namespace {

class TBaseFormFilter : public IOTAFileFilterWithCheckEncode, public IInternalFormFileFilter {
public:
    bool GetInvalidCharacterException() override { return FInvalidCharacterException; }
    void SetInvalidCharacterException(bool value) override { FInvalidCharacterException = value; }
    bool GetIgnoreException() override { return FIgnoreException; }
    void SetIgnoreException(bool value) override { FIgnoreException = value; }

protected:
    // Judges by at most the first 256 bytes, read from where the stream stands. A file that is no
    // form is Unknown whatever it holds, so neither filter takes it.
    static TStreamOriginalFormat FormatOf(std::string_view fileName, TStream& stored) {
        if (!IsFormFile(fileName))
            return TStreamOriginalFormat::Unknown;
        char start[256];
        return TestStreamFormat({start, stored.Read(start, sizeof start)});
    }

private:
    bool FInvalidCharacterException = false;
    bool FIgnoreException = false;
};

class TTextFormFilter : public TBaseFormFilter {
public:
    std::string GetIDString() override { return std::string(TextFormFilterID); }
    std::string GetDisplayName() override { return "Text Form"; }
    Ref<TStream> GetStream(std::string_view, const Ref<TStream>& stored) override { return stored; }

    bool HandlesStream(std::string_view fileName, TStream& stored) override {
        const TStreamOriginalFormat format = FormatOf(fileName, stored);
        return format == TStreamOriginalFormat::Text || format == TStreamOriginalFormat::Utf8Text;
    }
};

/// Whether the file begins as the bare stream does, reading no more than the signature of a form of any size.
bool StartsWithSignature(std::string_view fileName) {
    TFileStream file(fileName);
    char start[forms::Signature.size()];
    size_t read = 0;
    // A read may bring fewer bytes than asked for, so it goes on until the signature's length is
    // reached or nothing more comes. A shorter file then compares as unequal.
    while (read < sizeof start)
        if (const size_t count = file.Read(start + read, sizeof start - read); count > 0)
            read += count;
        else
            break;
    return std::string_view(start, read) == forms::Signature;
}

class TBinaryFormFilter : public TBaseFormFilter {
public:
    std::string GetIDString() override { return std::string(BinaryFormFilterID); }
    std::string GetDisplayName() override { return "Binary Form"; }

    /// A form keeps its layout: the bare stream that fpc writes, or a resource. Saving writes a new file, so what it
    /// replaces tells.
    Ref<TStream> GetStream(std::string_view fileName, const Ref<TStream>& stored) override {
        // Both conversions share this flag, which therefore has to outlive the call. The file on
        // disk gives its first value, for a stream that is written without having been read;
        // reading sets it again from the bytes themselves.
        auto bare = std::make_shared<bool>(FileExists(fileName) && StartsWithSignature(fileName));
        return New<TConvertedStream>(
            stored,
            [bare](std::string_view bytes) {
                *bare = bytes.starts_with(forms::Signature);
                return ObjectResourceToText(bytes);
            },
            [bare](std::string_view text) { return *bare ? ObjectTextToBinary(text) : ObjectTextToResource(text); });
    }

    bool HandlesStream(std::string_view fileName, TStream& stored) override {
        return FormatOf(fileName, stored) == TStreamOriginalFormat::Binary;
    }
};

// Filled by RegisterSFMFilters and emptied by UnregisterSFMFilters.
std::vector<int> FilterIndexes;

}  // namespace

bool IsFormFile(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    // For "Unit1.sfm.~2~" the extension is ".~2~"; cutting it off leaves "Unit1.sfm", which is
    // then judged as usual.
    if (extension.starts_with(".~") && extension.ends_with('~'))
        fileName.remove_suffix(extension.size());
    if (HasExtension(fileName, FormExt))
        return true;
    return std::ranges::any_of(DesignerExtensions(), [&](const std::string& extension) {
        return HasExtension(fileName, Concat({".", extension}));
    });
}

void RegisterSFMFilters() {
    const auto services = Service<IOTAFileFilterServices>();
    FilterIndexes = {services->AddFileFilter(New<TTextFormFilter>()),
                     services->AddFileFilter(New<TBinaryFormFilter>())};
}

void UnregisterSFMFilters() {
    // The list is emptied as it is taken, so a second call does nothing. The service is asked for
    // again at each index, since it may be gone by now, and a negative index is not handed back.
    for (const int index : std::exchange(FilterIndexes, {}))
        if (const auto services = Service<IOTAFileFilterServices>(); services && index >= 0)
            services->RemoveFileFilter(index);
}

}  // namespace tavrin
