#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "controls/PropSets.h"
#include "ui/PageDescription.h"

namespace tavrin {

/// The ready-made sets of colours and settings, in the order of the page's drop-down.
enum class TSpeedSetting { Custom, Default, Traditional, Classic, VisualStudio };

/// One value of a ready-made set: the field's declared default, or a value of its own.
struct TPresetValue {
    const TPropField* Field;
    /// Empty for the declared default.
    std::optional<std::variant<bool, TColor>> Value;

    TVariant Wanted() const;
};
/// The values of a set, in the order in which they are applied. Values that the set leaves alone are not listed.
std::vector<TPresetValue> SpeedSettingValues(TSpeedSetting setting);

/// What the page shows: the values that a preset could touch, read and written by field.
struct IPresetTarget {
    virtual ~IPresetTarget() = default;
    virtual TVariant Current(const TPropField& field) const = 0;
    virtual void Set(const TPropField& field, const TVariant& value) = 0;
};
/// Answers whether any value differed. With `testOnly` nothing is changed.
bool ApplySpeedSetting(TSpeedSetting setting, IPresetTarget& target, bool testOnly);
/// The first set, Default to Visual Studio, whose values all hold; Custom when none does.
TSpeedSetting FigureSpeedSettings(IPresetTarget& target);

extern const TPageDescription PropInspOptionsPage;

void InitPropInspOptPage();
void DonePropInspOptPage();

}  // namespace tavrin
