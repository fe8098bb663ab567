/*
 * Reads code templates from XML files, keeps them in a library and turns a template into the text
 * to insert. Load passes each file to ParseCodeTemplates, which has ReadTemplate check the
 * templates before Add stores them; ExpandTemplate builds on those checks without repeating them.
 * In the code of a template, a pair of delimiters encloses the name of a place, an empty pair
 * stands for the delimiter itself, and "end" marks a position instead of a place to fill. Faults
 * travel as exceptions up to Load, which records them by file and goes on.
 */
#include "tavrin/editor/templates/CodeTemplates.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/xml/XmlDocument.h"

namespace tavrin {
namespace {

/// Template files are small; anything larger is not one.
constexpr int64_t LargestTemplateFile = 4 << 20;
// Reserved: it can be neither declared as a point nor given a script, and its position goes to the
// End of the expansion instead of into its points.
constexpr std::string_view EndPointName = "end";

// The fallback is for a missing attribute only; one that is present with an empty or unknown value
// throws.
bool ReadFlag(const IXMLNode& node, std::string_view name, bool fallback) {
    const std::optional<std::string> value = node.FindAttribute(name);
    if (!value)
        return fallback;
    if (SameText(*value, "true") || *value == "1")
        return true;
    if (SameText(*value, "false") || *value == "0")
        return false;
    throw ECodeTemplateError(Format("The attribute \"%s\" must be true or false, not \"%s\"", name, *value));
}

// Works on bytes and accepts ASCII only, so a name with an accented letter fails. A digit may come
// first.
bool IsPointName(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; });
}

/// The names of the places in the order of the code, each once. Throws for a delimiter that is not closed.
std::vector<std::string> NamesInCode(const TCodeTemplate& t) {
    // "for $i$ := $from$ to $i$" gives i and from. "end" is listed too, so callers have to pass
    // over it.
    std::vector<std::string> names;
    for (size_t at = 0; at < t.Code.size(); ++at) {
        if (t.Code[at] != t.Delimiter)
            continue;
        const size_t close = t.Code.find(t.Delimiter, at + 1);
        if (close == std::string::npos)
            throw ECodeTemplateError(Format("The template \"%s\" has a \"%s\" that is not closed", t.Name, std::string(1, t.Delimiter)));
        std::string name = t.Code.substr(at + 1, close - at - 1);
        // An empty pair is the escaped delimiter and names nothing.
        if (!name.empty() && !IsPointName(name))
            throw ECodeTemplateError(Format("The template \"%s\" names a place \"%s\"", t.Name, name));
        if (!name.empty() && std::ranges::find(names, name) == names.end())
            names.push_back(std::move(name));
        // Goes on from the closing delimiter, which would otherwise be taken for the opening of
        // another pair.
        at = close;
    }
    return names;
}

// In the template returned, each name used in the code, apart from "end", has an entry in Points.
// The children may come in any order, because the checks between them wait until all are read.
TCodeTemplate ReadTemplate(const IXMLNode& node) {
    TCodeTemplate t;
    t.Name = node.Attribute("name");
    if (!IsPointName(t.Name))
        throw ECodeTemplateError(Format("A template has the name \"%s\"", t.Name));
    t.Description = node.Attribute("description");
    t.ExpandsOnTab = node.Attribute("invoke") != "manual";
    for (const Ref<IXMLNode>& child : node.ChildNodes()) {
        const std::string kind = child->NodeName();
        if (kind == "point") {
            TTemplatePoint point{.Name = child->Attribute("name"),
                                 .Default = child->ChildText("text"),
                                 .Hint = child->ChildText("hint"),
                                 .Editable = ReadFlag(*child, "editable", true)};
            if (!IsPointName(point.Name) || point.Name == EndPointName)
                throw ECodeTemplateError(Format("The template \"%s\" has a place named \"%s\"", t.Name, point.Name));
            if (t.FindPoint(point.Name))
                throw ECodeTemplateError(Format("The template \"%s\" has two places \"%s\"", t.Name, point.Name));
            t.Points.push_back(std::move(point));
        } else if (kind == "script") {
            t.Scripts.push_back({.Language = child->Attribute("language"),
                                 .Text = child->Text(),
                                 .Point = child->Attribute("point"),
                                 .OnEnter = ReadFlag(*child, "onenter", false),
                                 .OnLeave = ReadFlag(*child, "onleave", true)});
        } else if (kind == "code") {
            t.Language = LowerCase(child->Attribute("language"));
            const std::string delimiter = child->Attribute("delimiter");
            // A letter or digit is refused because it could be part of a name.
            if (delimiter.size() > 1 || (delimiter.size() == 1 && (IsAsciiLetter(delimiter[0]) || IsDigit(delimiter[0]))))
                throw ECodeTemplateError(Format("The template \"%s\" has the delimiter \"%s\"", t.Name, delimiter));
            if (!delimiter.empty())
                t.Delimiter = delimiter[0];
            t.Code = child->Text();
        }
    }
    if (t.Code.empty())
        throw ECodeTemplateError(Format("The template \"%s\" has no code", t.Name));
    // Places that only the code mentions get an entry with just a name, behind the declared ones.
    for (const std::string& name : NamesInCode(t))
        if (name != EndPointName && !t.FindPoint(name))
            t.Points.push_back({.Name = name});
    // Has to follow the step above, so that a script may belong to a place that only the code
    // names. Without a point, a script is not checked.
    for (const TTemplateScript& script : t.Scripts)
        if (!script.Point.empty() && !t.FindPoint(script.Point))
            throw ECodeTemplateError(
                Format("The template \"%s\" has a script for a place \"%s\" that it lacks", t.Name, script.Point));
    return t;
}

/// Drops the line break that follows the opening of a CDATA section and the blanks before its closing line, so
/// that the file can be laid out freely.
std::string TrimCode(std::string code) {
    if (code.starts_with("\r\n"))
        code.erase(0, 2);
    else if (code.starts_with('\n'))
        code.erase(0, 1);
    // A line break, "begin", a line break and two blanks come out as "begin". If the last line
    // holds anything but blanks, it stays, and so does the break before it.
    const size_t lastBreak = code.find_last_of('\n');
    if (lastBreak != std::string::npos && code.find_first_not_of(" \t\r", lastBreak + 1) == std::string::npos) {
        // A carriage return before the line feed goes with it; the test for 0 keeps the index from
        // falling below the start.
        const size_t cut = lastBreak > 0 && code[lastBreak - 1] == '\r' ? lastBreak - 1 : lastBreak;
        code.erase(cut);
    }
    return code;
}

}  // namespace

// The comparison is exact, case included. The pointer goes into Points and must not be kept when
// that vector changes.
const TTemplatePoint* TCodeTemplate::FindPoint(std::string_view name) const {
    const auto found = std::ranges::find(Points, name, &TTemplatePoint::Name);
    return found == Points.end() ? nullptr : &*found;
}

// One faulty template costs the whole file, since the exception leaves before the vector is
// returned. Elements other than "template" under the root are ignored.
std::vector<TCodeTemplate> ParseCodeTemplates(std::string_view xml, std::string_view fileName) {
    try {
        const Ref<IXMLDocument> document = LoadXMLData(xml);
        const Ref<IXMLNode> root = document->FindRoot("codetemplates");
        if (!root)
            throw ECodeTemplateError("The root element is not \"codetemplates\"");
        std::vector<TCodeTemplate> templates;
        for (const Ref<IXMLNode>& node : root->ChildNodes())
            if (node->NodeName() == "template") {
                TCodeTemplate t = ReadTemplate(*node);
                t.Code = TrimCode(std::move(t.Code));
                templates.push_back(std::move(t));
            }
        return templates;
    } catch (const Exception& e) {
        throw ECodeTemplateError(Format("%s: %s", fileName, e.Message()));
    }
}

// "if $cond$ then $end$" with the default "True" gives "if True then ", the range 3 to 7 for cond,
// and End 13. Offsets are bytes in the result, and the end of a range is exclusive. The template
// must keep the rules that ReadTemplate enforces: delimiters closed, and each name but "end"
// present in Points.
TExpansion ExpandTemplate(const TCodeTemplate& t, std::string_view indent, std::string_view lineBreak) {
    TExpansion result;
    for (const TTemplatePoint& point : t.Points)
        result.Points.push_back({.Name = point.Name});
    const std::string_view code = t.Code;
    for (size_t at = 0; at < code.size(); ++at) {
        const char c = code[at];
        // Dropping the carriage return lets both styles of line end become one `lineBreak`. The
        // indent is added after a break only, so the first line gets none.
        if (c == '\r')
            continue;
        if (c == '\n') {
            result.Text += lineBreak;
            result.Text += indent;
            continue;
        }
        if (c != t.Delimiter) {
            result.Text += c;
            continue;
        }
        const size_t close = code.find(t.Delimiter, at + 1);
        const std::string_view name = code.substr(at + 1, close - at - 1);
        at = close;
        if (name.empty()) {
            result.Text += t.Delimiter;
        } else if (name == EndPointName) {
            result.End = result.Text.size();
        } else {
            // A place that is used twice gets its default text twice and one range for each. The
            // default goes in unchanged: breaks inside it get no indent.
            const size_t start = result.Text.size();
            result.Text += t.FindPoint(name)->Default;
            std::ranges::find(result.Points, name, &TExpandedPoint::Name)->Ranges.emplace_back(start, result.Text.size());
        }
    }
    // Declared points that the code does not use have no range and are dropped.
    std::erase_if(result.Points, [](const TExpandedPoint& p) { return p.Ranges.empty(); });
    return result;
}

// Order matters, because Add lets a later template replace an earlier one: later folders win over
// earlier ones. A folder that does not exist is skipped without an error.
void TCodeTemplateLibrary::Load(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (!DirectoryExists(folder))
            continue;
        std::vector<TFileInfo> files = ListDirectory(folder, "*.xml");
        // Sorting by name makes the winner among files of one folder independent of the order in
        // which they are listed.
        std::ranges::sort(files, {}, &TFileInfo::Name);
        for (const TFileInfo& file : files) {
            const std::string path = JoinPath(folder, file.Name);
            try {
                for (TCodeTemplate& t : ParseCodeTemplates(ReadDocumentFile(path, LargestTemplateFile), path))
                    Add(std::move(t));
            } catch (const Exception& e) {
                // A file that fails adds nothing, as parsing ends before the first Add; the
                // remaining files are still read.
                FErrors.push_back(e.Message());
            }
        }
    }
}

// A replacement takes the place of the old template, so there is at most one for a name and
// language. Pointers from Find and ForLanguage must not be kept across this call, which may
// overwrite or move what they point to.
void TCodeTemplateLibrary::Add(TCodeTemplate codeTemplate) {
    const auto same = std::ranges::find_if(FTemplates, [&](const TCodeTemplate& t) {
        return SameText(t.Name, codeTemplate.Name) && t.Language == codeTemplate.Language;
    });
    if (same != FTemplates.end())
        *same = std::move(codeTemplate);
    else
        FTemplates.push_back(std::move(codeTemplate));
}

// A template of the language itself wins at once, wherever it stands; one without a language is
// only the fallback. Languages are compared exactly, and ReadTemplate stores them in lower case,
// so the argument has to be in lower case too.
const TCodeTemplate* TCodeTemplateLibrary::Find(std::string_view name, std::string_view language) const {
    const TCodeTemplate* general = nullptr;
    for (const TCodeTemplate& t : FTemplates) {
        if (!SameText(t.Name, name))
            continue;
        if (t.Language == language)
            return &t;
        if (t.Language.empty())
            general = &t;
    }
    return general;
}

std::vector<const TCodeTemplate*> TCodeTemplateLibrary::ForLanguage(std::string_view language) const {
    std::vector<const TCodeTemplate*> fitting;
    // Asking Find again drops a general template that one of the language hides: with a general
    // "for" and a pascal "for", only the latter is listed for pascal.
    for (const TCodeTemplate& t : FTemplates)
        if ((t.Language == language || t.Language.empty()) && Find(t.Name, language) == &t)
            fitting.push_back(&t);
    std::ranges::sort(fitting, [](auto* a, auto* b) { return LowerCase(a->Name) < LowerCase(b->Name); });
    return fitting;
}

// The answer is meant for Find and ForLanguage, so it is in lower case like the stored languages.
// For other extensions it is empty, which leaves the templates without a language.
std::string TemplateLanguageOf(std::string_view fileName) {
    constexpr std::string_view PascalExtensions[] = {".pas", ".pp", ".p", ".spr", ".spk", ".dpr", ".lpr", ".inc"};
    const std::string extension = ExtractFileExt(fileName);
    return std::ranges::any_of(PascalExtensions, [&](std::string_view e) { return SameText(e, extension); })
               ? "pascal"
               : "";
}

}  // namespace tavrin
