/*
 * Checks two lookups behind the code insight options: GetCodeMgrName, which turns a source option
 * identifier into the name of a file type, and CodeInsightControlVisible, which tells by such a
 * name whether a control applies.
 */
#include <gmock/gmock.h>

#include "tavrin/insight/options/CodeInsightOptions.h"

namespace {

using namespace tavrin;

TEST(CodeInsightOptions, NamesTheSourceFileTypes) {
    // The prefix is cut off, and C gets a display name in either letter case. A bare prefix or an
    // empty identifier gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"Quorvel.EditOptions.Pascal", "Pascal"}, {"Quorvel.EditOptions.C", "C/C++"}, {"c", "C/C++"},
        {"HTML", "HTML"},   {"Quorvel.EditOptions.", ""},                            {"", ""},
    };
    for (const auto& [identifier, name] : cases)
        EXPECT_EQ(GetCodeMgrName(identifier), name) << identifier;
}

TEST(CodeInsightOptions, ShowsOnlyWhatTheFileTypeHas) {
    // Each row is asked for all four file types; only the template box is there for a style sheet.
    const struct {
        const char* control;
        bool pascal, c, html, styleSheet;
    } cases[] = {
        {"cbEnableErrorInsight", true, false, true, false},
        {"cbCodeParameters", true, true, false, false},
        {"cmbbxBlockWrapStyle", true, true, false, false},
        {"cbCodeCompleteHistory", true, false, false, false},
        {"cbToolTipHelpInsight", true, false, false, false},
        {"chkbxEnableAutoTemplates", true, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeInsightControlVisible(c.control, "Pascal"), c.pascal) << c.control;
        EXPECT_EQ(CodeInsightControlVisible(c.control, "C/C++"), c.c) << c.control;
        EXPECT_EQ(CodeInsightControlVisible(c.control, "HTML"), c.html) << c.control;
        EXPECT_EQ(CodeInsightControlVisible(c.control, "StyleSheet"), c.styleSheet) << c.control;
    }
}

}  // namespace
