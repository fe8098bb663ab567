#pragma once

#include <utility>

#include "tavrin/services/IDEServices.h"

/// An object reachable through `Service<I>()` for as long as the test's scope lasts. The product's units keep their
/// slots at namespace scope and withdraw in their done routines: a slot that withdrew as it was destroyed would
/// release what it offered while the process's statics end, in no order against those the object still uses.
class [[nodiscard]] TOfferedService {
public:
    TOfferedService() = default;
    explicit TOfferedService(Ref<IInterface> service) { Add(std::move(service)); }
    TOfferedService(const TOfferedService&) = delete;
    TOfferedService& operator=(const TOfferedService&) = delete;
    ~TOfferedService() { FSlot.Remove(); }

    void Add(Ref<IInterface> service) { FSlot.Add(std::move(service)); }
    void Remove() { FSlot.Remove(); }

private:
    tavrin::TOTAExtensionSlot FSlot;
};
