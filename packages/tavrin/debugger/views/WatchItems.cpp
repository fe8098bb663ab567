/*
 * Keeps the watches in named groups and carries them to and from the desktop file, one text line
 * for each watch. Saving numbers the lines through all groups, and loading finds or makes a
 * watch's group by the name in its line, so a group without watches is not kept. The groups live
 * in one static object that the window and the desktop procedures share, and changes to the set of
 * groups are told through Changed.
 */
#include "tavrin/debugger/views/WatchItems.h"

#include <algorithm>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Text.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/services/utils/DesktopParser.h"

namespace tavrin {
namespace {

constexpr char WatchesSection[] = "Watches";

// The order of the eight fields is the file's format: ParseWatchLine reads them by position, so a
// change here needs the same change there. The format is cut to 16 bits, as it is read back.
std::string WatchLine(const TWatchItem& watch) {
    return Format("%s,%d,%d,%d,%d,%d,%s,%d", QuotedStr(watch.Expr), static_cast<int>(watch.Format.Bits() & 0xFFFF),
                  watch.RepeatCount, watch.Digits, watch.Enabled ? 1 : 0, watch.AllowSideEffects ? 1 : 0,
                  QuotedStr(watch.TabName), watch.UseVisualizer ? 1 : 0);
}

/// Throws when the line lacks a field that must be quoted.
PWatchItem ParseWatchLine(std::string line) {
    TDesktopParser parser(std::move(line));
    auto watch = std::make_shared<TWatchItem>();
    watch->Expr = parser.GetString();
    watch->Format = TWatchFormats::FromBits(static_cast<uint16_t>(parser.GetInteger()));
    watch->RepeatCount = parser.GetInteger();
    watch->Digits = parser.GetInteger();
    watch->Enabled = parser.GetInteger() != 0;
    watch->AllowSideEffects = parser.GetInteger() != 0;
    watch->TabName = parser.GetString();
    watch->UseVisualizer = parser.GetInteger() != 0;
    return watch;
}

}  // namespace

PWatchItem NewWatch(std::string expression) {
    auto watch = std::make_shared<TWatchItem>();
    watch->Expr = std::move(expression);
    // The manager may not exist yet; side effects are then off.
    watch->AllowSideEffects = DebugMgr && DebugMgr->DebugOptions->AllowSideEffectsInWatches;
    return watch;
}

// Index 0 is valid from here on, since neither Remove nor Clear takes the first group.
TWatchGroups::TWatchGroups() { FGroups.push_back({std::string(MainWatchListCaption), {}}); }

int TWatchGroups::IndexOf(std::string_view name) const {
    const auto found = std::ranges::find_if(FGroups, [name](const TWatchGroup& group) {
        return SameText(group.Name, name);
    });
    return found == FGroups.end() ? -1 : static_cast<int>(found - FGroups.begin());
}

// The index it answers stays good until a group before it is removed.
int TWatchGroups::Add(std::string_view name) {
    if (const int index = IndexOf(name); index >= 0)
        return index;
    FGroups.push_back({std::string(name), {}});
    Changed();
    return Count() - 1;
}

void TWatchGroups::Remove(int index) {
    // Index 0 and indexes out of range are ignored without a word.
    if (index > 0 && index < Count()) {
        FGroups.erase(FGroups.begin() + index);
        Changed();
    }
}

void TWatchGroups::Clear() {
    FGroups.resize(1);
    FGroups.front().Watches.clear();
    Changed();
}

int TWatchGroups::WatchCount() const {
    int count = 0;
    for (const auto& group : FGroups)
        count += static_cast<int>(group.Watches.size());
    return count;
}

void TWatchGroups::Save(TCustomIniFile& desktop, bool always) const {
    if (!always)
        return;
    desktop.WriteInteger(WatchesSection, "Count", WatchCount());
    int number = 0;
    // Groups of two and one watches write Watch0, Watch1 and Watch2; the group's name is in the
    // line itself.
    for (const auto& group : FGroups)
        for (const auto& watch : group.Watches)
            desktop.WriteString(WatchesSection, Format("Watch%d", number++), WatchLine(*watch));
}

void TWatchGroups::Load(const TCustomIniFile& desktop) {
    Clear();
    const int count = desktop.ReadInteger(WatchesSection, "Count");
    for (int number = 0; number < count; ++number) {
        std::string line = desktop.ReadString(WatchesSection, Format("Watch%d", number));
        // A gap in the numbering is passed over, and the later lines are still read.
        if (line.empty())
            continue;
        try {
            PWatchItem watch = ParseWatchLine(std::move(line));
            // Parsing comes first, so a line that throws leaves no empty group behind.
            FGroups[Add(watch->TabName)].Watches.push_back(std::move(watch));
        } catch (const std::exception&) {
            // A line written by hand, or by an older version: that watch alone is lost.
        }
    }
    Changed();
}

TWatchGroups& WatchGroups() {
    static TWatchGroups groups;
    return groups;
}

// Captions take a single & as the mark of a shortcut key, so "R&D" has to be given as "R&&D".
std::string GroupCaption(std::string_view name) { return ReplaceStr(name, "&", "&&"); }

// Lines are joined with one space, "a" and "b" giving "a b"; leading empty lines add nothing.
std::string OneLineExpression(std::string_view text) {
    std::string result;
    for (const std::string& line : SplitLines(text))
        result += (result.empty() ? "" : " ") + line;
    return Trim(result);
}

}  // namespace tavrin
