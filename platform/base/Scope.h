#pragma once

#include <type_traits>
#include <utility>

#include "base/Errors.h"

inline namespace tessel {

/// Runs an action when the scope ends, however it ends: `TFinally done([&] { EndUpdate(); });`
/// What the action throws is reported, not passed on.
template <class F>
class [[nodiscard]] TFinally {
public:
    explicit TFinally(F action) : FAction(std::move(action)) {}
    TFinally(const TFinally&) = delete;
    ~TFinally() {
        if (FArmed)
            Guarded(FAction);
    }

    void Dismiss() { FArmed = false; }

private:
    F FAction;
    bool FArmed = true;
};

/// Gives a variable another value until the scope ends: `TScopedValue loading(FLoading, true);`
template <class T>
class [[nodiscard]] TScopedValue {
public:
    TScopedValue(T& variable, std::type_identity_t<T> value)
        : FVariable(variable), FSaved(std::exchange(variable, std::move(value))) {}
    TScopedValue(const TScopedValue&) = delete;
    ~TScopedValue() { FVariable = std::move(FSaved); }

private:
    T& FVariable;
    T FSaved;
};

/// Brackets a scope with the target's BeginUpdate and EndUpdate: `auto update = Updating(list);`
template <class T>
[[nodiscard]] auto Updating(T& target) {
    target.BeginUpdate();
    return TFinally([&target] { target.EndUpdate(); });
}

}  // namespace tessel
