#pragma once

#include <bitset>
#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "plugin-api/CharPos.h"
#include "plugin-api/EditView.h"

class QPainter;
class QRect;

/// Code insight: the completion list, parameter hints, go to declaration and symbol hints. A language registers an
/// IOTACodeInsightManager with the IOTACodeInsightServices (reached through the services object); the IDE decides when
/// to ask it and shows what it answers. Texts are UTF-8; columns and lines are those of the editor, counted from 1.
inline namespace dravel {

/// A set of the characters 0 to 255. A character above 255 is in no set; a language that takes every non-ASCII
/// character into its identifiers adds 128 to 255, which then stand for all of them.
class TSysCharSet {
public:
    TSysCharSet() = default;
    /// Every character of the text, each byte one character.
    static TSysCharSet Of(std::string_view chars) {
        TSysCharSet set;
        for (unsigned char c : chars)
            set.FBits.set(c);
        return set;
    }
    static TSysCharSet Range(char32_t first, char32_t last) {
        TSysCharSet set;
        for (char32_t c = first; c <= last && c < 256; ++c)
            set.FBits.set(c);
        return set;
    }
    /// Digits, letters and the underscore.
    static TSysCharSet Identifier() { return Range('0', '9') | Range('A', 'Z') | Range('a', 'z') | Of("_"); }

    bool Contains(char32_t c) const { return c < 256 && FBits.test(c); }
    /// For a byte of UTF-8 text: bytes of 128 and above answer for the character they belong to.
    bool ContainsByte(unsigned char c) const { return FBits.test(c); }
    bool IsEmpty() const { return FBits.none(); }
    TSysCharSet& operator|=(const TSysCharSet& other) {
        FBits |= other.FBits;
        return *this;
    }
    friend TSysCharSet operator|(TSysCharSet a, const TSysCharSet& b) { return a |= b; }
    bool operator==(const TSysCharSet&) const = default;

private:
    std::bitset<256> FBits;
};

/// The requests the IDE passes instead of a typed character.
namespace CodeInsightKey {
inline constexpr char32_t Complete = 0;
inline constexpr char32_t Parameters = 1;
inline constexpr char32_t Browse = 2;
inline constexpr char32_t Hint = 3;
}  // namespace CodeInsightKey

/// What a key calls for. The values are fixed.
enum class TOTACodeInsightType { None = 0, CodeCompletion = 1, ParameterInsight = 2, Browse = 3, Hint = 4 };

/// How a request came: by itself (a typed trigger the IDE shows at once), by the user's command, or by a typed
/// trigger that the IDE's delay timer shows. The values are fixed.
enum class TOTAInvokeType { Auto = 0, Manual = 1, Timer = 2 };

/// What the primary manager found at the position of its last request. The values are fixed.
enum class TOTACodeCompletionContext {
    None = 0,
    Error = 1,
    Field = 2,
    Argument = 3,
    Type = 4,
    TokenClass = 5,
    Expression = 6,
    Statement = 7,
    ConstExpression = 8,
    ProcDeclaration = 9,
    Token = 10,
    Namespace = 11,
};

/// Order of a symbol list: by name, or as the language found the symbols (nearest scope first).
enum class TOTASortOrder { Alpha = 0, Scope = 1 };

/// Visibility of a completion row (GetViewerVisibilityFlags); VisibilityGreyed may be added to any of them and shows
/// the row in grey.
namespace ViewerVisibility {
inline constexpr int Private = 0;
inline constexpr int Protected = 1;
inline constexpr int Public = 2;
inline constexpr int Published = 3;
inline constexpr int Greyed = 8;
}  // namespace ViewerVisibility

/// The symbols of one manager's completion list. Indexes are display positions, 0 to GetCount() - 1, after the
/// filter and the sort order.
struct IOTACodeInsightSymbolList : virtual IInterface {
    virtual void Clear() = 0;
    virtual int GetCount() = 0;
    virtual bool GetSymbolIsReadWrite(int index) = 0;
    virtual bool GetSymbolIsAbstract(int index) = 0;
    /// The kind of the row, in the manager's own numbering.
    virtual int GetViewerSymbolFlags(int index) = 0;
    /// One of ViewerVisibility, possibly with Greyed added.
    virtual int GetViewerVisibilityFlags(int index) = 0;
    /// 0 for a static routine, else how a method is dispatched (the manager's own numbering).
    virtual int GetProcDispatchFlags(int index) = 0;
    virtual void SetSortOrder(TOTASortOrder value) = 0;
    virtual TOTASortOrder GetSortOrder() = 0;
    /// The row of the identifier; negative when it is not in the list.
    virtual int FindIdent(std::string_view ident) = 0;
    /// Whether a row matches the identifier; index is that row, or where a match would be (-1 for none).
    virtual bool FindSymIndex(std::string_view ident, int& index) = 0;
    /// Keeps only the rows that begin with the text (without regard to case). An empty text keeps all.
    virtual void SetFilter(std::string_view filterText) = 0;
    virtual std::string GetSymbolText(int index) = 0;
    virtual std::string GetSymbolTypeText(int index) = 0;
    /// The kind column ("function", "property", ...).
    virtual std::string GetSymbolClassText(int index) = 0;
};

/// Optional on a symbol list: the syntax attribute in which the row's type text is drawn.
struct ICodeInsightSymbolAttribute : virtual IInterface {
    virtual int GetSymbolAttribute(int index) = 0;
};

/// About one overload of the call that parameter hints show.
struct IOTACodeInsightParamQuery : virtual IInterface {
    virtual int GetQueryParamCount() = 0;
    virtual std::string GetQueryRetVal() = 0;
    virtual std::string GetQueryParamSymText(int index) = 0;
    virtual std::string GetQueryParamTypeText(int index) = 0;
    virtual bool GetQueryParamHasDefaultVal(int index) = 0;
    /// "var", "const", "out" or empty.
    virtual std::string GetQueryParamInvokeTypeText(int index) = 0;
};

/// The overloads of the call at the caret.
struct IOTACodeInsightParameterList : virtual IInterface {
    /// Empty for an index out of range.
    virtual Ref<IOTACodeInsightParamQuery> GetParameterQuery(int index) = 0;
    /// Shown between two parameters, followed by a space.
    virtual std::string GetParamDelimiter() = 0;
    virtual int GetProcedureCount() = 0;
    /// The parameters of overload index, one a line.
    virtual std::string GetProcedureParamsText(int index) = 0;
};

/// Where the parameters of the call stand in the text, so that they can be edited together.
struct IOTACodeInsightParameterList100 : virtual IOTACodeInsightParameterList {
    virtual TOTACharPos GetParmPos(int index) = 0;
    virtual int GetParmCount() = 0;
    virtual std::string GetParmName(int index) = 0;
    virtual std::string GetParmHint(int index) = 0;
    virtual TOTACharPos GetCallStartPos() = 0;
    virtual TOTACharPos GetCallEndPos() = 0;
};

struct IOTACodeInsightManager;

/// The completion list as a manager sees it while it is open or while it closes.
struct IOTACodeInsightViewer : virtual IInterface {
    virtual bool GetSelected(int index) = 0;
    virtual int GetItemCount() = 0;
    /// The row the typed text selects; with nothing typed, the selected row, with a further "(" when its text has one.
    virtual std::string SelectedItemText() = 0;
    virtual int GetSelectedIndex() = 0;
    /// The typed character that accepted the list; 0 for Enter or none.
    virtual char32_t GetCloseKey() = 0;
    virtual bool GetIsValidSelection() = 0;
};

struct IOTACodeInsightViewer90 : virtual IOTACodeInsightViewer {
    /// Whether the selection is valid and its row is the manager's.
    virtual bool GetManagerIsValidSelection(const Ref<IOTACodeInsightManager>& manager) = 0;
    /// Whether row index is selected and the manager's.
    virtual bool GetManagerIsValidSelection(const Ref<IOTACodeInsightManager>& manager, int index) = 0;
    /// The selected row's index in the manager's own symbol list, or -1 when it is not the manager's.
    virtual int GetManagerSelectedIndex(const Ref<IOTACodeInsightManager>& manager) = 0;
};

/// What test tools read of the open completion list and of the current manager's parameter list. The symbol getters
/// read the merged list; the parameter getters the query chosen with QA_SetParamQueryIndex. Without a manager, list or
/// query they answer empty, 0 or false.
struct ICodeInsightViewerAutomation : virtual IInterface {
    virtual void QA_SetParamQueryIndex(int index) = 0;
    virtual int QA_ProcedureCount() = 0;
    virtual std::string QA_FuncRetVal() = 0;
    virtual std::string QA_ParamSymText(int index) = 0;
    virtual std::string QA_ParamTypeText(int index) = 0;
    virtual int QA_ParamCount() = 0;
    virtual bool QA_ParamHasDefaultValue(int index) = 0;
    virtual std::string QA_ParamInvokeTypeText(int index) = 0;
    virtual std::string QA_SymbolClassText(int index) = 0;
    virtual std::string QA_SymbolTypeText(int index) = 0;
    virtual std::string QA_SymbolText(int index) = 0;
    virtual int QA_SymbolFlags(int index) = 0;
    virtual int QA_SymbolVisibility(int index) = 0;
    virtual bool QA_SymbolIsAbstract(int index) = 0;
    virtual int QA_FuncDispatchFlags(int index) = 0;
    virtual bool QA_SymbolIsReadWrite(int index) = 0;
    virtual int QA_ItemCount() = 0;
};

/// A language's code insight.
struct IOTACodeInsightManager100 : virtual IInterface {
    virtual std::string GetName() = 0;
    /// The manager's identity in the registry, without regard to case.
    virtual std::string GetIDString() = 0;
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool value) = 0;
    /// The characters of the token before the caret; preValidating asks for those of an automatic request.
    virtual TSysCharSet EditorTokenValidChars(bool preValidating) = 0;
    /// allow comes in true; false leaves the manager out of the request.
    virtual void AllowCodeInsight(bool& allow, char32_t key) = 0;
    /// Whether the token before the caret may start an automatic list.
    virtual bool PreValidateCodeInsight(std::string_view str) = 0;
    virtual bool IsViewerBrowsable(int index) = 0;
    virtual bool GetMultiSelect() = 0;
    virtual Ref<IOTACodeInsightSymbolList> GetSymbolList() = 0;
    /// A character typed while the list is open; closeViewer and accept come in with what earlier managers said.
    virtual void OnEditorKey(char32_t key, bool& closeViewer, bool& accept) = 0;
    virtual bool HandlesFile(std::string_view fileName) = 0;
    /// The widest kind column text of the list.
    virtual std::string GetLongestItem() = 0;
    virtual Ref<IOTACodeInsightParameterList> GetParameterList() = 0;
    /// key is a typed character or a CodeInsightKey; element the syntax code at the caret. Both outs come in preset.
    virtual void GetCodeInsightType(char32_t key, int element, TOTACodeInsightType& codeInsightType,
                                    TOTAInvokeType& invokeType) = 0;
    /// Fills the symbol list; str is the text typed so far, which the manager may change. False: nothing to show.
    virtual bool InvokeCodeCompletion(TOTAInvokeType howInvoked, std::string& str) = 0;
    /// Fills the parameter list; selectedIndex is the parameter at the caret.
    virtual bool InvokeParameterCodeInsight(TOTAInvokeType howInvoked, int& selectedIndex) = 0;
    /// Where the hints are anchored: comes in as the caret.
    virtual void ParameterCodeInsightAnchorPos(TOTAEditPos& edPos) = 0;
    /// The parameter at the position, or -1 when the position is outside the call.
    virtual int ParameterCodeInsightParamIndex(TOTAEditPos edPos) = 0;
    virtual std::string GetHintText(int hintLine, int hintCol) = 0;
    /// The declaration of the symbol at the caret (index -1) or of row index of the list. False: not found. True
    /// with no file name: what the answer needs is still being read, and the manager asks again when it is.
    virtual bool GotoDefinition(std::string& fileName, int& lineNum, int index) = 0;
    /// The list closed; answers whether parameter hints should follow.
    virtual bool Done(bool accepted) = 0;
};

/// Help Insight beside the list.
struct IOTACodeInsightManager90 : virtual IOTACodeInsightManager100 {
    virtual std::string GetHelpInsightHtml() = 0;
};

/// What a language registers.
struct IOTACodeInsightManager : virtual IOTACodeInsightManager100 {
    /// The editor options the manager's files use.
    virtual std::string GetOptionSetName() = 0;
};

/// Offered by a language's own manager, which then comes first among the managers of a file.
struct IOTAPrimaryCodeInsightManager : virtual IInterface {
    virtual TOTACodeCompletionContext GetContext() = 0;
};

/// Lets a manager draw its rows itself; defaultDraw false means it did.
struct INTACustomDrawCodeInsightViewer : virtual IInterface {
    virtual void DrawLine(int index, QPainter& canvas, QRect& rect, bool drawingHintText, bool doDraw,
                          bool& defaultDraw) = 0;
};

/// Lets the list start at what the user took last in the same place.
struct IOTACodeCompletionHistory : virtual IInterface {
    /// The context of the current completion; empty for none.
    virtual std::string GetPath() = 0;
    /// The text of the accepted row.
    virtual std::string GetValue() = 0;
};

/// Lets a typed identifier character open the list by itself.
struct IOTAAutoCodeCompletionTrait : virtual IInterface {
    virtual TSysCharSet IdentFirstSet() = 0;
    virtual TSysCharSet IdentPrevSet() = 0;
    virtual bool GetAutoCodeCompleteEnabled() = 0;
};

struct IOTACodeInsightServices60 : virtual IInterface {
    /// The view code insight runs in; empty when none.
    virtual Ref<IOTAEditView> GetEditView() = 0;
    /// The open list; empty when none or while a query context is set.
    virtual Ref<IOTACodeInsightViewer> GetViewer() = 0;
    virtual Ref<IOTACodeInsightManager> GetCurrentCodeInsightManager() = 0;
    virtual void CancelCodeInsightProcessing() = 0;
    /// The manager's slot; a manager of a registered id keeps its slot. -1 for none.
    virtual int AddCodeInsightManager(const Ref<IOTACodeInsightManager>& manager) = 0;
    /// Empties the slot; the other slots keep their indexes.
    virtual void RemoveCodeInsightManager(int index) = 0;
    /// At the caret of the view code insight runs in, as one step of undo.
    virtual void InsertText(std::string_view str, bool replace) = 0;
};

struct IOTACodeInsightServices : virtual IOTACodeInsightServices60 {
    /// Slots, empty ones included.
    virtual int GetCodeInsightManagerCount() = 0;
    /// Empty for an empty slot or an index out of range.
    virtual Ref<IOTACodeInsightManager> GetCodeInsightManager(int index) = 0;
    /// Lets a plug-in ask one manager about a view, without the editor.
    virtual void SetQueryContext(const Ref<IOTAEditView>& editView,
                                 const Ref<IOTACodeInsightManager>& codeInsightManager) = 0;
};

}  // namespace dravel
