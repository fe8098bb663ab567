/*
 * Makes the text of search results and offers to repeat their search. Pieces cuts a result around
 * its match for painting. A search group's menu item sends the group's search through
 * RepeatSearchEvents, which is offered between InitSearchLines and DoneSearchLines.
 */
#include "tavrin/editor-core/messages/SearchLines.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Utf8.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Menus.h"

namespace tavrin {

namespace {

TEventsSlot<IRepeatSearchEvents> RepeatSearchEvents;

}  // namespace

TFindTitleLine::~TFindTitleLine() {
    // The file name can still be read here. An exception that left a destructor would end the
    // program.
    Guarded([this] { OnLineRemoved.Send(*this); });
}

// Clamped so that substr in Pieces cannot throw: in a text of 10 bytes, offset 8 with length 5
// keeps 2, and offset 12 becomes 10 with length 0. FMatchLen relies on FMatchOffset being declared
// first.
TFileFindLine::TFileFindLine(TMessagePlace place, std::string text, size_t matchOffset, size_t matchLength)
    : TFileMessageLine(std::move(place), std::move(text)),
      FMatchOffset(std::min(matchOffset, Message().size())),
      FMatchLen(std::min(matchLength, Message().size() - FMatchOffset)) {}

std::string TFileFindLine::GetLineText() const {
    return Format("%s(%d): %s", GetFileName(), GetLine(), Message());
}

TFileFindLine::TPieces TFileFindLine::Pieces() const {
    constexpr size_t MaxCharsAfterMatch = 1024;
    const std::string_view text = Message();
    const std::string name = Parent() ? ExtractFileName(GetFileName()) : GetFileName();
    return {Format("%s(%d): %s", name, GetLine(), text.substr(0, FMatchOffset)),
            std::string(text.substr(FMatchOffset, FMatchLen)),
            std::string(LeftChars(text.substr(FMatchOffset + FMatchLen), MaxCharsAfterMatch))};
}

void TSearchLineBuffer::CustomizeLocalMenu(QMenu& menu, TLine*) {
    const auto& events = RepeatSearchEvents.Events();
    if (!events || !events->EvRepeatSearch.HasHandlers())
        return;
    // The action holds a copy of the search, so a later SetSearch does not alter it. The menu owns
    // the action.
    auto* repeat =
        new TAction(&menu, {.Name = "mvRepeatSearchItem", .Caption = "Repeat Search", .Execute = [search = FSearch] {
                                RepeatSearchEvents.Send(&IRepeatSearchEvents::EvRepeatSearch, search);
                            }});
    menu.insertActions(FindMenuItem(&menu, "mvClearMessageTab"), {repeat, NewSeparator(&menu)});
}

// Beside the group that it makes: the rest of the list knows no search groups.
Ref<ISearchMessageGroup> TLineBufferList::AddSearchList(std::string_view name) {
    // An ordinary group of the same name is passed over, so two groups may share a name.
    for (const auto& group : FItems)
        if (auto search = Supports<ISearchMessageGroup>(group); search && search->GetGroupName() == name)
            return search;
    const auto search = New<TSearchLineBuffer>(name);
    Append(search);
    return search;
}

void InitSearchLines() {
    RepeatSearchEvents.Add();
}

void DoneSearchLines() {
    RepeatSearchEvents.Remove();
}

}  // namespace tavrin
