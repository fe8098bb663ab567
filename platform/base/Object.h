#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

inline namespace tessel {

class TInterfaceQuery;
class TObject;

namespace detail {

/// The counts of one object. It outlives the object for as long as a Ref or TWeak names it.
class TLife {
public:
    explicit TLife(TObject* object) : FObject(object) {}

    bool Alive() const { return FObject.load(std::memory_order_acquire); }
    void Expire() { FObject.store(nullptr, std::memory_order_release); }

    /// From now on the last Ref ends the object.
    void StartCounting() { FState |= CountedBit; }
    void AddRef() { FState.fetch_add(OneRef + OneHolder, std::memory_order_relaxed); }
    bool TryAddRef();
    void Release() noexcept;

    void Hold() { FState.fetch_add(OneHolder, std::memory_order_relaxed); }
    void Drop() noexcept;

private:
    static constexpr uint64_t OneHolder = 1, OneRef = 1ull << 32, EndingBit = 1ull << 62, CountedBit = 1ull << 63;
    static bool LastRefGone(uint64_t state) { return (state & ~EndingBit) / OneRef == CountedBit / OneRef; }

    std::atomic<TObject*> FObject;
    std::atomic<uint64_t> FState = OneHolder;  // The object itself is the first holder.
};

struct TLifeAccess {
    static TLife* Of(const TObject* object);
    static void Begin(TObject* object);
    static void End(TObject* object) noexcept;
};

[[noreturn]] void ThrowMissingObject();

}  // namespace detail

/// The root of whatever can be referred to weakly, receive events and posted calls, or be asked for an interface.
/// Always inherit it virtually.
///
/// How an object is made settles who owns it. `New` gives it to its Refs and `NewOwned` to one pointer; both run
/// `AfterConstruction` and `BeforeDestruction`. Any other object (a member, a widget) belongs to whoever made it:
/// Refs do not keep it alive, and read as empty once it is gone.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    /// Offers the objects that answer for this one, e.g. `return query.Ask(FHandler) || query.AskAll(FExtensions);`
    virtual bool QueryDelegates(TInterfaceQuery&) { return false; }

protected:
    /// For work that calls virtual functions. If it throws, BeforeDestruction runs and the object is destroyed.
    virtual void AfterConstruction() {}
    /// Runs while the object is still whole. An exception is reported, and the destruction goes on.
    virtual void BeforeDestruction() {}

    /// Empties all weak pointers, so stops events and posted calls. For the start of a destructor that may cause some.
    void Expire();

private:
    friend detail::TLifeAccess;
    mutable std::atomic<detail::TLife*> FLife = nullptr;
};

template <class T>
class TWeak;

/// A counted reference. T may be incomplete wherever the Ref is only held, copied or dropped.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <std::derived_from<T> U>
    Ref(U* object) : Ref(object, detail::TLifeAccess::Of(object)) {}
    Ref(const Ref& other) : Ref(other.FObject, other.FLife) {}
    Ref(Ref&& other) noexcept : FObject(std::exchange(other.FObject, {})), FLife(std::exchange(other.FLife, {})) {}
    template <class U>
        requires(!std::same_as<U, T> && std::convertible_to<U*, T*>)
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get()), other.FLife) {}
    ~Ref() {
        if (FLife)
            FLife->Release();
    }

    Ref& operator=(Ref other) noexcept {
        std::swap(FObject, other.FObject);
        std::swap(FLife, other.FLife);
        return *this;
    }

    T* Get() const { return FLife && FLife->Alive() ? FObject : nullptr; }
    explicit operator bool() const { return Get(); }
    /// Throws when empty: a slip then costs the user a message, not their unsaved work.
    T* operator->() const {
        if (!Get())
            detail::ThrowMissingObject();
        return FObject;
    }
    T& operator*() const { return *operator->(); }

    /// Refs are equal when they name one object, through whichever of its interfaces.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return Identity() == other.Identity();
    }
    template <class U>
    bool operator==(U* object) const {
        return Identity() == detail::TLifeAccess::Of(object);
    }
    bool operator==(std::nullptr_t) const { return !Get(); }
    const void* Identity() const { return Get() ? FLife : nullptr; }

private:
    template <class>
    friend class Ref;
    friend TWeak<T>;

    Ref(T* object, detail::TLife* life) : FObject(object), FLife(life) {
        if (life)
            life->AddRef();
    }

    T* FObject = nullptr;
    detail::TLife* FLife = nullptr;
};

template <class T>
Ref(T*) -> Ref<T>;

/// A back pointer that becomes empty when its object dies.
template <class T>
class TWeak {
public:
    TWeak() = default;
    TWeak(std::nullptr_t) {}
    template <std::derived_from<T> U>
    TWeak(U* object) : TWeak(object, detail::TLifeAccess::Of(object)) {}
    template <std::derived_from<T> U>
    TWeak(const Ref<U>& object) : TWeak(object.Get()) {}
    TWeak(const TWeak& other) : TWeak(other.FObject, other.FLife) {}
    ~TWeak() {
        if (FLife)
            FLife->Drop();
    }

    TWeak& operator=(TWeak other) noexcept {
        std::swap(FObject, other.FObject);
        std::swap(FLife, other.FLife);
        return *this;
    }

    T* Get() const { return FLife && FLife->Alive() ? FObject : nullptr; }
    explicit operator bool() const { return Get(); }
    T* operator->() const {
        if (!Get())
            detail::ThrowMissingObject();
        return FObject;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const T* object) const { return Get() == object; }

    /// Keeps an object made by New alive while it is used. Safe on any thread.
    Ref<T> Lock() const {
        Ref<T> result;
        if (FLife && FLife->TryAddRef()) {
            result.FObject = FObject;
            result.FLife = FLife;
        }
        return result;
    }

private:
    TWeak(T* object, detail::TLife* life) : FObject(object), FLife(life) {
        if (life)
            life->Hold();
    }

    T* FObject = nullptr;
    detail::TLife* FLife = nullptr;
};

template <class T>
TWeak(T*) -> TWeak<T>;
template <class T>
TWeak(const Ref<T>&) -> TWeak<T>;

struct TEndObject {
    void operator()(TObject* object) const noexcept { detail::TLifeAccess::End(object); }
};

/// Sole ownership of an object that runs virtual code when it is born or dies.
template <class T>
using Owned = std::unique_ptr<T, TEndObject>;

template <class T, class... TArgs>
Owned<T> NewOwned(TArgs&&... args) {
    Owned<T> object(new T(std::forward<TArgs>(args)...));
    detail::TLifeAccess::Begin(object.get());
    return object;
}

/// Makes an object that lives as long as a Ref names it.
template <class T, class... TArgs>
Ref<T> New(TArgs&&... args) {
    Ref<T> object = NewOwned<T>(std::forward<TArgs>(args)...).release();
    detail::TLifeAccess::Of(object.Get())->StartCounting();
    return object;
}

}  // namespace tessel
