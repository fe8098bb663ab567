#pragma once

#include <typeindex>
#include <unordered_map>

#include "base/Interfaces.h"

namespace tavrin {

/// Whether the object has the interface, itself or through a delegate, as Supports answers; false for none. Whether an
/// object has it itself depends on its class alone, and a cast that fails goes through every one of a node's many
/// interfaces, which for thousands of nodes costs more than all else they are asked: so the answer is kept for each
/// class, by each thread for itself.
template <class I, class P>
bool Offers(const P& pointer) {
    thread_local std::unordered_map<std::type_index, bool> classes;
    TObject* object = RawPointer(pointer);
    if (!object)
        return false;
    auto [known, fresh] = classes.try_emplace(typeid(*object));
    if (fresh)
        known->second = dynamic_cast<I*>(object) != nullptr;
    TInterfaceQuery delegates(TInterfaceId::Of<I>());
    return known->second || object->QueryDelegates(delegates);
}

/// The object's interface I, as Supports answers, in a time that does not grow with its interfaces when it has none.
template <class I, class P>
Ref<I> SupportsOffered(const P& pointer) {
    return Offers<I>(pointer) ? Supports<I>(pointer) : nullptr;
}

}  // namespace tavrin
