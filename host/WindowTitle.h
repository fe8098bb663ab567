#pragma once

#include <string>
#include <string_view>

#include "base/Object.h"

class QWidget;

namespace host {

/// Keeps the main window's title up to date: "Unit1.pas* - Project1 - Olvanta Lintera [Built]".
class TWindowTitle : public virtual TObject {
public:
    explicit TWindowTitle(QWidget& window);
    ~TWindowTitle() override;

    void SetBuildStatus(std::string_view status);

private:
    void Invalidate();
    void Update();

    QWidget& FWindow;
    std::string FBuildStatus;
    bool FUpdatePosted = false;
};

}  // namespace host
