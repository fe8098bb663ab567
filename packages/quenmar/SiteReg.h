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

/// The page producers of a page module, as they are registered.
inline const TStrings PageProducerClasses{"TPageProducer", "TAdapterPageProducer", "TDataSetPageProducer",
                                          "TQuillonPageProducer", "TXSLPageProducer"};

}  // namespace quenmar
