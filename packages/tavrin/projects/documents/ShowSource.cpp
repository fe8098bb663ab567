/*
 * Shows a line of a source file in an editor and keeps the error line and the execution point
 * marked. ShowError, MoveEditorCPU and ShowStopInEditor lead to ShowInEditor, which clears the old
 * mark first. A file still to be opened goes through ShowOnceOpen, and ShowOpened then shows the
 * line and sets the new mark in CurError or CurCPU. The rest translates between shown and compiled
 * lines, searches the source paths and records jumps in the history.
 */
#include "tavrin/projects/documents/ShowSource.h"

#include <QPointer>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "edit-engine/Queries.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/project/DebugParamOptions.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/utils/StringUtils.h"

namespace tavrin {
namespace {

void MarkPlace(TCurrentSource& place, TEditBuffer& buffer, int line, TShowModes mode) {
    place.CurSource = FindTopEditView(&buffer);
    place.CurFile = buffer.FileName();
    // The place keeps the line in the text as it now stands, so a compiled line is translated
    // before SetMark gets the place.
    place.CurLine = mode.Has(smFrozenLine) ? buffer.GetEkView().Editor->FrozenToReal(line) : line;
    // An error line in the lines as compiled marks a place of the running program, such as a frame of its call
    // stack, and goes when that program ends; one from a message stays until the next.
    if (&place == &CurError)
        place.Process = mode.Has(smFrozenLine) && CurCPU ? CurCPU->Process : nullptr;
    buffer.DebugMarks().SetMark(place);
    buffer.UpdateViews(false);
}

// The first of these options that exists decides, even if its text is empty. AddFileNamePath falls
// back on this only without compiler options.
std::string LibraryPath() {
    for (const char* name : {"LibraryPath", "DotNetLibraryPath", "CppSearchPath"})
        if (EnvironmentOptions().FindComponent(name))
            return EnvironmentOptions().GetOptionText(name);
    return {};
}

// The directories come back with macros unexpanded and perhaps relative to the project;
// AddFileNamePath resolves both.
std::string ProjectPath(ICustomProject& project) {
    const auto options = project.GetOptions();
    if (!options)
        return {};
    return AppendPath(options->GetOption("UnitDir").AsString(), options->GetOption("IncludePath").AsString());
}

class TMessagePlaces : public IMessagePlaces {
public:
    void ShowPlace(const TMessagePlace& place, bool focus) override {
        // Without smFrozenLine, the line counts in the present text, not in the text as compiled.
        ShowError(place.FileName, place.Line, place.Column, focus ? TShowModes{smError} : TShowModes{smError, smNoFocus});
    }
};

TOTAExtensionSlot MessagePlaces;

/// Whether showing the file opens it first.
bool OpensToShow(const std::string& name, TShowModes mode) {
    // An open buffer, smNoLoad or a file that does not exist makes this false, and the callers
    // then go on at once.
    return !FindEditBuffer(name) && !mode.Has(smNoLoad) && FileExists(name);
}

/// The shows that wait for their file to open, one count for each place that a show keeps (none, the error line, the
/// execution point): a later show of the same kind overtakes one still waiting, as a later stop or message does.
unsigned ShowsAsked[3];

// With both flags set the execution point wins, as in the choice of the kept place.
unsigned& ShowsOfKind(TShowModes mode) {
    return ShowsAsked[mode.Has(smExecutionPoint) ? 2 : mode.Has(smError) ? 1 : 0];
}

/// Opens the file, then shows it with `show`: a large file may wait to be read, while the window goes on; else it shows
/// at once. A unit shows its code at once also when it opens with a form, which follows once what shows it is mapped.
void ShowOnceOpen(const std::string& name, TShowModes mode, QWidget* form, std::function<void(QWidget* form)> show) {
    // If one error show waits with count 1 and another that must open its file raises it to 2, the
    // first finds 1 against 2 and shows nothing. The QPointer turns null if the form is destroyed
    // during the wait.
    const unsigned asked = ++ShowsOfKind(mode);
    ReadAheadThenOpenCode({name}, [mode, asked, form = QPointer<QWidget>(form), show = std::move(show)] {
        if (asked == ShowsOfKind(mode))
            show(form.data());
    });
}

void ShowOpened(const std::string& name, int line, int column, TShowModes mode, QWidget* form) {
    const auto keptPlace = [&] {
        return mode.Has(smExecutionPoint) ? CurCPU : mode.Has(smError) ? &CurError : nullptr;
    };
    // The weak reference is tested again after ShowLineCol, so a buffer that goes away during the
    // showing is not marked.
    const TWeak<TEditBuffer> buffer = OpenBufferForShow(name, mode);
    if (buffer)
        ShowLineCol(*buffer, line, column, mode, form);
    if (buffer && keptPlace())
        MarkPlace(*keptPlace(), *buffer, line, mode);
}

}  // namespace

void InitShowSource() {
    MessagePlaces.Add(New<TMessagePlaces>());
}

void DoneShowSource() {
    MessagePlaces.Remove();
}

TEditBuffer* OpenBufferForShow(std::string_view fileName, TShowModes mode) {
    const std::string name = ExpandFileName(fileName);
    // For an error or a stop the default handler opens the file directly, whichever handler claims
    // it; other shows choose through the filters. The answer is looked up afterwards, so it is
    // null when the opening left no buffer.
    if (!FindEditBuffer(name) && !mode.Has(smNoLoad) && FileExists(name)) {
        if (DefaultFileHandler && mode.HasAny({smOpenedDuringDebugging, smError}))
            DefaultFileHandler->FileOpen(NoFilter, name, false);
        else
            OpenFile(name, false, false);
    }
    return FindEditBuffer(name);
}

void ShowInEditor(std::string_view fileName, int line, int column, TShowModes mode, QWidget* form) {
    const std::string name = ExpandFileName(fileName);
    // Recorded before anything opens or moves, while the caret is still at the place being left.
    if (mode.Has(smHistory))
        AddHistoryItem(name, line, column);
    const auto keptPlace = [&] {
        return mode.Has(smExecutionPoint) ? CurCPU : mode.Has(smError) ? &CurError : nullptr;
    };
    // Clearing comes before the early return: an empty name or smUnShow thus just takes the mark
    // away. CurCPU may be null, and then there is nothing to clear or mark.
    if (keptPlace())
        keptPlace()->Clear();
    if (name.empty() || mode.Has(smUnShow)) {
        ++ShowsOfKind(mode);  // a show of this kind still waiting for its file marks nothing
        return;
    }

    // The flag stays only for a file that this show itself has to open.
    if (FindEditBuffer(name))
        mode -= smOpenedDuringDebugging;
    else if (OpensToShow(name, mode))
        return ShowOnceOpen(name, mode, form,
                            [=](QWidget* owner) { ShowOpened(name, line, column, mode, owner); });
    ShowOpened(name, line, column, mode, form);
}

void ShowError(std::string_view fileName, int line, int column, TShowModes mode, QWidget* form) {
    if (mode.Has(smHistory))
        AddHistoryItem(ExpandFileName(fileName), line, column);
    const std::string name = ExpandFileName(fileName);
    // Adding smError here makes the wait count among the error shows, even if the caller left the
    // flag out.
    if (OpensToShow(name, mode | smError))
        return ShowOnceOpen(name, mode | smError, form, [=](QWidget* owner) {
            OpenBufferForShow(name, mode | smError);
            // Without this test, a file that exists but failed to open would make ShowError ask
            // for its opening again, without end. smHistory goes because the jump is already
            // recorded.
            if (FindEditBuffer(name))
                ShowError(name, line, column, mode - smHistory, owner);
        });
    TEditBuffer* buffer = OpenBufferForShow(name, mode | smError);
    if (!buffer)
        return;
    const TEditorBuffer& text = *buffer->GetEkView().Editor;
    // Translation comes before clamping, since the limits are those of the present text: in 120
    // lines, 0 becomes 1 and 500 becomes 120.
    line = std::clamp(mode.Has(smFrozenLine) ? text.FrozenToReal(line) : line, 1, text.LastLine());
    // The line is already translated, so keeping smFrozenLine would translate it twice. Keeping
    // smExecutionPoint would put the mark in CurCPU instead of CurError.
    ShowInEditor(buffer->FileName(), line, std::max(column, 1),
                 (mode | smError) - TShowModes{smHistory, smFrozenLine, smExecutionPoint, smUnShow}, form);
}

void MoveEditorCPU(std::string_view fileName, int line) {
    std::string name(fileName);
    // A name that is neither open nor on the disk is searched for along the project's and library
    // paths.
    if (const TEditBuffer* buffer = ExpandedFindEditBuffer(name))
        name = buffer->FileName();
    else if (!name.empty() && !FileExists(name))
        name = AddFileNamePath(name);
    ShowInEditor(name, line, 1, {smFrozenLine, smExecutionPoint, smNoFocus, smOpenedDuringDebugging});
}

void ShowStopInEditor(std::string_view fileName, int line) {
    const std::string name = ExpandFileName(fileName);
    // MoveEditorCPU gets the name as given, not expanded, for its search. Unlike the show below,
    // it leaves the focus alone.
    if (name.empty() || (!FindEditBuffer(name) && !FileExists(name)))
        return MoveEditorCPU(fileName, line);
    ShowInEditor(name, line, 1, {smFrozenLine, smExecutionPoint});
}

int CompiledLine(std::string_view fileName, int line) {
    TEditBuffer* buffer = ExpandedFindEditBuffer(fileName);
    return buffer ? buffer->GetEkView().Editor->RealToFrozen(line) : line;
}

int ShownLine(std::string_view fileName, int compiledLine) {
    TEditBuffer* buffer = ExpandedFindEditBuffer(fileName);
    return buffer ? buffer->GetEkView().Editor->FrozenToReal(compiledLine) : compiledLine;
}

// A file that the project itself names wins. Otherwise the search order is library path, project
// directories, browsing path, then debug source path, so an earlier directory hides a file of the
// same name in a later one.
std::string AddFileNamePath(std::string_view fileName, std::string_view personality) {
    const auto project = Supports<ICustomProject>(ActiveProjectModule());
    if (project && FileExists(project->GetModuleFileName(fileName)))
        return project->GetModuleFileName(fileName);
    const std::string platform = project ? project->GetCurrentPlatform() : "";
    const auto compiler =
        GetCompilerEnvOptions(personality.empty() && project ? project->GetPersonality() : personality);

    std::string path = compiler ? compiler->GetValue(TCompilerEnvOption::LibraryPath, platform) : LibraryPath();
    // Macros are expanded before the split, so one that holds several directories yields each of
    // them; relative ones are then resolved against the project's directory.
    if (project)
        for (const std::string& directory : SplitList(ExpandRootMacro(ProjectPath(*project))))
            path = AppendPath(path, ExpandFileName(directory, project->GetProjectDirectory()));
    if (compiler)
        path = AppendPath(path, compiler->GetValue(TCompilerEnvOption::BrowsingPath, platform));
    if (const auto debugOptions = project ? GetDebugParamOptionsFromProject(*project) : nullptr)
        path = AppendPath(path, debugOptions->GetDebugSourcePath());
    return TranslatedFileSearch(fileName, ExpandRootMacro(path));
}

TFilePos GetTopFilePos() {
    TEditView* view = FindTopEditView();
    return view ? TFilePos{view->GetFileName(), view->EkView.Cursor.LineNum} : TFilePos{};
}

TEditorHotlinkItem::TEditorHotlinkItem(std::string_view fileName, int column, int line)
    : FFileName(fileName), FLine(line), FCol(std::max(column, 1)) {}

std::string TEditorHotlinkItem::GetItemCaption() {
    return Format("%s %d", FFileName, FLine);
}

// The column does not count: two places on the same line of a file are equal.
bool TEditorHotlinkItem::IsEqual(const Ref<IOTAHistoryItem>& item) {
    const auto other = Supports<TEditorHotlinkItem>(item);
    return other && other->FLine == FLine && SameFileName(other->FFileName, FFileName);
}

void AddHistoryItem(std::string_view fileName, int line, int column) {
    const std::vector<TEditBuffer*> buffers = EditBufferList();
    // A buffer that was only just loaded comes first, but nobody has been there.
    const auto shown = std::ranges::find_if(buffers, &TEditBuffer::GetViewCount);
    Ref<IOTAHistoryItem> current;
    if (shown != buffers.end()) {
        // The caret's index counts from 0, the item's column from 1. A view count above zero is
        // what lets the top view be used without a null test.
        const TCharPos caret = queries::Caret(FindTopEditView(*shown)->EkView);
        current = New<TEditorHotlinkItem>((*shown)->FileName(), caret.Index + 1, caret.LineNum);
    }
    AddHistoryAndCurItem(current, fileName, line, column);
}

void AddHistoryAndCurItem(Ref<IOTAHistoryItem> curItem, std::string_view fileName, int line, int column) {
    const auto history = Service<IOTAHistoryServices>();
    // The item takes the column before the line, the reverse of this function's own order.
    if (history && (FindEditBuffer(fileName) || FileExists(fileName)))
        history->AddHistoryItem(std::move(curItem), New<TEditorHotlinkItem>(fileName, column, line));
}

// Corrects the column of a jump already recorded, and only while there is nothing to go forward to
// and the place has the same file and line.
void SetHistoryColumn(std::string_view fileName, int line, int column) {
    const auto history = Service<IOTAHistoryServices>();
    // At the first place there was no jump.
    if (!history || history->GetForwardCount() != 0 || history->GetBackwardCount() == 0)
        return;
    if (const auto place = Supports<TEditorHotlinkItem>(history->GetBackwardItem(history->GetBackwardCount()));
        place && place->FLine == line && SameFileName(place->FFileName, fileName))
        place->FCol = column;
}

}  // namespace tavrin
