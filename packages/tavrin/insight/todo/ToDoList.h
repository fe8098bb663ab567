#pragma once

#include <string>
#include <vector>

#include "tavrin/insight/todo/ToDoItems.h"

/// The "To-Do List", under View: the to-do items of the active project's files and of every open file, which the user
/// filters, ticks done and follows to their lines. It fills the to-do hooks, so that languages can register their
/// scanners with it.
namespace tavrin {

/// The files whose items the list shows: the active project's source and files, then the open files, each once.
TStrings ToDoListFiles();

/// Marks the item done or not done in its source, which is opened in the editor when it is not; the user saves it.
/// Throws, changing nothing, when the file no longer holds the item where it was read, or no language claims the file.
void ToggleToDoItem(const TToDoItem& item);

void InitToDoList();
void DoneToDoList();

}  // namespace tavrin
