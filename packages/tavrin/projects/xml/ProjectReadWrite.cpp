#include "tavrin/projects/xml/ProjectReadWrite.h"

#include "base/Format.h"

namespace tavrin::xml {
namespace {

constexpr std::string_view CDataStart = "<![CDATA[", CDataEnd = "]]>";
constexpr std::string_view IdMark = "__";

bool IsCDataSections(std::string_view text) {
    while (text.starts_with(CDataStart)) {
        size_t end = text.find(CDataEnd);
        if (end == text.npos)
            return false;
        text.remove_prefix(end + CDataEnd.size());
        if (text.empty())
            return true;
    }
    return false;
}

enum class TPlace { Content, Attribute };

std::string_view Entity(char c, TPlace place) {
    bool inAttribute = place == TPlace::Attribute;
    switch (c) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '&': return "&amp;";
        case '"': return "&quot;";
        case '\'': return inAttribute ? "" : "&apos;";
        // An attribute would be read with blanks for these.
        case '\t': return inAttribute ? "&#9;" : "";
        case '\n': return inAttribute ? "&#10;" : "";
        case '\r': return inAttribute ? "&#13;" : "";
        default: return "";
    }
}

/// In runs between the characters that need an entity, so that a long value costs little more than its copy.
void AppendEscaped(std::string& text, std::string_view value, TPlace place) {
    constexpr std::string_view mayNeedEntity = "<>&\"'\t\n\r";
    while (!value.empty()) {
        const size_t at = value.find_first_of(mayNeedEntity);
        text.append(value.substr(0, at));
        if (at == value.npos)
            return;
        if (const std::string_view entity = Entity(value[at], place); entity.empty())
            text += value[at];
        else
            text += entity;
        value.remove_prefix(at + 1);
    }
}

std::string Escape(std::string_view text, TPlace place) {
    std::string result;
    result.reserve(text.size());
    AppendEscaped(result, text, place);
    return result;
}

/// About the length of the written text, so that it is made without copying it again and again.
size_t WrittenSize(const TNode& node) {
    size_t size = 2 * node.GetName().size() + node.GetValue().size() + 16;
    for (const auto& [name, value] : node.GetAttributes())
        size += name.size() + value.size() + 4;
    for (const auto& comment : node.GetComments())
        size += comment.size() + 9;
    for (int index = 0; index < node.GetCount(); ++index)
        size += WrittenSize(*node.GetNode(index));
    return size;
}

/// Line ends are read as LF; writing them all as CR LF keeps a file the same from one save to the next.
std::string Content(const TNode& node) {
    std::string value = AdjustLineBreaks(ValidXmlText(node.StoredValue()), CRLF);
    if (node.GetValueIsCData())
        return CDataSection(value);
    return IsCDataSections(value) ? value : Escape(value, TPlace::Content);
}

const std::string& CheckedName(const std::string& name) {
    if (!IsValidXmlName(name) || name.find(':') != name.npos)
        throw EProjectFileException(Format("\"%s\" is not a valid name in a project file", name));
    return name;
}

/// A comment's text that reads back the same and cannot end the comment early.
std::string CommentText(std::string_view text) {
    std::string result = AdjustLineBreaks(ValidXmlText(text), CRLF);
    while (ContainsStr(result, "--"))
        result = ReplaceStr(result, "--", "- -");
    if (result.ends_with('-'))
        result += ' ';
    return result;
}

std::string IdComment(std::string_view id) {
    std::string text = ValidXmlText(id);
    while (ContainsStr(text, "--"))  // It would end the comment.
        text = ReplaceStr(text, "--", "-");
    return Concat({"<!-- ", IdMark, text, " -->"});
}

}  // namespace

std::string CDataSection(std::string_view text) {
    return Concat({CDataStart, ReplaceStr(text, CDataEnd, "]]]]><![CDATA[>"), CDataEnd});
}

std::unique_ptr<TNode> TXmlReader::Read(std::string_view xml) {
    FOpen.clear();
    FValue.clear();
    FText.clear();
    FComments.clear();
    Parse(xml);
    return std::move(FRoot);
}

void TXmlReader::StartElement(const TXmlName& name) {
    if (TNode* parent = GetCurrentNode()) {
        StoreText();
        FOpen.push_back(&parent->InsertNode(parent->NewChild(name.Namespace, name.Local)));
    } else {
        FRoot = NewRootNode(name.Namespace, name.Local);
        FOpen.push_back(FRoot.get());
    }
    for (const auto& comment : std::exchange(FComments, {}))
        FOpen.back()->AddComment(comment);
}

void TXmlReader::Comment(std::string_view text) {
    // Those after the root's end tag stay with the root, inside it.
    if (!GetCurrentNode() && FRoot)
        FRoot->AddComment(text, true);
    else
        FComments.emplace_back(text);
}

void TXmlReader::ReadAttribute(const TXmlName& name, std::string_view value) {
    FOpen.back()->SetAttribute(name.Local, value);
}

void TXmlReader::EndElement(const TXmlName&) {
    StoreText();
    for (const auto& comment : std::exchange(FComments, {}))
        FOpen.back()->AddComment(comment, true);
    FOpen.back()->AfterRead();
    FOpen.pop_back();
}

void TXmlReader::Characters(std::string_view text) {
    if (!FOpen.back()->HasChildren())
        FText += text;
}

void TXmlReader::CData(std::string_view text) {
    if (FOpen.back()->HasChildren())
        return;
    JoinText();
    FValue += text;
    FOpen.back()->SetValueIsCData(true);
}

void TXmlReader::JoinText() {
    // Text that starts with a line break or a tab was laid out; text that starts with a space is meant so.
    bool laidOut = !FText.empty() && IsBlank(FText[0]) && FText[0] != ' ';
    FValue += laidOut ? TrimView(FText) : FText;
    FText.clear();
}

void TXmlReader::StoreText() {
    JoinText();
    if (!FValue.empty())
        FOpen.back()->SetValue(FValue);
    FValue.clear();
}

void TProjectXmlReader::Comment(std::string_view text) {
    if (const std::string_view trimmed = TrimView(text); GetCurrentNode() && trimmed.starts_with(IdMark))
        FCurrentId = trimmed.substr(IdMark.size());
    else
        TXmlReader::Comment(text);
}

void TProjectXmlReader::StartElement(const TXmlName& name) {
    TXmlReader::StartElement(name);
    std::string id = std::exchange(FCurrentId, {});
    if (!id.empty() && GetCurrentNode()->GetParent())
        GetCurrentNode()->SetId(id);
}

std::string TXmlWriter::Write(const TNode& root) {
    TXmlWriter writer;
    const size_t size = WrittenSize(root);
    writer.FText.reserve(size + size / 16);
    writer.WriteNode(root, 1);
    return std::move(writer.FText);
}

void TXmlWriter::WriteNode(const TNode& node, size_t depth) {
    if (!node.GetParent())
        WriteComments(node.GetComments(), depth);
    FText.append(depth, '\t');
    WriteStartTag(node);
    if (node.HasChildren()) {
        FText.append(">").append(CRLF);
        for (int index = 0; index < node.GetCount(); ++index) {
            const TNode& child = *node.GetNode(index);
            WriteComments(child.GetComments(), depth + 1);
            if (!child.GetId().empty())
                FText.append(depth + 1, '\t').append(IdComment(child.GetId())).append(CRLF);
            WriteNode(child, depth + 1);
        }
        WriteComments(node.GetClosingComments(), depth + 1);
        FText.append(depth, '\t').append(Concat({"</", node.GetName(), ">"}));
    } else if (node.HasValue() || !node.GetClosingComments().empty()) {
        FText += '>';
        if (node.HasValue())
            FText += Content(node);
        for (const auto& comment : node.GetClosingComments())
            FText += Concat({"<!--", CommentText(comment), "-->"});
        FText += Concat({"</", node.GetName(), ">"});
    } else {
        FText += "/>";
    }
    FText += CRLF;
}

void TXmlWriter::WriteComments(const TStrings& comments, size_t depth) {
    for (const auto& comment : comments)
        FText.append(depth, '\t').append(Concat({"<!--", CommentText(comment), "-->"})).append(CRLF);
}

void TXmlWriter::WriteStartTag(const TNode& node) {
    FText.append("<").append(CheckedName(node.GetName()));
    if (!node.GetParent() && !node.Namespace().empty())
        FText += Concat({" xmlns=\"", node.Namespace(), "\""});
    for (const auto& [name, value] : node.GetAttributes()) {
        FText.append(" ").append(CheckedName(name)).append("=\"");
        AppendEscaped(FText, ValidXmlText(value), TPlace::Attribute);
        FText += '"';
    }
}

}  // namespace tavrin::xml
