/*
 * Turns the tree that the text reader makes into the binary form, appending to one string as it
 * walks the tree. The text is read to its end before the first byte is written, so malformed text
 * gives an exception and no output. Object calls Properties and itself, Properties and Value call
 * each other, and each list they write is closed by the same zero byte. The public functions
 * differ in what goes around this: a signature before an object, nothing around a bare value, or a
 * resource header before the whole form.
 */
#include <utility>

#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"
#include "base/forms/FormValues.h"

inline namespace tessel {
namespace {

using namespace forms;

// A view, not a copy: a temporary passed in lasts only to the end of the full expression, so the
// bytes must be appended there. A size below sizeof(T) takes the first bytes, which are the low
// ones only on a little-endian machine; PutInteger relies on that.
template <class T>
std::string_view BytesOf(const T& value, size_t size = sizeof(T)) {
    return {reinterpret_cast<const char*>(&value), size};
}

/// The binary form of a tree that the text reader made; the reader has checked every name and number.
class TBinaryWriter {
public:
    std::string Convert(const TFormObject& root, size_t sizeHint) {
        // The stream is never much longer than its text.
        FBytes.reserve(sizeHint + 64);
        FBytes = Signature;
        Object(root);
        // Moves the buffer out, so a writer serves for one conversion.
        return std::move(FBytes);
    }

    std::string ConvertValue(const TFormValue& value) {
        Value(value);
        return std::move(FBytes);
    }

private:
    void Put(TValueType type, std::string_view data = {}) { FBytes.append(BytesOf(type)).append(data); }
    // The end of a list is the same byte as a Null value, which is why the text reader refuses
    // Null inside a list.
    void EndList() { Put(TValueType::Null); }

    // The length must fit in a byte: 256 would be written as 0. The reader's limit on names and
    // the size test in StringValue see to it.
    void PutShort(std::string_view text) { FBytes.append(1, static_cast<char>(text.size())).append(text); }

    void PutLong(TValueType type, std::string_view data) {
        Put(type, BytesOf(static_cast<uint32_t>(data.size())));
        FBytes += data;
    }

    // Takes the narrowest type that holds the value: 127 is an Int8, 128 an Int16 with the bytes
    // 80 00.
    void PutInteger(int64_t value) {
        using enum TValueType;
        if (std::in_range<int8_t>(value))
            Put(Int8, BytesOf(value, 1));
        else if (std::in_range<int16_t>(value))
            Put(Int16, BytesOf(value, 2));
        else if (std::in_range<int32_t>(value))
            Put(Int32, BytesOf(value, 4));
        else
            Put(Int64, BytesOf(value));
    }

    void Object(const TFormObject& object) {
        const int flags = (object.Kind == TFormObjectKind::Inherited ? IsInherited : 0) |
                          (object.Kind == TFormObjectKind::Inline ? IsInline : 0) |
                          (object.Position ? HasChildPos : 0);
        // An object without flags has no such byte and starts with the length of its class name; a
        // reader tells the two apart by the bits of FlagsPrefix.
        if (flags)
            FBytes += static_cast<char>(FlagsPrefix | flags);
        if (object.Position)
            PutInteger(*object.Position);
        // The class comes before the name, the reverse of the text.
        PutShort(object.ClassName);
        PutShort(object.Name);
        Properties(object.Properties);
        for (const TFormObject& child : object.Children)
            Object(child);
        EndList();
    }

    void Properties(const std::vector<TFormProperty>& properties) {
        for (const TFormProperty& property : properties) {
            PutShort(property.Name);
            Value(property.Value);
        }
        EndList();
    }

    void Value(const TFormValue& value) {
        using enum TFormValueKind;
        switch (value.Kind) {
            case Integer: return PutInteger(value.Integer);
            case QWord: return Put(TValueType::QWord, BytesOf(value.Unsigned));
            case Extended: return Put(TValueType::Extended, BytesOf(value.Float, ExtendedSize));
            case Single: return Put(TValueType::Single, BytesOf(static_cast<float>(value.Float)));
            case Date: return Put(TValueType::Date, BytesOf(static_cast<double>(value.Float)));
            case Currency: return Put(TValueType::Currency, BytesOf(value.Integer));
            case Ident: Put(TValueType::Ident); return PutShort(value.Text);
            case False: return Put(TValueType::False);
            case True: return Put(TValueType::True);
            case Nil: return Put(TValueType::Nil);
            case Null: return Put(TValueType::Null);
            case String: return StringValue(value.Text);
            case Binary: return PutLong(TValueType::Binary, value.Text);
            case Set:
                Put(TValueType::Set);
                for (const std::string& member : value.Members)
                    PutShort(member);
                return EndList();
            case List:
                Put(TValueType::List);
                for (const TFormValue& item : value.Items)
                    Value(item);
                return EndList();
            case Collection:
                Put(TValueType::Collection);
                for (const TFormItem& item : value.CollectionItems) {
                    // An index is a typed integer, so a reader that finds another type than List
                    // at the start of an item knows that an index comes first.
                    if (item.Index)
                        PutInteger(*item.Index);
                    Put(TValueType::List);
                    Properties(item.Properties);
                }
                return EndList();
        }
    }

    /// As fpc writes a string: its UTF-8 bytes.
    void StringValue(std::string_view text) {
        if (text.size() > UINT8_MAX)
            return PutLong(TValueType::LString, text);
        Put(TValueType::String);
        PutShort(text);
    }

    std::string FBytes;
};

std::string ToBinary(const TFormObject& root, size_t sizeHint) {
    return TBinaryWriter().Convert(root, sizeHint);
}

}  // namespace

std::string ObjectTextToBinary(std::string_view text) {
    return ToBinary(ReadFormText(text), text.size());
}

// Progress covers the reading of the text only; nothing is reported while the bytes are written.
std::string ObjectTextToBinary(std::string_view text, const TFormProgress& progress) {
    return ToBinary(ReadFormText(text, progress), text.size());
}

std::string ValueTextToBinary(std::string_view text) {
    return TBinaryWriter().ConvertValue(ReadFormValue(text));
}

std::string ObjectTextToResource(std::string_view text) {
    const TFormObject root = ReadFormText(text);
    // Built before the header, which has to state its size.
    const std::string form = ToBinary(root, text.size());
    // The terminating zero is given with its length, since a plain "\0" literal would be taken as
    // an empty text. BinaryWithoutHeader finds the form again by this zero and the fixed size of
    // the flags and length after it.
    return Concat({ResourceStart,
                   UpperCase(root.ClassName),
                   {"\0", 1},
                   BytesOf(ResourceFlags),
                   BytesOf(static_cast<uint32_t>(form.size())),
                   form});
}

}  // namespace tessel
