/*
 * Turns a symbol's description into the page that is served, and reads the requests that the
 * page's links and references make. The functions are plain work on strings and paths and keep no
 * state between calls. HelpInsightRequestName takes the scheme off a URL, and
 * ClassifyHelpInsightRequest sorts the name that is left. ParseFileLink, TypeLinkName and
 * ResolveTemplateFile each expect that shortened name and answer for one kind of request.
 */
#include "tavrin/insight/help-insight/HelpInsightPages.h"

#include <charconv>

#include "base/Paths.h"
#include "base/Text.h"

namespace tavrin {
namespace {

constexpr std::string_view FileLinkPrefix = "filelink:";
constexpr std::string_view TypeLinkPrefix = "typelink:";

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Works byte by byte, so an escaped UTF-8 character comes out as its separate bytes in order. An
// escape needs two characters after the "%": "%2" at the end of the text gives nothing.
std::optional<std::string> UrlDecode(std::string_view text) {
    std::string decoded;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '+') {
            decoded += ' ';
        } else if (text[at] == '%') {
            if (at + 2 >= text.size())
                return std::nullopt;
            const int high = HexValue(text[at + 1]), low = HexValue(text[at + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            decoded += static_cast<char>(high * 16 + low);
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

// The whole text must be one number: "12" gives 12, while "12x", an empty text and a value too
// large for int give 0. A minus sign is accepted, so callers can get a negative number.
int NumberOr0(std::string_view text) {
    text = TrimView(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

std::string PrepareHelpInsightHtml(std::string_view html) {
    if (html.empty())
        return "";
    TStrings lines = SplitLines(html);
    for (std::string& line : lines) {
        const std::string probe = LowerCase(Trim(line));
        // The search ends at the body, so the same words in the description's own text stay as
        // they are.
        if (probe.starts_with("<body"))
            break;
        if (probe.starts_with("<meta") && probe.find("charset=utf-16") != std::string::npos) {
            constexpr std::string_view From = "charset=utf-16", To = "charset=utf-8";
            for (size_t at = LowerCase(line).find(From); at != std::string::npos;
                 at = LowerCase(line).find(From, at + To.size()))
                line.replace(at, From.size(), To);
            break;
        }
    }
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

std::string HelpInsightRequestName(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return std::string(url);
    // Skips the first colon and the one character after it: "helpinsight:/typelink:TFoo" gives
    // "typelink:TFoo". The min keeps substr from throwing when the colon ends the URL.
    return std::string(url.substr(std::min(colon + 2, url.size())));
}

// Names are compared with case, and whatever matches no other kind counts as a template file.
THelpInsightRequest ClassifyHelpInsightRequest(std::string_view name) {
    if (name == "default.html")
        return THelpInsightRequest::Page;
    if (name.starts_with(FileLinkPrefix))
        return THelpInsightRequest::FileLink;
    if (name.starts_with(TypeLinkPrefix))
        return THelpInsightRequest::TypeLink;
    return THelpInsightRequest::TemplateFile;
}

std::optional<TFileLink> ParseFileLink(std::string_view name) {
    if (!name.starts_with(FileLinkPrefix))
        return std::nullopt;
    name.remove_prefix(FileLinkPrefix.size());
    const size_t question = name.find('?');
    const std::optional<std::string> file = UrlDecode(name.substr(0, question));
    if (!file || file->empty())
        return std::nullopt;
    TFileLink link{.File = *file};
    if (question != std::string_view::npos) {
        const std::string_view rest = name.substr(question + 1);
        const size_t comma = rest.find(',');
        link.Line = NumberOr0(rest.substr(0, comma));
        link.Col = comma == std::string_view::npos ? 0 : NumberOr0(rest.substr(comma + 1));
    }
    return link;
}

std::string TypeLinkName(std::string_view name) {
    // The name is passed on without URL decoding, unlike that of a file link.
    return name.starts_with(TypeLinkPrefix) ? std::string(name.substr(TypeLinkPrefix.size())) : "";
}

std::optional<std::string> ResolveTemplateFile(std::string_view templateDirectory, std::string_view name) {
    const std::string directory = ExpandFileName(templateDirectory);
    // A reference is relative to the page, which lies in the folder: an absolute one leaves it too.
    if (name.empty() || IsAbsolutePath(name) || name.find('\\') != std::string_view::npos)
        return std::nullopt;
    // The expanded path is what gets compared. There is no separate test for "..", so this relies
    // on ExpandFileName to resolve such parts. The folder itself is refused too.
    const std::string path = ExpandFileName(name, directory);
    if (path == ExcludeTrailingPathDelimiter(directory) || !IsInDirectory(path, directory))
        return std::nullopt;
    return path;
}

std::string UnableToLocatePage(std::string_view name) {
    return "<html><title>Error</title><body><h3>Unable to locate \"" + EscapeHtml(name) + "\"</h3></body></html>";
}

std::string TemplateFileMimeType(std::string_view path) {
    constexpr std::pair<std::string_view, std::string_view> Types[] = {
        {".css", "text/css"},   {".png", "image/png"},    {".gif", "image/gif"},      {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"}, {".svg", "image/svg+xml"}, {".txt", "text/plain"},
    };
    const std::string extension = ExtractFileExt(path);
    for (const auto& [ext, type] : Types)
        if (SameText(ext, extension))
            return std::string(type);
    return "text/html";
}

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    // One pass over the input, so the "&" of an inserted entity is not escaped again. Both kinds
    // of quote are covered, which lets the result stand inside an attribute value as well.
    for (const char c : text)
        switch (c) {
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '&': escaped += "&amp;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    return escaped;
}

}  // namespace tavrin
