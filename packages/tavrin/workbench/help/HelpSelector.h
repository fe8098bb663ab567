#pragma once

#include "base/Text.h"
#include "plugin-api/HelpServices.h"

/// The window in which the user picks one of several help topics found.
namespace tavrin {

/// "Help Topics Found": answers the line chosen, or -1 when cancelled or when none was selected.
int SelectHelpTopic(const TStrings& items);

class TIDEHelpSelector : public IHelpSelector2 {
public:
    int SelectKeyword(const TStrings& keywords) override { return SelectHelpTopic(keywords); }
    /// The table of contents is never offered.
    int TableOfContents(const TStrings&) override { return 0; }
    int SelectContext(const TStrings& viewers) override { return SelectHelpTopic(viewers); }
};

void InitHelpSelector();
void DoneHelpSelector();

}  // namespace tavrin
