#include "tavrin/services/utils/StringUtils.h"

#include <gmock/gmock.h>

#include "tavrin/services/utils/ProducerQueue.h"

namespace tavrin {
namespace {

using namespace testing;

TEST(DelimitedString, ReadsPlainAndQuotedItems) {
    const std::pair<const char*, TStrings> cases[] = {
        {"", {}},
        {"a,,b,", {"a", "", "b"}},
        {",a", {"", "a"}},
        {" x, y", {" x", " y"}},
        {"  ", {"  "}},
        {"'it''s, ok',b", {"it's, ok", "b"}},
        {" 'q' junk,z", {"q", "z"}},
        {"'open,end", {"open,end"}},
    };
    for (const auto& [text, expected] : cases) {
        const TDelimitedString parsed(text);
        ASSERT_EQ(parsed.GetItemCount(), std::ssize(expected)) << text;
        for (int i = 0; i < parsed.GetItemCount(); ++i)
            EXPECT_EQ(parsed.GetItem(i), expected[i]);
        EXPECT_EQ(parsed.GetItem(-1) + parsed.GetItem(parsed.GetItemCount()), "");
    }
}

TEST(StringUtils, QuotesAndJoins) {
    EXPECT_EQ(StripQuotes("\"a'"), "a");
    EXPECT_EQ(StripQuotes("\"a"), "\"a");
    EXPECT_EQ(StripQuotes("'"), "");
    EXPECT_EQ(FixFileSpaces(" a,b "), "\"a,b\"");
    EXPECT_EQ(FixFileSpaces("\"a b\""), "\"a b\"");
    EXPECT_EQ(Combine(TStrings{"", "a", "", "b"}, ","), "a,,b");
    EXPECT_EQ(AppendPath("a;", "b") + AppendPath("", "c") + AppendPath("d", "") + AppendPath("e", "f"), "a;bcde;f");
    EXPECT_EQ(LabelDisplayName("&Find && go :"), "Find & go");
}

TEST(StringUtils, RemovesOptionsButNotQuotedText) {
    EXPECT_EQ(RemoveOptions("-A  -B+ -Bx -b \"x -B\"", {"-B"}, true), "-A -Bx -b \"x -B\"");
    EXPECT_EQ(RemoveOptions("-A -B+ -Bx -C", {"-B", "-C"}, false), "-A");
}

TEST(StringUtils, Base64GoesBothWays) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFB\xFF\xFE\x80", "+//+gA=="}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(BytesToBase64(bytes), text);
        EXPECT_EQ(Base64ToBytes(text), bytes);
    }
    EXPECT_EQ(Base64ToBytes("Zm 9\r\nv"), "foo");
}

TEST(StringUtils, DecodesUrls) {
    EXPECT_EQ(HTTPDecode("a%41+b%%"), "aA b%");
    EXPECT_THAT([] { HTTPDecode("abc%4"); }, ThrowsMessage<EConvertError>(EndsWith("string at position 4")));
    EXPECT_THAT([] { HTTPDecode("%4x"); }, ThrowsMessage<EConvertError>(EndsWith("(4x) at position 1")));
}

TEST(ProducerQueue, DeliversBatchesOnTheMainThread) {
    struct TPairs : TProducerQueue<int> {
        using TProducerQueue::TProducerQueue;
        bool ShouldFlush() const override { return Count() >= 2; }
    };
    std::string received;
    TPairs queue([&](auto& sender) {
        while (sender.Count() > 0)
            received += std::to_string(sender.Extract());
        received += IsMainThread() ? "." : "!";
    });
    TWorkerThread("Producer", [&](TWorkerThread&) {
        for (int item : {1, 2, 3})
            queue.Add(item);
        queue.Flush();
        queue.Flush();
    }).WaitFor();
    EXPECT_EQ(received, "12.3.");
}

}  // namespace
}  // namespace tavrin
