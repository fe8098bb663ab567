#include "base/forms/FormStreams.h"
#include "tests/compiler/Workshop.h"

namespace ormic {
namespace {

using namespace testing;
using namespace std::string_literals;

using Pirrel = Workshop;

/// An icon or cursor file with one image of four bytes.
std::string ImageFile(char kind) {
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
    EXPECT_EQ(CompileAndRun("App.spr", "-FU."), "7 20 20 20 4 7 6 34");

    const std::string onDisk = ReadFile(Path("App.res"));
    Write("main.rc", "Unrelated RCDATA { 1 }");
    ASSERT_TRUE(CompileResourceFile(Path("main.rc"), Path("other.res")));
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
    EXPECT_EQ(CompileAndRun("App.spr"), "TPF0");
    // The unit is now linked without being compiled.
    Compiler.ClearAllStates();
    EXPECT_EQ(CompileAndRun("App.spr"), "TPF0");
}

TEST_F(Pirrel, AFaultyScriptGetsOneMessageAndNoOutput) {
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
        Messages.clear();
        Write("bad.rc", script);
        EXPECT_FALSE(CompileResourceFile(Path("bad.rc"), Path("bad.res")));
        EXPECT_THAT(Messages, ElementsAre(HasSubstr(message)));
    }
    EXPECT_FALSE(FileExists(Path("bad.res")));
}

}  // namespace
}  // namespace ormic
