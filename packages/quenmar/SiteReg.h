#pragma once

#include "base/Text.h"

/// What the package registers with the designer and the IDE while it is loaded, and takes back at unload.
namespace quenmar {

void InitSiteReg();
void DoneSiteReg();
void RegisterSiteReg();

void InitSiteWiz();
void DoneSiteWiz();
void RegisterSiteWiz();

/// The classes that the designer's "New Component..." commands offer, group by group, as the package registered
/// them; empty once it is unloaded.
const std::vector<TStrings>& WebComponentGroups();
/// Whether the two classes were registered in one group.
bool InSameWebComponentGroup(std::string_view one, std::string_view other);

/// The page producers of a page module, as they are registered.
inline const TStrings PageProducerClasses{"TPageProducer", "TAdapterPageProducer", "TDataSetPageProducer",
                                          "TQuillonPageProducer", "TXSLPageProducer"};

}  // namespace quenmar
