#include "pellam/packages/modules/FormFile.h"

#include <algorithm>
#include <utility>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/WritesAside.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/source/SourceModule.h"

namespace pellam {

bool IsFormFileByItself(std::string_view fileName) {
    const std::string ext = ExtractFileExt(fileName);
    return ext.size() > 1 &&
           std::ranges::any_of(CFormExtensions, [&](std::string_view form) { return SameText(ext.substr(1), form); });
}

namespace {

std::optional<TFileInfo> OnDisk(IRoot* root) {
    return root ? GetInfoOfFileAsItWillBe(root->GetFileName()) : std::nullopt;
}

}  // namespace

void TFormFile::Record(IRoot* root) {
    const auto info = OnDisk(root);
    FAge = info ? info->Modified : NoTime;
    // With the bytes as read or written, for a rewrite in place that puts back the file's size and time.
    FIdentity = root ? WithContent(SignatureOf(info), root->GetFileName(), RunAside) : std::nullopt;
}

std::optional<TFormFile::TLook> TFormFile::ChangedLook(IRoot* root) const {
    const auto info = OnDisk(root);
    if (!info)
        return std::nullopt;
    // A file of the same time is another where the file system tells of another size or file.
    TLook now{info->Modified, SignatureOf(info)};
    if (now.Age == FAge && !AnotherFile(FIdentity, now.Identity, SameBytesOnDisk(root->GetFileName(), FIdentity)))
        return std::nullopt;
    return now;
}

bool TFormFile::Changed(IRoot* root) const {
    return ChangedLook(root).has_value();
}

bool TFormFile::Gone(IRoot* root) const {
    return root && FAge != NoTime && !OnDisk(root);
}

bool TFormFile::ChangeToTell(IRoot* root) {
    const auto now = ChangedLook(root);
    if (!now)
        return false;
    // The file told of, seen again, is told of once; even where the file system gave it another number since.
    const bool another = now->Age != FTold.Age || AnotherFile(FTold.Identity, now->Identity);
    FTold = *now;
    return another;
}

void TFormFile::WriteUndone(IRoot* root, TTimeStamp before, TTimeStamp written) {
    if (FAge != written)
        return;
    FAge = before;
    // The old file that was put back, which may be a copy of the one read.
    FIdentity = SignatureOf(OnDisk(root));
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
