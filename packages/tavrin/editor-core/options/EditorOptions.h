#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/FlagSet.h"
#include "edit-engine/Types.h"
#include "ui/Colors.h"

/// The types of the editor's options, and their presets. The values in use are in EnvironmentOptions.
namespace tavrin {

// clang-format off
struct EOptionError : Exception { using Exception::Exception; };
struct ETabRackError : EOptionError { ETabRackError() : EOptionError("Invalid tab stop") {} };
struct EUndoLimitError : EOptionError { EUndoLimitError() : EOptionError("Invalid undo limit") {} };
struct EMarginError : EOptionError { EMarginError() : EOptionError("Invalid right margin") {} };
// clang-format on

enum class TFontStyle { Bold, Italic, Underline };
using TFontStyles = TFlagSet<TFontStyle>;

struct TSyntaxAttribute {
    TFontStyles Modifier;
    TColor ForegroundColor = clBlack;
    TColor BackgroundColor = clWhite;
    /// The desktop's colour stands in for the one above.
    bool DefaultFG = false;
    bool DefaultBG = false;

    TColor Foreground() const { return DefaultFG ? clWindowText : ForegroundColor; }
    TColor Background() const { return DefaultBG ? clWindow : BackgroundColor; }
    bool operator==(const TSyntaxAttribute&) const = default;
};

/// The places in the colour table: the syntax codes of the highlighters, then those that only the painter uses.
enum TAttributeIndex : uint8_t {
    // clang-format off
    aiWhitespace, aiComment, aiReservedWord, aiIdentifier, aiSymbol, aiString, aiNumber, aiFloat, aiOctal, aiHex,
    aiCharacter, aiPreprocessor, aiIllegalChar, aiAssembler, aiPlainText, aiMarkedBlock, aiSearchMatch, aiHotLink,
    aiModifiedLine,
    aiTags = 20, aiAttributeNames, aiAttributeValues, aiScripts, aiBraceHighlight, aiLineHighlight,
    aiExecutionPoint = 28, aiEnabledBreak, aiDisabledBreak, aiInvalidBreak, aiErrorLine,
    aiRightMargin = 37, aiCodeFoldingTree, aiFoldedCode, aiLineNumber, aiSyncEditBackground, aiSyncEditHighlight,
    aiDiffAddition, aiDiffDeletion, aiDiffMove, aiAdditionalSearchMatch,
    // clang-format on
};
using TSyntaxAttributes = std::array<TSyntaxAttribute, aiAdditionalSearchMatch + 1>;

/// An attribute that the user can change.
struct TColorElement {
    /// As it is shown and stored.
    const char* Name;
    TAttributeIndex Attribute;
    /// It has no font style.
    bool ColorOnly = false;
};

/// In the order of the sub-keys of EditorAttributes.
std::span<const TColorElement> ColorElements();
/// 0 for an attribute that is no element.
int AttributeToElement(int attribute);

enum TColorSpeedSetting { csDefault, csClassic, csTwilight, csOcean, csVisualStudio, csInvalid };
/// Read from share/color-schemes. Any other value gives the classic scheme.
TSyntaxAttributes GetColorSpeedSettingRecord(TColorSpeedSetting setting);

enum TKeyBindingSet { kbDefault, kbClassic, kbBRIEF, kbEpsilon, kbVisualStudio, kbVisualBasic, kbMarrow32, kbNone };
std::string KeyBindingToIdent(TKeyBindingSet keyBindingSet);

struct TEditorOptionRecord {
    std::string TabRack = "8";
    bool BRIEFRegExp = false;
    bool BRIEFCursors = false;
    bool ForceCutCopyEnabled = false;
    bool PreserveLineEnds = true;
    qvreditu::TEdModes EdModes;
    TKeyBindingSet KeyBindingSet = kbDefault;
};

enum TEditorSpeedSetting { esDefault, esClassic, esBRIEF, esEpsilon, esVisualStudio, esVisualBasic, esInvalid };
TEditorOptionRecord GetEdSpeedSettingRecord(TEditorSpeedSetting setting);

enum TCursorShape { ewcVBar, ewcUnderscore, ewcFatUnderscore, ewcFatOverscore, ewcWholeChar };
enum TLastSearch { lsNone, lsSearch, lsReplace };
enum TAdvancedSearch { asNone, asProjectFiles, asOpenFiles, asFileMask, asProjectGroup };
enum TAdvancedSearchFlag { asfIncludeSubDirs, asfSeparateResults, asfGroupByFile };
using TAdvancedSearchFlags = TFlagSet<TAdvancedSearchFlag>;

/// Reads rising columns such as "4 8 12". A single number is the distance of all stops.
std::optional<qvreditu::TTabRack> ParseTabRack(std::string_view text);
/// The same, but tells the user when the text is invalid, and then leaves the rack as it is.
bool ValidateTabRack(std::string_view text, qvreditu::TTabRack* rack = nullptr);

/// The extension includes its dot.
bool ExtMatch(std::string_view fileName, std::string_view extension);
/// Whether a list such as "pas;inc;&more.txt" takes the file. "&" names a file of regular expressions, one to a line,
/// in the user's data folder or else beside the program.
bool MatchExtensions(std::string_view fileName, std::string_view extensions);

}  // namespace tavrin
