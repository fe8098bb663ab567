/*
 * Keeps an open root in step with the forms it inherits from and the frames placed on it. When an
 * ancestor or a frame changes, the root's own settings are saved and read again over the new
 * streams by ReadOver. A dormant root is not read over, since it takes the new streams when it
 * wakes. TellPlacingRoots starts the same path in the other open roots after a frame has changed.
 */
#include "form-designer/FormDesigner.h"

#include <algorithm>
#include <utility>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "form-designer/FormText.h"

namespace designer {

void TDesignerInheritance::Settle() {
    auto& d = FDesigner;
    if (!d.FResolveAncestor)
        return;
    TFormDesigner::TOptions options{
        .BaseClass = d.FBaseClass, .AncestorClass = d.FAncestorClass, .AncestorStreams = d.FAncestorStreams};
    // The resolver is taken out of its field before it is called, so it runs once, even if it
    // throws or leads back here. It works on copies, so a throw leaves the ancestor fields as they
    // were.
    std::exchange(d.FResolveAncestor, {})(options);
    d.FBaseClass = std::move(options.BaseClass);
    d.FAncestorClass = std::move(options.AncestorClass);
    d.FAncestorStreams = std::move(options.AncestorStreams);
}

void TDesignerInheritance::AncestorChanged(std::string_view ancestorStream) {
    auto& d = FDesigner;
    // Checked before the dormant case, so a root without ancestors throws whether it is awake or
    // not.
    if (d.FAncestorStreams.empty())
        throw EInvalidOperation(Format("%s inherits from no other form", d.GetName()));
    d.FAncestorStreams.back() = BinaryStream(ancestorStream);
    if (!d.FDesign)
        return;  // a dormant root reads the new ancestor when it wakes
    ReadOver();
}

void TDesignerInheritance::FrameChanged(std::string_view frameClass) {
    const auto& d = FDesigner;
    if (!d.FDesign)
        return;  // a dormant root reads the frame when it wakes
    // An instance of a frame is known by its filled FBaseClass. Roots without an instance of this
    // class are spared the reading.
    const bool places = std::ranges::any_of(d.FComponents, [&](const auto& component) {
        return !component->FIsRoot && !component->FBaseClass.empty() && SameText(component->FClassName, frameClass);
    });
    if (!places)
        return;
    // The root's own stream holds only what it sets on its instances; the frame comes from the frame finder.
    ReadOver();
}

void TDesignerInheritance::ReadOver() {
    auto& d = FDesigner;
    // Must come before Reload, which replaces the components that hold these settings.
    const std::string own = d.FDesign->Save();
    d.Runtime().Reload(
        *d.FDesign, d.FAncestorStreams, own,
        [&d](const std::string& message) { return d.FReadQuestions.AskReadError(message); },
        [&d](const std::string& name, const std::vector<std::string>& candidates, std::string& newName) {
            return d.FReadQuestions.AskRecovery(name, candidates, newName);
        });
    d.Refresh();
    d.ItemsModified();
}

void TDesignerInheritance::TellPlacingRoots() {
    auto& d = FDesigner;
    // Goes on only if this designer is the one that OpenFrame finds for its class. Any other root
    // has nothing to tell.
    if (!d.FDesign || OpenFrame(d.GetDesignClassName()).Get() != &d)
        return;
    const std::string frameClass = d.GetDesignClassName();
    for (const auto& open : OpenDesigners())
        if (open.Get() != &d)
            Guarded([&] { open->FInheritance.FrameChanged(frameClass); });
}

}  // namespace designer
