/*
 * Presents a source module to plug-ins and to the rest of the program as a list of editors,
 * sources and views. Requests are answered from the module's buffers and from its handlers, and
 * some handlers replace the module's own answer altogether. The module pointer may be empty, so
 * the methods check it before they reach for a buffer.
 */
#include "tavrin/projects/source/CodeISourceModule.h"

#include <algorithm>

#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"

namespace tavrin {

TCodeISourceModule::TCodeISourceModule(TSourceModule* module) : TCodeIDocModule(module) {}

// The cast holds because the constructor accepts nothing but a source module. Callers check
// Module() first.
TSourceModule* TCodeISourceModule::SourceModule() const {
    return static_cast<TSourceModule*>(Module());
}

std::vector<TEditBuffer*> TCodeISourceModule::Buffers() const {
    return Module() ? SourceModule()->GetSourceBuffers() : std::vector<TEditBuffer*>{};
}

int TCodeISourceModule::GetModuleFileCount() {
    return static_cast<int>(Buffers().size()) + GetExtraEditorCount();
}

// Buffers take the first indexes and extra editors follow: with two buffers, index 3 asks for
// extra editor 1. A negative index stays negative and ends as null.
Ref<IOTAEditor> TCodeISourceModule::GetModuleFileEditor(int index) {
    auto buffers = Buffers();
    if (index >= 0 && index < std::ssize(buffers))
        return SourceEditorOf(*buffers[index]);
    return GetExtraEditor(index - static_cast<int>(buffers.size()));
}

Ref<IOTAEditor> TCodeISourceModule::GetCurrentEditor() {
    if (auto editor = TCodeIDocModule::GetCurrentEditor())
        return editor;
    // The base class had no current editor, so the buffer found for this module stands in.
    TEditBuffer* buffer = FindEditBuffer(Ref<IEditModule>(this));
    return buffer ? SourceEditorOf(*buffer) : nullptr;
}

int TCodeISourceModule::GetExtraEditorCount() {
    int count = 0;
    for (const auto& handler : Handlers<IOTAExtraEditors>())
        count += handler->GetExtraEditorCount();
    return count;
}

// The index runs through the handlers as one list: if they have 2 and 3 editors, index 4 skips the
// first handler and becomes 2 in the second. Past the last one the answer is null.
Ref<IOTAEditor> TCodeISourceModule::GetExtraEditor(int index) {
    for (const auto& handler : Handlers<IOTAExtraEditors>()) {
        int count = handler->GetExtraEditorCount();
        if (index >= 0 && index < count)
            return handler->GetExtraEditor(index);
        index -= count;
    }
    return nullptr;
}

Ref<ISource> TCodeISourceModule::GetSource() {
    // The first overriding handler has the final word: even an empty answer from it is returned,
    // without falling back to the buffer.
    if (auto handlers = Handlers<IOverrideGetSource>(); !handlers.empty())
        return handlers.front()->GetSource();
    TEditBuffer* buffer = Module() ? SourceModule()->GetMainSource() : nullptr;
    return buffer ? SourceOf(*buffer) : nullptr;
}

Ref<ISource> TCodeISourceModule::GetInterfaceSource() {
    if (auto handlers = Handlers<IOverrideGetSource>(); !handlers.empty())
        return handlers.front()->GetInterfaceSource();
    TEditBuffer* buffer = Module() ? SourceModule()->GetInterfaceSource() : nullptr;
    return buffer ? SourceOf(*buffer) : nullptr;
}

void TCodeISourceModule::AddToProject(Ref<ICustomProject> project) {
    // Handlers that implement IInternalModule take over the adding entirely; otherwise the file
    // itself is added, if the project can take one.
    if (!Handlers<IInternalModule>().empty())
        TellHandlers(&IInternalModule::AddToProject, project);
    else if (auto target = Supports<ICustomProjectGroupProject>(project); target && Module())
        target->AddProjectFile(GetFileName(), {});
}

bool TCodeISourceModule::GetIsMainBuffer(TEditBuffer* buffer) {
    return Module() && buffer == SourceModule()->GetMainSource();
}

int TCodeISourceModule::GetViewCount() {
    int count = 0;
    for (TEditBuffer* buffer : Buffers())
        count += buffer->GetViewCount();
    return count;
}

int TCodeISourceModule::GetBufferViewCount(TEditBuffer* buffer) {
    // Membership is tested before the buffer is touched, so a pointer from elsewhere counts as no
    // views.
    return Module() && SourceModule()->HasSourceBuffer(buffer) ? buffer->GetViewCount() : 0;
}

bool TCodeISourceModule::GetViewsShareWindow() {
    auto buffers = Buffers();
    // A single buffer has nothing to share with. The count is tested before front() is called, and
    // as the first buffer is visited first, its view is known to exist when the others are
    // compared with it.
    return buffers.size() > 1 && std::ranges::all_of(buffers, [&](TEditBuffer* buffer) {
               return buffer->GetViewCount() == 1 &&
                      buffer->Views().front()->GetOwner() == buffers.front()->Views().front()->GetOwner();
           });
}

Ref<TCodeIDocModule> TSourceModule::CreateModuleIntf() {
    return New<TCodeISourceModule>(this);
}

}  // namespace tavrin
