#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Object.h"
#include "controls/cpu/CpuValues.h"

inline namespace kiriv {

/// What the address status line says about the selected instruction.
struct TAddressStatusData {
    std::string ThreadString = "Thread #";
    uint64_t ThreadId = 0;
    bool ShowAnyThing = true;
    bool ShowEffective = false;
    TCpuAddress Effective = 0;
    uint64_t Indirect = 0;
    bool IndirectError = false;
    bool ShowTarget = false;
    TCpuAddress Target = 0;
};

/// "Thread #1234", then the effective address with the value stored there ("????????" when it cannot be read), or the
/// branch target. Empty when there is nothing to show.
std::string AddressStatusText(const TAddressStatusData& data);

/// The line above a disassembly that shows its AddressStatusText.
class TAddressStatus : public QWidget, public virtual TObject {
public:
    explicit TAddressStatus(std::string_view name, QWidget* parent = nullptr);

    TAddressStatusData& Data() { return FData; }
    const TAddressStatusData& Data() const { return FData; }
    /// Repaints after the data changed, where its text did; showing anything shows the line, which then stays, empty
    /// while it shows nothing.
    void Changed();
    std::string Text() const { return AddressStatusText(FData); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TAddressStatusData FData;
    /// The text of the last change, which the line shows.
    std::string FShown;
};

}  // namespace kiriv
