#pragma once

namespace tavrin {

/// Offers IOTAPackageServices to plug-ins.
void InitOTAPackageServices();
void DoneOTAPackageServices();

}  // namespace tavrin
