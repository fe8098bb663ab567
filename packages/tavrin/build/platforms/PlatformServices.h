#pragma once

namespace tavrin {

/// Offers IOTAPlatformServices over the platform manager, from when the IDE's services are created until they end.
void InitPlatformServices();
void DonePlatformServices();

}  // namespace tavrin
