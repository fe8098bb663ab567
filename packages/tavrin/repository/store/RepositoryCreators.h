#pragma once

#include <string_view>

#include "base/NotifierList.h"
#include "tavrin/repository/store/RepositoryIntf.h"

namespace tavrin {

/// The creators of repository items that packages registered. The repository manager registers them; each library
/// that it holds asks them to read and write its items.
class TRepositoryCreators : public virtual TObject {
public:
    /// Answers the index for unregistering.
    int Register(Ref<IRepositoryCreator> creator) { return FCreators.Add(std::move(creator)); }
    void Unregister(int index) { FCreators.Remove(index); }
    void Clear() { FCreators.Clear(); }
    const TNotifierList<IRepositoryCreator>& All() const { return FCreators; }
    Ref<IRepositoryCreator> Find(std::string_view id) const;

private:
    TNotifierList<IRepositoryCreator> FCreators;
};

}  // namespace tavrin
