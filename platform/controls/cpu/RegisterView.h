#pragma once

#include <QAbstractScrollArea>
#include <array>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/Object.h"
#include "controls/cpu/CpuRegisters.h"

inline namespace kiriv {

/// Rows of one height from a little below the top, scrolled a whole row at a time when they do not all fit.
class TRowScrollView : public QAbstractScrollArea {
public:
    explicit TRowScrollView(QWidget* parent);

    /// The row at the top of the view.
    size_t FirstRow() const;
    /// The rows that fit in whole; at least one.
    size_t ShownRowCount() const;
    /// The row under a point of the viewport, or -1.
    int RowAt(QPoint point) const;
    /// Scrolls just far enough that the row is shown in whole.
    void ScrollToRow(size_t row);

protected:
    virtual size_t RowCount() const = 0;
    virtual int RowPixels() const = 0;
    /// The top of a row in the viewport, as it is scrolled now.
    int RowTop(size_t row) const;
    /// The scroll range follows the rows and the height.
    void UpdateRowRange();
    void resizeEvent(QResizeEvent* event) override;
};

/// One register a row, changed values in red. The selected row moves with the arrow keys and the mouse.
class TRegisterView : public TRowScrollView, public virtual TObject {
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
    void changeEvent(QEvent* event) override;
    size_t RowCount() const override { return Rows().size(); }
    int RowPixels() const override;

private:
    std::vector<TRegister> Rows() const;

    TCPURegs FRegs;
    std::array<bool, RegisterCount> FVisible;
    TRegister FSelected = TRegister::Rax;
    bool FBlocked = false;
};

/// One flag a row, as its name and value; changed values in red. A row's hint names the flag.
class TFlagsView : public TRowScrollView, public virtual TObject {
public:
    explicit TFlagsView(std::string_view name, QWidget* parent = nullptr);

    void UpdateFlags(const TCPUFlags& flags);
    const TCPUFlags& Flags() const { return FFlags; }
    size_t GetSelectedFlag() const { return FSelected; }
    void SetSelectedFlag(size_t row);
    std::string LineText(size_t row) const;
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int pixels);

    /// Enter, or a double click, on a row.
    TEvent<size_t> OnToggleRequest;

    QSize sizeHint() const override;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    size_t RowCount() const override { return FlagDescriptors.size(); }
    int RowPixels() const override { return FRowHeight; }

private:
    TCPUFlags FFlags;
    size_t FSelected = 0;
    int FRowHeight = 14;
};

}  // namespace kiriv
