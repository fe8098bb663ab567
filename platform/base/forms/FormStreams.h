#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/Text.h"

/// A stored form is a tree of objects with their properties, kept as text or as bytes. The conversions throw
/// EFormError for a malformed form.
///
/// The binary form is "TPF0" and an object: an optional byte of flags, the class name, the object's name, pairs of a
/// property name and a typed value up to a 0, and the child objects up to a 0. A resource has a header before that.
inline namespace tessel {

/// Where a form could not be read. In a text, Line and Column count from 1; in a binary form, Line is 0 and Column
/// is the offset of the byte. Where names the object and property, as "Form1.Button1.Caption", as far as known.
struct EFormError : EConvertError {
    EFormError(std::string_view reason, std::string_view where, int line, int column);

    std::string Reason, Where;
    int Line, Column;
};

enum class TStreamOriginalFormat { Unknown, Binary, Text, Utf8Text };

/// Judges by the first bytes; 64 are enough unless the text starts with more blanks than that.
TStreamOriginalFormat TestStreamFormat(std::string_view start);

/// The text has CR LF line ends and is UTF-8; in strings, only control characters are written as numbers. A string
/// is written as fpc writes one: UTF-8 bytes, with one byte of length up to 255 and four beyond.
std::string ObjectBinaryToText(std::string_view binary);
std::string ObjectTextToBinary(std::string_view text);
/// Told now and then, from the thread that converts, how many bytes of the text, or of the binary form, have been
/// read; false stops the conversion with EAbort.
using TFormProgress = std::function<bool(size_t read)>;
std::string ObjectTextToBinary(std::string_view text, const TFormProgress& progress);
std::string ObjectBinaryToText(std::string_view binary, const TFormProgress& progress);
/// The text of a stream that holds one or more objects, one after the other, behind a single signature, as a copy of
/// several components does; one object gives what ObjectBinaryToText gives.
std::string ObjectsBinaryToText(std::string_view binary);

/// One property's value, written as a form's text writes it ("<item ... end>", "'text'", "[a, b]"), as the bytes
/// that the binary form holds for it: its type byte and its data.
std::string ValueTextToBinary(std::string_view text);

/// Also takes a binary form without the header.
std::string ObjectResourceToText(std::string_view resource);
/// The binary form inside a resource, or the form itself when it has no resource header.
std::string_view BinaryWithoutHeader(std::string_view binary);
/// The resource is named after the class of the root object.
std::string ObjectTextToResource(std::string_view text);

/// The binary form, without a resource header, of a form stored in any of these shapes. Anything else, an empty file
/// too, is refused with EFormError "This is no form file" at byte 0.
std::string FormStreamToBinary(std::string_view stream);

/// Whether a form's text places an inline object: a line whose first word is `inline`, as the form writer lays it
/// out. A text read in pieces is given up to the end of its last whole line, so that no line is cut.
bool FormTextPlacesInline(std::string_view text);
/// Whether a binary form may place an inline object: it holds a byte of an inline object's filer flags.
bool BinaryMayPlaceInline(std::string_view binary);
/// The same for a form stored in any of its shapes, whole.
bool FormStreamMayPlaceInline(std::string_view stream);
/// The classes of the inline objects that a binary form, with or without the header, places at any depth: each
/// once, ignoring case, in the order they are first placed.
TStrings InlineClassNames(std::string_view binary);

/// The class of the root object of a binary form, with or without the header.
std::string FormClassName(std::string_view binary);
/// The name of the root object of a binary form, with or without the header.
std::string FormRootName(std::string_view binary);

}  // namespace tessel
