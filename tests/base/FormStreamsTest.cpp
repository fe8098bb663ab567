/*
 * Checks the conversions between a form's text, its binary stream and the resource that wraps the
 * stream, and the quick looks at a form's class, name, format and frames. Most tests write a form
 * as text, convert it and compare exact bytes, exact text or the place that an error names. They
 * share only the constant EveryKindOfValue, so they may run in any order. One test also needs the
 * fpc compiler, which it runs to get streams that the conversions under test did not write.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Process.h"
#include "base/Text.h"
#include "base/forms/FormStreams.h"

namespace {

using namespace std::literals;

// Compared letter for letter after a round trip, so it has to stay in the very layout that the
// text writer gives, CRLF line ends included. Its numbers need different widths: -200 is too low
// for a signed byte, 70000 too high for 16 bits, 5000000000 for 32, and 18446744073709551615 is
// the highest unsigned 64-bit number. The frame stands last, so whoever looks for it has to step
// over each value before it.
const std::string EveryKindOfValue = AdjustLineBreaks(R"(inherited Form1: TForm1
  Left = -200
  Tag = 5000000000
  Mask = 18446744073709551615
  Scale = 0.1
  Whole = 2.0
  Ratio = 1.5s
  Caption = 'It''s '#9'中😀'#127'Grüße'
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
    // A blank that the writer leaves before a line end is dropped, as the constant has none there.
    EXPECT_EQ(ReplaceStr(ObjectResourceToText(ObjectTextToResource(EveryKindOfValue)), " \r", "\r"), EveryKindOfValue);
}

// The s suffix keeps the nulls within the expected bytes; a plain literal would end at the first.
// A string's length counts bytes, not characters: 'ü' takes two and the joined pair four, hence
// the 6.
TEST(FormStreams, WritesTheStoredLayout) {
    // The resource's header carries the class in capitals and the size of what follows it: 0x15 is
    // 21 bytes, from TPF0 to the last null. 300 is 0x012C, stored low byte first as 2C 01.
    EXPECT_EQ(ObjectTextToResource("object F: Tf X = 300 S = 'a' end"),
              "\xFF\x0A\0TF\0\x30\x10\x15\0\0\0TPF0\2Tf\1F\1X\3\x2C\1\1S\6\1a\0\0"s);
    // Strings are UTF-8, a character beyond 16 bits given by number as a pair of halves.
    EXPECT_EQ(ObjectTextToBinary("object F: Tf S = 'ü'#55357#56832 end"),
              "TPF0\2Tf\1F\1S\6\6\xC3\xBC\xF0\x9F\x98\x80\0\0"s);
}

// A value alone has neither signature nor object around it. The expected literal is split after
// \x09 because the F of Font would otherwise be read as one more hex digit.
TEST(FormStreams, AValueAloneBecomesTheBytesThatAFormHoldsForIt) {
    // A collection's items: each a list of its properties, with its index when written; a null ends each list.
    EXPECT_EQ(ValueTextToBinary("<item Width = 300 Caption = 'a' end item [3] Font.Size = 7 end>"),
              "\x0E\1\5Width\3\x2C\1\7Caption\6\1a\0\2\3\1\x09"
              "Font.Size\2\7\0\0"s);
    // Even without items the list is closed by its null.
    EXPECT_EQ(ValueTextToBinary("<>"), "\x0E\0"s);
    // The doubled quote counts once, so the length is 4.
    EXPECT_EQ(ValueTextToBinary("'It''s'"), "\6\4It's"s);
    EXPECT_THAT([] { ValueTextToBinary("<item Width = end>"); }, testing::Throws<EFormError>());
    // Text left over behind a complete value is an error, not ignored.
    EXPECT_THAT([] { ValueTextToBinary("<item Width = 1 end> 2"); }, testing::Throws<EFormError>());
}

TEST(FormStreams, AMalformedTextIsRefusedWithItsLineAndColumn) {
    const struct {
        std::string rest;
        int column;
    } cases[] = {
        {"X = 'a\nend", 7}, {"X 1 end", 3}, {"X = 1z end", 5},
        {"X = {0} end", 7}, {"X = (1", 7},  {"X = (Null) end", 6},
        {"end end", 5},     {"", 1},        {"X = " + std::string(100'000, '('), 260},
    };
    for (const auto& [rest, column] : cases)
        try {
            ObjectTextToBinary("object F: TF\n" + rest);
            ADD_FAILURE() << rest.substr(0, 20);
        } catch (const EFormError& error) {
            EXPECT_EQ(std::pair(error.Line, error.Column), std::pair(2, column)) << rest.substr(0, 20);
            EXPECT_THAT(error.what(), testing::EndsWith(Format("on line 2, column %d", column)));
        }
}

TEST(FormStreams, AnErrorNamesTheObjectAndThePropertyWhereItIs) {
    // The bad number starts in column 13: four blanks, "Width", a blank, the equals sign and a
    // blank come before it.
    const std::string text =
        "object Form1: TForm1\n  object Button1: TButton\n    Caption = 'Grüße'\n"
        "    Width = 1z\n  end\nend\n";
    EXPECT_THAT([&] { ObjectTextToBinary(text); },
                testing::ThrowsMessage<EFormError>("Invalid number in Form1.Button1.Width on line 4, column 13"));

    const std::string binary = ObjectTextToBinary(ReplaceStr(text, "1z", "12"));
    // The cut leaves "Gr" and the first of the two bytes of "ü". The error gives the byte where
    // the string's characters begin, not the one where the stream ran out.
    EXPECT_THAT([&] { ObjectBinaryToText(binary.substr(0, binary.find("Gr") + 3)); },
                testing::ThrowsMessage<EFormError>(
                    Format("Invalid stream format in Form1.Button1.Caption at byte %d", binary.find("Gr"))));
}

TEST(FormStreams, TellsTheFormatAndTheClass) {
    const std::string binary = ObjectTextToBinary("inherited Form1: TForm1 [2] end");
    // A resource counts as binary, blanks before the keyword are skipped, and "objects" shows that
    // the keyword must be a whole word.
    const std::pair<std::string, TStreamOriginalFormat> formats[] = {
        {binary, TStreamOriginalFormat::Binary},
        {ObjectTextToResource("object F: TF end"), TStreamOriginalFormat::Binary},
        {"  object Form1: TForm1", TStreamOriginalFormat::Text},
        {"\xEF\xBB\xBFinherited Form1: TForm1", TStreamOriginalFormat::Utf8Text},
        {"MAINICON ICON \"app.ico\"", TStreamOriginalFormat::Unknown},
        {"objects", TStreamOriginalFormat::Unknown},
    };
    for (const auto& [start, format] : formats)
        EXPECT_EQ(TestStreamFormat(start), format) << start;
    EXPECT_EQ(FormClassName(binary), "TForm1");
    EXPECT_EQ(FormClassName(ObjectTextToResource("object F: TMain end")), "TMain");
    // The name comes after the class, also past an inherited root's position.
    EXPECT_EQ(FormRootName(binary), "Form1");
    EXPECT_EQ(FormRootName(ObjectTextToResource("object F: TMain end")), "F");
    // A signature with no names behind it is refused rather than answered with an empty name.
    EXPECT_THROW(FormRootName("TPF0"), EConvertError);
}

TEST(FormStreams, TellsWhetherAFormMayPlaceAFrame) {
    const std::string placing = "object Form1: TForm1\r\n  inline Banner1: TBanner\r\n  end\r\nend\r\n";
    // A value's text that reads "inline" starts no line of its own: a long string goes on behind a quote.
    const std::string quoting = ObjectBinaryToText(ObjectTextToBinary(Format(
        "object Form1: TForm1\r\n  Caption = '%s'\r\nend\r\n", ReplaceStr(std::string(4096, 'x'), "xxxx", "inline x"))));
    const std::pair<std::string, bool> forms[] = {
        {placing, true},
        {"\xEF\xBB\xBF" + placing, true},
        {ObjectTextToBinary(placing), true},
        {quoting, false},
        {ObjectTextToBinary("object Form1: TForm1\r\n  object Label1: TLabel\r\n  end\r\nend\r\n"), false},
    };
    for (const auto& [form, places] : forms)
        EXPECT_EQ(FormStreamMayPlaceInline(form), places) << form.substr(0, 80);
}

TEST(FormStreams, NamesTheFramesThatABinaryFormPlaces) {
    // Every kind of value is stepped over on the way to the frames, which count once whatever their case, at any
    // depth, in the order they are first placed.
    const std::string nested = AdjustLineBreaks(R"(object Form1: TForm1
  inline Banner1: TBanner
    inline Logo1: TLogo [1]
    end
  end
  object Panel1: TPanel
    inline Banner2: TBANNER
    end
    inline Footer1: TFooter
    end
  end
end
)",
                                                CRLF);
    // TBANNER repeats TBanner in another case, so it is left out and the first spelling stays.
    const std::pair<std::string, TStrings> forms[] = {
        {ObjectTextToBinary(EveryKindOfValue), {"TFrame1"}},
        {ObjectTextToResource(nested), {"TBanner", "TLogo", "TFooter"}},
        {ObjectTextToBinary("object Form1: TForm1\r\n  object Label1: TLabel\r\n  end\r\nend\r\n"), {}},
    };
    for (const auto& [form, frames] : forms)
        EXPECT_EQ(InlineClassNames(form), frames);
    // Cut short, the form is refused as the conversion to text refuses it.
    const std::string binary = ObjectTextToBinary(nested);
    // The cut falls right behind the length byte of the class name TFooter. Footer1 has not been
    // read by then, so the error names Panel1, the object around it.
    EXPECT_THAT([&] { InlineClassNames(binary.substr(0, binary.find("TFooter"))); },
                testing::ThrowsMessage<EFormError>(testing::StartsWith("Invalid stream format in Form1.Panel1 at")));
}

TEST(FormStreams, ALargeFormIsWrittenAsTextTellingHowFarItHasComeAndStopsWhenTold) {
    // The caption alone is 5 MiB, which makes one value long enough to be reported on several
    // times.
    const std::string binary = ObjectTextToBinary(Format(
        "object Form1: TForm1\r\n  Caption = '%s'\r\n  Hint = 'b'\r\nend\r\n", std::string(size_t{5} << 20, 'a')));
    std::vector<size_t> told;
    const std::string text = ObjectBinaryToText(binary, [&](size_t read) {
        told.push_back(read);
        return true;
    });
    EXPECT_EQ(text, ObjectBinaryToText(binary));
    // Along the one long string too, and never beyond the stream.
    EXPECT_GE(told.size(), 4u);
    EXPECT_TRUE(std::ranges::is_sorted(told));
    EXPECT_LE(told.back(), binary.size());
    int calls = 0;
    // The first call answers true and the second false; a count of exactly 2 shows that nothing is
    // reported after the refusal.
    EXPECT_THROW(ObjectBinaryToText(binary, [&](size_t) { return ++calls < 2; }), EAbort);
    EXPECT_EQ(calls, 2);
}

/// Classes' own writer, run on this machine, against the conversions: the text reads as the form, and goes back to
/// the very same bytes.
TEST(FormStreams, TheFormsThatFpcWritesGoBackToTheSameBytes) {
    const TTempDirectory folder;
    const std::string source = folder / "WriteForms.pas";
    WriteFile(source, ReadFile(Format("%s/tests/base/WriteForms.pas", LINTERA_SOURCE_DIR)));
    // -FU and -FE send the compiled unit files and the program to the temporary folder, which is
    // deleted with them.
    const auto compiled = RunProcess({{"fpc", "-Sd", "-O-", "-FU" + folder.Path(), "-FE" + folder.Path(), source}});
    ASSERT_EQ(compiled.ExitCode, 0) << compiled.Output;
    const auto written = RunProcess({{folder / "WriteForms", folder / "form.bin", folder / "descendant.bin"}});
    ASSERT_EQ(written.ExitCode, 0) << written.Output;

    // The pieces are looked for anywhere in the text, so they need not cover it; only the bytes
    // are compared whole.
    const std::pair<const char*, std::vector<std::string>> forms[] = {
        {"form.bin",
         {"object Form1: TThing\r\n  Tiny = -5\r\n  Small = 300\r\n  Wide = 70000\r\n  Huge = 5000000000\r\n",
          "  Caption = 'Grüße, 世界 😀'\r\n", "  Control = 'It''s'#9'tab'#13#10'next'\r\n",
          "  Kinds = [kOne, kThree]\r\n", "  Lines.Strings = (\r\n    'one'\r\n    'zwei ü')\r\n",
          "  Columns = <\r\n    item\r\n      Width = 70\r\n", "  Data = {\r\n    00FF10}\r\n",
          "  inline Frame1: TThing\r\n"}},
        {"descendant.bin",
         {"inherited Form1: TThing\r\n  inherited B: TThing [0]\r\n  end\r\n  inherited A: TThing [1]\r\n"
          "    Caption = 'changed'\r\n  end\r\n  object C: TThing [2]\r\n"}},
    };
    for (const auto& [name, pieces] : forms) {
        const std::string bytes = ReadFile(folder / name);
        const std::string text = ObjectBinaryToText(bytes);
        for (const auto& piece : pieces)
            EXPECT_THAT(text, testing::HasSubstr(piece));
        EXPECT_EQ(ObjectTextToBinary(text), bytes) << text;
    }
}

TEST(FormStreams, ATruncatedResourceIsRefused) {
    const std::string resource = ObjectTextToResource(EveryKindOfValue);
    // Tries each length from nothing to one byte short, so no cut may pass as a shorter but
    // complete form.
    for (size_t size = 0; size < resource.size(); ++size)
        EXPECT_THROW(ObjectResourceToText(resource.substr(0, size)), EConvertError) << size;
}

TEST(FormStreams, SeveralObjectsBehindOneSignatureReadOneAfterTheOther) {
    const std::string first = ObjectTextToBinary("object Button1: TButton\r\n  Left = 8\r\nend\r\n");
    const std::string second = ObjectTextToBinary("object Edit1: TEdit\r\nend\r\n");
    EXPECT_EQ(ObjectsBinaryToText(first), ObjectBinaryToText(first));
    // substr(4) takes off the second object's own TPF0, as only the first carries the signature.
    EXPECT_EQ(ObjectsBinaryToText(first + second.substr(4)), ObjectBinaryToText(first) + ObjectBinaryToText(second));
    // Six bytes are the length and the letters of "TEdit", so the second object breaks off before
    // its name.
    EXPECT_THROW(ObjectsBinaryToText(first + second.substr(4, 6)), EConvertError);
}

}  // namespace
