#include "pellam/packages/modules/FormFile.h"

#include <algorithm>
#include <utility>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

bool IsFormFileByItself(std::string_view fileName) {
    const std::string ext = ExtractFileExt(fileName);
    return ext.size() > 1 &&
           std::ranges::any_of(CFormExtensions, [&](std::string_view form) { return SameText(ext.substr(1), form); });
}

void TFormFile::Record(IRoot* root) {
    FAge = root ? FileAge(root->GetFileName()) : NoTime;
}

namespace {

TTimeStamp AgeOnDisk(IRoot* root) {
    return root ? FileAge(root->GetFileName()) : NoTime;
}

}  // namespace

bool TFormFile::Changed(IRoot* root) const {
    const TTimeStamp age = AgeOnDisk(root);
    return age != NoTime && age != FAge;
}

bool TFormFile::Gone(IRoot* root) const {
    return root && FAge != NoTime && AgeOnDisk(root) == NoTime;
}

bool TFormFile::ChangeToTell(IRoot* root) {
    const TTimeStamp age = AgeOnDisk(root);
    return age != NoTime && age != FAge && std::exchange(FToldAge, age) != age;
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
