#pragma once

#include <string>
#include <string_view>

#include "plugin-api/History.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "ui/Dialogs.h"

class QWidget;

/// Brings a place in a file into view. A column counts the bytes of its line from 1. A file that is missing shows
/// nothing. `form` is the one to stay in front with smBehind.
namespace tavrin {

class TEditBuffer;

void ShowInEditor(std::string_view fileName, int line, int column = 1, TShowModes mode = {}, QWidget* form = nullptr);
/// Also marks the line as the error line. A place outside the text becomes the nearest one inside.
void ShowError(std::string_view fileName, int line, int column, TShowModes mode, QWidget* form = nullptr);
using tessel::ShowError;
/// Moves the execution point of the current process, to a line as it was numbered when the file was compiled.
/// An empty name takes it away.
void MoveEditorCPU(std::string_view fileName, int line);
/// Shows where the program stopped, once: a file known by its name opens as any file does and its editor takes the
/// focus, at the execution point that MoveEditorCPU moves; one that only the search path finds opens as during
/// debugging and leaves the focus where it is, as MoveEditorCPU alone does.
void ShowStopInEditor(std::string_view fileName, int line);
/// A line of a file as the running program was compiled from it, for one as the text stands now: lines typed
/// since have none (0). A file whose lines are not kept as compiled answers the line itself.
int CompiledLine(std::string_view fileName, int line);
/// Where a line as compiled stands in the text now.
int ShownLine(std::string_view fileName, int compiledLine);

/// The file's buffer, opened if the mode allows that; or null.
TEditBuffer* OpenBufferForShow(std::string_view fileName, TShowModes mode);
/// Looks for a file where the compiler and the debugger would; empty when it is not there. Without a personality it
/// is the active project's.
std::string AddFileNamePath(std::string_view fileName, std::string_view personality = {});

struct TFilePos {
    std::string FileName;
    int Line = 0;
};
/// Where the caret of the top window is; empty when that shows no text.
TFilePos GetTopFilePos();

/// A place in a file, in the navigation history. Places on one line are equal.
class TEditorHotlinkItem : public IOTAHistoryItem {
public:
    TEditorHotlinkItem(std::string_view fileName, int column, int line);

    void Execute() override { ShowInEditor(FFileName, FLine, FCol); }
    std::string GetItemCaption() override;
    bool IsEqual(const Ref<IOTAHistoryItem>& item) override;

private:
    friend void SetHistoryColumn(std::string_view fileName, int line, int column);

    std::string FFileName;
    int FLine;
    int FCol;
};

/// Lets the lines of the Messages window show their places.
void InitShowSource();
void DoneShowSource();

/// Records a jump from the caret, or from `curItem`, to the place, if its file exists or is open.
void AddHistoryItem(std::string_view fileName, int line, int column);
void AddHistoryAndCurItem(Ref<IOTAHistoryItem> curItem, std::string_view fileName, int line, int column);
/// The place that the history stands at, when it is that line of the file, takes the column where the caret came to
/// rest after the jump there: going back and forward again brings the caret to it.
void SetHistoryColumn(std::string_view fileName, int line, int column);

}  // namespace tavrin
