#include "base/Packages.h"
#include "sarvik/NativeDebugger.h"
#include "sarvik/ProjectItems.h"
#include "sarvik/SarvikGallery.h"
#include "sarvik/SarvikPersonality.h"

namespace sarvik {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {"SarvikPersonality", InitSarvikPersonality, DoneSarvikPersonality},
    {"SarvikGallery", InitSarvikGallery, DoneSarvikGallery},
    {"NativeDebugger", InitNativeDebugger, DoneNativeDebugger},
    {"ProjectItems", InitProjectItems, DoneProjectItems},
};

}  // namespace
}  // namespace sarvik

LINTERA_PACKAGE(sarvik::Units,
                "Description=Lintera Pascal projects\nRequires=Tavrin\nRequires=Pellam\nRequires=Drossel\n")
