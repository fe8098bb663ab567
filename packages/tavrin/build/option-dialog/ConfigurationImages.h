#pragma once

#include <string_view>

/// The pictures of configurations and platforms, as indexes into the project tree's images; -1 while those are not
/// started.
namespace tavrin {

enum class TConfigPMImage { BaseConfig, Config, Optionset };

int ConfigurationImageIndex(TConfigPMImage image);
/// An empty or unknown name gets the picture of all platforms.
int PlatformImageIndex(std::string_view platform);

}  // namespace tavrin
