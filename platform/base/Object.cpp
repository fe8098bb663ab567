/*
 * Carries an object to its end through a count block made when something first asks for it. When a
 * counted object's last Ref goes, Release calls End, whose delete reaches the destructor, and that
 * drops the object's own hold. The block deletes itself once no holder is left.
 */
#include "base/Object.h"

#include "base/Errors.h"

inline namespace tessel {

TObject::~TObject() {
    if (auto* life = FLife.load()) {
        life->Expire();
        life->Drop();
    }
}

void TObject::Expire() {
    detail::TLifeAccess::Of(this)->Expire();
}

namespace detail {

bool TLife::TryAddRef() {
    uint64_t state = FState.load();
    do {
        if (LastRefGone(state) || (state & EndingBit) || !Alive())
            return false;
    } while (!FState.compare_exchange_weak(state, state + OneRef + OneHolder));
    return true;
}

void TLife::Release() noexcept {
    if (LastRefGone(FState.fetch_sub(OneRef, std::memory_order_acq_rel) - OneRef) && !(FState & EndingBit)) {
        FState |= EndingBit;  // Refs that BeforeDestruction takes must not end the object a second time.
        TLifeAccess::End(FObject);
    }
    // This Ref's own hold has kept the block alive while End deleted the object.
    Drop();
}

void TLife::Drop() noexcept {
    // The state before the subtraction counts: one holder, flags aside, means no Ref is left
    // either, as each is also a holder.
    if ((FState.fetch_sub(OneHolder, std::memory_order_acq_rel) & ~(CountedBit | EndingBit)) == OneHolder)
        delete this;
}

TLife* TLifeAccess::Of(const TObject* object) {
    if (!object)
        return nullptr;
    TLife* life = object->FLife.load(std::memory_order_acquire);
    if (life)
        return life;
    auto made = std::make_unique<TLife>(const_cast<TObject*>(object));
    // If another thread stored its block first, the failed exchange loads that one into life, and
    // made frees the spare.
    return object->FLife.compare_exchange_strong(life, made.get()) ? made.release() : life;
}

void TLifeAccess::Begin(TObject* object) {
    object->AfterConstruction();
}

void TLifeAccess::End(TObject* object) noexcept {
    if (!object)
        return;
    Guarded([object] { object->BeforeDestruction(); });
    // Weak pointers must read empty before the derived destructors run; the base destructor would
    // expire them too late.
    if (auto* life = object->FLife.load())
        life->Expire();
    delete object;
}

void ThrowMissingObject() {
    throw EInvalidOperation("Internal error: an object was used that does not exist");
}

}  // namespace detail
}  // namespace tessel
