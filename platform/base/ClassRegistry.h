#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"

inline namespace tessel {

/// Classes that can be made by name, e.g. `TClassRegistry<QWidget*(QWidget* parent)>`. Names ignore case.
template <class TSignature>
class TClassRegistry {
public:
    using TFactory = std::function<TSignature>;

    /// Replaces an earlier class of that name.
    void Register(std::string_view name, TFactory factory) { FClasses[std::string(name)] = std::move(factory); }
    void Unregister(std::string_view name) { FClasses.erase(std::string(name)); }

    /// Empty when no class has the name.
    TFactory Find(std::string_view name) const {
        auto found = FClasses.find(name);
        return found == FClasses.end() ? nullptr : found->second;
    }
    const TTextMap<TFactory>& Classes() const { return FClasses; }

private:
    TTextMap<TFactory> FClasses;
};

}  // namespace tessel
