#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"

inline namespace tessel {

/// JSON text that does not follow the grammar, or goes beyond a limit. The message names the line and column.
class EJsonError : public Exception {
public:
    EJsonError(std::string_view problem, size_t line, size_t column);
    size_t Line() const { return FLine; }
    /// In bytes, from 1.
    size_t Column() const { return FColumn; }

private:
    size_t FLine, FColumn;
};

struct TJsonOptions {
    /// How deep arrays and objects may nest.
    size_t MaxDepth = 256;
    /// Whether a number may also be "NaN" or an infinity ("Inf", "+Inf", "-Infinity", in any case), as some
    /// programs write them.
    bool NonFiniteNumbers = false;
};

enum class TJsonKind : uint8_t { Null, Boolean, Number, String, Array, Object };

/// One JSON value with all it holds. Objects keep their members in the order written; of a name written twice,
/// Find sees the first. Asking a value for what it is not answers an empty one, so that reading a document of an
/// unexpected shape yields what is there and never fails.
class TJsonValue {
public:
    TJsonValue() = default;
    static TJsonValue Boolean(bool value);
    /// A number by its literal, which is not checked.
    static TJsonValue Number(std::string literal);
    static TJsonValue String(std::string text);
    static TJsonValue Array();
    static TJsonValue Object();

    TJsonKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == TJsonKind::Null; }
    bool IsObject() const { return FKind == TJsonKind::Object; }
    bool IsArray() const { return FKind == TJsonKind::Array; }

    /// The text of a string, or a number's literal as written; empty for the others.
    const std::string& Text() const { return FText; }
    bool AsBoolean(bool otherwise = false) const;
    /// A number that is a whole number within 64 bits, written without fraction or exponent.
    std::optional<int64_t> AsInteger() const;
    int64_t AsInteger(int64_t otherwise) const { return AsInteger().value_or(otherwise); }
    /// A number; NaN when this is none.
    double AsNumber() const;

    /// The items of an array, the values of an object's members; empty for the others.
    std::span<const TJsonValue> Items() const { return FItems; }
    /// The names of an object's members, in the order of Items.
    std::span<const std::string> Names() const { return FNames; }
    size_t Count() const { return FItems.size(); }
    /// The member's value, or null when this is no object or has no such member.
    const TJsonValue* Find(std::string_view name) const;
    /// The member's value, or a null value.
    const TJsonValue& operator[](std::string_view name) const;
    const TJsonValue& operator[](const char* name) const { return (*this)[std::string_view(name)]; }
    /// The item, or a null value when out of range.
    const TJsonValue& At(size_t index) const;

    /// For an array; answers the new item.
    TJsonValue& Add(TJsonValue item);
    /// For an object; answers the new member's value.
    TJsonValue& Add(std::string name, TJsonValue value);

private:
    TJsonKind FKind = TJsonKind::Null;
    bool FBoolean = false;
    std::string FText;
    std::vector<TJsonValue> FItems;
    std::vector<std::string> FNames;
};

/// Reads JSON text one token at a time, from a string or from chunks that a source hands over as they come, so that
/// a long document never has to be held whole. Each token is checked against the grammar as it is read; the cost is
/// linear in the text.
class TJsonReader {
public:
    enum class TToken : uint8_t {
        BeginObject,
        EndObject,
        BeginArray,
        EndArray,
        Name,
        String,
        Number,
        True,
        False,
        Null,
        End
    };
    /// The next chunk of text, or nothing when the text has ended.
    using TSource = std::function<std::optional<std::string>()>;

    explicit TJsonReader(std::string_view text, TJsonOptions options = {});
    explicit TJsonReader(TSource source, TJsonOptions options = {});

    /// Throws EJsonError. After End it answers End again.
    TToken Next();
    /// The member name, string or number literal of the last token.
    const std::string& Text() const { return FToken; }
    /// How many arrays and objects enclose the place read.
    size_t Depth() const { return FStack.size(); }
    size_t Line() const { return FLine; }
    size_t Column() const { return FPosition - FLineStart + 1; }

    /// Reads the value that the next token starts, whole. Throws EJsonError when no value comes next.
    TJsonValue ReadValue() { return ReadValue(Next()); }
    /// Reads the value whose first token was just read.
    TJsonValue ReadValue(TToken first);
    /// Reads past the value that the next token starts.
    void SkipValue();
    /// After a BeginObject or BeginArray token: reads past the rest of that object or array.
    void SkipRest();

    [[noreturn]] void Fail(std::string_view problem) const;

private:
    enum class TState : uint8_t { Opened, ExpectName, ExpectValue, AfterValue };

    int Peek();
    int Take();
    bool Fill();
    void SkipBlanks();
    TToken ReadValueStart();
    TToken Push(bool object);
    TToken Pop(char closer);
    void ReadName();
    void ReadString();
    void ReadEscape();
    unsigned ReadHex4();
    void ReadNumber();
    TToken ReadWord();
    void EndScalar();

    TJsonOptions FOptions;
    TSource FSource;
    std::string FChunk;
    std::string_view FText;
    /// In FText. Line and column count the bytes of all chunks read so far.
    size_t FIndex = 0;
    size_t FPosition = 0, FLine = 1, FLineStart = 0;
    bool FSourceEnded = false;
    /// Per open container, whether it is an object.
    std::vector<bool> FStack;
    TState FState = TState::ExpectValue;
    bool FDone = false;
    std::string FToken;
};

/// The one value that the text holds. Throws EJsonError.
TJsonValue ParseJson(std::string_view text, const TJsonOptions& options = {});

}  // namespace tessel
