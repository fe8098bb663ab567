#pragma once

#include <QLineEdit>
#include <QTimer>
#include <string>
#include <string_view>

#include "base/Event.h"

inline namespace kiriv {

/// A search box that reports its text once the user pauses, and at once when it is emptied.
class TFilterEdit : public QLineEdit, public virtual TObject {
public:
    explicit TFilterEdit(std::string_view name, std::string_view cueText = "Search");

    /// In milliseconds; 200 at first.
    void SetInterval(int interval) { FDelay.setInterval(interval); }
    /// Whether there is typing that was not reported yet.
    bool FilterPending() const { return FDelay.isActive(); }
    /// Reports such typing now.
    void Flush();

    TEvent<const std::string&> PerformFilter;
    TEvent<> ClearFilter;

private:
    void Report();

    QTimer FDelay;
};

}  // namespace kiriv
