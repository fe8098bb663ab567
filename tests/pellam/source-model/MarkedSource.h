#pragma once

#include <gmock/gmock.h>

#include "base/Text.h"
#include "pellam/Pellam.h"
#include "tests/support/TextModule.h"

namespace pellam {

/// A source in which "‹name›" marks a position, and is not part of the text.
class TMarkedSource {
public:
    explicit TMarkedSource(std::string_view marked, std::string_view lineBreak = "\n") {
        const TStrings pieces = Split(AdjustLineBreaks(marked, lineBreak), "‹");
        Module->Text = pieces[0];
        for (const std::string& piece : pieces | std::views::drop(1)) {
            const TStrings markAndText = Split(piece, "›");
            FMarks[markAndText[0]] = static_cast<int>(Module->Text.size());
            Module->Text += markAndText[1];
        }
    }

    int operator[](const std::string& mark) const { return FMarks.at(mark); }
    /// The positions of all marks whose names start so.
    std::vector<int> All(std::string_view prefix) const {
        std::vector<int> positions;
        for (const auto& [mark, position] : FMarks)
            if (mark.starts_with(prefix))
                positions.push_back(position);
        return positions;
    }

    const Ref<TTextModule> Module = New<TTextModule>("");

private:
    std::map<std::string, int> FMarks;
};

/// Runs with both kinds of line end.
struct TLineEndTest : testing::TestWithParam<std::string_view> {
    TMarkedSource Marked(std::string_view text) const { return TMarkedSource(text, GetParam()); }
};

#define WITH_BOTH_LINE_ENDS(suite)                                 \
    using suite = TLineEndTest;                                    \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::Values("\n", CRLF), \
                             [](const auto& test) { return test.param == CRLF ? "CRLF" : "LF"; })

}  // namespace pellam
