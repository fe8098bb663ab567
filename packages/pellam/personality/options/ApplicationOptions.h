#pragma once

#include <string>
#include <string_view>

#include "base/Object.h"
#include "pellam/Pellam.h"

namespace tavrin {
struct IProject;
}

namespace pellam {

/// What a program states of itself in its source and its resource file, while its options are being edited.
class TApplicationOptions {
public:
    /// These two read the values from the project, and write them back. The project may be empty.
    void PrepareEdit(const Ref<IProject>& project);
    void UnprepareEdit(const Ref<IProject>& project);

    /// The bytes of an icon file.
    const std::string& Icon() const { return FIcon; }
    void SetIcon(std::string_view icon);

    std::string Title;
    std::string HelpFile;
    std::string TargetExtension;

private:
    void StoreIcon(const Ref<IProject>& project);

    std::string FIcon;
    bool FIconChanged = false;
};

}  // namespace pellam
