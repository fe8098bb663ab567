#include "tavrin/workbench/desktop/DesktopStates.h"

#include <cerrno>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "base/Scope.h"
#include "base/WritesAside.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/desktop/DesktopFile.h"
#include "tavrin/workbench/desktop/DesktopLayout.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

constexpr char Session[] = "Session", DesktopNameKey[] = "DesktopName", RuntimeNameKey[] = "RuntimeDesktopName";

std::unique_ptr<TDesktopStates> Instance;

TStrings LayoutsIn(std::string_view directory) {
    TStrings names;
    for (const auto& file : ListDirectory(directory, "*.dst"))
        if (file.IsRegular && !file.Name.starts_with('.'))
            names.push_back(ExtractFileStem(file.Name));
    return names;
}

std::string NameOf(const TDesktopState* state) {
    return state ? state->DisplayName() : "";
}

void CopyShippedLayouts() {
    for (const auto& name : LayoutsIn(ResourcePath("layouts"))) {
        const std::string copy = TDesktopState(name).FileName();
        try {
            if (!FileExists(copy))
                WriteFileAside(copy, ReadFile(ResourcePath("layouts/" + name + ".dst")));
        } catch (const EOSError&) {
            // The IDE works without: it then falls back on the shipped default layout.
        }
    }
}

/// Never replaces another layout's file.
void MoveLayoutFile(const std::string& from, const std::string& to) {
    const auto pending = PendingWrite(from);
    if (!pending) {
        if (FileExists(from))
            RenameFile(from, to);
        return;
    }
    // The file is still on its way: the new name takes what it is about to hold, and the old one goes after it.
    if (PendingWrite(to) || FileExists(to))
        throw EOSError(Format("Cannot rename \"%s\" to \"%s\"", from, to), EEXIST);
    WriteFileWhollyAside(to, *pending);
    RunAside([from] {
        if (!DeleteFile(from))
            throw EOSError(Format("Cannot delete \"%s\"", from), errno);
    });
}

}  // namespace

void CheckDesktopName(std::string_view name) {
    if (name.empty() || SameText(name, NoLayoutName) || name.starts_with('.') ||
        std::ranges::any_of(name, IsPathDelimiter))
        throw Exception(Format("\"%s\" is not a valid desktop name", name));
}

std::string TDesktopState::FileName() const {
    return fnAppDataDir() + FName + ".dst";
}

void TDesktopState::SetDisplayName(std::string_view name) {
    CheckDesktopName(name);
    if (name == FName)
        return;
    MoveLayoutFile(FileName(), TDesktopState(name).FileName());
    FName = name;
    // What was saved is on its way to the new name now: it is kept until it is there.
    if (*FWritesOnTheirWay > 0)
        KeepUntilWritten();
    else
        FRead = {};
}

void TDesktopState::Load() const {
    if (const auto layout = Layout())
        LoadDesktopState(*layout);
}

std::shared_ptr<const TMemIniFile> TDesktopState::Layout() const {
    // A save still on its way to the disk holds what the file is about to be. The debug layout is loaded as each
    // debugged program starts, so that the file's path is not looked up for it each time.
    if (*FWritesOnTheirWay > 0 && FRead.Layout)
        return FRead.Layout;
    const std::string fileName = FileName();
    const auto info = GetFileInfo(fileName);
    if (!info || info->IsDirectory) {
        FRead = {};
        return nullptr;
    }
    // Its own saves and renames are the only writes of a layout's file that are not there at once, and none of them
    // is on its way here.
    if (!FRead.Layout || info->Modified == NoTime || info->Modified != FRead.Modified || info->Size != FRead.Size)
        FRead = {ReadDesktopFileOnDisk(fileName), info->Modified, info->Size};
    return FRead.Layout;
}

void TDesktopState::Save() const {
    FRead = {};
    auto layout = std::make_shared<TMemIniFile>();
    SaveDesktopState(*layout, true);
    WriteLayoutFile(FileName(), *layout);
    FRead = {std::move(layout)};
    KeepUntilWritten();
}

void TDesktopState::KeepUntilWritten() const {
    ++*FWritesOnTheirWay;
    // Once it is on the disk, or has failed and left the old file, the file's time tells again: FRead has none, so the
    // next layout reads the file once.
    RunAside([writes = FWritesOnTheirWay] { --*writes; });
}

struct TDesktopStates::TBeforeDebugging {
    TMemIniFile Layout;
    TWeak<TDesktopState> Selected;
    QPointer<QWidget> Focus;
};

TDesktopStates::TDesktopStates() {
    CopyShippedLayouts();
    for (const auto& name : LayoutsIn(fnAppDataDir()))
        FItems.push_back(std::make_unique<TDesktopState>(name));
}

TDesktopStates::~TDesktopStates() = default;

std::vector<TDesktopState*> TDesktopStates::Items() const {
    std::vector<TDesktopState*> items;
    for (const auto& item : FItems)
        items.push_back(item.get());
    std::ranges::sort(items, TLessText(), &TDesktopState::DisplayName);
    return items;
}

TStrings TDesktopStates::Names() const {
    TStrings names;
    std::ranges::transform(Items(), std::back_inserter(names), NameOf);
    return names;
}

TDesktopState* TDesktopStates::Find(std::string_view name) const {
    for (const auto& item : FItems)
        if (SameText(item->DisplayName(), name))
            return item.get();
    return nullptr;
}

void TDesktopStates::SaveAs(std::string_view name) {
    CheckDesktopName(name);
    if (TDesktopState* old = Find(name)) {
        old->Save();
        return SetSelected(old);
    }
    auto state = std::make_unique<TDesktopState>(name);
    state->Save();
    SetSelected(FItems.emplace_back(std::move(state)).get());
}

void TDesktopStates::Delete(TDesktopState& state) {
    const std::string fileName = state.FileName();
    const auto fail = [fileName] { throw Exception(Format("Cannot delete %s", fileName)); };
    // A save on its way would bring the file back: it goes after that save.
    if (PendingWrite(fileName))
        RunAside([fileName, fail] {
            if (!DeleteFile(fileName))
                fail();
        });
    else if (!DeleteFile(fileName))
        fail();
    const bool wasSelected = Selected() == &state;
    if (SessionDesktop() == &state)
        AppIniFile().WriteString(Session, DesktopNameKey, "");
    if (RuntimeDesktop() == &state)
        SetRuntimeDesktop(nullptr);
    std::erase_if(FItems, [&](const auto& item) { return item.get() == &state; });
    if (wasSelected)
        EvSelectionChanged.Send();
}

void TDesktopStates::SetSelected(TDesktopState* state) {
    if (!FLoadingRuntimeDesktop && AppIniFile().ReadString(Session, DesktopNameKey) != NameOf(state))
        AppIniFile().WriteString(Session, DesktopNameKey, NameOf(state));
    if (std::exchange(FSelected, state) != state)
        EvSelectionChanged.Send();
}

TDesktopState* TDesktopStates::SessionDesktop() const {
    return Find(AppIniFile().ReadString(Session, DesktopNameKey));
}

// The parser is not stopped around the whole layout: each step that changes what it reads stops it for as long as
// that step lasts (a module's close, a buffer brought to the front, an explorer's models, a project group's opening,
// a batch of opens), so that a layout that only moves windows never waits for a running parse to give way.
void TDesktopStates::LoadDesktop(TDesktopState* state) {
    TScopedValue loading(FLoading, true);
    if (state)
        state->Load();
    SetSelected(state);
}

TDesktopState* TDesktopStates::RuntimeDesktop() const {
    return Find(AppIniFile().ReadString(Session, RuntimeNameKey));
}

void TDesktopStates::SetRuntimeDesktop(const TDesktopState* state) {
    AppIniFile().WriteString(Session, RuntimeNameKey, NameOf(state));
}

void TDesktopStates::LoadRuntimeDesktop() {
    TDesktopState* runtime = RuntimeDesktop();
    if (!runtime || FBeforeDebugging)
        return;
    auto before = std::make_unique<TBeforeDebugging>();
    before->Selected = FSelected;
    // The main window's own: while the build's progress has the keyboard, as the program starts, the IDE's window
    // has none.
    QWidget* main = HasApplication() ? Application().MainForm() : nullptr;
    const QPointer<QWidget> focus = main ? main->focusWidget() : QApplication::focusWidget();
    before->Focus = focus;
    SaveDesktopState(before->Layout, true);
    FBeforeDebugging = std::move(before);
    TScopedValue switching(FLoadingRuntimeDesktop, true);
    // The layout may hide the window that had the keyboard, and the main window would give it, once it has the
    // keyboard back, to its first window: the Project Manager, say, which shows its file in the Object Inspector in
    // place of the control selected on the form. The main window keeps it meanwhile, and the window that had it
    // takes it back if the layout still shows it.
    if (main && focus)
        main->setFocus();
    LoadDesktop(runtime);
    if (focus && focus->isVisible())
        focus->setFocus();
}

void TDesktopStates::RestoreDesktop() {
    const auto before = std::move(FBeforeDebugging);
    if (!before)
        return;
    {
        TScopedValue loading(FLoading, true);
        LoadDesktopState(before->Layout);
        if (before->Focus)
            before->Focus->setFocus();
    }
    SetSelected(before->Selected.Get());
    CheckFileDates();
}

void TDesktopStates::RestoreDesktopWithoutReloading() {
    if (FBeforeDebugging && FBeforeDebugging->Selected)
        SetSelected(FBeforeDebugging->Selected.Get());
}

void TDesktopStates::ProcessCreated(int processCount, bool stepping) {
    if (processCount == 1 && !stepping)
        Guarded([this] { LoadRuntimeDesktop(); });
}

void TDesktopStates::ProcessTerminated(int processCount) {
    if (processCount == 1)
        Guarded([this] { RestoreDesktop(); });
}

TDesktopStates& DesktopStates() {
    if (!Instance)
        Instance = std::make_unique<TDesktopStates>();
    return *Instance;
}

void DoneDesktopStates() {
    Instance.reset();
}

void SetDefaultDesktopState(bool enable) {
    for (const auto& [key, builtIn] :
         {std::pair<const char*, const char*>(DesktopNameKey, DefaultLayoutName), {RuntimeNameKey, DebugLayoutName}})
        if (SameText(AppIniFile().ReadString(Session, key), enable ? "" : builtIn))
            AppIniFile().WriteString(Session, key, enable ? builtIn : "");
}

}  // namespace tavrin
