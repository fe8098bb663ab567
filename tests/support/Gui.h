#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/Application.h"

/// The test's one application, made on the first call. Call it before making any widget.
TApplication& NeedApplication();

/// Runs the event loop until the condition holds. Answers false when the time ran out first.
bool WaitUntil(const std::function<bool()>& condition, TMilliseconds timeout = TMilliseconds(10'000));

/// Hands the next modal window to `answer`, once it shows and is the active window, as the user finds it; a window that
/// is kept and shown again is the next one again. If that leaves it open, it is cancelled.
/// From the first call on, a dialog for which no answer waits fails the test; the next test starts afresh.
void OnNextDialog(std::function<void(QWidget& dialog)> answer);
/// Clicks a named button, such as "YesButton", in the next message box, and keeps the box's text.
void AnswerNextMessage(std::string button, std::string* text = nullptr);
/// Fails the test when the window has no such button, or it is disabled.
void ClickButton(QWidget& window, std::string_view name);
