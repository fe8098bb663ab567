/*
 * Picks the text that a search window starts with, and sets up the bounds and icon buttons of such
 * windows. InitialSearchText falls back on SearchTextAtCaret, which takes its word characters from
 * the personality of the page's file. KeepBounds acts once at the call and again when the dialog
 * closes.
 */
#include "tavrin/editor/search/SearchForms.h"

#include <QToolButton>

#include "edit-engine/Queries.h"
#include "plugin-api/Personalities.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "ui/Forms.h"
#include "ui/Images.h"

namespace tavrin {

std::string SearchTextAtCaret(TEditView* page) {
    constexpr int LongestText = 256;
    if (!page && !(page = FindTopEditView()))
        return {};
    const TCharSet own = SearchChars(PersonalityServices()->GetFilePersonality(page->GetFileName()));
    const std::optional<TMarkedBlock> block = queries::MarkedBlock(*page->EkView.Editor);
    const bool useBlock = block && block->Range.Start.LineNum == block->Range.After.LineNum;
    return GetEditorToken(page, LongestText, own.Empty() ? TCharSet("0-9A-Z_a-z") : own, useBlock, reAll);
}

std::string InitialSearchText(std::string_view lastText) {
    const bool atCaret = lastText.empty() || EnvironmentOptions().FindTextAtCursor.Value();
    return atCaret ? SearchTextAtCaret() : std::string(lastText);
}

void KeepBounds(TDialog& dialog, QRect& bounds) {
    dialog.setFixedHeight(dialog.sizeHint().height());
    if (bounds.isValid())
        dialog.setGeometry(FitToScreen(bounds));
    // Holds `bounds` by reference, so the caller's rectangle must outlive the dialog.
    dialog.Closed.Add([&] { bounds = dialog.geometry(); });
}

QToolButton* IconButton(std::string_view name, std::string_view icon, std::string_view hint,
                        std::function<void()> onClick) {
    auto* button = Named<QToolButton>(name);
    button->setIcon(ThemeIcon(icon));
    button->setToolTip(ToQt(hint));
    button->setAccessibleName(ToQt(hint));
    Connect(button, &QAbstractButton::clicked, button, std::move(onClick));
    return button;
}

}  // namespace tavrin
