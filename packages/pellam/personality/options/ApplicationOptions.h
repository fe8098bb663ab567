#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Object.h"
#include "pellam/Pellam.h"
#include "plugin-api/PaletteAPI.h"

namespace tavrin {
struct IBuildConfiguration;
struct IProject;
}

namespace pellam {

/// The project option that holds the extension of the program's file, as fpc is told it. It stands in the
/// project file, since fpc refuses the directive that older sources state it with.
inline constexpr char TargetExtensionOption[] = "TargetExt";

/// The extension that the project gives its program, with no dot; else the one its source states.
std::string TargetExtensionOf(const Ref<IProject>& project, IBuildConfiguration& configuration);

/// What a program states of itself in its source, its resource file and its options, while its options are being
/// edited.
class TApplicationOptions {
public:
    /// These two read the values from the project, and write them back. The project may be empty; the
    /// configuration is the one that keeps the target extension.
    void PrepareEdit(const Ref<IProject>& project, IBuildConfiguration& configuration);
    void UnprepareEdit(const Ref<IProject>& project, IBuildConfiguration& configuration);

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
    /// From PrepareEdit to UnprepareEdit.
    std::optional<TPaletteUpdate> FPaletteUpdate;
};

}  // namespace pellam
