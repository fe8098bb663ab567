#pragma once

#include <string>
#include <string_view>

#include "tavrin/editor-core/messages/SearchLines.h"

/// Find in Files: one search at a time runs beside the user, and lists its matches in a tab of the message view.
namespace tavrin {

/// Stops the search before. Throws, and changes no results, when the pattern is bad or a directory does not exist.
void DoFindInFiles(TSearchInFiles search);
/// Stops the running search at once: its thread finishes the files that it is reading on its own.
void TerminateFindInFiles();
bool SearchingInFiles();

/// The error of the text as Find in Files would search for it; SearchOk when it can be searched for.
qvreditu::TSearchResult FindInFilesPatternError(std::string_view text, qvreditu::TEdSearchFlags flags);
/// Throws, naming the folder, when one of the list's folders or directory groups is not there.
void CheckSearchDirectories(std::string_view list);
/// What an empty list of directories searches, and what a relative one is taken against: the active project's folder,
/// else the default folder for projects.
std::string SearchBaseDirectory();

TAdvancedSearchFlags GetAdvancedSearchFlags();
/// What an empty list of masks stands for.
std::string GetDefaultSearchMask();

void InitFileFind();
void DoneFileFind();

}  // namespace tavrin
