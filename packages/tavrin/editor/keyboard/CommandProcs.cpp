#include "tavrin/editor/keyboard/CommandProcs.h"

#include <QMenuBar>

#include "base/Utf8.h"
#include "plugin-api/EditView.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/input/EditorKeys.h"
#include "tavrin/editor/keyboard/KeyboardServices.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"

namespace tavrin {
namespace {

bool AppendNextCut = false;
TWeak<IKeyboardHost> Host;

TEkView* ViewOf(const TKeyContext& context) {
    return context.Control ? context.Control->EkView() : nullptr;
}

TEkView* ViewOf(const TCmdObject& object) {
    return ViewOf(object.KeyContext);
}

TCustomEditControl* ControlOf(const TCmdObject& object) {
    return object.KeyContext.Control.Get();
}

/// With the source options of the editor's file selected.
TEnvironmentOptions& OptionsFor(const TCmdObject& object) {
    if (ViewOf(object))
        EnvironmentOptions().MoveToOptionsForFileType(ControlOf(object)->CurEditView()->GetFileName());
    return EnvironmentOptions();
}

void Eval(const TCmdObject& object, TEdCmdList commands, TUndoGroup group = ugGroupDefault) {
    if (TEkView* view = ViewOf(object))
        EkEval(*view, commands, group);
}

bool Inquire(const TCmdObject& object, TEdQuery query, int value = 1) {
    return ViewOf(object) && Query(*ViewOf(object), query, value);
}

// Moving and editing

TUndoGroup UndoGroupOf(TEdOp op) {
    switch (op) {
        using enum TEdOp;
        case TopOfScreen:
        case BottomOfScreen:
        case HomeCursor:
        case CenterLineInWindow: return ugGroupWithMotion;
        case DeleteChar:
        case BackspaceDelete: return ugGroupWithDataChangeDelete;
        case CopyBlock:
        case MoveBlock:
        case UpperCaseBlock:
        case LowerCaseBlock: return ugGroupWithDataChangeAdd;
        default: return ugGroupDefault;
    }
}

void EdOpProc(TCmdObject& object, int argument) {
    const auto op = static_cast<TEdOp>(argument);
    if (op == TEdOp::CenterFixScreenPos)
        Eval(object, {op});
    else
        Eval(object, {TEdOp::InvalidateMatch, op, TEdOp::FixScreenPos}, UndoGroupOf(op));
}

void EdCursorOpProc(TCmdObject& object, int op) {
    Eval(object, {TEdOp::InvalidateMatch, static_cast<TEdOp>(op), TEdOp::FixScreenPos}, ugGroupWithMotion);
}

void EdOpSkipProc(TCmdObject& object, int skipOp) {
    Eval(object, {TEdOp::InvalidateMatch, TCursorSkipArgs{skipOp}}, ugGroupWithMotion);
}

void EdGroupProc(TCmdObject& object, int argument) {
    const auto group = static_cast<TUndoGroup>(argument);
    Eval(object, {TSetUndoGroupArgs{group}}, group);
    ExplicitUndoGroupSet = true;
}

void EdOpMarkProc(TCmdObject& object, int op) {
    Eval(object, {TEdOp::InvalidateMatch, TFixedMarkOpArgs{static_cast<TMarkOp>(op)}});
}

void MarkOpProc(TCmdObject& object, int op) {
    constexpr int recordBookmark = '+';
    const int mark = object.Argument<int>().value_or(-1);
    if (!ViewOf(object) || mark < 0 || mark >= BookmarkCount)
        return;
    TEditView& page = *ControlOf(object)->CurEditView();
    if (op == recordBookmark)
        page.BookmarkRecord(mark, page.EkView.Cursor, true);
    else
        page.BookmarkGoto(mark);
}

void EdCmdStrProc(TCmdObject& object, int list) {
    using enum TEdOp;
    switch (list) {
        case csDeleteBlock: return Eval(object, {InvalidateMatch, TDeleteBlockArgs{false}});
        case csDeleteTempBlock: return Eval(object, {InvalidateMatch, TDeleteBlockArgs{true}});
        case csSetInclusiveBlock: return Eval(object, {TSetBlockTypeArgs{TBlockType::Inclusive}});
        case csSetLineBlock: return Eval(object, {TSetBlockTypeArgs{TBlockType::Line}});
        case csSetColumnBlock: return Eval(object, {TSetBlockTypeArgs{TBlockType::Column}});
        case csSetNonInclusiveBlock: return Eval(object, {TSetBlockTypeArgs{TBlockType::NonInclusive}});
        case csUndo: return Eval(object, {Undo, FixScreenPos});
        case csRedo: return Eval(object, {Redo, FixScreenPos});
        case csBackTab: return Eval(object, {StartUndoGroup, TCursorToTabArgs{false, false}});
        case csForeTab: return Eval(object, {StartUndoGroup, TCursorToTabArgs{false, true}});
    }
}

void IndentBlockProc(TCmdObject& object, int outdent) {
    const int amount = OptionsFor(object).BlockIndent.Value();
    Eval(object, {TEdOp::InvalidateMatch, TIndentArgs{outdent ? -amount : amount}});
}

void PairMatchProc(TCmdObject& object, int forward) {
    Eval(object, {TEdOp::InvalidateMatch, TMatchPairArgs{forward != 0, false, true}, TEdOp::FixScreenPos});
}

// Typing

/// The character as the control lets it pass; 0 if there is nothing left to type, or nowhere to type it.
char32_t FilterCharacter(const TKeyContext& context, char32_t character) {
    character = ViewOf(context) ? context.Control->Keys().HandleKeyPress(character) : 0;
    return ViewOf(context) ? character : 0;
}

void TypeCharacter(const TKeyContext& context, char32_t character, TUndoGroup group = ugGroupWithAny) {
    if ((character = FilterCharacter(context, character)) == 0)
        return;
    EkEval(*ViewOf(context), {TEdOp::InvalidateMatch, TLiteralCharArgs{EncodeUtf8(character)}}, group);
    DoScreenFix(*ViewOf(context));
}

TKeyProcResult LiteralKeyProc(TKeyContext& context, TKeyCode code, bool test) {
    if (!test && IsCharacterCode(code)) {
        TypeCharacter(context, code);
        EndKeyProgram(context);
    }
    return krHandled;
}

void LiteralCharProc(TCmdObject& object, int) {
    if (const auto character = object.Argument<int>())
        return TypeCharacter(object.KeyContext, *character);
    auto nextKey = std::make_shared<TKeyMapTable>(TKeyMapTable{.Name = EditorKeyMap, .Nested = true});
    nextKey->SetDefault(LiteralKeyProc);
    object.KeyContext.Kbd.PushKeyMap(nextKey);
}

void InsertTextProc(TCmdObject& object, int) {
    if (const auto text = object.Argument<std::string_view>())
        Eval(object, {TUIInsertTextArgs{*text}});
}

void SmartTabProc(TCmdObject& object, int) {
    if (!OptionsFor(object).SmartTab.Value())
        TypeCharacter(object.KeyContext, '\t', ugGroupWithDataChangeAdd);
    else if (FilterCharacter(object.KeyContext, '\t') != 0)
        EdOpProc(object, static_cast<int>(TEdOp::Align));
}

// Inquiries

void EdInqProc(TCmdObject& object, int query) {
    object.Result = Inquire(object, static_cast<TEdQuery>(query));
}

void EdInqBlockTypeProc(TCmdObject& object, int type) {
    object.Result = Inquire(object, TEdQuery::BlockType, type);
}

void EdInqCharProc(TCmdObject& object, int) {
    if (const auto character = object.Argument<int>())
        object.Result = Inquire(object, TEdQuery::CursorOnChar, *character);
}

void EdInqValidIndentBlockProc(TCmdObject& object, int) {
    object.Result = Inquire(object, TEdQuery::ValidBlock);
    if (!object.Result || AppIniFile().ReadString("Globals", "TabIndentAnySelection") == "1")
        return;
    const TEkView& view = *ViewOf(object);
    const TMarkedRange block = GetMarkedRange(view);
    object.Result = block.Start.LineNum != block.After.LineNum && !view.Editor->Has(TEdMode::PersistentBlocks);
}

// Options

void Store(TBooleanPropField& field, bool value) {
    field.Set(value);
    field.PropSet().SavePropValues();
}

void Toggle(TBooleanPropField& field) {
    Store(field, !field.Value());
}

TBooleanPropField* FieldOfModeBit(TEnvironmentOptions& options, int bit) {
    const std::pair<TEdMode, TBooleanPropField*> fields[] = {{TEdMode::InsertMode, &options.InsertMode},
                                                             {TEdMode::AutoIndent, &options.AutoIndent},
                                                             {TEdMode::UseTabCharacter, &options.UseTabCharacter},
                                                             {TEdMode::BackspaceUnindents, &options.BackspaceUnindents},
                                                             {TEdMode::OptimalFill, &options.OptimalFill},
                                                             {TEdMode::CursorInTabs, &options.CursorInTabs}};
    for (const auto& [mode, field] : fields)
        if (TEdModes::FromBits(bit) == mode)
            return field;
    return nullptr;
}

void SetEdFlagProc(TCmdObject& object, int bit) {
    if (TBooleanPropField* field = FieldOfModeBit(OptionsFor(object), bit))
        Store(*field, true);
}

void ToggleEdFlagProc(TCmdObject& object, int bit) {
    if (TBooleanPropField* field = FieldOfModeBit(OptionsFor(object), bit))
        Toggle(*field);
}

void ToggleCaseSensitiveProc(TCmdObject&, int) {
    Toggle(EnvironmentOptions().SearchCaseSensitive);
    Toggle(EnvironmentOptions().ReplaceCaseSensitive);
}

void ToggleRegExpProc(TCmdObject&, int) {
    Toggle(EnvironmentOptions().SearchRegularExp);
    Toggle(EnvironmentOptions().ReplaceRegularExp);
}

void ToggleMarginProc(TCmdObject&, int) {
    Toggle(EnvironmentOptions().VisibleRightMargin);
}

/// Without a value the flag is inverted.
TEdSearchFlags With(TEdSearchFlags flags, TSearchFlags flag, std::optional<int> value) {
    flags.Set(flag, value ? *value != 0 : !flags.Has(flag));
    return flags;
}

template <TSearchFlags Flag>
void SetSearchFlagProc(TCmdObject& object, int) {
    TEnvironmentOptions& options = EnvironmentOptions();
    options.SetSearchFlags(With(options.GetSearchFlags(), Flag, object.Argument<int>()));
    options.SetReplaceFlags(With(options.GetReplaceFlags(), Flag, object.Argument<int>()));
}

void ToggleSearchDirectionProc(TCmdObject&, int) {
    EnvironmentOptions().SetSearchFlags(With(EnvironmentOptions().GetSearchFlags(), sfGoForward, {}));
}

void ToggleClassLockProc(TCmdObject&, int) {
    EnvironmentOptions().ClassLock = !EnvironmentOptions().ClassLock;
}

void IDESyntaxProc(TCmdObject& object, int) {
    TEkView* view = ViewOf(object);
    if (!view)
        return;
    const auto language = static_cast<uint8_t>(object.Argument<int>().value_or(slNone));
    SetSyntaxHilighter(*view, language);
    LockEdModes();
    view->Editor->EdModes.Set(TEdMode::SyntaxHighlight, language != slNone);
    UnlockEdModes();
    ControlOf(object)->ChangeFont();
}

// The control and its window

void Send(const TCmdObject& object, TControlCommand command, int parameter = 0) {
    if (TCustomEditControl* control = ControlOf(object))
        control->ControlCommand(command, parameter);
}

/// In a macro the command cannot wait: the keys after it count on its effect.
void Post(const TCmdObject& object, TControlCommand command, int parameter = 0) {
    if (Host && Host->IsPlaying())
        Send(object, command, parameter);
    else if (TCustomEditControl* control = ControlOf(object))
        control->PostControlCommand(command, parameter);
}

void SendWindowMsgProc(TCmdObject& object, int command) {
    Send(object, static_cast<TControlCommand>(command));
}

void PostWindowMsgProc(TCmdObject& object, int command) {
    Post(object, static_cast<TControlCommand>(command));
}

/// The edit window that the control is in, or null.
IEditWindow* WindowOf(const TCmdObject& object) {
    for (QWidget* widget = ControlOf(object); widget; widget = widget->parentWidget())
        if (auto* window = dynamic_cast<IEditWindow*>(widget))
            return window;
    return nullptr;
}

void SendParentWindowMsgProc(TCmdObject& object, int command) {
    if (IEditWindow* window = WindowOf(object))
        window->WindowCommand(static_cast<TWindowCommand>(command));
}

void PostParentWindowMsgProc(TCmdObject& object, int command) {
    if (IEditWindow* window = WindowOf(object))
        window->PostWindowCommand(static_cast<TWindowCommand>(command));
}

// Macros

void RecordKeyMacroProc(TCmdObject& object, int) {
    if (Host)
        Host->RecordKeyMacro(Host->DefaultRecording(), ControlOf(object));
}

void PlayKeyMacroProc(TCmdObject&, int) {
    if (Host)
        Host->PlayKeyMacro(Host->DefaultRecording());
}

/// An argument below the space is not typed: it tells code insight what is wanted.
void CodeCompletionProc(TCmdObject& object, int) {
    const int character = object.Argument<int>().value_or(0);
    if (character >= ' ')
        TypeCharacter(object.KeyContext, character);
    Post(object, TControlCommand::CodeCompletion, character);
}

void ClipMaybeAppendCutProc(TCmdObject& object, int) {
    if (!AppendNextCut)
        return Send(object, TControlCommand::ClipCut);
    Send(object, TControlCommand::ClipAppend);
    Send(object, TControlCommand::ClipClear);
}

void RepeatSearchProc(TCmdObject& object, int command) {
    if (object.Argument<int>())
        EnvironmentOptions().LastSearch = lsSearch;
    SendWindowMsgProc(object, command);
}

void RepeatReplaceProc(TCmdObject& object, int command) {
    EnvironmentOptions().LastSearch = lsReplace;
    SendWindowMsgProc(object, command);
}

void ISearchCmdProc(TCmdObject& object, int) {
    if (TCustomEditControl* control = ControlOf(object))
        control->Searcher().StartIncremental();
}

void MethodNavigateProc(TCmdObject& object, int) {
    constexpr std::string_view Arguments = "^vhe";  // In the order of TOTANavigateType.
    const size_t type = Arguments.find(static_cast<char>(object.Argument<int>().value_or(0)));
    if (TEditView* page = ViewOf(object) ? TEditView::Of(*ViewOf(object)) : nullptr; page && type != Arguments.npos)
        As<IOTAEditActions>(page->GetOTAEditView())->MethodNavigate(static_cast<TOTANavigateType>(type));
}

void PauseProc(TCmdObject& object, int) {
    const auto milliseconds = object.Argument<int>();
    if (!milliseconds || !ControlOf(object))
        return;
    // The user sees what the program did so far while it pauses; the rest of it runs when the time is up.
    ControlOf(object)->viewport()->update();
    object.Pause = TMilliseconds(std::max(*milliseconds, 0));
}

void MenuProc(TCmdObject&, int) {
    if (!QuorvelIDE)
        return;
    QMenuBar& bar = *QuorvelIDE->GetMainMenu();
    const QList<QAction*> menus = bar.actions();
    if (auto first = std::ranges::find_if(menus, &QAction::isVisible); first != menus.end())
        bar.setActiveAction(*first);
}

// Folding

/// The values are stored in the command map. Those after Toggle fold all blocks of one kind.
enum TElideCommand { elNearest = 1, elUnElideNearest, elUnElideAll, elEnable, elToggle, elRegions };

void SwitchFolding(TEkView& view) {
    TBooleanPropField& enabled = EnvironmentOptions().EnableElisions;
    if (enabled.Value())
        ClearAllElisions(view);
    Toggle(enabled);
    // The page is activated again, as its editor view, which has the parser find its blocks again: nobody hears the
    // page's own activation.
    if (TEditView* page = TEditView::Of(view); page && enabled.Value())
        SendEditViewEvent(&IEditViewEvents::EvEditorViewActivated, *page);
}

void ElideProc(TCmdObject& object, int command) {
    // Regions, the namespace, types, methods, nested and global routines.
    constexpr int elisionTypes[] = {0, 2, 3, 4, 5, 6};
    if (ViewOf(object) && command != elEnable)
        ControlOf(object)->HookControls.CancelMode();
    TEkView* view = ViewOf(object);
    if (!view)
        return;
    switch (command) {
        case elNearest: Elide(*view); break;
        case elUnElideNearest: UnElide(*view); break;
        case elUnElideAll: UnElideAll(*view); break;
        case elEnable: SwitchFolding(*view); break;
        case elToggle: ToggleElide(*view); break;
        default:
            if (const size_t kind = command - elRegions; kind < std::size(elisionTypes))
                ElideByType(*view, elisionTypes[kind]);
    }
    if (TCustomEditControl* control = ControlOf(object))
        control->EdRefresh();
}

constexpr std::pair<TIDECmdProc, TCmdProc> Procs[] = {
    {cpNoopCmdProc, [](TCmdObject&, int) {}},
    {cpCodeCompletionProc, CodeCompletionProc},
    {cpEdOpProc, EdOpProc},
    {cpEdCursorOpProc, EdCursorOpProc},
    {cpEdOpSkipProc, EdOpSkipProc},
    {cpEdGroupProc, EdGroupProc},
    {cpEdOpMarkProc, EdOpMarkProc},
    {cpMarkOpProc, MarkOpProc},
    {cpEdInqProc, EdInqProc},
    {cpEdInqBlockTypeProc, EdInqBlockTypeProc},
    {cpEdInqCharProc, EdInqCharProc},
    {cpIDESyntaxProc, IDESyntaxProc},
    {cpEdCmdStrProc, EdCmdStrProc},
    {cpIndentBlockProc, IndentBlockProc},
    {cpInsertTextProc, InsertTextProc},
    {cpLiteralCharProc, LiteralCharProc},
    {cpRecordKeyMacro, RecordKeyMacroProc},
    {cpPlayKeyMacro, PlayKeyMacroProc},
    {cpSetEdFlagProc, SetEdFlagProc},
    {cpToggleEdFlagProc, ToggleEdFlagProc},
    {cpToggleCaseSensitiveProc, ToggleCaseSensitiveProc},
    {cpToggleRegExpProc, ToggleRegExpProc},
    {cpToggleMarginProc, ToggleMarginProc},
    {cpPairMatchProc, PairMatchProc},
    {cpClipAppendNextCutProc, [](TCmdObject&, int) { AppendNextCut = true; }},
    {cpClipReplaceNextCutProc, [](TCmdObject&, int) { AppendNextCut = false; }},
    {cpClipMaybeAppendCutProc, ClipMaybeAppendCutProc},
    {cpISearchCmdProc, ISearchCmdProc},
    {cpSendWindowMsgProc, SendWindowMsgProc},
    {cpPostWindowMsgProc, PostWindowMsgProc},
    {cpSendParentWindowMsgProc, SendParentWindowMsgProc},
    {cpPostParentWindowMsgProc, PostParentWindowMsgProc},
    {cpPauseProc, PauseProc},
    {cpSetSearchCaseProc, SetSearchFlagProc<sfCase>},
    {cpSetSearchDirectionProc, SetSearchFlagProc<sfGoForward>},
    {cpSetSearchRegExpProc, SetSearchFlagProc<sfRegExp>},
    {cpMenuProc, MenuProc},
    {cpRepeatSearchProc, RepeatSearchProc},
    {cpRepeatReplaceProc, RepeatReplaceProc},
    {cpSmartTabProc, SmartTabProc},
    {cpElideProc, ElideProc},
    {cpSyncEditProc, [](TCmdObject& object, int) { Post(object, TControlCommand::SyncEdit); }},
    {cpMethodNavigateProc, MethodNavigateProc},
    {cpMethodNavigateToggleClassLockProc, ToggleClassLockProc},
    {cpToggleSearchDirection, ToggleSearchDirectionProc},
    {cpEdInqValidIndentBlockProc, EdInqValidIndentBlockProc},
};
static_assert(std::size(Procs) == CmdProcCount && std::ranges::is_sorted(Procs | std::views::keys));

}  // namespace

TCmdProc CommandProc(TIDECmdProc proc) {
    return Procs[proc].second;
}

void SetCommandHost(IKeyboardHost* host) {
    Host = host;
}

TKeyProcResult MainEdKeyProc(TKeyContext& context, TKeyCode code, bool test) {
    if (!IsCharacterCode(code) || IsControlCharacter(code))
        return krNotHandled;
    if (const char32_t character = test ? 0 : FilterCharacter(context, code))
        InsertLiteral(*ViewOf(context), character);
    return krHandled;
}

void EndKeyProgram(TKeyContext& context) {
    if (TEkView* view = ViewOf(context))
        EndMac(*view);
    ExplicitUndoGroupSet = false;
}

}  // namespace tavrin
