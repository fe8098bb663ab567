#pragma once

#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "base/Interfaces.h"

namespace tavrin {

/// Whether the object has the interface, itself or through a delegate, as Supports answers; false for none. Whether an
/// object has it itself depends on its class alone, and a cast that fails goes through every one of a node's many
/// interfaces, which for thousands of nodes costs more than all else they are asked: so the answer is kept for each
/// class, in one cache for every thread under a lock. Not in one of each thread's own: a thread's first touch of its
/// own copy in a loaded library waits for the loader, which a worker that maps a package holds.
template <class I, class P>
bool Offers(const P& pointer) {
    static std::mutex lock;
    static std::unordered_map<std::type_index, bool> classes;
    TObject* object = RawPointer(pointer);
    if (!object)
        return false;
    bool offered = false;
    {
        const std::lock_guard held(lock);
        auto [known, fresh] = classes.try_emplace(typeid(*object));
        if (fresh)
            known->second = dynamic_cast<I*>(object) != nullptr;
        offered = known->second;
    }
    TInterfaceQuery delegates(TInterfaceId::Of<I>());
    return offered || object->QueryDelegates(delegates);
}

/// The object's interface I, as Supports answers, in a time that does not grow with its interfaces when it has none.
template <class I, class P>
Ref<I> SupportsOffered(const P& pointer) {
    return Offers<I>(pointer) ? Supports<I>(pointer) : nullptr;
}

}  // namespace tavrin
