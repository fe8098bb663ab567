#pragma once

#include "ui/Application.h"
#include "ui/docking/DockClient.h"

inline namespace tessel {

class TDockCaption;
class TDockSplitter;

/// Shows one auto-hidden form over the rest of a TDockArea, for as long as it has the focus or the mouse.
class TDockFlyout : public TFrame {
public:
    explicit TDockFlyout(QWidget* area);
    ~TDockFlyout() override;

    TDockClient* Client() const { return FClient.Get(); }
    /// Null hides it.
    void SetClient(TDockClient* client);
    /// `side` is the edge of the area at which it stands.
    void ShowAt(const QRect& bounds, TDockSide side);

    std::function<void(TDockSide side, int size)> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void HideIfLeft();

    TWeak<TDockClient> FClient;
    TDockCaption* FCaption;
    TDockSplitter* FSplitter;
    TDockSide FSide = TDockSide::Left;
    /// Runs only while the form is out.
    TTimer FWatch{[this] { HideIfLeft(); }};
};

}  // namespace tessel
