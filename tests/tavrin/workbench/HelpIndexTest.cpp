/*
 * Builds a small reference of HTML pages in a temporary directory and checks which pages a keyword
 * finds in the index read from it. The same pages then serve for the cached index: a cache file is
 * written by the first full reading, answers while the reference counts as unchanged, and gives
 * way to a new reading otherwise. The last test repeats a few look-ups on the reference installed
 * on the machine and is skipped where there is none.
 */
#include "tavrin/workbench/help/HelpIndex.h"

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"

namespace {

using namespace tavrin;

// The title goes into both the title element and the heading, so a test cannot tell from the
// result which of the two was read. An empty title leaves both elements in place but empty.
std::string Page(std::string_view title) {
    return "<html>\n<head>\n<title>" + std::string(title) + "</title>\n</head><body><h1>" + std::string(title) +
           "</h1></body></html>\n";
}

/// A reference of two units in the shape that fp-docs installs.
struct TReference {
    // Lays out pages as package/unit/page.html, and the guides as folder/folder.html. Several
    // pages are there to be passed over, and the cases of the first test name them.
    TReference() {
        for (const char* unit : {"rtl/sysutils", "rtl/dos", "fcl/contnrs"}) {
            ForceDirectories(Folder / unit);
            // Every unit's index page has the same title, so a unit can be told from the others
            // only by its folder: "sysutils" has to find rtl/sysutils/index.html.
            WriteFile(Folder / (std::string(unit) + "/index.html"), Page("Reference for unit"));
        }
        WriteFile(Folder / "rtl/sysutils/inttostr.html", Page("IntToStr"));
        // A second page for the same identifier, with an empty title. "IntToStr" must still give
        // inttostr.html alone.
        WriteFile(Folder / "rtl/sysutils/inttostr-2.html", Page(""));
        WriteFile(Folder / "rtl/sysutils/index-5.html", Page("Procedures"));
        // This identifier is in two units. The sysutils page is written first but expected second,
        // after rtl/dos, so the order of the results does not follow the order of writing.
        WriteFile(Folder / "rtl/sysutils/adddisk.html", Page("AddDisk"));
        WriteFile(Folder / "rtl/dos/adddisk.html", Page("AddDisk"));
        WriteFile(Folder / "fcl/contnrs/tfplist.add.html", Page("TFPList.Add"));
        // Title and file name disagree here, which keeps the page out of the index: it is expected
        // under neither unit nor title.
        WriteFile(Folder / "fcl/contnrs/odd.html", Page("Something else"));
        WriteFile(Folder / "fpctoc.html", Page("Table of contents"));
        ForceDirectories(Folder / "user");
        // The last TOC comment never closes the quote of its id. Reading has to get past it and
        // still keep the two entries before it.
        WriteFile(Folder / "user/user.html",
                  "<!--TOC chapter id=\"sec1\" Compiler messages-->\n<h1 id=\"sec1\">C</h1>\n"
                  "<!--TOC section id=\"sec2\" Debugging-->\n<!--TOC broken id=\"x-->\n");
        ForceDirectories(Folder / "prog");
        // The headings vary in what a reader of them must cope with: directives inside span
        // markup, a list with and without a blank after the comma ("$A2,$A4"), a heading broken
        // over two lines, a blank before the closing mark, and an argument ("Name") after the
        // directive.
        WriteFile(Folder / "prog/prog.html",
                  "<!--TOC subsection id=\"sec6\" <span style=\"font-family:monospace\">$A</span> or "
                  "<span style=\"font-family:monospace\">$ALIGN</span> : Align Data-->\n"
                  "<!--TOC subsection id=\"sec7\" $A1, $A2,$A4 and $A8-->\n"
                  "<!--TOC subsection id=\"sec43\" $I or $IOCHECKS : Input/Output\nchecking-->\n"
                  "<!--TOC subsection id=\"sec45\" $I or $INCLUDE : Include file -->\n"
                  "<!--TOC subsection id=\"sec36\" $IFDEF Name : Start conditional compilation-->\n"
                  "<!--TOC section id=\"sec284\" The resource directive $R-->\n");
        ForceDirectories(Folder / "ref");
        // Words in these headings are joined in different ways ("..", "...", "/"), and each part
        // must be found alone: "For..to/downto..do" answers to both "downto" and "do". "Compound
        // statements" and "Units" contain none of the reserved words that lead to them, so the
        // index must know those pairs itself.
        WriteFile(Folder / "ref/ref.html",
                  "<!--TOC subsection id=\"sec188\" Compound statements-->\n"
                  "<!--TOC subsection id=\"sec190\" The <span style=\"font-family:monospace\">If..then..else</span> "
                  "statement-->\n"
                  "<!--TOC subsection id=\"sec191\" The <span style=\"font-family:monospace\">For..to/downto..do"
                  "</span> statement-->\n"
                  "<!--TOC subsection id=\"sec194\" The <span style=\"font-family:monospace\">While..do</span> "
                  "statement-->\n"
                  "<!--TOC section id=\"sec268\" The try...except statement-->\n"
                  "<!--TOC section id=\"sec269\" The try...finally statement-->\n"
                  "<!--TOC section id=\"sec270\" The 2 statement-->\n"
                  "<!--TOC section id=\"sec256\" Units-->\n"
                  "<!--TOC section id=\"sec258\" Unit dependencies-->\n");
    }

    // Declared after the constructor, yet created before its body runs, which writes into it.
    TTempDirectory Folder;
};

// Keeps the order in which Find returns the topics, so a comparison with a list checks the ranking
// as well as the set.
std::vector<std::string> PagesOf(const THelpIndex& index, std::string_view keyword) {
    std::vector<std::string> pages;
    for (const THelpTopic* topic : index.Find(keyword))
        pages.push_back(topic->Page);
    return pages;
}

TEST(HelpIndex, FindsAPageByItsIdentifierAloneOrAfterItsUnit) {
    const TReference reference;
    const THelpIndex index = THelpIndex::Read(reference.Folder.Path());
    // An empty list means that the keyword must find nothing. Where two pages are listed, their
    // order counts.
    const struct {
        std::string_view keyword;
        std::vector<std::string> pages;
    } cases[] = {
        {"IntToStr", {"rtl/sysutils/inttostr.html"}},
        {" inttostr ", {"rtl/sysutils/inttostr.html"}},
        {"SysUtils.IntToStr", {"rtl/sysutils/inttostr.html"}},
        {"dos.IntToStr", {}},
        {"AddDisk", {"rtl/dos/adddisk.html", "rtl/sysutils/adddisk.html"}},
        {"TFPList.Add", {"fcl/contnrs/tfplist.add.html"}},
        {"contnrs.tfplist.add", {"fcl/contnrs/tfplist.add.html"}},
        {"Add", {}},  // a member is found with its class
        {"sysutils", {"rtl/sysutils/index.html"}},
        {"Something else", {}},  // a title that is not the page's name
        {"Procedures", {}},      // the unit's lists
        {"", {}},
        {"Compiler messages", {"user/user.html#sec1"}},
        {"compilermessages", {"user/user.html#sec1"}},  // as a compiler message's help falls back to
        {"debugging", {"user/user.html#sec2"}},
        // A compiler directive, as F1 on it in a source asks, finds its section of the programmer's guide.
        {"$ALIGN", {"prog/prog.html#sec6"}},
        {"$a", {"prog/prog.html#sec6"}},
        {"$A4", {"prog/prog.html#sec7"}},
        {"$I", {"prog/prog.html#sec43", "prog/prog.html#sec45"}},
        {"$include", {"prog/prog.html#sec45"}},
        {"$IFDEF", {"prog/prog.html#sec36"}},
        {"$Name", {}},  // the argument the heading shows, not a directive
        {"$R", {}},     // a section that speaks of a directive without beginning with it
        {"ALIGN", {}},
        // A reserved word finds the sections of the language reference on the statements it is part of.
        {"begin", {"ref/ref.html#sec188"}},
        {"END", {"ref/ref.html#sec188"}},
        {"Else", {"ref/ref.html#sec190"}},
        {"downto", {"ref/ref.html#sec191"}},
        {"do", {"ref/ref.html#sec191", "ref/ref.html#sec194"}},
        {"try", {"ref/ref.html#sec268", "ref/ref.html#sec269"}},
        {"finally", {"ref/ref.html#sec269"}},
        {"implementation", {"ref/ref.html#sec256"}},
        {"uses", {"ref/ref.html#sec258"}},
        {"statement", {}},
        {"2", {}},
    };
    for (const auto& [keyword, pages] : cases)
        EXPECT_EQ(PagesOf(index, keyword), pages) << keyword;
    // The caption of a unit's page adds the unit and then the package, the reverse of the path:
    // rtl/dos/adddisk.html becomes "AddDisk (dos, rtl)".
    EXPECT_EQ(index.Find("AddDisk").front()->Caption(), "AddDisk (dos, rtl)");
    EXPECT_EQ(index.Find("Debugging").front()->Caption(), "Debugging (User's guide)");
    // The heading's span tags must be gone from the caption, while its text and the guide's name
    // remain.
    EXPECT_EQ(index.Find("$A").front()->Caption(), "$A or $ALIGN : Align Data (Programmer's guide)");
    // An empty page name stands for the table of contents.
    EXPECT_EQ(index.PathOf({}), JoinPath(reference.Folder.Path(), "fpctoc.html"));
    // The two pages of that title make one completion, and "TFPList.Add" is not offered, as it
    // does not begin with "add".
    EXPECT_THAT(index.Complete("add", 10), testing::ElementsAre("AddDisk"));
    // A folder that does not exist gives an empty index; an exception here would fail the test.
    EXPECT_TRUE(THelpIndex::Read(reference.Folder / "missing").Empty());
}

TEST(HelpIndex, IsReadAgainOnlyWhenTheReferenceChanged) {
    const TReference reference;
    const TTempDirectory cache;
    // Nothing in the test creates the "help" folder inside the cache directory, so Cached has to
    // make it before it can write the file.
    const std::string cacheFile = cache / "help/index.txt";
    // A reading stopped early, as when the IDE ends meanwhile, is not kept.
    EXPECT_TRUE(THelpIndex::Cached(reference.Folder.Path(), cacheFile, [] { return true; }).Find("IntToStr").empty());
    EXPECT_FALSE(FileExists(cacheFile));
    // The first reading that runs to its end answers the look-up and leaves the cache file behind.
    EXPECT_EQ(PagesOf(THelpIndex::Cached(reference.Folder.Path(), cacheFile), "IntToStr").size(), 1u);
    ASSERT_TRUE(FileExists(cacheFile));

    // Kept: a page changed inside a unit's folder is not seen...
    WriteFile(reference.Folder / "rtl/sysutils/inttostr.html", Page("Changed"));
    // The page is now titled "Changed", so a new reading would lose it under "IntToStr". One
    // result therefore proves that the cache answered.
    EXPECT_EQ(PagesOf(THelpIndex::Cached(reference.Folder.Path(), cacheFile), "IntToStr").size(), 1u);
    // ...until a package of the reference changes, as an installation does.
    ForceDirectories(reference.Folder / "rtl/strutils");
    // The title is empty, so the new unit can be found only by the name of its folder.
    WriteFile(reference.Folder / "rtl/strutils/index.html", Page(""));
    // The new unit makes Cached read the whole reference again, not just what was added. That is
    // why the page changed earlier now drops out as well.
    const THelpIndex changed = THelpIndex::Cached(reference.Folder.Path(), cacheFile);
    EXPECT_TRUE(changed.Find("IntToStr").empty());
    EXPECT_EQ(PagesOf(changed, "strutils").size(), 1u);

    // A cache of another folder, or a damaged one, is not believed.
    THelpIndex other;
    EXPECT_FALSE(other.Deserialize(changed.Serialize(), THelpIndex::StampOf(reference.Folder.Path())));
    // Unreadable content must lead to a new reading, not to an empty index or an exception:
    // "strutils" is still found.
    WriteFile(cacheFile, "garbage");
    EXPECT_EQ(PagesOf(THelpIndex::Cached(reference.Folder.Path(), cacheFile), "strutils").size(), 1u);
}

TEST(HelpIndex, ReadsTheInstalledReference) {
    // An empty string means that no reference is installed, and the test is then skipped, not
    // failed.
    const std::string folder = InstalledHelpFolder();
    if (folder.empty())
        GTEST_SKIP() << "fpc's reference (fp-docs) is not installed";
    const THelpIndex index = THelpIndex::Read(folder);
    EXPECT_EQ(PagesOf(index, "IntToStr"), std::vector<std::string>{"rtl/sysutils/inttostr.html"});
    EXPECT_EQ(PagesOf(index, "TStringList.Add"), std::vector<std::string>{"rtl/classes/tstringlist.add.html"});
    // How many units have this identifier is left to the installed reference; what matters is that
    // more than one is kept.
    EXPECT_GT(index.Find("AddDisk").size(), 1u);
    EXPECT_TRUE(FileExists(index.PathOf({})));
    EXPECT_EQ(PagesOf(index, "compilermessages").size(), 1u);
    // These anchors are the section numbers of the installed guides and are compared exactly.
    EXPECT_EQ(PagesOf(index, "$mode"), std::vector<std::string>{"prog/prog.html#sec112"});
    EXPECT_EQ(PagesOf(index, "begin"), std::vector<std::string>{"ref/ref.html#sec188"});
    EXPECT_EQ(PagesOf(index, "repeat"), std::vector<std::string>{"ref/ref.html#sec193"});
    EXPECT_EQ(PagesOf(index, "uses"), std::vector<std::string>{"ref/ref.html#sec258"});
    EXPECT_EQ(PagesOf(index, "var"), std::vector<std::string>{"ref/ref.html#sec70"});
}

}  // namespace
