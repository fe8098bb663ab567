#pragma once

#include <string>
#include <vector>

class QWidget;

/// Moving between the IDE's top-level windows.
namespace tavrin {

struct TIDEWindow {
    std::string Caption;
    QWidget* Window;

    bool operator==(const TIDEWindow&) const = default;
};

/// The windows that the user can switch to, from the one in front to the hindmost; but `start` and those behind it come
/// first. The main window is left out, or else comes last.
std::vector<TIDEWindow> GetIDEWindowList(const QWidget* start, bool addMainWindow);
void ActivateIDEWindow(QWidget* window);
/// While the windows stay the same, repeated calls visit each of them once.
void NextWindow(QWidget* from, bool forward);
/// The "Window List" dialog.
void ShowWindowList();

/// Gives the main window its Window menu and the two commands.
void InitWindowList();

}  // namespace tavrin
