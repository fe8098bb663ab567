/*
 * Holds the presets of the editor's options and reads their text forms: colour schemes, key
 * bindings, tab racks and file masks. One table of colour elements ties the stored names to the
 * places in the colour table, and a scheme is read by walking it. The functions build fresh values
 * and leave the options in use alone. The one state kept between calls is the pattern file that
 * MatchExtensions read last.
 */
#include "tavrin/editor-core/options/EditorOptions.h"

#include <cstdlib>
#include <mutex>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Regex.h"
#include "base/Resources.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

using namespace qvreditu;

// The names are also the keys in the scheme files, and the row number is the element's index, so
// renaming a row loses its stored colour and inserting one shifts those after it. Rows follow
// their own order, not that of TAttributeIndex: aiMarkedBlock is 15 there but stands in row 22.
constexpr TColorElement Elements[] = {
    {"Whitespace", aiWhitespace},
    {"Comment", aiComment},
    {"Reserved word", aiReservedWord},
    {"Identifier", aiIdentifier},
    {"Symbol", aiSymbol},
    {"String", aiString},
    {"Character", aiCharacter},
    {"Number", aiNumber},
    {"Float", aiFloat},
    {"Octal", aiOctal},
    {"Hex", aiHex},
    {"Assembler", aiAssembler},
    {"Hot Link", aiHotLink},
    {"Tags", aiTags},
    {"Attribute Names", aiAttributeNames},
    {"Attribute Values", aiAttributeValues},
    {"Scripts", aiScripts},
    {"Brace Highlight", aiBraceHighlight},
    {"Line Highlight", aiLineHighlight, true},
    {"Preprocessor", aiPreprocessor},
    {"Illegal Char", aiIllegalChar},
    {"Plain text", aiPlainText},
    {"Marked block", aiMarkedBlock, true},
    {"Search match", aiSearchMatch},
    {"Execution point", aiExecutionPoint, true},
    {"Enabled break", aiEnabledBreak, true},
    {"Disabled break", aiDisabledBreak, true},
    {"Invalid break", aiInvalidBreak, true},
    {"Error line", aiErrorLine, true},
    {"Right margin", aiRightMargin, true},
    {"Code folding tree", aiCodeFoldingTree, true},
    {"Folded code", aiFoldedCode, true},
    {"Line Number", aiLineNumber, true},
    {"Sync edit background", aiSyncEditBackground, true},
    {"Sync edit highlight", aiSyncEditHighlight, true},
    {"Diff addition", aiDiffAddition, true},
    {"Diff deletion", aiDiffDeletion, true},
    {"Diff move", aiDiffMove, true},
    {"Modified line", aiModifiedLine, true},
    {"Additional search match highlight", aiAdditionalSearchMatch, true},
};

/// Reads "foreground background style...".
TSyntaxAttribute ParseAttribute(std::string_view text) {
    TStrings words = SplitList(text, ' ');
    // Makes both colour words exist even for a short or empty text.
    words.resize(std::max<size_t>(words.size(), 2));
    // A word that is no colour leaves black or white in the attribute and sets the default flag,
    // so the desktop's colour is shown in its place.
    const auto foreground = TryStringToColor(words[0]), background = TryStringToColor(words[1]);
    TSyntaxAttribute attribute{
        {}, foreground.value_or(clBlack), background.value_or(clWhite), !foreground, !background};
    // The position in the list becomes the TFontStyle, so both must keep the same order. The
    // colour words pass through here too and fit none of the names.
    for (const std::string& word : words)
        if (const int style = IndexText(word, {"bold", "italic", "underline"}); style >= 0)
            attribute.Modifier.Set(static_cast<TFontStyle>(style));
    return attribute;
}

/// Keeps the expressions of the last pattern file that was found.
class TPatternFile {
public:
    bool Matches(const std::string& patternFile, std::string_view fileName) {
        // The one object serves all callers of MatchExtensions, so the lock covers both the
        // loading and the matching. It is recursive, so a thread that holds it can come in again.
        const std::scoped_lock lock(FLock);
        // A file is read again only after another name has taken its place, so edits to it go
        // unseen until then. A file that is not found matches nothing, leaves the kept expressions
        // alone and is looked for again next time.
        if (patternFile != FName && !Load(patternFile))
            return false;
        return std::ranges::any_of(FPatterns, [&](const TRegex& pattern) { return pattern.IsMatch(fileName); });
    }

private:
    bool Load(const std::string& name) {
        const std::string path = FileSearch(name, fnAppDataDir() + ";" + fnBaseExePath());
        if (path.empty())
            return false;
        // Set before the reading, so a file that cannot be read counts as loaded, with no
        // expressions, and is not reported at every match.
        FName = name;
        FPatterns.clear();
        // What is wrong with the file is said once, and must not keep a source file from opening.
        Guarded([&] {
            for (const std::string& line : SplitLines(DecodeText(ReadFile(path))))
                if (!TrimView(line).empty())
                    Guarded([&] { FPatterns.emplace_back(TrimView(line), TRegexOption::IgnoreCase); });
        });
        return true;
    }

    std::recursive_mutex FLock;
    std::string FName;
    std::vector<TRegex> FPatterns;
};

}  // namespace

std::span<const TColorElement> ColorElements() {
    return Elements;
}

int AttributeToElement(int attribute) {
    // Yields the row number, for instance 22 for aiMarkedBlock. The 0 for a missing attribute is
    // also the row of Whitespace, so the result alone does not tell them apart.
    const auto* found = std::ranges::find(Elements, attribute, &TColorElement::Attribute);
    return found == std::end(Elements) ? 0 : static_cast<int>(found - Elements);
}

TSyntaxAttributes GetColorSpeedSettingRecord(TColorSpeedSetting setting) {
    // In the order of TColorSpeedSetting, which indexes it; csInvalid and anything above it are
    // turned into csClassic first.
    constexpr const char* names[] = {"Default", "Classic", "Twilight", "Ocean", "VisualStudio"};
    TMemIniFile scheme;
    scheme.SetText(LoadResource(Concat({"color-schemes/", names[setting < csInvalid ? setting : csClassic], ".ini"})));
    // Places without an element, such as 19, keep the black on white of a new TSyntaxAttribute.
    TSyntaxAttributes attributes;
    for (const TColorElement& element : Elements)
        attributes[element.Attribute] = ParseAttribute(scheme.ReadString("Elements", element.Name));
    return attributes;
}

std::string KeyBindingToIdent(TKeyBindingSet keyBindingSet) {
    switch (keyBindingSet) {
        case kbClassic: return "Quorvel.Classic";
        case kbBRIEF: return "Quorvel.Brief";
        case kbEpsilon: return "Quorvel.Epsilon";
        case kbVisualStudio: return "Quorvel.VisualStudio";
        case kbVisualBasic: return "Quorvel.VisualBasic";
        case kbMarrow32: return "Quorvel.Marrow32";
        default: return "Quorvel.Internal";
    }
}

TEditorOptionRecord GetEdSpeedSettingRecord(TEditorSpeedSetting setting) {
    using enum TEdMode;
    // What a preset does not name keeps the initial value from TEditorOptionRecord, such as the
    // tab rack "8" and preserved line ends.
    const TEdModes common{InsertMode, AutoIndent, CursorInTabs, FromOptions};
    const TEdModes usual = common | TEdModes{GroupUndo, OverwriteBlocks};
    switch (setting) {
        case esClassic: return {.EdModes = common | TEdModes{GroupUndo, PersistentBlocks}, .KeyBindingSet = kbClassic};
        case esBRIEF:
            return {.TabRack = "3",
                    .BRIEFRegExp = true,
                    .BRIEFCursors = true,
                    .ForceCutCopyEnabled = true,
                    .EdModes = common | TEdModes{KeepTrailingBlanks, CursorAfterEOF},
                    .KeyBindingSet = kbBRIEF};
        case esEpsilon: return {.EdModes = usual, .KeyBindingSet = kbEpsilon};
        case esVisualStudio:
        case esVisualBasic: return {.EdModes = usual, .KeyBindingSet = kbVisualStudio};
        default: return {.EdModes = usual};
    }
}

std::optional<TTabRack> ParseTabRack(std::string_view text) {
    constexpr size_t maxStops = 128;
    constexpr unsigned long maxColumn = 32766;

    std::string blanked(text);
    std::ranges::replace_if(blanked, [](char c) { return c == '\t' || c == ',' || c == '/' || c == ';'; }, ' ');
    std::vector<int> stops;
    int distance = 0;
    for (const std::string& word : SplitList(blanked, ' ')) {
        char* end = nullptr;
        // Base 0 takes C notation, so "0x10" is 16 and "010" is 8. The digit test turns away
        // signs, which strtoul would accept, and the end test turns away "8px". A number too large
        // for the type comes back as the greatest value and fails the limit.
        const unsigned long column = std::strtoul(word.c_str(), &end, 0);
        if (!IsDigit(word[0]) || *end || column > maxColumn)
            return std::nullopt;
        // Ends as the gap between the last two stops, which becomes the tab width: "4 8 20" gives
        // 12. A first stop of 0, a repeated one or a falling one gives no rack.
        distance = static_cast<int>(column) - (stops.empty() ? 0 : stops.back());
        if (distance <= 0)
            return std::nullopt;
        stops.push_back(static_cast<int>(column));
    }
    if (stops.empty() || stops.size() > maxStops)
        return std::nullopt;
    // A lone distance becomes the column reached from column 1: "8" gives a stop at 9 and a width
    // of 8.
    if (stops.size() == 1)
        ++stops[0];
    return TTabRack{.TabWidth = distance, .Stops = std::move(stops)};
}

bool ValidateTabRack(std::string_view text, TTabRack* rack) {
    // The exception serves to have Guarded report the error and answer false. The rack is assigned
    // after the parse has succeeded, and may be null for a mere check.
    return Guarded([&] {
        auto parsed = ParseTabRack(text);
        if (!parsed)
            throw ETabRackError();
        if (rack)
            *rack = std::move(*parsed);
    });
}

bool ExtMatch(std::string_view fileName, std::string_view extension) {
    return SameText(ExtractFileExt(fileName), extension);
}

bool MatchExtensions(std::string_view fileName, std::string_view extensions) {
    static TPatternFile patterns;
    // Tokens are tried from the left until one fits, so with "pas;&more.txt" a Pascal file is
    // taken before the pattern file is looked at. Extensions are compared with the end of the
    // name, while expressions get the name as it was passed.
    return !fileName.empty() && std::ranges::any_of(SplitList(extensions), [&](const std::string& token) {
        return token[0] == '&' ? patterns.Matches(token.substr(1), fileName) : ExtMatch(fileName, "." + token);
    });
}

}  // namespace tavrin
