#include "host/RecoveryWatchRestore.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/WritesAside.h"
#include "base/forms/FormStreams.h"
#include "host/Documents.h"
#include "host/RecoveryWatchDesktop.h"
#include "host/RecoveryWatchUnsaved.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/views/BPList.h"
#include "tavrin/debugger/views/WatchWin.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/workbench/desktop/Desktop.h"

namespace host {
namespace {

using namespace tavrin;

TDocModule* OpenDocument(const std::string& fileName) {
    OpenFile(fileName);
    TDocModule* module = FindDocModule(fileName);
    if (!module)
        throw Exception(Format("Cannot open \"%s\" to recover its edits", fileName));
    return module;
}

/// A copy of at least this size is compared with the text read from the disk on a worker, and made in parts.
constexpr int64_t CopyComparedAside = 128 * 1024;
/// So is a smaller one where more lines than this, of the two, lie between what they share at their start and at
/// their end: the comparison's cost grows with the lines that differ, whatever the size.
constexpr int64_t LinesComparedAtOnce = 1000;

bool ComparedAside(std::string_view text, std::string_view copy) {
    if (std::ssize(copy) >= CopyComparedAside)
        return true;
    const size_t shorter = std::min(text.size(), copy.size());
    size_t start = 0, end = 0;
    while (start < shorter && text[start] == copy[start])
        ++start;
    while (end < shorter - start && text[text.size() - 1 - end] == copy[copy.size() - 1 - end])
        ++end;
    const auto lines = [&](std::string_view whole) {
        return std::ranges::count(whole.substr(start, whole.size() - start - end), '\n');
    };
    return lines(text) + lines(copy) > LinesComparedAtOnce;
}

/// The page of the text shows the copy's place, and the text is modified whatever its edit was.
void ShowRestoredText(const TRecoveryCopy& copy, TEditBuffer& buffer) {
    buffer.MarkModified();
    if (const TRecoveryPlace& place = copy.Place; place.Kept() && !buffer.Views().empty())
        MovePage(*buffer.Views().front(), {.Cursor = {place.Column, place.Line},
                                           .TopLine = std::max(place.TopLine, 1),
                                           .LeftCol = std::max(place.LeftColumn, 1)});
}

/// `ended` hears how it ended, unless this throws first: a large copy, or one of many lines that differ, comes back in
/// parts after this returns, with the window served, and one whose page closed first stays on offer.
void RestoreText(const TRecoveryCopy& copy, std::function<void(std::exception_ptr)> ended) {
    // A text that no page showed, such as the source of the project that the set opened, stays without one where it
    // is open already; one that is not opens in a page all the same, rather than being lost.
    TEditBuffer* buffer = copy.Place.InPage ? nullptr : FindEditBuffer(copy.Original);
    TDocModule* module = buffer ? nullptr : OpenDocument(copy.Original);
    if (!buffer)
        buffer = FindEditBuffer(copy.Original);
    // A form's text that did not read as a form was being mended as text: the form opens as text again.
    if (const auto root = buffer ? nullptr : Supports<IRoot>(module);
        root && SameFileName(root->GetFileName(), copy.Original)) {
        module->GetModuleIntf()->SwapSourceFormView();
        buffer = FindEditBuffer(copy.Original);
    }
    if (!buffer)
        throw Exception(Format("Cannot open \"%s\" to recover its edits", copy.Original));
    // As an edit of the text read from the disk, so that the lines that differ from it show as changed.
    std::string text = ReadFile(copy.Copy);
    if (!ComparedAside(buffer->GetText(), text)) {
        buffer->EditTextTo(text);
        ShowRestoredText(copy, *buffer);
        return ended(nullptr);
    }
    buffer->MarkModified();
    buffer->EditTextInParts(std::move(text), "Recovering",
                            [copy, ended = std::move(ended)](std::exception_ptr failure) {
                                TEditBuffer* const restored = failure ? nullptr : FindEditBuffer(copy.Original);
                                if (!restored)
                                    return ended(std::make_exception_ptr(EStreamLeftUnread()));
                                ShowRestoredText(copy, *restored);
                                ended(nullptr);
                            });
}

/// The form comes back in its unit's designer, which may read it only once the design library is ready: `ended` hears
/// how that reading ended, unless this throws first.
void RestoreForm(const TRecoveryCopy& copy, const std::vector<TRecoveryCopy>& set,
                 std::function<void(std::exception_ptr)> ended) {
    std::string unit;
    for (const auto& member : set)
        if (member.Kind == TRecoveryKind::Text &&
            SameFileName(ChangeFileExt(member.Original, ""), ChangeFileExt(copy.Original, "")))
            unit = member.Original;
    if (unit.empty())
        for (const char* extension : {".pas", ".pp"})
            if (FileExists(ChangeFileExt(copy.Original, extension)))
                unit = ChangeFileExt(copy.Original, extension);
    if (unit.empty())
        throw Exception(Format("There is no unit for the form \"%s\"", copy.Original));
    TDocModule* module = OpenDocument(unit);
    const auto root = Supports<IRoot>(module);
    if (!root)
        throw Exception(Format("Cannot open the form of \"%s\" to recover it", unit));
    root->SetStreamThen(ReadFile(copy.Copy), std::move(ended));
    module->Modified();
}

/// The resource file in memory of the project that the set opened becomes the copy's, unsaved.
void RestoreResources(const TRecoveryCopy& copy) {
    for (const auto& weak : ModuleSnapshot()) {
        const auto resources = weak ? ResourcesOf(*weak.Get()) : nullptr;
        if (!resources || !SameFileName(resources->GetResourceFileName(), copy.Original))
            continue;
        auto file = std::make_shared<TResFile>();
        file->LoadFromFile(copy.Copy);
        resources->SetResourceFile(file);
        file->Changed();
        return;
    }
    throw Exception(Format("There is no open project for the resources \"%s\"", copy.Original));
}

/// The group opens with the projects that the copy lists, unsaved.
void RestoreGroup(const TRecoveryCopy& copy) {
    auto* group = dynamic_cast<TProjectGroup*>(OpenDocument(copy.Original));
    if (!group)
        throw Exception(Format("Cannot recover the project group \"%s\"", copy.Original));
    group->LoadProjectsFrom(copy.Copy);
}

/// The bookmarks of work without a project become the copy's once the user's desktop has loaded.
void RestoreUserDebugState(const TRecoveryCopy& copy) {
    auto state = std::make_shared<TMemIniFile>();
    state->SetText(ReadFile(copy.Copy));
    const auto restore = [state] { LoadBookmarks(*state); };
    if (const auto desktops = Service<IProjectDesktops>())
        desktops->AfterDesktopLoad(copy.Original, restore);
    else
        restore();
}

/// The breakpoints and watches become the copy's, in the project or group whose desktop file the copy stands for.
/// They are set once that desktop has loaded, which may be after the project opened: else its load, which waits for
/// its forms, would put back those it held before the crash.
void RestoreDebugState(const TRecoveryCopy& copy) {
    if (SameFileName(copy.Original, UserDeskFile()))
        return RestoreUserDebugState(copy);
    const std::string owner = GetGroupFileName(copy.Original);
    if (SameFileName(owner, copy.Original))
        throw Exception(Format("There is no project for the breakpoints of \"%s\"", copy.Original));
    if (!FindDocModule(owner))
        OpenDocument(owner);
    // The copy goes with its set as this returns.
    auto state = std::make_shared<TMemIniFile>();
    state->SetText(ReadFile(copy.Copy));
    const auto restore = [state, owner] {
        // Not into another project's breakpoints, should the project have closed meanwhile.
        if (!FindDocModule(owner))
            return;
        LoadBreakpoints(*state);
        LoadWatchItems(*state);
        LoadBookmarks(*state);
    };
    if (const auto desktops = Service<IProjectDesktops>())
        desktops->AfterDesktopLoad(copy.Original, restore);
    else
        restore();
}

/// The project's file in memory becomes the copy's, and its options are read from there again.
void RestoreOptions(const TRecoveryCopy& copy) {
    auto* project = dynamic_cast<TBaseProject*>(OpenDocument(copy.Original));
    const auto custom = project ? Supports<ICustomProject>(project) : nullptr;
    if (!project || !project->GetMSProjectFile() || !custom || !custom->GetOptions())
        throw Exception(Format("Cannot recover the options of \"%s\"", copy.Original));
    project->ProjectFile().LoadFrom(copy.Copy);
    custom->GetOptions()->Initialize();
    custom->GetOptions()->SetModified(true);
    project->Modified();
}

/// Writes the copy as the file it stands for, which is not on the disk. A form is written as text, as the designer
/// writes a new one.
void ReturnToItsPlace(const TRecoveryCopy& copy) {
    std::string bytes = ReadFile(copy.Copy);
    if (copy.Kind == TRecoveryKind::Form &&
        TestStreamFormat(std::string_view(bytes).substr(0, 256)) == TStreamOriginalFormat::Binary)
        bytes = ObjectBinaryToText(bytes);
    ForceDirectories(ExtractFilePath(copy.Original));
    // It opens from there at once, as unsaved edits, and reaches the disk aside: should it not get there, the failure
    // is shown and the file stays, for the editor that opened it as it was put there, the edits open unsaved.
    WriteNewFileAside(copy.Original, bytes);
}

/// A set on its way back. What came back, and every failure, are told once every copy came back or failed, which
/// for a form may be after RestoreRecoveryCopies returned. Out of memory, nothing counts as back.
struct TRestoring {
    /// The set, and the copies that came back.
    std::vector<TRecoveryCopy> Copies, Back;
    std::exception_ptr Failure;
    /// The copies whose end is still to come, and the restoring call itself until it returns.
    int Pending = 1;
    bool OutOfMemory = false;
    TRecoveryCopiesRestored Done;

    void Ended(const TRecoveryCopy& copy, std::exception_ptr failure) {
        if (!failure)
            Back.push_back(copy);
        else if (LeftUnread(failure))
            return;  // still on offer, and nothing failed
        else if (IsOutOfMemory(failure)) {
            OutOfMemory = true;
            Failure = failure;
        } else if (!Failure)
            Failure = failure;
        else if (!OutOfMemory)
            Failure = std::make_exception_ptr(Exception(Format("%s\n\n%s", What(Failure), What(failure))));
    }

    /// At the end of the call, or of the last form that ends later.
    void OneLess() {
        if (--Pending != 0)
            return;
        // The units that are back show them as the user left them, on their Design tab, say, the one in front again.
        if (!OutOfMemory)
            ShowPagesAsLeft(Copies, Back);
        Done(OutOfMemory ? std::vector<TRecoveryCopy>{} : std::move(Back), Failure);
    }

    static std::string What(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return error.what();
        } catch (...) {
            return "Unknown error";
        }
    }

    /// A form closed before it read its copy, or given a later copy in its place: the copy stays on offer as it was.
    static bool LeftUnread(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const EStreamLeftUnread&) {
            return true;
        } catch (...) {
            return false;
        }
    }

    static bool IsOutOfMemory(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

/// Why a form's copy did not come back, told as such: a reading the user cancelled says no more. A copy discarded
/// while it was read is on offer no more.
std::exception_ptr FormNotRecovered(const TRecoveryCopy& copy, std::exception_ptr failure) {
    const char* const offer = FileExists(copy.Copy) ? "Its copy is still on offer." : "Its copy was discarded.";
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return failure;
    } catch (const EAbort&) {
        return std::make_exception_ptr(
            Exception(Format("The form \"%s\" was not recovered. %s", copy.Original, offer)));
    } catch (const std::exception& error) {
        return std::make_exception_ptr(
            Exception(Format("The form \"%s\" was not recovered: %s\n%s", copy.Original, error.what(), offer)));
    }
}

/// Why a text's copy did not come back, told with the file whose edits it holds rather than the copy's own name: the
/// copy stays where it is, on offer, to be looked at or opened again.
std::exception_ptr TextNotRecovered(const TRecoveryCopy& copy, std::exception_ptr failure) {
    const char* const offer = FileExists(copy.Copy) ? "Its copy is still on offer." : "Its copy is gone.";
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return failure;
    } catch (const EOSError& error) {
        return std::make_exception_ptr(Exception(Format("The edits of \"%s\" were not recovered: %s\n%s", copy.Original,
                                                        SysErrorMessage(error.ErrorCode()), offer)));
    } catch (...) {
        return failure;
    }
}

}  // namespace

void RestoreRecoveryCopies(const std::vector<TRecoveryCopy>& copies, TRecoveryCopiesRestored done) {
    // A project or group that was never saved has no files to open its copies into, nor has a unit or a form whose
    // file was deleted outside while its edits went on: the copies become those files, where the IDE meant to save
    // them (nothing is there to be overwritten, and a folder that went with them is made again), and open from there
    // as unsaved edits, under their own names. Opened from the recovery folder, a copy would be saved there.
    const bool unsavedProject = std::ranges::any_of(copies, [](const TRecoveryCopy& copy) {
        return (copy.Kind == TRecoveryKind::Options || copy.Kind == TRecoveryKind::Group) && !FileExists(copy.Original);
    });
    // Until the user saves them, the sets that follow say so: the disk holds that work as the copies do, and a later
    // start offers them all the same.
    for (const TRecoveryCopy& copy : copies)
        if (const bool source = copy.Kind == TRecoveryKind::Text || copy.Kind == TRecoveryKind::Form;
            (source || unsavedProject) && !FileExists(copy.Original)) {
            ReturnToItsPlace(copy);
            RecoveryWroteFile(copy.Original);
        } else if (copy.WrittenByRecovery)
            RecoveryWroteFile(copy.Original);
    // The project or group that was open, where no copy of its own opens it, before everything else: the units come
    // back inside it.
    if (const std::string project = copies.empty() ? "" : copies.front().Project;
        !project.empty() && FileExists(project) && !FindDocModule(project) &&
        std::ranges::none_of(copies, [&](const TRecoveryCopy& copy) { return SameFileName(copy.Original, project); }))
        OpenDocument(project);
    // The group first, since opening a group closes the projects open before it; then the options, so that the units
    // open in their project; then the forms, each over its unit as the disk has it, which declares the class that the
    // form was opened with, and then the units' texts, which declare the class that the recovered form names (a form
    // renamed before the kill); last the project's resources, once its main source, which names them, is as it was;
    // the breakpoints and watches once their project is open. A copy that cannot come back (a damaged form) keeps
    // none of the others from it; every failure is told, in one message, once they are back.
    const auto restoring = std::make_shared<TRestoring>();
    restoring->Done = std::move(done);
    restoring->Copies = copies;
    for (const TRecoveryKind kind : {TRecoveryKind::Group, TRecoveryKind::Options, TRecoveryKind::Form,
                                     TRecoveryKind::Text, TRecoveryKind::Resources, TRecoveryKind::Debug})
        for (const TRecoveryCopy& copy : copies) {
            if (copy.Kind != kind)
                continue;
            try {
                if (kind == TRecoveryKind::Group)
                    RestoreGroup(copy);
                else if (kind == TRecoveryKind::Debug)
                    RestoreDebugState(copy);
                else if (kind == TRecoveryKind::Options)
                    RestoreOptions(copy);
                else if (kind == TRecoveryKind::Resources)
                    RestoreResources(copy);
                else if (kind == TRecoveryKind::Form) {
                    ++restoring->Pending;
                    try {
                        RestoreForm(copy, copies, [restoring, copy](std::exception_ptr failure) {
                            restoring->Ended(copy, failure && !TRestoring::LeftUnread(failure)
                                                       ? FormNotRecovered(copy, failure)
                                                       : failure);
                            restoring->OneLess();
                        });
                    } catch (...) {
                        --restoring->Pending;
                        throw;
                    }
                    continue;
                } else if (kind == TRecoveryKind::Text) {
                    ++restoring->Pending;
                    try {
                        RestoreText(copy, [restoring, copy](std::exception_ptr failure) {
                            restoring->Ended(copy, failure);
                            restoring->OneLess();
                        });
                    } catch (...) {
                        --restoring->Pending;
                        throw;
                    }
                    continue;
                }
                restoring->Ended(copy, nullptr);
            } catch (const std::bad_alloc&) {
                // Out of memory, the rest would fail alike: the set stays on offer as it was, and the forms that are
                // still to be read tell nothing, as the call never ends for them.
                throw;
            } catch (...) {
                restoring->Ended(copy,
                                 copy.Kind == TRecoveryKind::Form   ? FormNotRecovered(copy, std::current_exception())
                                 : copy.Kind == TRecoveryKind::Text ? TextNotRecovered(copy, std::current_exception())
                                                                    : std::current_exception());
            }
        }
    restoring->OneLess();
}

}  // namespace host
