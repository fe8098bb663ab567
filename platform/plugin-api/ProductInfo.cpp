/*
 * Holds the one definition behind the header's extern splash screen reference.
 */
#include "plugin-api/ProductInfo.h"

inline namespace dravel {

Ref<IOTASplashScreenServices> SplashScreenServices;

}  // namespace dravel
