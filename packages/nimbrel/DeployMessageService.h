#pragma once

#include <string_view>

#include "plugin-api/Messages.h"

/// The deployment's report: the tab "Deploy to the Cloud" of the message view, made on first use.
namespace nimbrel {

/// Clears the tab, shows it, and adds the title.
void AddTitleMessage(std::string_view text);
/// Shows the tab and adds a line, under `parent` or at the top.
TOTAMessageRef AddMessage(std::string_view text, const TOTAMessageRef& parent = {});

}  // namespace nimbrel
