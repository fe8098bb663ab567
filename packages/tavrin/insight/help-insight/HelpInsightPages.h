#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What the "helpinsight" protocol serves, and how it reads its links. No Qt.
namespace tavrin {

/// The page with every character-set declaration of UTF-16 above its body made UTF-8, since the page is served as
/// UTF-8; each line ends with a line break. Empty stays empty.
std::string PrepareHelpInsightHtml(std::string_view html);

/// What follows "helpinsight:/" in a URL; a URL without ":" is taken whole.
std::string HelpInsightRequestName(std::string_view url);

enum class THelpInsightRequest { Page, FileLink, TypeLink, TemplateFile };
THelpInsightRequest ClassifyHelpInsightRequest(std::string_view name);

struct TFileLink {
    std::string File;
    int Line = 0, Col = 0;
    bool operator==(const TFileLink&) const = default;
};
/// Reads "filelink:" + the URL-encoded file name + "?" + line + "," + column. The name is decoded once: "%2B" is
/// a "+", a bare "+" a blank. Nothing for an escape that is incomplete or not hexadecimal. Numbers that are not
/// numbers are 0.
std::optional<TFileLink> ParseFileLink(std::string_view name);
/// The type name of a "typelink:" request.
std::string TypeLinkName(std::string_view name);

/// The file under the template folder that a page refers to, or nothing for a reference that leaves the folder.
std::optional<std::string> ResolveTemplateFile(std::string_view templateDirectory, std::string_view name);
/// The page that answers a reference to a file that is missing.
std::string UnableToLocatePage(std::string_view name);
/// From the extension alone; "text/html" for what it does not know.
std::string TemplateFileMimeType(std::string_view path);

std::string EscapeHtml(std::string_view text);

}  // namespace tavrin
