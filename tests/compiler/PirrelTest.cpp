/*
 * Compiles resource scripts and form files, links them into small Pascal programs and judges them
 * by what those programs print or by the messages collected. CompileResourceFile turns a script
 * into a resource file, while a $R directive takes in a resource or form file when the program is
 * built. Workshop supplies the folder, the unsaved texts and the message list; PirrelForms runs
 * its tests in two folders, one with a quote in its name.
 */
#include "base/forms/FormStreams.h"
#include "tests/compiler/Workshop.h"

namespace ormic {
namespace {

using namespace testing;
using namespace std::string_literals;

using Pirrel = Workshop;

/// An icon or cursor file with one image of four bytes.
std::string ImageFile(char kind) {
    // The s suffixes keep the null bytes, at which a plain literal would end. A header of 6 bytes
    // and one entry of 16 put the image at byte 22, the \x16, so the file has 26 bytes.
    return "\0\0"s + kind + "\0\1\0\x10\x10\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0IMGE"s;
}

TEST_F(Pirrel, AProgramFindsWhatTheScriptsName) {
    Write("art/a b.png", "picture");
    Write("x.ico", ImageFile(1));
    Write("x.cur", ImageFile(2));
    Write("x.bmp", "BM123456789012bits");
    Write("ids.h", "#define FONT_ID 7 // a comment\n");
    Write("items.rc", R"(#include "ids.h"
        Png_1 RCDATA "art\\a b.png"
        Icon_1 ICON x.ico
        Cursor_1 CURSOR DISCARDABLE "X.CUR"
        /* two
           lines */ Bitmap_1 BITMAP "x.bmp"
        FONT_ID FONT "a b.png"
        #ifdef WANTED
        Note TEXT { "a""b\n", 0x4443 }
        #else
        Note TEXT "missing"
        #endif
        STRINGTABLE BEGIN 17, "é" END)");
    Write("main.rc", "MAINICON ICON x.ico");
    // -iart lets the FONT line find "a b.png" in art, and -dWANTED picks the six-byte Note over
    // "missing", which has seven.
    ASSERT_TRUE(CompileResourceFile(Path("items.rc"), Path("App.sres"), "-iart -dWANTED")) << Join(Messages, "\n");
    ASSERT_TRUE(CompileResourceFile(Path("main.rc"), Path("App.res")));
    Write("App.spr", R"({$R *.res} {$R *.sres}
        procedure Show(Name, Kind: PChar);
        begin Write(SizeofResource(HInstance, FindResource(HInstance, Name, Kind)), ' ') end;
        begin
          Show('PNG_1', RT_RCDATA); Show('ICON_1', RT_GROUP_ICON); Show('MAINICON', RT_GROUP_ICON);
          Show('CURSOR_1', RT_GROUP_CURSOR); Show('BITMAP_1', RT_BITMAP); Show(PChar(7), RT_FONT);
          Show('NOTE', 'TEXT'); Show(PChar(2), RT_STRING);
        end.)");
    // A group of one icon or cursor takes 6 + 14 = 20 bytes, and the bitmap loses its 14-byte file
    // header, which leaves "bits". Note is a, quote, b, line feed and a two-byte number: 6. String
    // 17 lies in block 17 / 16 + 1 = 2, whose sixteen strings have two length bytes each, and é
    // adds two: 34.
    EXPECT_EQ(CompileAndRun("App.spr", "-FU."), "7 20 20 20 4 7 6 34");

    const std::string onDisk = ReadFile(Path("App.res"));
    Write("main.rc", "Unrelated RCDATA { 1 }");
    ASSERT_TRUE(CompileResourceFile(Path("main.rc"), Path("other.res")));
    // The unsaved text goes before the file on disk, so MAINICON is no longer found and its size
    // becomes 0.
    Unsaved[Path("App.res")] = ReadFile(Path("other.res"));
    EXPECT_EQ(CompileAndRun("App.spr", "-FU."), "7 20 0 20 4 7 6 34");
    EXPECT_EQ(ReadFile(Path("App.res")), onDisk);
}

TEST_F(Pirrel, AFormAndAnEmptyResourceFileLink) {
    Write("App.res", "");
    Write("Main.sfm", ObjectTextToResource("object Form1: TForm1\nend\n"));
    Write("Main.pas", "unit Main; interface implementation {$R *.sfm} end.");
    Write("App.spr", R"(uses Main; {$R *.res}
        begin Write(Copy(PChar(LoadResource(HInstance, FindResource(HInstance, 'TFORM1', RT_RCDATA))), 1, 4)) end.)");
    // TPF0 opens a binary form, so the program sees the form itself, without the resource header
    // around it.
    EXPECT_EQ(CompileAndRun("App.spr"), "TPF0");
    // The unit is now linked without being compiled.
    Compiler.ClearAllStates();
    EXPECT_EQ(CompileAndRun("App.spr"), "TPF0");
}

// A program that names its thread manager itself, as a new console program does, still builds once it has a form.
TEST_F(Pirrel, AProgramThatNamesItsThreadManagerTakesAForm) {
    Write("Main.sfm", "object Form1: TForm1\nend\n");
    Write("Main.pas", "unit Main; interface implementation {$R *.sfm} end.");
    Write("App.spr", R"(uses CThreads, Classes, Main;
        function Work(Data: Pointer): PtrInt; begin Result := 0 end;
        begin WaitForThreadTerminate(BeginThread(@Work), 0); Write('joined') end.)");
    EXPECT_EQ(CompileAndRun("App.spr"), "joined");
}

/// fpc hands a form file to the resource tool, unless its name holds a quote, which fpc's command line cannot carry:
/// then it is converted before fpc runs. Both ways give the same resource and the same messages.
class PirrelForms : public Pirrel, public WithParamInterface<bool> {
protected:
    // Folder has the quote in its name; Forms lies beside it, outside Folder, which is why In
    // gives full paths.
    PirrelForms() : Base(GetParam() ? Folder : Temporary / "Forms") {}

    std::string In(std::string_view name) const { return Base + "/" + std::string(name); }

    const std::string Base;
};

INSTANTIATE_TEST_SUITE_P(, PirrelForms, Values(false, true),
                         [](const auto& info) { return info.param ? "Converted" : "ByTheTool"; });

/// The program finds the binary form under the class's name.
TEST_P(PirrelForms, AFormFileOfEachKindLinksAsItsBinaryForm) {
    const std::string text = "object Form1: TForm1\r\n  Caption = 'Grüße'#9'!'\r\nend\r\n";
    const std::string binary = ObjectTextToBinary(text);
    Write(In("Main.pas"), "unit Main; interface implementation {$R *.sfm} end.");
    // A program with forms has a thread manager, or it would stop at its first thread.
    Write(In("App.spr"), R"(uses SysUtils, Classes, Main;
        var Form: TResourceStream; Bytes: string; I: Integer;
        function Work(Data: Pointer): PtrInt; begin Result := 0 end;
        begin
          WaitForThreadTerminate(BeginThread(@Work), 0);
          Form := TResourceStream.Create(HInstance, 'TFORM1', RT_RCDATA);
          SetLength(Bytes, Form.Size);
          Form.ReadBuffer(Bytes[1], Form.Size);
          for I := 1 to Length(Bytes) do Write(IntToHex(Ord(Bytes[I]), 2));
        end.)");
    const std::string expected = UpperCase(BytesToHex(binary));
    // Plain text, text behind a UTF-8 byte order mark, the bare binary and the binary in a
    // resource wrapper must all link as the same bytes.
    for (const std::string& form : {text, "\xEF\xBB\xBF" + text, binary, ObjectTextToResource(text)}) {
        Write(In("Main.sfm"), form);
        EXPECT_EQ(CompileAndRun(In("App.spr")), expected) << form;
    }
}

TEST_P(PirrelForms, ADamagedFormFileIsReportedAtItsPlace) {
    Write(In("Main.pas"), "unit Main; interface implementation {$R *.sfm} end.");
    Write(In("App.spr"), "uses Main; begin end.");
    const std::string binary = ObjectTextToBinary("object Form1: TForm1 Caption = 'Hello' end");
    // Columns count from 1: in "    Width = 1z" the number starts at 13. An open string is
    // reported just past its line's last character, so 'open, starting at 13, gives 18.
    const std::pair<std::string, std::string> cases[] = {
        {"object Form1: TForm1\n  object Button1: TButton\n    Width = 1z\n  end\nend\n",
         "(3,13) Invalid number in Form1.Button1.Width"},
        {"object Form1: TForm1\n  Caption = 'open\nend\n", "(2,18) Invalid string constant in Form1.Caption"},
    };
    for (const auto& [form, message] : cases) {
        Write(In("Main.sfm"), form);
        EXPECT_FALSE(Compile(In("App.spr")));
        // Messages drop only the path of Folder, so a form under Forms is named by its full path.
        EXPECT_THAT(Messages, Contains(StartsWith("E " + ReplaceStr(In("Main.sfm"), Folder + "/", "") + message)))
            << Join(Messages, "\n");
    }
    // A binary form has no line to go to: the message names it.
    Write(In("Main.sfm"), binary.substr(0, binary.size() - 4));
    EXPECT_FALSE(Compile(In("App.spr")));
    EXPECT_THAT(Messages, Contains(Format("E (0,0) Main.sfm: Invalid stream format in Form1.Caption at byte %d",
                                          binary.find("Hello"))))
        << Join(Messages, "\n");
}

TEST_F(Pirrel, AFaultyScriptGetsOneMessageAndNoOutput) {
    // 24 bytes hold the header and entry, 22 together, but only two of the four image bytes that
    // the entry promises.
    Write("short.ico", ImageFile(1).substr(0, 24));
    const std::pair<const char*, const char*> cases[] = {
        {"\nA RCDATA \"gone.bin\"", "E bad.rc(2,0) File not found: 'gone.bin'"},
        {"A ICON short.ico", "is not an icon"},
        {"A BITMAP short.ico", "is not a bitmap"},
        {"A RCDATA {1}\na RCDATA {2}", "(2,0) Duplicate resource 'a'"},
        {"70000 RCDATA {1}", "A number up to 65535"},
        {"A RCDATA { 1", "Unexpected end of file"},
        {"A RCDATA \"open", "Unterminated string"},
        {"A DIALOG 1, 2", "not supported"},
        {"#include \"bad.rc\"", "too deeply"},
        {"#define A A\nA", "defined by itself"},
        {"#ifdef A", "#endif expected"},
    };
    for (const auto& [script, message] : cases) {
        // Compile empties this list itself, but CompileResourceFile is called directly here, and a
        // message left from the case before would break the count of one.
        Messages.clear();
        Write("bad.rc", script);
        EXPECT_FALSE(CompileResourceFile(Path("bad.rc"), Path("bad.res")));
        EXPECT_THAT(Messages, ElementsAre(HasSubstr(message)));
    }
    EXPECT_FALSE(FileExists(Path("bad.res")));
}

}  // namespace
}  // namespace ormic
