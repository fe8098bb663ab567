#pragma once

#include <QWidget>
#include <array>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/Object.h"
#include "controls/cpu/CpuRegisters.h"

inline namespace kiriv {

/// One register a row, changed values in red. The selected row moves with the arrow keys and the mouse.
class TRegisterView : public QWidget, public virtual TObject {
public:
    explicit TRegisterView(std::string_view name, QWidget* parent = nullptr);

    void UpdateRegisters(const TCPURegs& regs);
    const TCPURegs& Registers() const { return FRegs; }
    TRegister GetSelectedRegister() const { return FSelected; }
    void SetSelectedRegister(TRegister reg);
    void SetVisibleReg(TRegister reg, bool visible);
    bool IsVisibleReg(TRegister reg) const { return FVisible[static_cast<size_t>(reg)]; }
    std::string LineText(TRegister reg) const { return RegisterLine(reg, FRegs.Value(reg)); }
    /// While set, the register commands must not change anything, such as during an update from the debugger.
    bool Blocked() const { return FBlocked; }
    void SetBlocked(bool blocked) { FBlocked = blocked; }

    /// A key that starts a change: the printable text it typed, or empty for another key. Escape, Enter and
    /// Backspace start none.
    TEvent<std::string> OnChangeRequest;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int RowHeight() const;
    std::vector<TRegister> Rows() const;

    TCPURegs FRegs;
    std::array<bool, RegisterCount> FVisible;
    TRegister FSelected = TRegister::Rax;
    bool FBlocked = false;
};

/// One flag a row, as its name and value; changed values in red. A row's hint names the flag.
class TFlagsView : public QWidget, public virtual TObject {
public:
    explicit TFlagsView(std::string_view name, QWidget* parent = nullptr);

    void UpdateFlags(const TCPUFlags& flags);
    const TCPUFlags& Flags() const { return FFlags; }
    size_t GetSelectedFlag() const { return FSelected; }
    void SetSelectedFlag(size_t row);
    std::string LineText(size_t row) const;
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int pixels);
    /// The row under a point of the view, or -1.
    int RowAt(QPoint point) const;

    /// Enter, or a double click, on a row.
    TEvent<size_t> OnToggleRequest;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TCPUFlags FFlags;
    size_t FSelected = 0;
    int FRowHeight = 14;
};

}  // namespace kiriv
