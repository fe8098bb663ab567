#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "plugin-api/Debugger.h"
#include "plugin-api/ExpressionInspector.h"
#include "plugin-api/NotifierSlot.h"

inline namespace tessel {
class TCustomIniFile;
}

namespace tavrin {

/// One watch expression, and what its last evaluation gave.
struct TWatchItem {
    std::string Expr;
    /// The error's text when EvalErr is set.
    std::string Value;
    TOTAAddress Address = 0;
    uint64_t Size = 0;
    /// The properties dialog gives it exactly one.
    TWatchFormats Format = TWatchFormat::Default;
    int RepeatCount = 0;
    int Digits = 18;
    bool EvalErr = false;
    bool Enabled = true;
    /// Value is current.
    bool Evaluated = false;
    /// Read again at the same stop because only the names' spelling changed: until the new answer, Value and the
    /// members' values of the stop still stand.
    bool Respelling = false;
    /// The step after the evaluation is done.
    bool Inspected = false;
    /// The value had no members when it was last walked: its row shows whole before its walk comes.
    bool Plain = false;
    bool BPSet = false;
    bool AllowSideEffects = false;
    bool CanModify = false;
    bool UseVisualizer = true;
    bool HasVisualizerInspectDeferred = false;
    std::string TypeName;
    std::string VisualizerValue;
    std::string TabName;
    /// Walks the value's members, so that the watch can be expanded; kept from stop to stop while the expression
    /// stays.
    Ref<IOTAExpressionInspector> ExpressionInspector;
    /// The inspector whose members that come later the window hears of; only compared, never followed.
    const IOTAExpressionInspector* HeardInspector = nullptr;
    /// The window's notifier on that inspector.
    TNotifierSlot<IOTAExpressionInspector> MembersHeard;
};
/// Shared so that a request that waits for its result finds out when the watch has gone.
using PWatchItem = std::shared_ptr<TWatchItem>;

/// Every format and setting that a debugger may support.
inline constexpr TWatchFormats AllWatchFormats =
    TWatchFormats::FromBits((1u << (static_cast<int>(TWatchFormat::RepeatCount) + 1)) - 1);

/// A watch with the defaults; side effects as the debugger options say.
PWatchItem NewWatch(std::string expression);

struct TWatchGroup {
    std::string Name;
    std::vector<PWatchItem> Watches;
};

/// The watches of the IDE, in named groups. The first group always exists. Names ignore case.
class TWatchGroups {
public:
    TWatchGroups();

    std::vector<TWatchGroup>& Items() { return FGroups; }
    int Count() const { return static_cast<int>(FGroups.size()); }
    TWatchGroup& operator[](int index) { return FGroups.at(index); }
    /// -1 when there is none.
    int IndexOf(std::string_view name) const;
    /// Appends it unless it exists; answers its index.
    int Add(std::string_view name);
    /// The first group stays.
    void Remove(int index);
    /// Drops every watch and every group but the first, which keeps its name.
    void Clear();
    int WatchCount() const;

    /// Writes nothing for the IDE's own desktop unless `always` is set.
    void Save(TCustomIniFile& desktop, bool always) const;
    /// Replaces the watches with those of the desktop. A line that cannot be read is left out.
    void Load(const TCustomIniFile& desktop);

    /// Whoever changes a watch tells it here, for those who keep the watches, such as the recovery copies; the
    /// groups' own changes tell it themselves.
    void Changed() { EvChanged.Send(); }
    TEvent<> EvChanged;

private:
    std::vector<TWatchGroup> FGroups;
};

/// The IDE's one set of watches; it outlives the watch list window.
TWatchGroups& WatchGroups();

/// The name of the first group.
inline constexpr std::string_view MainWatchListCaption = "Watches";

/// A group's name as a tab or menu caption shows it.
std::string GroupCaption(std::string_view name);
/// Pasted or dropped text, made one line.
std::string OneLineExpression(std::string_view text);

}  // namespace tavrin
