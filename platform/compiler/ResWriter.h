#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

namespace ormic {

/// The type or name of a resource: an ordinal or a text.
using TResId = std::variant<uint16_t, std::string>;

/// The bytes of the values, one after the other.
template <class... T>
std::string Packed(T... values) {
    std::string bytes;
    (bytes.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
    return bytes;
}

/// Makes the bytes of a ".res" file.
class TResWriter {
public:
    TResWriter();

    /// False when the name is taken.
    bool Add(const TResId& type, const TResId& name, std::string_view data);
    const std::string& Bytes() const { return FBytes; }

    uint16_t Language = 0x0409;

private:
    void Append(const TResId& type, const TResId& name, std::string_view data, uint16_t flags, uint16_t language);

    std::string FBytes;
    std::set<std::tuple<TResId, TResId, uint16_t>> FNames;
};

/// A binary form, or an empty file, as the ".res" file that the linker takes. Anything else stays as it is.
std::string AsResFile(std::string_view bytes);

}  // namespace ormic
