/*
 * Checks the counting of Pascal condition directives, both over a whole text at once and over
 * pieces added in turn to one running count.
 */
#include "pellam/source-model/project/SourceLists.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(ConditionCount, TellsWhetherATextLeavesAConditionOpen) {
    const struct {
        const char* text;
        // True when some condition lacks its end: two $IF with one $ENDIF leave one open, while a
        // surplus $ENDIF leaves none.
        bool open;
    } cases[] = {
        {"", false},
        {"{ A comment that names IF and ENDIF but no directive }", false},
        {"{$IFDEF X}", true},
        {"{$ifdef X}{$endif}", false},
        {"(*$IFNDEF X*)", true},
        {"(*$IFNDEF X*)(*$ENDIF*)", false},
        {"{$IF defined(X)}{$IFEND}", false},
        {"{$IF A}{$IF B}{$ENDIF}", true},
        {"{$IFOPT R+}{$ELSE}{$ENDIF}", false},
        // A "$IF" that no brace opens opens nothing; "$" alone or at the end counts for nothing.
        {"'$IFDEF X'", false},
        {"{$IFDEF X} $ {$", true},
        {"{$IFDEF X}{$ENDIF}{$ENDIF}", false},
    };
    for (const auto& [text, open] : cases)
        EXPECT_EQ(LeavesConditionOpen(text), open) << text;
}

TEST(ConditionCount, CountsPieceByPieceAsTheWholeText) {
    TConditionCount count;
    for (const char* piece : {"{$IFDEF X}", "{ a comment }", "{$IF Y}", "{$IFEND}"})
        count.Add(piece);
    // Two conditions were opened and $IFEND closed one, so the count carried across the pieces
    // still holds one open.
    EXPECT_TRUE(count.LeavesOpen());
    count.Add("(*$ENDIF*)");
    EXPECT_FALSE(count.LeavesOpen());
}

}  // namespace
}  // namespace pellam
