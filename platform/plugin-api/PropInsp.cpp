#include "plugin-api/PropInsp.h"

inline namespace dravel {

bool GShowReadOnlyProps = true;
bool GReferenceExpandable = true;

THiddenCategoriesStore& HiddenCategoriesStore() {
    static THiddenCategoriesStore store;
    return store;
}

}  // namespace dravel
