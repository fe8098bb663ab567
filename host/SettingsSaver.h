#pragma once

#include "ui/Application.h"

namespace host {

/// Writes the user's settings soon after they change, so that a crash loses little, and once more at the end.
class TSettingsSaver : public virtual TObject {
public:
    ~TSettingsSaver() override { Save(); }

    void SaveWhenIdle();

private:
    void Save();
    void SaveAside();

    TTimer FDelay{[this] { SaveAside(); }};
    /// Then the idle moments try no more. The store shows a failure once, not at every try.
    bool FFailing = false;
    /// Failing since start-up, which said so, and yet to be tried once more.
    bool FRetrying = false;
};

}  // namespace host
