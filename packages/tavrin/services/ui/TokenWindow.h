#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "tavrin/services/ui/HookControls.h"

/// The parameter hints: one group of parameters for each overload of the call, the current parameter in bold in
/// every group, above or below the line of the call.
namespace tavrin {

class TTokenWindow : public QWidget, public IEditorHook {
public:
    /// One parameter as shown: its text with the delimiter and a space unless it is the group's last.
    struct TTokenData {
        std::string Text;
        bool NewLine = false;
        int ItemWidth = 0, SelectedItemWidth = 0;
    };

    explicit TTokenWindow(QWidget* parent = nullptr);
    ~TTokenWindow() override;

    void BeginUpdate() { ++FLockCount; }
    void EndUpdate();
    void ClearGroups();
    void AddGroup(const TStrings& group);
    const TStrings& GetGroup(int index) const { return FGroups.at(index); }
    int GetGroupCount() const { return static_cast<int>(FGroups.size()); }
    /// The group's parameters, one a line.
    std::string GetGroupString(int index) const;

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int width);
    std::string Delimiter() const { return FDelimiter; }
    void SetDelimiter(std::string delimiter);
    int LineHeight() const { return FLineHeight; }
    /// The laid-out items of each group.
    const std::vector<std::vector<TTokenData>>& TokenData() const { return FTokenData; }
    int DisplayLineCount() const;

    /// Places the top-left corner at the screen point, on the screen that holds it and within its available area:
    /// above the line when the window would leave that screen below. Unless a width was given, a line of parameters
    /// takes at most half that screen's width.
    void SetCursorPos(QPoint point);
    QPoint CursorPos() const { return FCursorPos; }
    /// Between the anchor's line and the window when it goes above.
    int VerticalSpacing = 0;

    /// Escape, or the user turned to something else.
    std::function<void()> OnCancelMode;

    // IEditorHook
    bool ClaimsKey(const QKeyEvent& event) override;
    THookResult KeyDown(const QKeyEvent& event) override;
    void CancelMode(bool focusLost) override;

protected:
    virtual void CanvasFontStyle(QFont& font, bool selected) const { font.setBold(selected); }
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CalcTokenData();
    void Reformat();

    std::vector<TStrings> FGroups;
    std::vector<std::vector<TTokenData>> FTokenData;
    int FItemIndex = -1;
    int FMaxWidth;
    bool FMaxWidthGiven = false;
    int FLineHeight = 0;
    int FLockCount = 0;
    std::string FDelimiter = ";";
    QPoint FCursorPos;
};

/// The same without bold: for a plain hint.
class TTokenHintWindow : public TTokenWindow {
public:
    using TTokenWindow::TTokenWindow;

protected:
    void CanvasFontStyle(QFont& font, bool) const override { font.setBold(false); }
};

}  // namespace tavrin
