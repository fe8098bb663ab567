#pragma once

#include <string>
#include <string_view>

class QComboBox;
class QFont;

/// Paths as the user sees them.
namespace tavrin {

/// Shortens a path with "..." before its file name, to a number of characters (0 is no limit) or a width in pixels.
std::string CompactPath(std::string_view path, size_t maxChars);
std::string CompactPath(std::string_view path, const QFont& font, int maxWidth);
/// Leaves out whole leading folders until it fits. The file name always stays.
std::string MinimizeName(std::string_view fileName, const QFont& font, int maxWidth);

/// The box's path list with its macros expanded; with `multiLine`, one path to a line.
std::string GetHintFromHistoryPropComboBox(const QComboBox& box, bool multiLine);

}  // namespace tavrin
