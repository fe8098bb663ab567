#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Text.h"
#include "base/forms/FormStreams.h"

namespace {

using namespace std::literals;

const std::string EveryKindOfValue = AdjustLineBreaks(R"(inherited Form1: TForm1
  Left = -200
  Tag = 5000000000
  Mask = 18446744073709551615
  Scale = 0.1
  Whole = 2.0
  Ratio = 1.5s
  Caption = 'It'#39's '#20013#55357#56832
  Hint = ''
  Font.Style = [fsBold, fsItalic]
  Anchors = []
  Visible = False
  Menu = nil
  Source = Data.Table1
  Object = 1
  Lines.Strings = (
    'one'
    2)
  Picture.Data = {
    00FF10}
  Columns = <
    item
      Width = 70000
    end
    item [3]
    end>
  Long =
    'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +
    'y'
  inline Frame1: TFrame1 [2]
    object TShape
    end
  end
end
)",
                                                      CRLF);

TEST(FormStreams, EveryKindOfValueSurvivesTheWayThereAndBack) {
    EXPECT_EQ(ReplaceStr(ObjectResourceToText(ObjectTextToResource(EveryKindOfValue)), " \r", "\r"), EveryKindOfValue);
}

TEST(FormStreams, WritesTheStoredLayout) {
    EXPECT_EQ(ObjectTextToResource("object F: Tf X = 300 S = 'a' end"),
              "\xFF\x0A\0TF\0\x30\x10\x15\0\0\0TPF0\2Tf\1F\1X\3\x2C\1\1S\6\1a\0\0"s);
}

TEST(FormStreams, AMalformedTextIsRefusedWithItsLine) {
    for (const std::string& rest : {"X = 'a\nend"s, "X 1 end"s, "X = 1z end"s, "X = {0} end"s, "X = (1"s,
                                    "X = (Null) end"s, "end end"s, ""s, "X = " + std::string(100'000, '(')})
        EXPECT_THAT([&] { ObjectTextToBinary("object F: TF\n" + rest); },
                    testing::ThrowsMessage<EConvertError>(testing::EndsWith("on line 2")))
            << rest.substr(0, 20);
}

TEST(FormStreams, ATruncatedResourceIsRefused) {
    const std::string resource = ObjectTextToResource(EveryKindOfValue);
    for (size_t size = 0; size < resource.size(); ++size)
        EXPECT_THROW(ObjectResourceToText(resource.substr(0, size)), EConvertError) << size;
}

}  // namespace
