/*
 * Takes XML through a full round: text is parsed, edited through its elements, saved and loaded
 * again, and the same documents then serve TXmlIniFile as its store. Saving has an order to it:
 * SaveToFile returns before the bytes are on the disk, FinishWritesAside waits for them, and
 * ProcessPostedCalls lets the outcome reach the document on the test's thread. A test that wants
 * to see a late failure has to make both calls, in that order.
 */
#include <gmock/gmock.h>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "base/xml/SaxReader.h"
#include "base/xml/XmlIniFile.h"
#include "tests/support/Undo.h"

using testing::ElementsAre, testing::HasSubstr, testing::ThrowsMessage;

TEST(Xml, RefusesWhatIsMalformedOrReachesOut) {
    std::string deep;
    // The limit itself is included, so there is one level more than MaxDepth. No tag is closed, so
    // the depth must be refused before the missing end is noticed.
    for (int level = 0; level <= TSAXReader::MaxDepth; ++level)
        deep += "<a>";
    // Columns count from one: in " <b></a>" the seventh character is the name in the closing tag.
    const std::pair<std::string, std::string> cases[] = {
        {"", "No element found"},
        {"<a>\n <b></a>", "Mismatched tag. Line 2, column 7."},
        {"<a>&nope;</a>", "Undefined entity"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM '/etc/passwd'>]><a>&e;</a>", "external entity"},
        {deep, "nested too deeply"},
    };
    for (const auto& [xml, message] : cases)
        EXPECT_THAT([&] { LoadXMLData(xml); }, ThrowsMessage<EParseException>(HasSubstr(message)));
}

TEST(Xml, ReadsTheEncodingThatTheFileNames) {
    // Byte 0x80 is the euro sign in windows-1252 only through the declaration; the UTF-16 text has
    // no declaration and is known by its byte order mark alone.
    for (std::string bytes : {std::string("<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>"),
                              "\xFF\xFE" + Encode("<a>€</a>", TEncoding::Utf16LE)})
        EXPECT_EQ(LoadXMLData(bytes)->DocumentElement()->Text(), "€");
}

TEST(Xml, WhatIsSavedIsReadAgain) {
    TTempDirectory folder;
    auto doc = LoadXMLData("<r xmlns:p='urn:p'>\n <!-- kept -->\n <p:a> </p:a><b>x<![CDATA[<]]></b></r>");
    EXPECT_FALSE(doc->Modified());
    // XML has no way to hold the character 1, so it comes back below as U+FFFD.
    auto added = doc->DocumentElement()->AddTextChild("c", " two\nlines & \x01");
    // A parser turns a bare line break in an attribute into a space, so the writer must escape it
    // for the value to return unchanged.
    added->SetAttribute("q", "\"a\"\n<b>");
    EXPECT_THROW(added->AddChild("no name"), EXMLDocError);
    EXPECT_TRUE(doc->Modified());
    // The file holds the document on return; its bytes reach the disk aside.
    const uint64_t syncs = MainThreadDiskSyncs();
    doc->SaveToFile(folder / "a.xml");
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the document's save waited for the disk";
    EXPECT_FALSE(doc->Modified());

    auto again = LoadXMLDocument(folder / "a.xml");
    auto root = again->FindRoot("r");
    EXPECT_EQ(again->Xml(), doc->Xml());
    // The source had a bare line feed and one space here: the writer lays out the lines itself,
    // while the blank inside p:a is content and stays.
    EXPECT_THAT(again->Xml(), HasSubstr("\r\n\t<!-- kept -->\r\n"));
    EXPECT_EQ(root->ChildText("p:a"), " ");
    EXPECT_EQ(root->FindChild("p:a")->NamespaceURI(), "urn:p");
    EXPECT_EQ(root->ChildText("b"), "x<");
    EXPECT_EQ(root->ChildText("c"), " two\nlines & \uFFFD");
    EXPECT_EQ(root->FindChild("c")->Attribute("q"), "\"a\"\n<b>");

    // A folder that refuses the file refuses it at once: the old file stands and the document is still to be saved.
    const std::string saved = ReadFile(folder / "a.xml");
    doc->DocumentElement()->AddTextChild("d", "later");
    FileSetReadOnly(folder.Path(), true);
    EXPECT_THAT([&] { doc->SaveToFile(folder / "a.xml"); }, ThrowsMessage<EOSError>(HasSubstr("read-only")));
    // Otherwise the next save would be refused at once too, and would not get as far as its Sync
    // step.
    FileSetReadOnly(folder.Path(), false);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(ReadFile(folder / "a.xml"), saved);
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << "the old file was not let go";

    // Bytes that cannot reach the disk: the old file comes back, the failure is shown and the document is modified
    // again, though it showed as saved meanwhile.
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    // The reporter refers to shown, so it is put back before shown goes; being declared later,
    // restore is destroyed first.
    const TFinally restore([&] { SetErrorReporter(previous); });
    {
        const auto failing = FailSavesOf(folder / "a.xml", TSaveStep::Sync, EIO);
        doc->SaveToFile(folder / "a.xml");
        EXPECT_FALSE(doc->Modified());
        // Waits inside the block because the failure is in force only while failing lives.
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(ReadFile(folder / "a.xml"), saved);
    EXPECT_THAT(shown, testing::ElementsAre(HasSubstr("a.xml")));
}

TEST(Xml, ValidTextKeepsWhatXmlAllowsAndReplacesTheRest) {
    // The literal after \x01 is split, as b would be read as another hex digit. In "x\xff\xc3y"
    // each bad byte gets its own U+FFFD and the y after the broken sequence survives. The length 7
    // carries the text past its nul.
    const struct {
        std::string text, expected;
    } cases[] = {
        {"", ""},
        {"plain\ttext\r\n~\x7f", "plain\ttext\r\n~\x7f"},
        {"a\x01" "b\x1f", "a\uFFFDb\uFFFD"},
        {"Gr\u00f6\u00dfe \u20ac \U0001F600", "Gr\u00f6\u00dfe \u20ac \U0001F600"},
        {"x\xff\xc3y", "x\uFFFD\uFFFDy"},  // not UTF-8
        {"\uFFFE!", "\uFFFD!"},
        {std::string("nul\0end", 7), "nul\uFFFDend"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ValidXmlText(text), expected) << text;
}

TEST(Xml, AnElementOutlivesItsDocumentAndItsRemoval) {
    // The document is a temporary and its last outside reference ends with this statement.
    auto root = LoadXMLData("<r><a><b>text</b></a></r>")->DocumentElement();
    auto inner = root->FindChild("a")->FindChild("b");
    EXPECT_EQ(inner->ParentNode()->ParentNode(), root);
    root->Clear();
    root->AddChild("c")->AddChild("d");
    EXPECT_EQ(inner->Text(), "");
    EXPECT_THROW(inner->SetText("lost"), EXMLDocError);
}

TEST(XmlIniFile, KeepsValuesAsElementsUnderAnySectionName) {
    auto doc = LoadXMLData("<r><Source><Source Name='Main'>a.spr</Source></Source></r>");
    TXmlIniFile ini(doc->DocumentElement());
    ini.WriteString("source", "MAIN", "b.spr");
    // No XML name may start with a digit or hold a space or backslash, so the name is stored
    // escaped. Its end already looks like an escape and must still come back letter for letter.
    ini.WriteInteger("1 odd\\name_x0041_", "Key", 7);
    EXPECT_THAT(doc->Xml(), HasSubstr(R"(<Source Name="Main">b.spr</Source>)"));

    TXmlIniFile again(LoadXMLData(doc->Xml())->DocumentElement());
    EXPECT_THAT(again.ReadSections(), ElementsAre("Source", "1 odd\\name_x0041_"));
    EXPECT_EQ(again.ReadInteger("1 odd\\name_x0041_", "Key"), 7);
    again.DeleteKey("Source", "Main");
    EXPECT_FALSE(again.ValueExists("Source", "Main"));
    again.EraseSection("Source");
    EXPECT_FALSE(again.SectionExists("Source"));
}

/// A document's save gives the file its bytes and lets go: while they are still on their way to the disk, behind a
/// slow write of another file, the document is edited again on the caller's thread without waiting for them, and
/// what is written is what the document held when it was saved.
TEST(XmlIniFile, EditsGoOnWhileTheSaveBeforeIsOnItsWay) {
    TTempDirectoryForWrites folder;
    auto doc = LoadXMLData("<r><Run><Run Name='Args'>-v</Run></Run></r>");
    TXmlIniFile ini(doc->DocumentElement());
    ini.WriteString("Run", "Host", "a.out");
    const std::string saved = Concat({R"(<?xml version="1.0" encoding="utf-8"?>)", CRLF, doc->Xml()});
    {
        // Holds up the queue until the block ends, so both edits happen while the save is still
        // waiting.
        THeldWritesAside held(folder / "busy.txt");
        doc->SaveToFile(folder / "a.xml");
        ini.EraseSection("Run");
        ini.WriteString("Run", "Args", "-q");
        EXPECT_EQ(ReadFile(folder / "a.xml"), saved);
        EXPECT_TRUE(doc->Modified());
    }
    FinishWritesAside();
    EXPECT_EQ(ReadFile(folder / "a.xml"), saved);
    EXPECT_EQ(ini.ReadString("Run", "Args"), "-q");
    EXPECT_FALSE(ini.ValueExists("Run", "Host"));
}
