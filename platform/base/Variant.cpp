/*
 * Converts a variant's value to the type asked for. Numbers, Booleans and the empty variant pass
 * from AsBoolean through AsFloat to AsInt64, while text is parsed and a list is first joined to
 * text. AsInt64 must not call AsFloat for its default case, or the two would call each other
 * without end.
 */
#include "base/Variant.h"

#include <cmath>

#include "base/Errors.h"
#include "base/Format.h"

inline namespace tessel {
namespace {

template <class T>
T Converted(std::optional<T> value, const TVariant& source, std::string_view type) {
    if (!value)
        throw EConvertError(Format("'%s' is not a valid %s value", source.AsString(), type));
    return *value;
}

}  // namespace

bool TVariant::AsBoolean() const {
    if (const auto* text = std::get_if<std::string>(&FValue))
        return !text->empty() && Converted(TryStrToBool(*text), *this, "boolean");
    // Asks for the float, not the integer, so that 0.4 is true; AsInt64 would round it to 0.
    return AsFloat() != 0;
}

int64_t TVariant::AsInt64() const {
    switch (Kind()) {
        case TKind::Empty: return 0;
        case TKind::Boolean: return std::get<bool>(FValue);
        case TKind::Integer: return std::get<int64_t>(FValue);
        // Rounds by the current rounding mode, by default to the nearest with ties to even: 2.5
        // gives 2 and 3.5 gives 4.
        case TKind::Float: return std::llrint(std::get<double>(FValue));
        default: return Converted(TryStrToInt64(AsString()), *this, "integer");
    }
}

double TVariant::AsFloat() const {
    switch (Kind()) {
        case TKind::Float: return std::get<double>(FValue);
        case TKind::String: return Converted(TryStrToFloat(AsString()), *this, "floating point");
        // Integers beyond 2^53 may lose their lowest digits here.
        default: return static_cast<double>(AsInt64());
    }
}

std::string TVariant::AsString() const {
    switch (Kind()) {
        case TKind::Empty: return {};
        case TKind::Boolean: return std::get<bool>(FValue) ? "True" : "False";
        case TKind::Integer: return std::to_string(std::get<int64_t>(FValue));
        case TKind::Float: return FloatToStr(std::get<double>(FValue));
        case TKind::String: return std::get<std::string>(FValue);
        case TKind::Strings: return Join(std::get<TStrings>(FValue), CRLF);
    }
}

TStrings TVariant::AsStrings() const {
    const auto* strings = std::get_if<TStrings>(&FValue);
    return strings ? *strings : SplitLines(AsString());
}

}  // namespace tessel
