/*
 * Presents files in several encodings to the editor as UTF-8 text and turns the text back into the
 * file's own bytes when it is saved. HandlesStream decides whether a filter suits a file, and
 * GetStream then wraps the stored stream: as it stands, behind its byte order mark, or converted
 * whole. The two share the last accepted file's bytes and text, so opening a file right after the
 * check need not decode it again. Saving goes through TStoredForm::Store, which works on a copy of
 * the filter's settings.
 */
#include "tavrin/services/files/EncodingFilters.h"

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Utf8.h"
#include "tavrin/services/files/ConvertedStream.h"
#include "tavrin/services/files/ReadAhead.h"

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

// Looks at the mark and puts the position back, so that the caller can still read the stream from
// the same place.
std::optional<TEncoding> PeekPreamble(TStream& stream) {
    const int64_t start = stream.Position();
    // Four bytes are the length of a UTF-32 mark. Two would not do, because the UTF-32 little
    // endian mark begins with the UTF-16 one.
    char bytes[4];
    const size_t count = stream.Read(bytes, sizeof bytes);
    stream.Seek(start);
    return DetectPreamble({bytes, count});
}

std::string_view WithoutPrefix(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

/// What the reading thread converted of a file read ahead, if it converted it from that encoding.
const TReadAheadConversion* ConvertedAhead(const TStream& stream, TEncoding encoding) {
    // The conversion belongs to the file as a whole, so it serves only a stream that still stands
    // at its start and only for the same encoding.
    const auto* read = dynamic_cast<const TReadAheadStream*>(&stream);
    if (!read || read->Position() != 0 || !read->Converted || read->Converted->Encoding != encoding)
        return nullptr;
    return &*read->Converted;
}

/// Piece by piece, so that a big file is never in memory twice.
bool HoldsUtf8(TStream& stream) {
    // A file read ahead was looked at by the reading thread.
    if (const auto* read = dynamic_cast<const TReadAheadStream*>(&stream); read && read->Position() == 0)
        return read->Utf8;
    // A file that was read whole is looked at where it lies.
    if (const auto* memory = dynamic_cast<const TMemoryStream*>(&stream))
        return IsValidUtf8(std::string_view(memory->Bytes()).substr(static_cast<size_t>(memory->Position())));
    if (const auto* shared = dynamic_cast<const TSharedBytesStream*>(&stream))
        return IsValidUtf8(std::string_view(shared->Bytes()).substr(static_cast<size_t>(shared->Position())));
    constexpr int64_t pieceSize = 64 * 1024;
    std::string piece;
    while (const int64_t remaining = stream.Remaining()) {
        piece += stream.ReadBytes(std::min(remaining, pieceSize));
        // The last character may go on in the next piece.
        size_t whole = piece.size() - 1;
        // Steps back to the first byte of the last character. If the piece ends in E2 82, the
        // first two bytes of a three-byte character, `whole` stops at E2 and both bytes are
        // carried into the next piece.
        while (whole > 0 && IsUtf8Continuation(piece[whole]))
            --whole;
        // A UTF-8 character has at most four bytes, so a longer tail cannot become valid. This
        // also keeps the carried rest small when a file is nothing but continuation bytes.
        if (whole + 4 < piece.size() || !IsValidUtf8(std::string_view(piece).substr(0, whole)))
            return false;
        piece.erase(0, whole);
    }
    // Only the last character is left here, and no more bytes can complete it, so a file cut in
    // the middle of a character is refused.
    return IsValidUtf8(piece);
}

/// The rest of a stream, from where it stands.
class TTailStream : public TStream {
public:
    explicit TTailStream(Ref<TStream> whole) : FWhole(std::move(whole)), FStart(FWhole->Position()) {}

    size_t Read(void* buffer, size_t count) override { return FWhole->Read(buffer, count); }
    void Write(std::string_view bytes) override { FWhole->Write(bytes); }
    int64_t Position() const override { return FWhole->Position() - FStart; }
    // Positions count from behind the skipped part, and a negative one is raised to 0, so a Seek
    // never lands in the mark and a Write after it leaves the mark in place.
    void Seek(int64_t position) override { FWhole->Seek(FStart + std::max<int64_t>(position, 0)); }
    int64_t Size() const override { return FWhole->Size() - FStart; }
    void Commit() override { FWhole->Commit(); }

private:
    // Must stay declared before FStart, whose initializer asks this member for its position after
    // the constructor's argument has been moved from.
    Ref<TStream> FWhole;
    int64_t FStart;
};

class TEncodingFilter : public IOTAFileFilterWithCheckEncode {
public:
    explicit TEncodingFilter(const TFileEncoding& form) : FForm(form) {}

    Ref<TStream> GetStream(std::string_view, const Ref<TStream>& stored) override {
        if (FForm.Encoding == TEncoding::Utf8 && !FForm.HasPreamble)
            return stored;
        FInvalidCharacterException = false;
        // The text is read, never written back, through the stream of a file read ahead.
        if (const auto* ahead = ConvertedAhead(*stored, FForm.Encoding); ahead && ahead->Text)
            return New<TSharedBytesStream>(ahead->Text);
        // Behind the mark the bytes are already the editor's text, so they are used in place. A
        // file without the mark, such as an empty one, goes on to the converted stream, and
        // storing it adds the mark.
        if (FForm.Encoding == TEncoding::Utf8 && stored->Remaining() > 0 && PeekPreamble(*stored) == TEncoding::Utf8) {
            stored->ReadBytes(Mark().size());
            return New<TTailStream>(stored);
        }
        // The first conversion runs only inside the constructor, so a plain `this` is enough. The
        // second is kept until Commit and therefore holds a reference that keeps the filter alive.
        return New<TConvertedStream>(
            stored, [this](std::string_view bytes) { return TakeText(bytes); },
            [self = Ref(this)](std::string_view text) { return self->ToStored(text); });
    }

    // May leave the stream at another position; GetFilterHandler seeks back after each filter it
    // asks.
    bool HandlesStream(std::string_view, TStream& stored) override {
        if (FForm.HasPreamble && PeekPreamble(stored) != FForm.Encoding)
            return false;
        // With a mark, the mark alone decides and the rest is not checked. Without one, the whole
        // content has to be valid UTF-8.
        if (FForm.Encoding == TEncoding::Utf8)
            return FForm.HasPreamble || HoldsUtf8(stored);
        if (const auto* ahead = ConvertedAhead(stored, FForm.Encoding))
            return ahead->Text != nullptr;
        std::string bytes = stored.ReadToEnd();
        std::string text = ToText(bytes);
        // The text is encoded again and compared with the file. If one byte differs, saving even
        // an unchanged text would alter the file, so the filter refuses it.
        if (Encode(text, FForm.Encoding) != WithoutPrefix(bytes, Mark()))
            return false;
        // The file is usually opened next: then its text is not decoded twice.
        FChecked = {std::move(bytes), std::move(text)};
        return true;
    }

    TStoredForm StoredForm() const {
        return {FForm.Encoding, FForm.HasPreamble, FIgnoreException, std::string(FForm.DisplayName)};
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

    // Empties the cache whether or not it fits, so a big file's text is not held on to. The bytes
    // are compared because the file accepted last need not be the one being opened.
    std::string TakeText(std::string_view bytes) {
        TChecked checked = std::exchange(FChecked, {});
        return checked.Bytes == bytes ? std::move(checked.Text) : ToText(bytes);
    }

    // The flag tells of the latest save only: it is cleared first, and set when characters would
    // be lost. The exception still goes on to the caller.
    std::string ToStored(std::string_view text) {
        FInvalidCharacterException = false;
        try {
            return StoredForm().Store(text);
        } catch (const EConvertError&) {
            FInvalidCharacterException = true;
            throw;
        }
    }

    struct TChecked {
        std::string Bytes, Text;
    };

    // Refers to an entry of the constant FileEncodings table, which outlives every filter.
    const TFileEncoding& FForm;
    /// The last file that HandlesStream accepted, with its text.
    TChecked FChecked;
    bool FInvalidCharacterException = false;
    bool FIgnoreException = false;
};

}  // namespace

std::string TStoredForm::Store(std::string_view text) const {
    bool lossy = false;
    std::string bytes = Encode(text, Encoding, &lossy);
    if (lossy && !LossAllowed)
        throw EConvertError(Format("The text holds characters that cannot be saved as %s", DisplayName));
    // A writer may have put the mark there itself.
    if (const std::string_view mark = HasPreamble ? Preamble(Encoding) : ""; !bytes.starts_with(mark))
        bytes.insert(0, mark);
    return bytes;
}

std::optional<TStoredForm> StoredFormOf(const Ref<IOTAFileFilter>& filter) {
    const auto* ours = dynamic_cast<const TEncodingFilter*>(filter.Get());
    if (!ours)
        return std::nullopt;
    TStoredForm form = ours->StoredForm();
    if (form.Encoding == TEncoding::Utf8 && !form.HasPreamble)
        return std::nullopt;
    return form;
}

void RegisterEncodingFilters(IOTAFileFilterServices& services) {
    for (const TFileEncoding& form : FileEncodings) {
        const auto filter = New<TEncodingFilter>(form);
        services.AddFileFilter(filter);
        if (form.Id == PlainUtf8FileFilterID)
            services.SetDefaultFilter(filter);
    }
}

}  // namespace tavrin
