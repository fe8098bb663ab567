/*
 * Runs the XML helpers on small literals: blanks collapse only outside double quotes, searches do
 * not descend into an element that matched, and a copied root takes its child elements but not its
 * own text.
 */
#include "tavrin/repository/XMLUtils.h"

#include <gmock/gmock.h>

using namespace tavrin;

TEST(XMLUtils, CollapsesBlanksOutsideQuotes) {
    EXPECT_EQ(CollapseWhitespace("  a \t  b  "), "a b");
    EXPECT_EQ(CollapseWhitespace("\"it's  so\"   c"), "\"it's  so\" c");
}

TEST(XMLUtils, FindsOutermostElementsAndCopiesWithoutMixedText) {
    auto root =
        LoadXMLData("<r xmlns='urn:r'>mixed<x><a n='1'><a/></a></x><A/><a n='2'>text</a></r>")->DocumentElement();
    // The first a inside x and the later a count; the nested a and the upper-case A do not.
    EXPECT_EQ(FindNodes(root, "a").size(), 2u);
    EXPECT_EQ(ExpectAttributeNode(FindNode(root, "a"), "n").Value, "1");
    EXPECT_EQ(GetElementsByTagName(root, "a").size(), 2u);
    EXPECT_THROW(Expect(FindChildNode(root, "y"), "y"), EXMLDocError);

    auto copy = CopyNode(root, NewXMLDocument()->FindOrAddRoot("other"));
    EXPECT_EQ(copy->Text(), "");
    EXPECT_EQ(copy->ChildText("a"), "text");
    EXPECT_EQ(copy->FindChild("x")->NamespaceURI(), "urn:r");
}
