/*
 * Checks how the help pages' addresses are read and their content is prepared: naming and sorting
 * a request, decoding a file link, finding a template file, and building the page that is served.
 * Most tests run a table of inputs and expected values, and the tests share no state, so a new
 * case is usually one more row.
 */
#include <gmock/gmock.h>

#include "tavrin/insight/help-insight/HelpInsightPages.h"

namespace tavrin {
namespace {

TEST(HelpInsightUrls, NameAndKindOfEachRequest) {
    const struct { std::string_view url, name; THelpInsightRequest kind; } cases[] = {
        {"helpinsight:/default.html", "default.html", THelpInsightRequest::Page},
        {"helpinsight:/filelink:%2Fsrc%2FA.pas?3,4", "filelink:%2Fsrc%2FA.pas?3,4", THelpInsightRequest::FileLink},
        {"helpinsight:/typelink:TStrings", "typelink:TStrings", THelpInsightRequest::TypeLink},
        {"helpinsight:/img/icon.png", "img/icon.png", THelpInsightRequest::TemplateFile},
        {"default.html", "default.html", THelpInsightRequest::Page},
        // Only the whole name is the page.
        {"helpinsight:/Default.html", "Default.html", THelpInsightRequest::TemplateFile},
    };
    for (const auto& [url, name, kind] : cases) {
        // The name is what follows "helpinsight:/"; an address without that prefix is already the
        // name.
        EXPECT_EQ(HelpInsightRequestName(url), name) << url;
        EXPECT_EQ(ClassifyHelpInsightRequest(HelpInsightRequestName(url)), kind) << url;
    }
    EXPECT_EQ(TypeLinkName("typelink:TStrings"), "TStrings");
}

TEST(HelpInsightUrls, FileLinksAreDecodedOnce) {
    const struct { std::string_view name; std::optional<TFileLink> link; } cases[] = {
        {"filelink:%2Fsrc%2FMy%20Unit.pas?12,5", TFileLink{"/src/My Unit.pas", 12, 5}},
        {"filelink:/src/My+Unit.pas?1,1", TFileLink{"/src/My Unit.pas", 1, 1}},
        // An encoded "+" names a file with a "+" in it, not another file.
        {"filelink:/src/C%2B%2B.pas?2,3", TFileLink{"/src/C++.pas", 2, 3}},
        {"filelink:/src/%C3%A9t%C3%A9.pas?1,2", TFileLink{"/src/été.pas", 1, 2}},
        {"filelink:/src/A.pas?x,", TFileLink{"/src/A.pas", 0, 0}},
        {"filelink:/src/A.pas", TFileLink{"/src/A.pas", 0, 0}},
        {"filelink:/src/A%2.pas?1,1", std::nullopt},
        {"filelink:/src/A%zz.pas?1,1", std::nullopt},
        {"filelink:/src/A%2", std::nullopt},
        {"filelink:?1,1", std::nullopt},
        {"typelink:TFoo", std::nullopt},
    };
    // A "+" means a space and %2B a "+", so a second decoding would turn C++ into a C with two
    // spaces. Numbers that are missing or unreadable become 0, but a broken escape or a missing
    // path gives no link at all.
    for (const auto& [name, link] : cases)
        EXPECT_EQ(ParseFileLink(name), link) << name;
}

TEST(HelpInsightUrls, ReferencesStayInTheTemplateFolder) {
    const struct { std::string_view name; std::optional<std::string> path; } cases[] = {
        {"style.css", "/opt/orvo/share/ObjRepos/style.css"},
        {"img/icon.png", "/opt/orvo/share/ObjRepos/img/icon.png"},
        {"img/../style.css", "/opt/orvo/share/ObjRepos/style.css"},
        {"../secret.txt", std::nullopt},
        {"img/../../../etc/passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"..\\secret.txt", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
    };
    // What counts is where the path ends up: img/../style.css is still inside the folder, while
    // ../secret.txt is not. A backslash separates folders too, and the folder itself is no file.
    for (const auto& [name, path] : cases)
        EXPECT_EQ(ResolveTemplateFile("/opt/orvo/share/ObjRepos/", name), path) << name;
}

TEST(HelpInsightUrls, TheMissingFilePageEscapesTheName) {
    // The name is put into the page as text, so its markup characters have to become entities.
    EXPECT_EQ(UnableToLocatePage("a/<script>x&\"y\".png"),
              "<html><title>Error</title><body><h3>Unable to locate \"a/&lt;script&gt;x&amp;&quot;y&quot;.png\"</h3>"
              "</body></html>");
    // The extension is compared without regard to case, and a name without one counts as a page.
    EXPECT_EQ(TemplateFileMimeType("img/Icon.PNG"), "image/png");
    EXPECT_EQ(TemplateFileMimeType("page"), "text/html");
}

TEST(HelpInsightUrls, PagesDeclaredUtf16AreServedAsUtf8) {
    const struct { std::string_view html, page; } cases[] = {
        {"<html>\n  <META http-equiv=\"Content-Type\" content=\"text/html; CHARSET=UTF-16\">\n<body>x</body>",
         "<html>\n  <META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<body>x</body>\n"},
        {"<html>\n<body>\n<meta charset=utf-16>", "<html>\n<body>\n<meta charset=utf-16>\n"},
        {"", ""},
    };
    // The first row's charset is replaced, while the short form on the third line of the second
    // row stays. Both get a line end after their last line.
    for (const auto& [html, page] : cases)
        EXPECT_EQ(PrepareHelpInsightHtml(html), page) << html;
}

}  // namespace
}  // namespace tavrin
