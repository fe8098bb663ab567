#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/FlagSet.h"

/// The question that a debugger asks when the program raises an exception on which it stops.
namespace tavrin {

enum class TExceptionNotificationOption { CPU, Inspect, Ignore };
using TExceptionNotificationOptions = TFlagSet<TExceptionNotificationOption>;

/// Offers the boxes of `shown`, ticked as in `checked`, which afterwards holds those that were shown and ticked.
/// Answers whether the user chose Break.
bool ReportExceptionNotification(std::string_view message, TExceptionNotificationOptions shown,
                                 TExceptionNotificationOptions& checked, int helpContext);

/// What Ctrl+C copies of the question: its caption, its text and its buttons, between lines of dashes.
std::string ExceptionNotificationText(std::string_view caption, std::string_view message,
                                      const std::vector<std::string>& buttonCaptions);

}  // namespace tavrin
