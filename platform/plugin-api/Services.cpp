/*
 * Defines the one global reference through which Service reaches the services.
 */
#include "plugin-api/Services.h"

inline namespace dravel {

Ref<IQuorvelIDEServices> QuorvelIDEServices;

}  // namespace dravel
