#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/DateTime.h"
#include "base/Files.h"
#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TEditBuffer;
class TSourceModule;
}  // namespace tavrin

namespace pellam {

/// The extensions, upper case and without the dot, of the form files that can be opened by themselves.
inline constexpr std::array<std::string_view, 3> CFormExtensions = {"SFM", "CFM", "MFM"};

/// Whether the file's extension is one of CFormExtensions.
bool IsFormFileByItself(std::string_view fileName);

/// The form's file, as it is on disk and among the module's buffers: whether it changed outside the IDE since it was
/// last read or written, and the buffer that a module may hold of it beside the designer's form.
class TFormFile {
public:
    /// Notes the age of the root's file as the one last read or written; without a root there is none.
    void Record(IRoot* root);
    /// Whether the root's file on disk is another than the one that was last read or written; false without a root.
    /// A file that is gone is no change: there is nothing to read, and the form that the user has stays until saving
    /// writes it again.
    bool Changed(IRoot* root) const;
    /// Whether the root's file was read or written and is no longer on disk; false without a root.
    bool Gone(IRoot* root) const;
    /// Whether the root's file changed on disk since it was last read or written, told once for each change, so
    /// that a user who keeps the form as it is is not asked again until the file changes again.
    bool ChangeToTell(IRoot* root);
    /// The age noted last.
    TTimeStamp Age() const { return FAge; }
    /// A save that wrote the file at `written` was undone, which put back the file that was there `before`: that one
    /// is the one last written, unless another write has been noted since.
    void WriteUndone(IRoot* root, TTimeStamp before, TTimeStamp written);

    /// The module's buffer of the root's file, when it holds one that is not the unit's own source.
    static TEditBuffer* Buffer(IRoot* root, TSourceModule* module, const TEditBuffer* source);
    /// Makes that buffer say what the designer's form is, for those that read the file through the module. A
    /// dormant form has nothing to say.
    static void Sync(IRoot* root, TSourceModule* module, const TEditBuffer* source);

private:
    /// What a look at the file on disk saw: its age, and what the file system told of it besides.
    struct TLook {
        TTimeStamp Age = NoTime;
        std::optional<TFileSignature> Identity;
    };
    /// The file as it is on disk, where it is another than the one last read or written.
    std::optional<TLook> ChangedLook(IRoot* root) const;

    TTimeStamp FAge = NoTime;
    /// What else the file system told of the file when FAge was noted, so that a file that another program rewrote
    /// within the time's tick, or with its time kept or put back, is seen to have changed.
    std::optional<TFileSignature> FIdentity;
    /// The file on disk that ChangeToTell last told of.
    TLook FTold;
};

}  // namespace pellam
