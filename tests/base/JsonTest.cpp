/*
 * Checks the JSON reader in both its forms: ParseJson, which builds a whole value, and
 * TJsonReader, which hands out tokens and can build or skip single values on the way. Compact
 * turns a value back into short text, so that tables can pair input with what was read. Other
 * tables pin the line, column and wording of errors. The rest covers the options, lookups that
 * find nothing, input that arrives in chunks and input that breaks off.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "base/Json.h"

using namespace std::literals;
using testing::HasSubstr;

namespace {

/// The value written back in a compact form, so that a table can state what was read.
std::string Compact(const TJsonValue& value) {
    switch (value.Kind()) {
        case TJsonKind::Null: return "null";
        case TJsonKind::Boolean: return value.AsBoolean() ? "true" : "false";
        // A number keeps its spelling from the source, so 1E+2 comes back as 1E+2 and not as 100.
        case TJsonKind::Number: return value.Text();
        case TJsonKind::String: return "<" + value.Text() + ">";
        case TJsonKind::Array: {
            std::string text = "[";
            // The size tells whether an item came before: the text is longer than its opening
            // bracket once one has been added, as no item is written as nothing.
            for (const TJsonValue& item : value.Items())
                text += (text.size() > 1 ? "," : "") + Compact(item);
            return text + "]";
        }
        case TJsonKind::Object: {
            std::string text = "{";
            // Names and items run in parallel. Walking them by index, not looking up by name,
            // shows both members of {"x": 1, "x": 2}.
            for (size_t i = 0; i < value.Count(); ++i)
                text += (i ? "," : "") + value.Names()[i] + ":" + Compact(value.Items()[i]);
            return text + "}";
        }
    }
    return "?";
}

TEST(Json, ReadsEveryKindOfValue) {
    const struct {
        std::string_view text, read;
    } cases[] = {
        {" null ", "null"},
        {"[true,false]", "[true,false]"},
        {"[0, -0, 12, -3.25, 1e5, 2.5E-3, 1E+2]", "[0,-0,12,-3.25,1e5,2.5E-3,1E+2]"},
        {R"("a\"b\\c\/d\b\f\n\r\t")", "<a\"b\\c/d\b\f\n\r\t>"},
        {R"("\u00e9\u20AC\ud83d\ude00")", "<é€😀>"},
        {"\"é as it stands\"", "<é as it stands>"},
        {R"({"b": {"c": []}, "a": {}})", "{b:{c:[]},a:{}}"},
        {"\r\n\t[ [ ] , { } ]", "[[],{}]"},
        {R"({"x": 1, "x": 2})", "{x:1,x:2}"},
    };
    for (const auto& [text, read] : cases)
        EXPECT_EQ(Compact(ParseJson(text)), read) << text;
}

TEST(Json, NamesTheFaultAndWhereItIs) {
    // Columns count from 1, and a fault at the end of the text lies one past its last character:
    // "-" fails at column 2. A wrong word is reported after it, so NaN gives 4, but a wrong
    // bracket at its own place, so [1} gives 3.
    const struct {
        std::string_view text;
        size_t line, column;
        std::string_view problem;
    } cases[] = {
        {"", 1, 1, "expected a value, found the end of the text"},
        {"[1,]", 1, 4, "expected a value, found \"]\""},
        {"{\"a\":1,}", 1, 8, "expected a member name in quotes"},
        {"{\"a\" 1}", 1, 6, "expected \":\""},
        {"{a:1}", 1, 2, "expected a member name in quotes"},
        {"[1 2]", 1, 4, "expected \",\" or \"]\""},
        {"[1}", 1, 3, "expected \"]\", found \"}\""},
        {"{\"a\":1]", 1, 7, "expected \"}\", found \"]\""},
        {"[\n  01]", 2, 4, "may not start with 0"},
        {"[1.]", 1, 4, "digits in its fraction"},
        {"-", 1, 2, "digits in its whole part"},
        {"1e", 1, 3, "digits in its exponent"},
        {"+1", 1, 1, "expected a value"},
        {"12abc", 1, 3, "a number runs into"},
        {"[tru]", 1, 5, "found \"tru\""},
        {"NaN", 1, 4, "found \"NaN\""},
        {"\"open", 1, 6, "ends inside a string"},
        {"\"a\\", 1, 4, "ends inside a string"},
        {"\"tab\there\"", 1, 5, "control character"},
        {"\"\\x\"", 1, 4, "unknown escape \"\\x\""},
        {"\"\\u12G4\"", 1, 7, "four hexadecimal digits"},
        {"\"\\udc00\"", 1, 8, "low surrogate"},
        {"\"\\ud800x\"", 1, 9, "high surrogate"},
        {"[1] [2]", 1, 5, "more text follows"},
        {"[[[", 1, 4, "found the end of the text"},
    };
    for (const auto& [text, line, column, problem] : cases) {
        try {
            ParseJson(text);
            // Reached only if nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted " << text;
        } catch (const EJsonError& error) {
            EXPECT_THAT(error.Message(), HasSubstr(problem)) << text;
            EXPECT_EQ(error.Line(), line) << text;
            EXPECT_EQ(error.Column(), column) << text;
        }
    }
}

TEST(Json, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
    // No bracket is closed, so this text is an error at any limit; the point is that it ends in an
    // exception and not in a stack overflow. The limit itself is checked with the short texts
    // below.
    const std::string deep(1'000'000, '[');
    EXPECT_THROW(ParseJson(deep), EJsonError);
    TJsonOptions shallow;
    // The limit is inclusive: three open arrays pass, and the fourth is refused.
    shallow.MaxDepth = 3;
    EXPECT_NO_THROW(ParseJson("[[[]]]", shallow));
    EXPECT_THAT([&] { ParseJson("[[[[]]]]", shallow); },
                testing::ThrowsMessage<EJsonError>(HasSubstr("deeper than 3 levels")));
}

TEST(Json, TakesNonFiniteNumbersOnlyWhenAsked) {
    TJsonOptions options;
    options.NonFiniteNumbers = true;
    const TJsonValue value = ParseJson("[Nan, +Inf, -Inf, -infinity, 1.5]", options);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(value.At(0).AsNumber()));
    EXPECT_EQ(value.At(1).AsNumber(), INFINITY);
    EXPECT_EQ(value.At(2).AsNumber(), -INFINITY);
    EXPECT_EQ(value.At(3).AsNumber(), -INFINITY);
    EXPECT_EQ(value.At(4).AsNumber(), 1.5);
    // The option admits particular words after a sign, not just any letters.
    EXPECT_THROW(ParseJson("[+nothing]", options), EJsonError);
    EXPECT_THROW(ParseJson("[+Inf]"), EJsonError);
}

TEST(Json, AnswersEmptyValuesForWhatIsNotThere) {
    // The number in big is 2^64, one more than 64 bits hold, so it has no integer value but keeps
    // its digits as text. The exponent of huge is beyond a double, which gives infinity even
    // without the option for non-finite numbers.
    const TJsonValue value = ParseJson(R"({"n": 42, "big": 18446744073709551616, "f": 2.5, "s": "x", "huge": 1e999})");
    EXPECT_EQ(value["n"].AsInteger(), 42);
    EXPECT_EQ(value["big"].AsInteger(), std::nullopt);
    EXPECT_EQ(value["big"].Text(), "18446744073709551616");
    EXPECT_EQ(value["f"].AsInteger(), std::nullopt);
    EXPECT_EQ(value["huge"].AsNumber(), INFINITY);
    EXPECT_EQ(value["s"].AsInteger(-1), -1);
    EXPECT_TRUE(std::isnan(value["s"].AsNumber()));
    // A missing member answers a null value that can be asked again by name or position, so a
    // chain of lookups needs no check at each step.
    EXPECT_TRUE(value["missing"]["deeper"].At(3).IsNull());
    EXPECT_EQ(value["n"].Find("x"), nullptr);
    EXPECT_TRUE(value["s"].Items().empty());
}

TEST(Json, ReadsChunksAsTheWholeText) {
    const std::string text = R"({"name": "Straße \u00e9", "list": [1, -2.5e3, true, null, {"a": "\ud83d\ude00"}]})";
    const std::string whole = Compact(ParseJson(text));
    // Small chunks cut through escapes, numbers, words and the two bytes of ß; the reader has to
    // carry its state across each cut.
    for (size_t size : {1, 2, 3, 7}) {
        size_t at = 0;
        TJsonReader reader([&]() -> std::optional<std::string> {
            // The last step can carry the position past the end of the text, where substr would
            // throw, hence >= and not ==.
            if (at >= text.size())
                return std::nullopt;
            std::string chunk = text.substr(at, size);
            at += size;
            return chunk;
        });
        EXPECT_EQ(Compact(reader.ReadValue()), whole) << size;
        EXPECT_EQ(reader.Next(), TJsonReader::TToken::End);
    }
}

TEST(Json, StreamsTokensAndSkipsWhatIsNotWanted) {
    TJsonReader reader(R"([{"skip": [1, {"x": [2]}], "keep": "k"}, [3, 4], 5])"sv);
    using T = TJsonReader::TToken;
    EXPECT_EQ(reader.Next(), T::BeginArray);
    EXPECT_EQ(reader.Next(), T::BeginObject);
    EXPECT_EQ(reader.Next(), T::Name);
    EXPECT_EQ(reader.Text(), "skip");
    // After a name, this passes over the whole value that belongs to it, nested containers
    // included, so the next token is the name keep.
    reader.SkipValue();
    EXPECT_EQ(reader.Next(), T::Name);
    EXPECT_EQ(Compact(reader.ReadValue()), "<k>");
    EXPECT_EQ(reader.Next(), T::EndObject);
    EXPECT_EQ(reader.Next(), T::BeginArray);
    EXPECT_EQ(reader.Depth(), 2u);
    // Two arrays are open here. Skipping the rest consumes 3, 4 and the inner closing bracket,
    // which leaves the outer array open and 5 as the next token.
    reader.SkipRest();
    EXPECT_EQ(reader.Depth(), 1u);
    EXPECT_EQ(reader.Next(), T::Number);
    EXPECT_EQ(reader.Text(), "5");
    EXPECT_EQ(reader.Next(), T::EndArray);
    EXPECT_EQ(reader.Next(), T::End);
    EXPECT_EQ(reader.Next(), T::End);
}

TEST(Json, ATruncatedStreamIsAnErrorNotAnEmptyValue) {
    TJsonReader reader(R"([{"a": [1, 2)"sv);
    EXPECT_EQ(reader.Next(), TJsonReader::TToken::BeginArray);
    EXPECT_EQ(reader.Next(), TJsonReader::TToken::BeginObject);
    // The text ends with containers still open. Were that taken for a normal end, a caller would
    // mistake cut input for complete data.
    EXPECT_THROW(reader.SkipRest(), EJsonError);
}

}  // namespace
