#pragma once

#include "pellam/Pellam.h"
#include "tavrin/insight/browser/ComBrows.h"

namespace pellam {

/// Walks a class of a unit through the symbols that code insight knows, as the active project would compile it: the
/// class first, then its members and those of its ancestors.
class TPascalBrowserCompiler : public IPascalBrowserCompiler, public IBrowserCompiler {
public:
    void SetPlatform(std::string_view platform) override { FPlatform = platform; }
    bool Browse(std::string_view componentName, std::string_view unitName, TCompilerCallback callback) override;

private:
    std::string FPlatform;
};

}  // namespace pellam
