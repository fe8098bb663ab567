#pragma once

#include <string>
#include <string_view>

/// A stored form is a tree of objects with their properties, kept as text or as bytes. The conversions throw
/// EConvertError for a malformed form.
///
/// The binary form is "TPF0" and an object: an optional byte of flags, the class name, the object's name, pairs of a
/// property name and a typed value up to a 0, and the child objects up to a 0. A resource has a header before that.
inline namespace tessel {

enum class TStreamOriginalFormat { Unknown, Binary, Text, Utf8Text };

/// Judges by the first bytes; 64 are enough unless the text starts with more blanks than that.
TStreamOriginalFormat TestStreamFormat(std::string_view start);

/// The text has CR LF line ends, and is ASCII apart from names.
std::string ObjectBinaryToText(std::string_view binary);
std::string ObjectTextToBinary(std::string_view text);

/// Also takes a binary form without the header.
std::string ObjectResourceToText(std::string_view resource);
/// The resource is named after the class of the root object.
std::string ObjectTextToResource(std::string_view text);

}  // namespace tessel
