#include "form-designer/FormText.h"

#include <algorithm>
#include <regex>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/forms/FormStreams.h"

namespace designer {
namespace {

/// One line of form text with what it says.
struct TLine {
    std::string Text;
    size_t Indent = 0;
    /// For "object Name: TClass" (or inherited, inline): the name and class.
    std::string Name, ClassName;
    bool IsHeader = false, IsEnd = false;
};

std::vector<TLine> Lines(std::string_view text) {
    static const std::regex header(R"(^\s*(object|inherited|inline)\s+(\w+)\s*:\s*(\w+)(\s*\[\d+\])?\s*$)",
                                   std::regex::icase);
    std::vector<TLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        TLine parsed{.Text = line, .Indent = line.find_first_not_of(' ')};
        if (parsed.Indent == std::string::npos) {
            parsed.Indent = 0;
            lines.push_back(std::move(parsed));
            continue;
        }
        std::smatch match;
        if (std::regex_match(line, match, header)) {
            parsed.IsHeader = true;
            parsed.Name = match[2];
            parsed.ClassName = match[3];
        } else {
            parsed.IsEnd = SameText(line.substr(parsed.Indent), "end");
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

/// The index of the line that ends the block that starts at header.
size_t BlockEnd(const std::vector<TLine>& lines, size_t header) {
    for (size_t index = header + 1; index < lines.size(); ++index)
        if (lines[index].IsEnd && lines[index].Indent == lines[header].Indent)
            return index;
    throw EConvertError(Format("The object %s has no end", lines[header].Name));
}

std::string Join(const std::vector<TLine>& lines, size_t from, size_t to, size_t dedent, size_t indent) {
    std::string text;
    for (size_t index = from; index <= to; ++index) {
        const auto& line = lines[index].Text;
        const size_t cut = std::min(dedent, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                                              : line.find_first_not_of(' '));
        text += std::string(indent, ' ') + line.substr(cut) + "\r\n";
    }
    return text;
}

bool Taken(const TStrings& names, std::string_view name) {
    return std::ranges::any_of(names, [&](const auto& taken) { return SameText(taken, name); });
}

}  // namespace

std::string BinaryStream(std::string_view stream) {
    return FormStreamToBinary(stream);
}

namespace {

std::vector<std::pair<std::string, TPreparedForm>> Prepared;

}  // namespace

void PrepareForm(std::string fileName, TPreparedForm form) {
    std::erase_if(Prepared, [&](const auto& kept) { return kept.first == fileName; });
    Prepared.emplace_back(std::move(fileName), std::move(form));
}

std::optional<TPreparedForm> TakePreparedForm(std::string_view fileName) {
    const auto found = std::ranges::find(Prepared, fileName, &std::pair<std::string, TPreparedForm>::first);
    if (found == Prepared.end())
        return std::nullopt;
    TPreparedForm form = std::move(found->second);
    Prepared.erase(found);
    return form;
}

bool IsFormText(std::string_view text) {
    const auto lines = Lines(text.substr(0, 4096));
    for (const auto& line : lines)
        if (!line.Text.empty() && line.Text.find_first_not_of(' ') != std::string::npos)
            return line.IsHeader;
    return false;
}

std::string ExtractObjects(std::string_view formText, const TStrings& names) {
    const auto lines = Lines(formText);
    std::string text;
    for (size_t index = 1; index < lines.size(); ++index) {
        if (!lines[index].IsHeader || !Taken(names, lines[index].Name))
            continue;
        const size_t end = BlockEnd(lines, index);
        text += Join(lines, index, end, lines[index].Indent, 0);
        index = end;
    }
    return text;
}

TStrings WrittenProperties(std::string_view formText, std::string_view name) {
    static const std::regex property(R"(^\s*([\w.]+)\s*=)");
    const auto lines = Lines(formText);
    TStrings written;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (!lines[index].IsHeader || !SameText(lines[index].Name, name))
            continue;
        const size_t end = BlockEnd(lines, index);
        // Its own lines stand one step in; deeper ones continue a value or belong to a collection item.
        size_t own = std::string::npos;
        for (size_t line = index + 1; line < end; ++line) {
            if (lines[line].Text.find_first_not_of(' ') == std::string::npos)
                continue;
            if (own == std::string::npos)
                own = lines[line].Indent;
            std::smatch match;
            if (lines[line].Indent == own && !lines[line].IsHeader &&
                std::regex_search(lines[line].Text, match, property))
                written.push_back(match[1]);
        }
        break;
    }
    return written;
}

TPastedObjects PrepareObjects(std::string_view text, const TStrings& takenNames,
                              const std::function<bool(std::string_view method)>& methodExists) {
    static const std::regex event(R"(^\s*On\w*\s*=\s*(\w+)\s*$)", std::regex::icase);
    auto lines = Lines(text);
    TPastedObjects pasted;
    TStrings taken = takenNames;
    size_t topIndent = std::string::npos;
    for (const auto& line : lines)
        if (line.IsHeader)
            topIndent = std::min(topIndent, line.Indent);
    if (topIndent == std::string::npos)
        throw EConvertError("The text holds no components");
    for (auto& line : lines) {
        if (line.IsHeader) {
            std::string name = line.Name;
            if (Taken(taken, name)) {
                std::string base = name;
                while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back())))
                    base.pop_back();
                for (int number = 1; Taken(taken, name); ++number)
                    name = base + std::to_string(number);
            }
            taken.push_back(name);
            pasted.Names.push_back(name);
            if (line.Indent == topIndent)
                pasted.TopNames.push_back(name);
            line.Text = std::string(line.Indent, ' ') + "object " + name + ": " + line.ClassName;
            continue;
        }
        std::smatch match;
        if (std::regex_match(line.Text, match, event) && !methodExists(match[1].str()))
            line.Text.clear(), line.IsEnd = false, line.Name = "\x01";  // dropped below
    }
    for (const auto& line : lines)
        if (line.Name != "\x01" && !line.Text.empty())
            pasted.Text += line.Text.substr(std::min(topIndent, line.Text.find_first_not_of(' '))) + "\r\n";
    return pasted;
}

std::string InsertObjects(std::string_view formText, std::string_view container, std::string_view blocks) {
    const auto lines = Lines(formText);
    if (lines.empty() || !lines.front().IsHeader)
        throw EConvertError("This is no form text");
    size_t header = 0;
    if (!container.empty()) {
        header = lines.size();
        for (size_t index = 1; index < lines.size(); ++index)
            if (lines[index].IsHeader && SameText(lines[index].Name, container))
                header = index;
        if (header == lines.size())
            throw EConvertError(Format("The form has no component %s", container));
    }
    const size_t end = BlockEnd(lines, header);
    std::string text = Join(lines, 0, end - 1, 0, 0);
    for (const auto& line : Lines(blocks))
        if (!line.Text.empty())
            text += std::string(lines[header].Indent + 2, ' ') + line.Text + "\r\n";
    if (end < lines.size())
        text += Join(lines, end, lines.size() - 1, 0, 0);
    while (text.size() >= 4 && text.ends_with("\r\n\r\n"))
        text.resize(text.size() - 2);
    return text;
}

}  // namespace designer
