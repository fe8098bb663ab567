#include "pellam/packages/modules/FormFile.h"

#include "base/Files.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

void TFormFile::Record(IRoot* root) {
    FAge = root ? FileAge(root->GetFileName()) : NoTime;
}

bool TFormFile::Unchanged(IRoot* root) const {
    return root && FileAge(root->GetFileName()) == FAge;
}

TEditBuffer* TFormFile::Buffer(IRoot* root, TSourceModule* module, const TEditBuffer* source) {
    TEditBuffer* buffer = root && module ? module->GetEditorBuffer(root->GetFileName()) : nullptr;
    return buffer != source ? buffer : nullptr;
}

void TFormFile::Sync(IRoot* root, TSourceModule* module, const TEditBuffer* source) {
    TEditBuffer* buffer = Buffer(root, module, source);
    if (!buffer || root->GetIsDormant())
        return;
    if (std::string text = root->GetStream(true); text != buffer->GetText())
        buffer->SetText(text);
}

}  // namespace pellam
