#pragma once

#include "controls/PropertySheets.h"
#include "tavrin/debugger/DebugMgrOpts.h"

namespace tavrin {

/// These tell the debugger's option pages which options to show, and to which to apply their controls.
struct TLoadDebugOptionsMessage : TSheetMessage {
    explicit TLoadDebugOptionsMessage(const TDebugMgrOptions& options) : Options(options) {}
    const TDebugMgrOptions& Options;
};

struct TStoreDebugOptionsMessage : TSheetMessage {
    explicit TStoreDebugOptionsMessage(TDebugMgrOptions& options) : Options(options) {}
    TDebugMgrOptions& Options;
};

/// Edits the options on the event log's page and those of the classes named. Answers whether the user accepted.
bool EditDebugOptions(TDebugMgrOptions& options, const TStrings& pageClasses);

}  // namespace tavrin
