#include "tavrin/services/files/EncodingFilters.h"

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "tavrin/services/files/FileFilters.h"

namespace tavrin {
namespace {

struct TFileEncoding {
    std::string_view Id, DisplayName;
    TEncoding Encoding;
    bool HasPreamble;
};

/// In the order of the File Format menu. They are asked from the last to the first, so ANSI gets what is left.
constexpr TFileEncoding FileEncodings[] = {
    {AnsiFileFilterID, "ANSI", TEncoding::Ansi, false},
    {PlainUtf8FileFilterID, "UTF-8", TEncoding::Utf8, false},
    {Utf8FileFilterID, "UTF-8 with BOM", TEncoding::Utf8, true},
    {"Quorvel.FileFilter.UTF16LE", "UTF-16 Little Endian", TEncoding::Utf16LE, true},
    {"Quorvel.FileFilter.UTF16BE", "UTF-16 Big Endian", TEncoding::Utf16BE, true},
    {"Quorvel.FileFilter.UTF32LE", "UTF-32 Little Endian", TEncoding::Utf32LE, true},
    {"Quorvel.FileFilter.UTF32BE", "UTF-32 Big Endian", TEncoding::Utf32BE, true},
};

std::optional<TEncoding> PeekPreamble(TStream& stream) {
    const int64_t start = stream.Position();
    char bytes[4];
    const size_t count = stream.Read(bytes, sizeof bytes);
    stream.Seek(start);
    return DetectPreamble({bytes, count});
}

std::string_view WithoutPrefix(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

class TEncodingFilter : public IOTAFileFilterWithCheckEncode {
public:
    explicit TEncodingFilter(const TFileEncoding& form) : FForm(form) {}

    Ref<TStream> GetStream(std::string_view, const Ref<TStream>& stored) override {
        if (FForm.Encoding == TEncoding::Utf8 && !FForm.HasPreamble)
            return stored;
        FInvalidCharacterException = false;
        return New<TConvertedStream>(
            stored, [this](std::string_view bytes) { return ToText(bytes); },
            [self = Ref(this)](std::string_view text) { return self->ToStored(text); });
    }

    bool HandlesStream(std::string_view, TStream& stored) override {
        if (FForm.HasPreamble && PeekPreamble(stored) != FForm.Encoding)
            return false;
        if (FForm.Encoding == TEncoding::Utf8)
            return FForm.HasPreamble || IsValidUtf8(stored.ReadToEnd());
        const std::string bytes = stored.ReadToEnd();
        return Encode(ToText(bytes), FForm.Encoding) == WithoutPrefix(bytes, Mark());
    }

    std::string GetIDString() override { return std::string(FForm.Id); }
    std::string GetDisplayName() override { return std::string(FForm.DisplayName); }
    bool GetInvalidCharacterException() override { return FInvalidCharacterException; }
    void SetInvalidCharacterException(bool value) override { FInvalidCharacterException = value; }
    bool GetIgnoreException() override { return FIgnoreException; }
    void SetIgnoreException(bool value) override { FIgnoreException = value; }

private:
    std::string_view Mark() const { return Preamble(FForm.Encoding); }

    std::string ToText(std::string_view bytes) const { return Decode(WithoutPrefix(bytes, Mark()), FForm.Encoding); }

    std::string ToStored(std::string_view text) {
        bool lossy = false;
        const std::string bytes = Encode(text, FForm.Encoding, &lossy);
        FInvalidCharacterException = lossy && !FIgnoreException;
        if (FInvalidCharacterException)
            throw EConvertError(Format("The text holds characters that cannot be saved as %s", FForm.DisplayName));
        // A writer may have put the mark there itself.
        return Concat({Mark(), WithoutPrefix(bytes, Mark())});
    }

    const TFileEncoding& FForm;
    bool FInvalidCharacterException = false;
    bool FIgnoreException = false;
};

}  // namespace

void RegisterEncodingFilters(IOTAFileFilterServices& services) {
    for (const TFileEncoding& form : FileEncodings) {
        const auto filter = New<TEncodingFilter>(form);
        services.AddFileFilter(filter);
        if (form.Id == PlainUtf8FileFilterID)
            services.SetDefaultFilter(filter);
    }
}

}  // namespace tavrin
