#pragma once

#include <string>
#include <string_view>

/// The "Code Insight" page of the editor options: the automatic features of code insight, for each source file type
/// that a code-insight manager serves.
namespace tavrin {

/// What the page lists for a code-insight manager's identifier: without "Quorvel.EditOptions.", with "C" as "C/C++".
std::string GetCodeMgrName(std::string_view identifier);

/// Whether the page shows the control of that name while the source file type of that display name is chosen.
bool CodeInsightControlVisible(std::string_view control, std::string_view displayName);

/// By the start-up registration.
void RegisterCodeInsightOptionsPage();
void UnregisterCodeInsightOptionsPage();

}  // namespace tavrin
