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

std::string Escape(std::string_view text, TPlace place) {
    std::string result;
    for (char c : text) {
        if (std::string_view entity = Entity(c, place); entity.empty())
            result += c;
        else
            result += entity;
    }
    return result;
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
}

void TXmlReader::ReadAttribute(const TXmlName& name, std::string_view value) {
    FOpen.back()->SetAttribute(name.Local, value);
}

void TXmlReader::EndElement(const TXmlName&) {
    StoreText();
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
    if (text = TrimView(text); GetCurrentNode() && text.starts_with(IdMark))
        FCurrentId = text.substr(IdMark.size());
}

void TProjectXmlReader::StartElement(const TXmlName& name) {
    TXmlReader::StartElement(name);
    std::string id = std::exchange(FCurrentId, {});
    if (!id.empty() && GetCurrentNode()->GetParent())
        GetCurrentNode()->SetId(id);
}

std::string TXmlWriter::Write(const TNode& root) {
    TXmlWriter writer;
    writer.WriteNode(root, 1);
    return std::move(writer.FText);
}

void TXmlWriter::WriteNode(const TNode& node, size_t depth) {
    FText.append(depth, '\t');
    WriteStartTag(node);
    if (node.HasChildren()) {
        FText.append(">").append(CRLF);
        for (int index = 0; index < node.GetCount(); ++index) {
            const TNode& child = *node.GetNode(index);
            if (!child.GetId().empty())
                FText.append(depth + 1, '\t').append(IdComment(child.GetId())).append(CRLF);
            WriteNode(child, depth + 1);
        }
        FText.append(depth, '\t').append(Concat({"</", node.GetName(), ">"}));
    } else if (node.HasValue()) {
        FText += Concat({">", Content(node), "</", node.GetName(), ">"});
    } else {
        FText += "/>";
    }
    FText += CRLF;
}

void TXmlWriter::WriteStartTag(const TNode& node) {
    FText.append("<").append(CheckedName(node.GetName()));
    if (!node.GetParent() && !node.Namespace().empty())
        FText += Concat({" xmlns=\"", node.Namespace(), "\""});
    for (const auto& [name, value] : node.GetAttributes())
        FText += Concat({" ", CheckedName(name), "=\"", Escape(ValidXmlText(value), TPlace::Attribute), "\""});
}

}  // namespace tavrin::xml
