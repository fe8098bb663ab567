#include "host/RecoveryWatchUnsaved.h"

#include <algorithm>
#include <utility>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/forms/FormStreams.h"
#include "host/Documents.h"
#include "host/RecoveryWatchDesktop.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/resources/ResUtils.h"

namespace host {
namespace {

using namespace tavrin;

/// The options as saving the project would write them: into its file, which is what is copied. While a save of the
/// project is on its way to the disk, nothing changed since, the bytes that it wrote are that copy: a kill before
/// they stand still loses nothing, and a Save All neither writes the options into the file again nor makes its text
/// once more for each document whose save ends meanwhile.
std::optional<TRecoveryItem> UnsavedOptions(TDocModule& module) {
    auto* project = dynamic_cast<TBaseProject*>(&module);
    const auto custom = Supports<ICustomProject>(&module);
    const auto options = custom ? custom->GetOptions() : nullptr;
    if (!project || !project->GetMSProjectFile() || !options || !(module.GetModified() || options->GetModified()))
        return std::nullopt;
    TRecoveryItem item{TRecoveryKind::Options, module.GetFileName()};
    if (module.Saves().OnItsWay() && !options->GetModified())
        if (auto written = project->GetMSProjectFile()->WrittenBytes()) {
            const std::string_view bytes = *written;
            item.Pieces.push_back({std::move(written), bytes});
            return item;
        }
    // Writing them into the file in memory is no saving: the project still asks to be saved when it closes.
    const bool modified = options->GetModified();
    options->Save();
    options->SetModified(modified);
    // What the options keep beside the configurations, such as the run parameters, joins them in the file.
    project->ProjectFile().Store();
    // A project modified only in its sources, as by typing in its main source, writes its file as it was read or last
    // saved: the file on the disk holds these options already, and there is nothing of them to recover.
    if (!module.IsUnnamed && !project->GetMSProjectFile()->GetModified())
        return std::nullopt;
    item.Bytes = project->GetMSProjectFile()->GetXml();
    return item;
}

/// The project's resource file as saving would write it, while it has changes.
std::optional<std::string> UnsavedResources(TDocModule& module) {
    const auto resources = ResourcesOf(module);
    const auto file = resources ? resources->GetResourceFile() : nullptr;
    if (!file || !file->Modified() || resources->GetResourceFileName().empty())
        return std::nullopt;
    TMemoryStream bytes;
    file->WriteToStream(bytes);
    return bytes.TakeBytes();
}

/// A group's list of projects as saving would write it, while it has changes. The group that was only made around a
/// single project is not worth keeping, as it is not worth asking about when it closes.
std::optional<std::string> UnsavedGroup(TDocModule& module) {
    auto* group = dynamic_cast<TProjectGroup*>(&module);
    if (!group || !group->GetModified() || group->IsDiscardable)
        return std::nullopt;
    return group->UnsavedFileText();
}

/// The saved group that is open, or else the saved active project: what opens the user's units in their project.
std::string OpenProjectFile() {
    for (TDocModule* module : {static_cast<TDocModule*>(MainProjectGroup().GetProjectGroup()), ActiveProjectModule()})
        if (module && !module->IsUnnamed && !module->IsDiscardable && FileExists(module->GetFileName()))
            return module->GetFileName();
    return {};
}

/// What UnsavedWork takes; without `wait`, nothing as soon as a form could not be written without waiting.
std::optional<TRecoverySnapshot> TakeUnsavedWork(std::string_view debugStateOf, bool wait) {
    // A text that an undo is still taking back is copied once it has ended, and the set keeps the one before until
    // then: a kill meanwhile brings back the text as the user last saw it whole. The session's end takes in the rest.
    for (TEditBuffer* buffer : EditBufferList())
        if (buffer->TakingBack()) {
            if (!wait)
                return std::nullopt;
            buffer->EvEndPendingEdits.Send();
        }
    TRecoverySnapshot snapshot;
    bool waits = false;
    if (!debugStateOf.empty() && SameFileName(DebugDeskFile(), debugStateOf))
        Guarded([&] { snapshot.push_back({TRecoveryKind::Debug, std::string(debugStateOf), DebugState()}); });
    // A unit whose form is viewed as text is kept by the form's module, in memory, where no editor holds it.
    TStrings formTexts;
    for (const auto& weak : ModuleSnapshot())
        if (TDocModule* module = weak.Get(); module && module->GetModified())
            if (const auto kept = Supports<IModuleKeptSources>(module))
                Guarded([&] {
                    // Only while its form is viewed as text: the editor of a unit holds the unit otherwise.
                    auto sources = kept->GetKeptSources();
                    if (sources.empty())
                        return;
                    for (auto& [name, text] : sources)
                        snapshot.push_back({TRecoveryKind::Text, std::move(name), std::move(text)});
                    formTexts.push_back(module->GetFileName());
                });
    for (TEditBuffer* buffer : EditBufferList())
        if (buffer->GetIsModified())
            Guarded([&] {
                // The form's text comes back as the form of its unit, unless it does not read as a form as it stands.
                const auto isFormText = [&](const std::string& name) { return SameFileName(name, buffer->FileName()); };
                const bool formText = std::ranges::any_of(formTexts, isFormText);
                // A text is written from the editor's own pieces, which its later edits leave alone: a large unit is
                // not copied on this thread, nor held twice until it is written.
                if (const auto pieces = formText ? std::nullopt : buffer->TextSnapshot()) {
                    TRecoveryItem& item = snapshot.emplace_back(TRecoveryItem{TRecoveryKind::Text, buffer->FileName()});
                    for (const auto& [block, bytes] : pieces->Pieces)
                        item.Pieces.push_back({block, bytes});
                    item.Place = PlaceInEditor(*buffer);
                    return;
                }
                // Into memory of the text's size, taken at once: a large unit's copy is not copied again as it grows.
                std::string bytes;
                bytes.reserve(static_cast<size_t>(buffer->GetEditorFileSize()));
                TMemoryStream text(std::move(bytes));
                buffer->WriteToStreamUTF8(text);
                if (formText)
                    try {
                        snapshot.push_back({TRecoveryKind::Form, buffer->FileName(), FormStreamToBinary(text.Bytes())});
                        return;
                    } catch (const std::exception&) {
                    }
                snapshot.push_back({TRecoveryKind::Text, buffer->FileName(), text.TakeBytes()});
                snapshot.back().Place = PlaceInEditor(*buffer);
            });
    for (const auto& weak : ModuleSnapshot()) {
        TDocModule* module = weak.Get();
        if (!module)
            continue;
        Guarded([&] {
            // A form is shown saved once it is written, but until its unit's group is on the disk a kill leaves the
            // old form there: the set keeps it with its unit, whose text is kept as modified meanwhile. A form whose
            // file is gone from the disk leaves its unit modified, and the form in memory is the only copy of it.
            const auto root = Supports<IRoot>(module);
            const auto unsavedForm = [&] {
                return root->GetModified() || module->Saves().AnyOnItsWay() ||
                       (module->GetModified() && !FileExists(root->GetFileName()));
            };
            if (root && !root->GetFileName().empty() && unsavedForm()) {
                if (auto stream = wait ? root->GetStream(false) : root->GetStreamUnlessWaiting()) {
                    snapshot.push_back({TRecoveryKind::Form, root->GetFileName(), std::move(*stream)});
                    const TShownPage shown = ShownPage(*module);
                    snapshot.back().Place.View = shown.View;
                    snapshot.back().Place.Front = shown.Front;
                } else
                    waits = true;
            }
            if (auto group = UnsavedGroup(*module))
                snapshot.push_back({TRecoveryKind::Group, module->GetFileName(), std::move(*group)});
            if (auto options = UnsavedOptions(*module))
                snapshot.push_back(std::move(*options));
            if (auto resources = UnsavedResources(*module))
                snapshot.push_back(
                    {TRecoveryKind::Resources, ResourcesOf(*module)->GetResourceFileName(), std::move(*resources)});
        });
    }
    // The edits come back inside the project, or the group, that was open, even when it had no changes of its own.
    if (!snapshot.empty())
        if (const std::string open = OpenProjectFile(); !open.empty())
            snapshot.push_back({TRecoveryKind::Project, open, {}});
    if (waits)
        return std::nullopt;
    return snapshot;
}

}  // namespace

Ref<IProjectResource> ResourcesOf(TDocModule& module) {
    return module.GetIsProject() ? Supports<IProjectResource>(&module) : nullptr;
}

TRecoverySnapshot UnsavedWork(std::string_view debugStateOf) {
    return *TakeUnsavedWork(debugStateOf, true);
}

std::optional<TRecoverySnapshot> UnsavedWorkUnlessWaiting(std::string_view debugStateOf) {
    return TakeUnsavedWork(debugStateOf, false);
}

TStrings SavedAsTheyAre(TDocModule& module, const std::string& oldName) {
    if (module.GetModified() || module.Saves().AnyOnItsWay())
        return {};
    TStrings names;
    for (const std::string& name : {oldName, module.GetFileName()})
        if (const TEditBuffer* buffer = FindEditBuffer(name); !buffer || !buffer->GetIsModified())
            names.push_back(name);
    if (const auto root = Supports<IRoot>(&module); root && !root->GetModified() && !root->GetFileName().empty())
        names.push_back(root->GetFileName());
    return names;
}

}  // namespace host
