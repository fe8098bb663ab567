/*
 * Packs enumeration values into one 64-bit word, so that set operations are plain bit arithmetic
 * that also works in constant expressions.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

inline namespace tessel {

/// A set of values of an enumeration that counts from 0 and has at most 64 of them. Value n is bit n.
template <class E>
class TFlagSet {
public:
    constexpr TFlagSet() = default;
    // Not explicit, so that a lone flag serves where a set is expected, as in `set | flag`; the
    // left operand must already be a set.
    constexpr TFlagSet(E flag) : FBits(Bit(flag)) {}
    constexpr TFlagSet(std::initializer_list<E> flags) {
        for (E flag : flags)
            FBits |= Bit(flag);
    }
    static constexpr TFlagSet FromBits(uint64_t bits) {
        TFlagSet result;
        result.FBits = bits;
        return result;
    }

    constexpr uint64_t Bits() const { return FBits; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool Has(E flag) const { return FBits & Bit(flag); }
    constexpr bool HasAny(TFlagSet flags) const { return FBits & flags.FBits; }
    // For an empty argument this answers true, while HasAny answers false.
    constexpr bool HasAll(TFlagSet flags) const { return (FBits & flags.FBits) == flags.FBits; }
    constexpr void Set(E flag, bool on = true) { FBits = on ? FBits | Bit(flag) : FBits & ~Bit(flag); }

    constexpr TFlagSet operator|(TFlagSet other) const { return FromBits(FBits | other.FBits); }
    constexpr TFlagSet operator&(TFlagSet other) const { return FromBits(FBits & other.FBits); }
    // Flags that the set lacks are ignored: 0b0110 - 0b0011 gives 0b0100.
    constexpr TFlagSet operator-(TFlagSet other) const { return FromBits(FBits & ~other.FBits); }
    constexpr TFlagSet& operator|=(TFlagSet other) { return *this = *this | other; }
    constexpr TFlagSet& operator-=(TFlagSet other) { return *this = *this - other; }
    constexpr bool operator==(const TFlagSet&) const = default;

private:
    // The 1 is 64 bits wide before the shift, as a 32-bit int could not reach value 40; shifting
    // by 64 or more is undefined.
    static constexpr uint64_t Bit(E flag) { return uint64_t{1} << static_cast<unsigned>(flag); }

    uint64_t FBits = 0;
};

}  // namespace tessel
