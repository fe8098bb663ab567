#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Text.h"
#include "plugin-api/Personalities.h"
#include "quenmar/SiteWiz.h"

namespace quenmar {
namespace {

using namespace testing;

int FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
    close(sock);
    return ntohs(address.sin_port);
}

std::string Get(int port, std::string_view path) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return {};
    }
    const std::string request = "GET " + std::string(path) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    (void)!write(sock, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(sock, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(sock);
    return answer;
}

/// Writes what the IDE would save of a new web application with one application page module.
void WriteApplication(const std::string& folder, std::string_view title) {
    const TWebModuleOptions options{.Personality = sSarvikPersonality, .Names = {"Unit1", "Home", "Unit1.pas"}};
    const TWebPageOptions page{.Producer = {.ComponentClass = "TPageProducer"},
                               .PageTitle = std::string(title),
                               .TemplateText = "<html><title><#PageTitle></title><h1><#PageName></h1>"
                                               "<#Unknown a=1></html>",
                               .TemplateFileExt = "html"};
    auto module = New<TWebAppPageModuleCreator>(options, page);
    WriteFile(JoinPath(folder, "Unit1.pas"), module->NewImplSource("Unit1", "Home", "WebAppPageModule")->GetSource());
    WriteFile(JoinPath(folder, "Unit1.sfm"), module->NewFormFile("Home", "WebAppPageModule")->GetSource());
    WriteFile(JoinPath(folder, "Unit1.html"), module->NewAdditionalFileSource(0, "", "", "")->GetSource());
    // Adding the module to the project puts its unit in the program's uses clause.
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(JoinPath(folder, "Site.dpr"), ReplaceStr(program, "PagewellApp;", "PagewellApp, Unit1;"));
}

TEST(WebApplication, BuildsAndServesItsPageWithTheTagsReplaced) {
    InitSiteSources();
    TTempDirectory folder;
    WriteApplication(folder.Path(), "Tom's 100% %s page");
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    ForceDirectories(folder / "units");
    const auto build = RunProcess({.Arguments = {"fpc", "-Sd", "-Cg", "-v0we", "-l-", "-Fu" + JoinPath(libraries,
                                                 "pagewell"), "-FC" + JoinPath(InstallDirectory(), "bin/sfmres"),
                                                 "-Facthreads,cwstring", "-FU" + (folder / "units"), "Site.dpr"},
                                   .Directory = folder.Path()});
    DoneSiteSources();
    ASSERT_EQ(build.ExitCode, 0) << build.Output << ReadFile(folder / "Unit1.pas");

    const int port = FreePort();
    TChildProcess server({.Arguments = {folder / "Site", "--port=" + std::to_string(port)}});
    std::string output;
    while (output.find("Listening on") == std::string::npos) {
        const auto more = server.Read(std::chrono::seconds(20));
        ASSERT_TRUE(more && !more->empty()) << "The application ended or stayed silent: " << output;
        output += *more;
    }
    const std::string page = Get(port, "/");
    EXPECT_THAT(page, StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(page, EndsWith("<html><title>Tom&#39;s 100% %s page</title><h1>Home</h1></html>\n"));
    EXPECT_THAT(Get(port, "/Elsewhere"), StartsWith("HTTP/1.1 404"));
    server.Kill();
}

// A data-set producer answers its fields' tags with the current record's text, escaped, and forgets a data set that
// goes.
TEST(WebApplication, ADataSetProducerAnswersTheTagsOfItsFieldsEscaped) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, AdaptProd;
var
  Data: TBufDataset;
  Producer: TDataSetPageProducer;
begin
  Data := TBufDataset.Create(nil);
  Data.FieldDefs.Add('Name', ftString, 40);
  Data.CreateDataset;
  Data.Open;
  Producer := TDataSetPageProducer.Create(nil);
  Producer.HTMLDoc.Text := '<p><#Name> [<#Other>]</p>';
  Producer.DataSet := Data;
  Write(Producer.Content, '|');
  Data.Append;
  Data.FieldByName('Name').AsString := 'Tom''s <b>100%</b>';
  Data.Post;
  Write(Producer.Content, '|');
  Data.Free;
  Write(Producer.Content);
  Producer.Free;
end.
)");
    ForceDirectories(folder / "units");
    const auto build = RunProcess({.Arguments = {"fpc", "-Sd", "-v0e", "-l-",
                                                 "-Fu" + JoinPath(InstallDirectory(), "lib/pagewell"),
                                                 "-FU" + (folder / "units"), "Probe.dpr"},
                                   .Directory = folder.Path()});
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    const auto run = RunProcess({.Arguments = {folder / "Probe"}, .Directory = folder.Path()});
    EXPECT_EQ(run.Output, "<p> []</p>\n|<p>Tom&#39;s &lt;b&gt;100%&lt;/b&gt; []</p>\n|<p> []</p>\n");
}

}  // namespace
}  // namespace quenmar
