/*
 * Extends a search with each key typed in an editor, moving the caret to the match as the text
 * grows. A single object, held in Running, pushes a key map on the editor's keyboard; a key is
 * either turned into an action on the text or ends the search and passes on to the editor. The
 * text is mirrored in the environment options, where other parts of the editor can read it, and
 * the previous text is put back if nothing was typed. Ending goes through End, which detaches the
 * control first, so handlers that still fire find nothing to act on.
 */
#include "tavrin/editor/search/IncrementalSearch.h"

#include "base/Scope.h"
#include "base/Utf8.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/keymap/IDEKbd.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/editor/keyboard/KeyboardServices.h"
#include "tavrin/editor/search/SearchHighlighter.h"
#include "tavrin/editor/search/VClient.h"

namespace tavrin {
namespace {

// Counted in characters, not bytes. At this length a further typed character gets no action, so it
// ends the search and goes to the editor.
constexpr size_t LongestText = 255;
constexpr TKeyCode ControlKey(char letter) {
    return letter - ControlCharacterOffset;
}
constexpr TKeyCode NextMatchKeys[] = {ControlKey('L'), ControlKey('S'), kcVirtual | vkF3, kcVirtual | kcShift | vkF5};
/// An input method's switch, which like Caps Lock only changes what is typed next.
constexpr TKey vkKana = 0x15;

class TIncrementalSearch : public virtual TObject {
public:
    // FControl must be declared before FPositions, whose initializer already reads the caret
    // through View().
    TIncrementalSearch(TCustomEditControl& control, TKbdMac& kbd)
        : FControl(&control), FKbd(kbd), FSavedText(EnvironmentOptions().SearchText), FPositions{View().Cursor} {
        // A half-typed text is seldom a whole word or a complete expression, so both options are
        // left out here whatever the user has set.
        FSearch.SearchFlags = (EnvironmentOptions().GetSearchFlags() | TEdSearchFlags{sfWholeFile, sfFromCursor}) -
                              TEdSearchFlags{sfWord, sfRegExp};
        EnvironmentOptions().SearchText.clear();
        InvalidateMatch(View());
        // The key map is shared with the keyboard and can outlive this object, hence the weak
        // reference. The lock also keeps the object alive through an action that resets Running.
        FKeyMap->SetDefault([self = TWeak(this)](TKeyContext&, TKeyCode code, bool test) {
            const Ref<TIncrementalSearch> search = self.Lock();
            return search && search->FControl && search->FControl->EkView() ? search->Key(code, test) : krNotHandled;
        });
        FKbd.PushKeyMap(FKeyMap);
        // A question takes the focus, and with it all key maps of the editor.
        if (const auto focus = Service<IEditorControlFocus>())
            focus->EvSetFocus.Add(this, [this](TCustomEditControl& focused) {
                if (RunsIn(focused))
                    FKbd.PushKeyMap(FKeyMap);
            });
    }

    bool RunsIn(const TCustomEditControl& control) const { return FControl == &control; }
    bool Asking() const { return FAsking; }

    // Clearing FControl first makes RunsIn false, so a late focus event cannot push the key map
    // again.
    void End() {
        FControl = nullptr;
        // Another key map may lie on top, and that one must not be popped.
        if (FKbd.TopKeyMap() == FKeyMap.get())
            FKbd.PopKeyMap();
        TEnvironmentOptions& options = EnvironmentOptions();
        options.HistoryLists.UpdateHistoryList("hlSearchText", FSearch.SearchText);
        // With "foo" saved and nothing typed, "foo" comes back; after typing "bar", "bar" stays as
        // the last search.
        if (options.SearchText.empty())
            options.SearchText = FSavedText;
    }

private:
    TEkView& View() const { return *FControl->EkView(); }
    bool Forward() const { return FSearch.SearchFlags.Has(sfGoForward); }

    /// What the key does, or nothing for one that ends the search and then goes on to the editor.
    std::function<void()> ActionOf(TKeyCode code) {
        if (std::ranges::count(NextMatchKeys, code) > 0)
            return [this] { Next(); };
        if (code == (kcVirtual | vkBack))
            return [this] { Back(); };
        // What remains without the modifier bits is the bare key; zero means that a modifier was
        // pressed alone.
        const TKeyCode key = code & ~(kcCtrl | kcAlt | kcShift | kcVirtual);
        // An action that does nothing still counts as handled. The empty function at the end would
        // end the search as soon as Shift went down for a capital letter.
        if ((code & kcVirtual) && (key == 0 || key == vkCapital || key == vkKana))
            return [] {};
        // Handled here, so that Enter ends the search without also reaching the editor.
        if ((code & kcVirtual) && key == vkReturn)
            return [this] { Exit(); };
        // Shift+Space arrives as a virtual key rather than a character, so it is admitted by name.
        const bool typed = code == (kcVirtual | kcShift | vkSpace) || (IsCharacterCode(code) && !(code & kcCtrl));
        if (typed && !IsControlCharacter(key) && CharCount(FSearch.SearchText) < LongestText)
            return [this, key] { Extend(key); };
        return {};
    }

    // With test set, this tells whether the key would be handled and changes nothing.
    TKeyProcResult Key(TKeyCode code, bool test) {
        if (const auto action = ActionOf(code)) {
            if (!test)
                action();
            return krHandled;
        }
        if (!test)
            Exit();
        return krNotHandled;
    }

    void Exit() {
        // Taken as a reference first, because FControl may be empty once the search has ended.
        TCustomEditControl& control = *FControl;
        ShowMatch(View(), false);
        control.Searcher().EndIncremental();
        control.Refresh();
    }

    void SetText(std::string text) {
        EnvironmentOptions().SearchText = FSearch.SearchText = std::move(text);
        if (TCustomStatus* status = FControl->Status())
            status->UpdateSearchText();
    }

    void Accept(std::string text) {
        SetText(std::move(text));
        FPositions.push_back(View().Cursor);
    }

    // The origin is passed by value, since moving the caret changes the cursor that callers hand
    // in.
    TSearchOutcome SearchFrom(TEdPos origin) {
        GotoLineCol(View(), origin.LineNum, origin.Col);
        const TSearchOutcome outcome = ExecuteSearch(View(), FSearch);
        FControl->Searcher().ReportMatchCount();
        return outcome;
    }

    // Tries the longer text and keeps it if it is found. Going forward, the search restarts at the
    // near edge of the present match, so that "fo" can grow into "foo" in the same place.
    // Otherwise the old text is put back and searched for again, to show its match; the options
    // still hold the old text, because Accept alone updates them.
    void Extend(char32_t character) {
        const std::string kept = FSearch.SearchText;
        ShowMatch(View(), Forward());
        const TEdPos caret = View().Cursor;
        // A longer text ends further on than the match that it grew from.
        if (!Forward() && !kept.empty())
            CursorChRight(View(), false);
        AppendUtf8(FSearch.SearchText, character);
        const TSearchOutcome outcome = SearchFrom(View().Cursor);
        if (outcome.Found)
            return Accept(FSearch.SearchText);
        FSearch.SearchText = kept;
        SearchFrom(caret);
        if (outcome.Error != SearchOk)
            Ask([&] { ShowSearchError(outcome.Error, kept); });
    }

    // FPositions has one entry more than the text has characters, so after the pop there is still
    // a caret to return to. For "cat" it holds four; Back leaves "ca" and three. Characters are
    // removed whole, even if they take several bytes.
    void Back() {
        const std::string& text = FSearch.SearchText;
        if (text.empty())
            return;
        SetText(text.substr(0, PreviousCharOffset(text, text.size())));
        FPositions.pop_back();
        SearchFrom(FPositions.back());
    }

    void Next() {
        if (FSearch.SearchText.empty())
            return Ask([] { ShowSearchError(SearchEmptyString, {}); });
        ShowMatch(View(), Forward());
        // Remembers the near edge of the present match before the caret moves to its far edge,
        // from where the next match is sought. If there is none, searching from here finds the
        // present match again.
        const TEdPos caret = View().Cursor;
        ShowMatch(View(), !Forward());
        if (SearchFrom(View().Cursor).Found)
            return FControl->Searcher().ShowWrapAround(false);

        SearchFrom(caret);
        FControl->Refresh();
        bool wrap = EnvironmentOptions().SearchWrapAround.Value();
        if (!wrap)
            Ask([&] { wrap = SearchWrapDialog(Forward()); });
        // The control may have gone, or the search may have been ended, while the question was
        // open.
        if (!wrap || !FControl)
            return;
        // A copy, so that later searches still start from the cursor.
        TEdSearchRec fromEdge = FSearch;
        fromEdge.SearchFlags -= sfFromCursor;
        const TSearchOutcome outcome = ExecuteSearch(View(), fromEdge);
        FControl->Searcher().ShowWrapAround(outcome.Found);
        if (!outcome.Found)
            Ask([&] { ShowSearchError(outcome.Error, FSearch.SearchText); });
    }

    // The flag keeps StopIncrementalSearch from ending the search when the dialog takes the focus.
    void Ask(const std::function<void()>& dialog) {
        const TScopedValue asking(FAsking, true);
        dialog();
    }

    /// Empty once the search has ended.
    TWeak<TCustomEditControl> FControl;
    TKbdMac& FKbd;
    const std::shared_ptr<TKeyMapTable> FKeyMap = std::make_shared<TKeyMapTable>(TKeyMapTable{.Name = EditorKeyMap});
    TEdSearchRec FSearch;
    std::string FSavedText;
    /// The caret at the start, and after each character of the text.
    std::vector<TEdPos> FPositions;
    bool FAsking = false;
};

// The search now under way, or null.
Ref<TIncrementalSearch> Running;

}  // namespace

void StartIncrementalSearch(TCustomEditControl& control, TKbdMac& kbd) {
    if (IsSearchingIncrementally(control))
        return;
    // Running is emptied before End is called. The old search must end first, so that its key map
    // is off and SearchText is settled before the new one reads it.
    if (Running)
        std::exchange(Running, nullptr)->End();
    Running = New<TIncrementalSearch>(control, kbd);
}

void StopIncrementalSearch(TCustomEditControl& control) {
    if (IsSearchingIncrementally(control) && !Running->Asking())
        std::exchange(Running, nullptr)->End();
}

bool IsSearchingIncrementally(const TCustomEditControl& control) {
    return Running && Running->RunsIn(control);
}

// Drops the search without calling End, so neither the history nor the saved text is written.
void DoneIncrementalSearch() {
    Running = nullptr;
}

}  // namespace tavrin
