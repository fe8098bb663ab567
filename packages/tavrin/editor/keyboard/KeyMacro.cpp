/*
 * Keeps the entries of a key macro, steps through them and stores them in a stream. The stream
 * holds the signature, then a tag with its data for each entry, and ends with ktNothing. Stream
 * errors leave here as ENonAIRException.
 */
#include "tavrin/editor/keyboard/KeyMacro.h"

#include "base/Format.h"
#include "base/Streams.h"
#include "base/Utf8.h"
#include "plugin-api/Exceptions.h"

namespace tavrin {
namespace {

constexpr std::string_view Signature = "KMRS";
constexpr char InvalidFormat[] = "Invalid Key macro format";

}  // namespace

const TKeyRec& TRecord::Entry(int index) const {
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return FEntries[index];
}

// With two entries the position goes from -1 to 0 and 1; the third call answers false and stays at
// 1.
bool TRecord::Next() {
    if (FPosition + 1 >= GetCount())
        return false;
    ++FPosition;
    return true;
}

void TRecord::Append(const std::vector<TShortCut>& keys) {
    for (const TShortCut key : keys)
        Append(ShortCutToKeyCode(key));
}

// A command is one entry, while text becomes one key code for each character, so "ab" adds two.
void TRecord::Append(std::string_view text, bool isCommand) {
    if (isCommand)
        return FEntries.push_back({ktKeyCommand, 0, std::string(text)});
    for (size_t at = 0; at < text.size(); at += DecodeUtf8(text, at).Length)
        Append(static_cast<TKeyCode>(DecodeUtf8(text, at).Code));
}

void TRecord::Append(const Ref<IOTARecord>& record) {
    if (const auto other = Supports<TRecord>(record)) {
        const std::vector<TKeyRec> entries = other->FEntries;  // It may be this very macro.
        FEntries.insert(FEntries.end(), entries.begin(), entries.end());
    }
}

void TRecord::ReadFromStream(TStream& stream) {
    try {
        if (stream.ReadBytes(Signature.size()) != Signature)
            throw ENonAIRException(InvalidFormat);
        // ktNothing is zero and so ends the loop. What is read is added to the entries already
        // there.
        while (const auto tag = stream.ReadValue<TKeyTag>()) {
            if (tag == ktKeyCode)
                Append(stream.ReadValue<TKeyCode>());
            else if (tag == ktKeyCommand)
                Append(stream.ReadBytes(stream.ReadValue<uint32_t>()), true);
            else
                throw ENonAIRException(InvalidFormat);
        }
    } catch (const EStreamError&) {
        throw ENonAIRException(InvalidFormat);
    }
}

void TRecord::WriteToStream(TStream& stream) {
    try {
        stream.Write(Signature);
        for (const auto& [tag, code, command] : FEntries) {
            stream.WriteValue(tag);
            // A command of 8 bytes is written as its tag, 8 and the bytes. A key's command is
            // empty, so the write after its code adds nothing.
            stream.WriteValue(tag == ktKeyCode ? code : static_cast<int32_t>(command.size()));
            stream.Write(command);
        }
        stream.WriteValue(ktNothing);
    } catch (const EStreamError&) {
        throw ENonAIRException("Error writing key macro");
    }
}

}  // namespace tavrin
