#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/forms/FormStreams.h"

/// A form's text read as a tree: objects with their properties and child objects, values with their lists, sets,
/// collections and binary data. Every part knows where it stands in the text, as offsets of its first byte and of
/// the byte after it, so that a message can say where, and a change can cut the text and keep the rest as written.
///
/// The reading throws EFormError with the line and column of what is wrong, and the object and property it is in.
inline namespace tessel {
namespace forms {

enum class TFormValueKind {
    Integer,
    /// Too large for a signed 64-bit integer: held in Unsigned.
    QWord,
    Extended,
    Single,
    Currency,
    Date,
    String,
    Ident,
    False,
    True,
    Nil,
    Null,
    Set,
    List,
    Binary,
    Collection,
};

/// Of the text, in bytes.
struct TFormSpan {
    size_t Start = 0, End = 0;
    std::string_view Of(std::string_view text) const { return text.substr(Start, End - Start); }
};

struct TFormProperty;

/// One item of a collection: "item [3] ... end".
struct TFormItem {
    std::optional<int> Index;
    std::vector<TFormProperty> Properties;
    TFormSpan Span;
};

struct TFormValue {
    TFormValueKind Kind = TFormValueKind::Null;
    /// A string in UTF-8, an identifier as written, the bytes of binary data.
    std::string Text;
    int64_t Integer = 0;
    uint64_t Unsigned = 0;
    /// Of Extended, Single and Date; Currency is in Integer, as ten-thousandths.
    long double Float = 0;
    /// Of a set.
    std::vector<std::string> Members;
    /// Of a list.
    std::vector<TFormValue> Items;
    std::vector<TFormItem> CollectionItems;
    TFormSpan Span;
};

struct TFormProperty {
    /// As written, dotted for a nested one ("Font.Size").
    std::string Name;
    TFormValue Value;
    /// From the name to the end of the value.
    TFormSpan Span;
};

enum class TFormObjectKind { Object, Inherited, Inline };

struct TFormObject {
    TFormObjectKind Kind = TFormObjectKind::Object;
    /// Empty for an object written without a name ("object TForm1").
    std::string Name;
    std::string ClassName;
    std::optional<int> Position;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;
    /// From its keyword to the end of its "end"; Header from its keyword to the end of its class or position.
    TFormSpan Span, Header;

    /// The property of that name, ignoring case; null when it is not written.
    const TFormProperty* FindProperty(std::string_view name) const;
    /// The object of that name among those it holds, at any depth, ignoring case; null when none has it.
    const TFormObject* FindObject(std::string_view name) const;
};

/// The one object of a form's text; what follows it is an error. A UTF-8 byte order mark is passed over.
TFormObject ReadFormText(std::string_view text, const TFormProgress& progress = {});
/// The objects of a text that holds one or more, one after the other, as the clipboard holds components.
std::vector<TFormObject> ReadFormObjects(std::string_view text);
/// The first line of a form's text alone, "object Form1: TForm1": the kind, name, class and position of its root.
TFormObject ReadFormHeader(std::string_view text);
/// A property's value by itself, as "<item ... end>" or "'text'"; what follows it is an error.
TFormValue ReadFormValue(std::string_view text);

}  // namespace forms
}  // namespace tessel
