#pragma once

#include <string>

#include "base/Object.h"
#include "tavrin/editor-core/kernel/EK.h"

namespace tavrin {

/// What a writer asks of the buffer whose text it changes; an edit buffer is one. The writer holds it weakly, since
/// a plug-in may keep a writer after the buffer has ended.
struct IWrittenBuffer : virtual TObject {
    /// The master view, which no page shows.
    virtual TEkView& WrittenView() = 0;
    virtual const std::string& WrittenFileName() const = 0;
    /// Before each change of the writer: an edit that goes on between the window's turns ends first.
    virtual void EndPendingEdits() = 0;
    /// After the writer's last change: brings every view back into the text, and tells the module and the plug-ins.
    /// The buffer may end while they hear of it.
    virtual void ReportWrittenChanges() = 0;
    /// Then repaints the pages and their status bars.
    virtual void UpdateWrittenViews() = 0;
};

}  // namespace tavrin
