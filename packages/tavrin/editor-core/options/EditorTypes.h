#pragma once

#include <bitset>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/FlagSet.h"
#include "base/Interfaces.h"
#include "edit-engine/Types.h"

/// What the parts of the editor share, and no one class owns.
namespace tavrin {

// clang-format off
struct EEditorError : Exception { using Exception::Exception; };
struct EEditorFontError : EEditorError { using EEditorError::EEditorError; };
struct EKeyboardError : Exception { using Exception::Exception; };
// clang-format on

/// A request to search or to replace.
struct TEdSearchRec {
    qvreditu::TEdSearchFlags SearchFlags;
    std::string SearchText;
    qvreditu::TEdSearchFlags ReplaceFlags;
    std::string ReplaceText;
    bool ReplaceAll = false;
    bool PromptOnReplace = false;
    bool BriefRegEx = false;
    int ReplaceCount = 0;
};

enum TReplaceResult { rqYes, rqNo, rqCancel, rqAll };
using TReplaceQuery = std::function<TReplaceResult(const std::string& searchText)>;

struct TMatchInfo {
    std::string MatchText;
    int LineNumber = 0;
    /// Where the caret goes, and where the match is painted.
    int NavigateColumnNumber = 0;
    int PaintColumnNumber = 0;
    int MatchLength = 0;
};

/// How a source position is brought into view.
enum TShowMode {
    smFrozenLine,
    smExecutionPoint,
    smError,
    smBehind,
    smNoLoad,
    smUnShow,
    smNoFocus,
    smHistory,
    smOpenedDuringDebugging
};
using TShowModes = TFlagSet<TShowMode>;

struct TEditorCommandState {
    bool UndoAvailable = false;
    bool RedoAvailable = false;
    bool ValidBlockMarked = false;
    bool ClipboardDataValid = false;
};
/// That of the focused editor.
inline TEditorCommandState EditorCommandState;

/// The texts of which the names of keys are made.
struct TKeyToStrings {
    std::string_view ShiftKey = "Shift+", CtrlKey = "Ctrl+", AltKey = "Alt+", EnterKey = "Enter", BackspaceKey = "Bksp",
                     TabKey = "Tab", HomeKey = "Home", EndKey = "End", PageUpKey = "PgUp", PageDownKey = "PgDn",
                     LeftKey = "Left", RightKey = "Right", UpKey = "Up", DownKey = "Down", InsertKey = "Ins",
                     DeleteKey = "Del", StarKey = "Star", MinusKey = "Minus", PlusKey = "Plus", EscapeKey = "Esc",
                     SpaceKey = "Space", KeySeparator = " ";
};
inline constexpr TKeyToStrings KeyToStrings;

/// The brackets and quotes that match each other in Pascal-like sources, in C-like ones, and elsewhere.
std::span<const qvreditu::TPairDesc> PairTableP();
std::span<const qvreditu::TPairDesc> PairTableC();
std::span<const qvreditu::TPairDesc> PairTableDefault();

/// A set of bytes.
class TCharSet {
public:
    TCharSet() = default;
    /// "a-z0-9_": a "-" between two characters spans them.
    explicit TCharSet(std::string_view characters);

    bool Has(char c) const { return FBits[static_cast<unsigned char>(c)]; }
    bool Empty() const { return FBits.none(); }
    TCharSet operator|(TCharSet other) const {
        other.FBits |= FBits;
        return other;
    }

private:
    std::bitset<256> FBits;
};

/// A personality trait: the characters of its words, and of the expressions that the debugger evaluates.
struct ICharacterSetsTrait : virtual IInterface {
    virtual TCharSet IdentChars() = 0;
    virtual TCharSet SearchChars() = 0;
    virtual TCharSet FileChars() = 0;
    virtual TCharSet EvalSyms() = 0;
    virtual TCharSet EvalFirst() = 0;
    virtual TCharSet EvalIdent() = 0;
    virtual TCharSet EvalChars() = 0;
    virtual TCharSet EvalLegal() = 0;
    /// The delimiters of strings.
    virtual std::string EvalString() = 0;
    virtual bool SupportsUnicodeIdentifiers() = 0;
};

// What the personality's ICharacterSetsTrait says; empty or false when it has none.
TCharSet IdentChars(std::string_view personality);
TCharSet SearchChars(std::string_view personality);
TCharSet FileChars(std::string_view personality);
TCharSet EvalSyms(std::string_view personality);
TCharSet EvalFirst(std::string_view personality);
TCharSet EvalIdent(std::string_view personality);
TCharSet EvalChars(std::string_view personality);
TCharSet EvalLegal(std::string_view personality);
std::string EvalString(std::string_view personality);
bool SupportsUnicodeIdentifiers(std::string_view personality);

}  // namespace tavrin
