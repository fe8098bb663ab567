#pragma once

#include <atomic>
#include <mutex>
#include <string_view>

#include "tavrin/editor-core/kernel/EK.h"

/// Starts the edit engine for the IDE and makes it safe for background readers.
namespace tavrin {

/// Held during every call of the engine, and around every change of a buffer's modes. Only the main thread edits;
/// any other reads a buffer only while it holds this.
extern std::recursive_mutex EkCriticalSection;
/// How often the engine has been called.
extern std::atomic<int64_t> APICount;

/// The calls are counted. Buffers can be made only while the engine is started; those that exist work on.
void InitEditorKernel();
void DoneEditorKernel();
/// The engine behind its lock.
TEkInstance& EditKernel();

/// Gives the view a new, empty buffer, or throws EEditorError.
void NewEditor(TEkView& view);
/// Ends the view's buffer, if it has one, for all the views that show it.
void KillEditor(TEkView& view);

/// In cells of the editor's font.
int GetUCS4CharWidth(char32_t code);
int CalcDisplayWidth(std::string_view text);

}  // namespace tavrin
