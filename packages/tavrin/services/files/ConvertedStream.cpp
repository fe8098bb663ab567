/*
 * Reads a stored stream to its end and converts it to text in memory, then on Commit turns the
 * current text back and writes it from the stored stream's start.
 */
#include "tavrin/services/files/ConvertedStream.h"

namespace tavrin {

TConvertedStream::TConvertedStream(Ref<TStream> stored, const TConversion& toText, TConversion toStored)
    : TMemoryStream(stored->Remaining() > 0 ? toText(stored->ReadToEnd()) : std::string()),
      FStored(std::move(stored)),
      FToStored(std::move(toStored)) {}

void TConvertedStream::Commit() {
    const std::string bytes = FToStored(Bytes());
    FStored->Seek(0);
    FStored->Write(bytes);
    FStored->Commit();
}

}  // namespace tavrin
