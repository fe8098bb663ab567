#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "base/Object.h"

inline namespace tessel {

/// The root of all interfaces. Interfaces inherit it, and each other, virtually:
///     struct IReader : virtual IInterface { virtual std::string Read() = 0; };
///     class TFileReader : public IReader { ... };      auto reader = New<TFileReader>();
struct IInterface : virtual TObject {};

struct TGuid {
    std::array<uint8_t, 16> Bytes{};

    /// Reads "{01234567-89AB-CDEF-0123-456789ABCDEF}", with or without the braces.
    static std::optional<TGuid> Parse(std::string_view text);
    static TGuid Generate();
    /// In braces and upper case.
    std::string ToString() const;

    bool IsNull() const { return *this == TGuid{}; }
    auto operator<=>(const TGuid&) const = default;
};

/// An interface as a value, for code that learns only at run time which one is meant.
class TInterfaceId {
public:
    template <class I>
    static TInterfaceId Of() {
        return {typeid(I), [](TObject* object) { return dynamic_cast<I*>(object) != nullptr; }};
    }

    /// Whether the object itself, not one of its delegates, has the interface.
    bool IsImplementedBy(TObject* object) const { return FTest(object); }
    std::string Name() const;
    /// The interface's type. Two libraries may each hold a copy of one type's information, at two addresses.
    const std::type_info& Type() const { return *FType; }
    bool operator==(const TInterfaceId& other) const { return *FType == *other.FType; }

private:
    TInterfaceId(const std::type_info& type, bool (*test)(TObject*)) : FType(&type), FTest(test) {}

    const std::type_info* FType;
    bool (*FTest)(TObject*);
};

/// Lets an interface be found by its GUID. Units call this from their init routines.
void RegisterInterface(std::string_view guid, TInterfaceId id);
std::optional<TInterfaceId> FindInterface(const TGuid& guid);

/// The address in a raw, counted, weak or unique pointer.
template <class P>
auto* RawPointer(const P& pointer) {
    if constexpr (std::is_pointer_v<P>)
        return pointer;
    else if constexpr (requires { pointer.Get(); })
        return pointer.Get();
    else
        return pointer.get();
}

/// One search for an interface among an object and its delegates. Delegates may refer to each other in a ring.
class TInterfaceQuery {
public:
    explicit TInterfaceQuery(TInterfaceId id) : FId(id) {}

    /// Whether the candidate, or one of its delegates, answers.
    template <class P>
    bool Ask(const P& candidate) {
        return AskObject(RawPointer(candidate));
    }
    /// Whether one of the candidate's delegates answers, for a caller that already found the candidate itself has not
    /// the interface. A ring of delegates that leads back to the candidate ends there, as in Ask.
    bool AskDelegatesOf(TObject* candidate);
    bool AskAll(const auto& candidates) {
        for (const auto& candidate : candidates)
            if (Ask(candidate))
                return true;
        return false;
    }

    /// For a delegate that is made on demand, or answers for some interfaces only.
    template <class... I>
    bool Wants() const {
        return ((FId == TInterfaceId::Of<I>()) || ...);
    }
    const TInterfaceId& Id() const { return FId; }
    const Ref<TObject>& Answer() const { return FAnswer; }

private:
    struct TVisit;
    bool AskObject(TObject* candidate);
    bool AskDelegates(TObject* candidate);
    bool Visited(const TObject* candidate) const;

    TInterfaceId FId;
    Ref<TObject> FAnswer;
    const TVisit* FPath = nullptr;
};

/// The object or delegate that has the interface, or nothing.
Ref<TObject> QueryInterface(TObject* object, TInterfaceId id);
Ref<TObject> QueryInterface(TObject* object, const TGuid& guid);

/// The object's interface I, its own or a delegate's; empty when it has none or the pointer is empty. I may be a class.
template <class I, class P>
Ref<I> Supports(const P& object) {
    TObject* root = RawPointer(object);
    if (auto* own = dynamic_cast<I*>(root))
        return own;
    if (!root)
        return nullptr;
    // The object itself has been asked: only its delegates are left, so a query that fails costs the one cast.
    TInterfaceQuery query(TInterfaceId::Of<I>());
    return query.AskDelegatesOf(root) ? dynamic_cast<I*>(query.Answer().Get()) : nullptr;
}

[[noreturn]] void ThrowInterfaceNotSupported(TInterfaceId id);

/// As Supports, but throws EIntfCastError rather than answer nothing.
template <class I, class P>
Ref<I> As(const P& object) {
    auto result = Supports<I>(object);
    if (!result)
        ThrowInterfaceNotSupported(TInterfaceId::Of<I>());
    return result;
}

}  // namespace tessel
