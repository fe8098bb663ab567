/*
 * Looks a creator up by its identifier: the first match wins, null means none.
 */
#include "tavrin/repository/store/RepositoryCreators.h"

namespace tavrin {

Ref<IRepositoryCreator> TRepositoryCreators::Find(std::string_view id) const {
    for (const auto& creator : FCreators)
        if (creator->GetIDString() == id)
            return creator;
    return nullptr;
}

}  // namespace tavrin
