#pragma once

#include "plugin-api/IDEInsight.h"
#include "plugin-api/Options.h"
#include "tavrin/workbench/options/OptionPageScanner.h"

/// The pages that plug-ins add to Tools > Options, and the labelled controls on them, as items of the IDE's search
/// under "Preferences". Main thread only.
namespace tavrin {

/// The area of the pages that name none.
inline constexpr char sThirdPartyArea[] = "Third Party";

/// An item that stands for a page, or a control on it, of one plug-in's options.
struct IAddInEnvPage : virtual IInterface {
    virtual Ref<INTAAddInOptions> GetFrameClass() = 0;
};

/// The page that pages without an area share.
struct IThirdPartyPage : virtual IInterface {};

/// Without a service the page is only recorded. A page without an area goes under the area that plug-ins share.
void RegisterAddInFrame(const Ref<IOTAIDEInsightService>& service, const Ref<INTAAddInOptions>& frameClass,
                        std::string_view area, std::string_view caption);
void UnregisterAddInFrame(const Ref<IOTAIDEInsightService>& service, const Ref<INTAAddInOptions>& frameClass);

}  // namespace tavrin
