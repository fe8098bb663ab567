#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Text.h"
#include "plugin-api/Personalities.h"
#include "quenmar/SiteWiz.h"
#include "tests/support/Loopback.h"
#include "tests/support/PascalFormStreams.h"

namespace quenmar {
namespace {

using namespace testing;

/// A client of the server on the port, or -1.
int Connected(int port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

/// Whether the server has neither answered the client nor closed its connection.
bool StillHeld(int sock) {
    pollfd waiting{.fd = sock, .events = POLLIN};
    return poll(&waiting, 1, 0) == 0;
}

/// The server's whole answer to the request.
std::string Send(int port, const std::string& request) {
    const int sock = Connected(port);
    if (sock < 0)
        return {};
    (void)!write(sock, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(sock, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(sock);
    return answer;
}

std::string Get(int port, std::string_view path, std::string_view cookie = {}) {
    std::string head = "GET " + std::string(path) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty())
        head += "Cookie: theme=dark; " + std::string(cookie) + "\r\n";
    return Send(port, head + "\r\n");
}

std::string Post(int port, std::string_view path, std::string_view cookie, std::string_view body) {
    return Send(port, "POST " + std::string(path) + " HTTP/1.0\r\nHost: 127.0.0.1\r\nCookie: " + std::string(cookie) +
                          "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + std::string(body));
}

/// Starts the program in its folder and waits until it listens; empty when it did not.
std::unique_ptr<TChildProcess> StartSite(const std::string& folder, int port, std::string& output) {
    auto server = std::make_unique<TChildProcess>(TProcessOptions{
        .Arguments = {JoinPath(folder, "Site"), "--port=" + std::to_string(port)}, .Directory = folder});
    while (output.find("Listening on") == std::string::npos) {
        const auto more = server->Read(std::chrono::seconds(20));
        if (!more || more->empty())
            return nullptr;
        output += *more;
    }
    return server;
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

/// Builds the program in the folder as the IDE does; the result carries fpc's messages.
TProcessResult BuildSite(const std::string& folder) {
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    ForceDirectories(JoinPath(folder, "units"));
    return RunProcess({.Arguments = {"fpc", "-Sd", "-Cg", "-v0we", "-l-", "-Fu" + JoinPath(libraries, "pagewell"),
                                     "-Fu" + JoinPath(libraries, "datavell"), "-k-rpath=" + libraries,
                                     "-FC" + JoinPath(InstallDirectory(), "bin/sfmres"), "-Facthreads,cwstring",
                                     "-FU" + JoinPath(folder, "units"), "Site.dpr"},
                       .Directory = folder});
}

/// Compiles the program Probe.dpr of the folder against the Pagewell units and runs it: what it wrote.
std::string RunProbe(const TTempDirectory& folder) {
    ForceDirectories(folder / "units");
    const auto build = RunProcess({.Arguments = {"fpc", "-Sd", "-v0e", "-l-",
                                                 "-Fu" + JoinPath(InstallDirectory(), "lib/pagewell"),
                                                 "-FU" + (folder / "units"), "Probe.dpr"},
                                   .Directory = folder.Path()});
    if (build.ExitCode != 0)
        throw Exception("The probe does not compile:\n" + build.Output);
    return RunProcess({.Arguments = {folder / "Probe"}, .Directory = folder.Path()}).Output;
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

    // Clients that hold their connections, one silent, one in the middle of a large head, keep no other waiting.
    const int silent = Connected(port);
    const int midway = Connected(port);
    const std::string head = "GET / HTTP/1.1\r\nX-Big: " + std::string(40000, 'h');
    EXPECT_EQ(write(midway, head.data(), head.size()), ssize_t(head.size()));
    EXPECT_THAT(Get(port, "/"), StartsWith("HTTP/1.1 200"));
    EXPECT_TRUE(StillHeld(silent) && StillHeld(midway)) << "the page was served once the server gave up on them";
    close(silent);
    close(midway);
    server.Kill();
}

/// What the user adds to an adapter page module: a query over a SQLite file, a data-set adapter with two fields and
/// a row action, and on the page a form with a field group and a grid whose rows have a button.
constexpr char AdapterObjects[] = R"(  object Connection: TSQLConnection
    DriverName = 'Sqlite'
    Params.Strings = (
      'DriverName=Sqlite'
      'Database=goods.db')
  end
  object Goods: TSQLQuery
    SQLConnection = Connection
    SQL.Strings = (
      'select name, note from goods order by name')
  end
  object Adapter: TDataSetAdapter
    DataSet = Goods
    object AdaptName: TDataSetAdapterField
      DataSetField = 'name'
    end
    object AdaptNote: TDataSetAdapterField
      DataSetField = 'note'
      DisplayLabel = 'Remarks'
    end
    object ActionNext: TDataSetAdapterNextRowAction
      ActionName = 'NextRow'
    end
  end
)";

constexpr char PageItems[] = R"(    object Form: TAdapterForm
      object Fields: TAdapterFieldGroup
        Adapter = Adapter
      end
      object Grid: TAdapterGrid
        Adapter = Adapter
        object ColName: TAdapterDisplayColumn
          FieldName = 'name'
        end
        object Commands: TAdapterCommandColumn
          object Next: TAdapterActionButton
            ActionName = 'NextRow'
            Caption = 'Next'
          end
        end
      end
    end
)";

TEST(WebApplication, AnAdapterPageServesItsFormAndGridAndRunsTheActionThatALinkNames) {
    InitSiteSources();
    TTempDirectory folder;
    const TWebModuleOptions options{.Personality = sSarvikPersonality, .Names = {"Unit1", "Home", "Unit1.pas"}};
    const TWebPageOptions page{.Producer = {.ComponentClass = "TAdapterPageProducer"},
                               .PageTitle = "Goods",
                               .TemplateText = "<html><body><h1><#PageTitle></h1></body></html>",
                               .TemplateFileExt = "html"};
    auto module = New<TWebAppPageModuleCreator>(options, page);
    // Dropping the components puts their units in the module's uses clause.
    WriteFile(folder / "Unit1.pas", ReplaceStr(module->NewImplSource("Unit1", "Home", "WebAppPageModule")->GetSource(),
                                               "SysUtils,", "SysUtils, SqlData, DBAdapt, WebComps,"));
    std::string form = module->NewFormFile("Home", "WebAppPageModule")->GetSource();
    const auto producer = form.find("  object AdapterPageProducer: TAdapterPageProducer\r\n");
    ASSERT_NE(producer, std::string::npos) << form;
    form.insert(form.find("  end\r\n", producer), PageItems);
    form.insert(form.rfind("end"), AdapterObjects);
    WriteFile(folder / "Unit1.sfm", form);
    WriteFile(folder / "Unit1.html", module->NewAdditionalFileSource(0, "", "", "")->GetSource());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(folder / "Site.dpr", ReplaceStr(program, "PagewellApp;", "PagewellApp, SqliteDriver, Unit1;"));
    DoneSiteSources();
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output << form;
    const auto database = RunProcess({.Arguments = {"sqlite3", "goods.db",
                                                    "create table goods (name text, note text);"
                                                    "insert into goods values ('Axe', 'sharp'), ('Box', '<empty>');"},
                                      .Directory = folder.Path()});
    ASSERT_EQ(database.ExitCode, 0) << database.Output;

    const int port = FreePort();
    TChildProcess server({.Arguments = {folder / "Site", "--port=" + std::to_string(port)}, .Directory = folder.Path()});
    std::string output;
    while (output.find("Listening on") == std::string::npos) {
        const auto more = server.Read(std::chrono::seconds(20));
        ASSERT_TRUE(more && !more->empty()) << "The application ended or stayed silent: " << output;
        output += *more;
    }
    const std::string grid = "<table>\n<tr><th>name</th><th></th></tr>\n"
                             "<tr><td>Axe</td><td><a href=\"?__action=Adapter.NextRow&amp;Row=1\">Next</a>\n</td></tr>\n"
                             "<tr><td>Box</td><td><a href=\"?__action=Adapter.NextRow&amp;Row=2\">Next</a>\n</td></tr>\n"
                             "</table>\n";
    const std::string first = Get(port, "/");
    EXPECT_THAT(first, StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(first, HasSubstr("<h1>Goods</h1><form method=\"post\">\n<table>\n"
                                 "<tr><th>name</th><td>Axe</td></tr>\n<tr><th>Remarks</th><td>sharp</td></tr>\n"
                                 "</table>\n" + grid + "</form>\n</body></html>"));
    // The button of the first row moves to the row after it: the field group shows the second record.
    EXPECT_THAT(Get(port, "/?__action=Adapter.NextRow&Row=1"),
                HasSubstr("<tr><th>name</th><td>Box</td></tr>\n<tr><th>Remarks</th><td>&lt;empty&gt;</td></tr>\n"));
    EXPECT_THAT(Get(port, "/?__action=Nobody.NextRow"), StartsWith("HTTP/1.1 500"));
    server.Kill();
}

// The server-side scripts of a page run on each request, in an engine of their own, and see the adapters as the
// request does: a row action that moves the data set moves what the script shows. A script that fails or never ends
// is answered with its message, and the application serves on.
TEST(WebApplication, APagesScriptRunsOnEachRequestWithTheAdaptersAndItsLimits) {
    InitSiteSources();
    TTempDirectory folder;
    const TWebModuleOptions options{.Personality = sSarvikPersonality, .Names = {"Unit1", "Home", "Unit1.pas"}};
    const TWebPageOptions page{.Producer = {.ComponentClass = "TAdapterPageProducer"},
                               .PageTitle = "Goods",
                               .TemplateText = "<html><body></body></html>",
                               .TemplateFileExt = "html"};
    auto module = New<TWebAppPageModuleCreator>(options, page);
    WriteFile(folder / "Unit1.pas", ReplaceStr(module->NewImplSource("Unit1", "Home", "WebAppPageModule")->GetSource(),
                                               "SysUtils,", "SysUtils, SqlData, DBAdapt, WebComps,"));
    std::string form = module->NewFormFile("Home", "WebAppPageModule")->GetSource();
    form.insert(form.rfind("end"), AdapterObjects);
    WriteFile(folder / "Unit1.sfm", form);
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    // The program shortens the time a script may take, as a program may.
    WriteFile(
        folder / "Site.dpr",
        ReplaceStr(ReplaceStr(program, "PagewellApp;", "PagewellApp, SqliteDriver, WebScriptAS, Unit1;"),
                   "Application.Initialize;", "Application.Initialize;\r\n  ActiveScriptEngine.ScriptTimeout := 1;"));
    DoneSiteSources();
    ASSERT_THAT(ReadFile(folder / "Site.dpr"), HasSubstr("ScriptTimeout := 1;"));
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output << form;
    const auto database = RunProcess({.Arguments = {"sqlite3", "goods.db",
                                                    "create table goods (name text, note text);"
                                                    "insert into goods values ('Axe', 'sharp'), ('Box', '<empty>');"},
                                      .Directory = folder.Path()});
    ASSERT_EQ(database.ExitCode, 0) << database.Output;
    WriteFile(folder / "Unit1.html",
              "<html><body><h1><%= '<#PageTitle>' %></h1>\n"
              "<% var seen = typeof seen == 'undefined' ? 1 : seen + 1; %>"
              "<p><%= Adapter.Fields[0].Value %>, <%= Adapter.note.DisplayText %>: <%= Adapter.note.Value %>"
              " (<%= Adapter.Fields.length %> fields, <%= Adapter.Actions[0].ActionName %>) seen <%= seen %></p>"
              "</body></html>");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const std::string first = Get(port, "/");
    EXPECT_THAT(first, StartsWith("HTTP/1.1 200"));
    // The tag that the script writes is answered as the template's own are.
    EXPECT_THAT(first, HasSubstr("<h1>Goods</h1>\n<p>Axe, Remarks: sharp (2 fields, NextRow) seen 1</p>"));
    EXPECT_THAT(Get(port, "/?__action=Adapter.NextRow&Row=1"),
                HasSubstr("<p>Box, Remarks: <empty> (2 fields, NextRow) seen 1</p>"));

    // A field named "name" is reached through Fields only, as the adapter's Name is its own.
    WriteFile(folder / "Unit1.html", "<html><body>\n<p><% Adapter.name.Value %></p></body></html>");
    const std::string failed = Get(port, "/");
    EXPECT_THAT(failed, StartsWith("HTTP/1.1 500"));
    EXPECT_THAT(failed, HasSubstr("TypeError: Cannot read property &#39;Value&#39; of undefined (line 2)"));
    WriteFile(folder / "Unit1.html", "<html><body><% while (true) {} %></body></html>");
    const std::string endless = Get(port, "/");
    EXPECT_THAT(endless, StartsWith("HTTP/1.1 500"));
    EXPECT_THAT(endless, HasSubstr("Script execution timed out after 1 seconds"));
    WriteFile(folder / "Unit1.html",
              "<html><body><% var held = []; for (;;) held.push(String(held.length)"
              ".repeat(1 << 20)); %></body></html>");
    EXPECT_THAT(Get(port, "/"), HasSubstr("The script was stopped: it took more than 256 MB of memory"));
    WriteFile(folder / "Unit1.html", "<html><body><%= 6 * 7 %></body></html>");
    EXPECT_THAT(Get(port, "/"), HasSubstr("<html><body>42"));
    server->Kill();
}

/// The processor time that the process has spent in its own code, in clock ticks.
long UserTicks(int process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // After the command's ")" come its state and ten more fields, then the user time.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 12; ++i)
        fields >> field;
    return std::atol(field.c_str());
}

// While one request's script loops until its time-out, the others are answered at once: pages with scripts and
// without, another request of the same page among them, since a page module is a request's own while it answers.
TEST(WebApplication, APageScriptThatRunsToItsTimeOutHoldsNoOtherRequest) {
    InitSiteSources();
    TTempDirectory folder;
    WriteApplication(folder.Path(), "Shop");
    const TWebModuleOptions slow{.Personality = sSarvikPersonality, .Names = {"Unit2", "Slow", "Unit2.pas"}};
    auto second = New<TWebPageModuleCreator>(slow, TWebPageOptions{.Producer = {.ComponentClass = "TPageProducer"},
                                                                   .TemplateText = "<p></p>",
                                                                   .TemplateFileExt = "html"});
    WriteFile(folder / "Unit2.pas", second->NewImplSource("Unit2", "Slow", "WebPageModule")->GetSource());
    WriteFile(folder / "Unit2.sfm", second->NewFormFile("Slow", "WebPageModule")->GetSource());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(folder / "Site.dpr",
              ReplaceStr(ReplaceStr(program, "PagewellApp;", "PagewellApp, WebScriptAS, Unit1, Unit2;"),
                         "Application.Initialize;", "Application.Initialize;\r\n  ActiveScriptEngine.ScriptTimeout := 3;"));
    DoneSiteSources();
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    WriteFile(folder / "Unit1.html", "<html><h1><#PageName></h1></html>");
    WriteFile(folder / "Unit2.html", "<p><% while (true) {} %></p>");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const int looping = Connected(port);
    ASSERT_GE(looping, 0);
    const long before = UserTicks(server->Id());
    const std::string request = "GET /Slow HTTP/1.0\r\n\r\n";
    ASSERT_EQ(write(looping, request.data(), request.size()), ssize_t(request.size()));
    // The script runs once the server spends a fifth of a second of its own processor time on it.
    const auto begun = std::chrono::steady_clock::now();
    while (UserTicks(server->Id()) < before + sysconf(_SC_CLK_TCK) / 5 &&
           std::chrono::steady_clock::now() - begun < std::chrono::seconds(2))
        std::this_thread::yield();
    ASSERT_TRUE(StillHeld(looping));

    // The template is read on each request: the looping one has its own already.
    WriteFile(folder / "Unit2.html", "<p>quick <%= 6 * 7 %></p>");
    const struct {
        std::string_view path, expected;
    } others[] = {{"/", "<h1>Home</h1>"}, {"/Slow", "<p>quick 42</p>"}, {"/Home", "<h1>Home</h1>"},
                  {"/Slow", "<p>quick 42</p>"}, {"/Nowhere", "There is no page"}};
    for (const auto& [path, expected] : others) {
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = Get(port, path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100)) << path;
        EXPECT_THAT(answer, HasSubstr(expected)) << path;
    }
    EXPECT_TRUE(StillHeld(looping)) << "the looping script ended before the others were answered";
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(looping, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(looping);
    EXPECT_THAT(answer, AllOf(StartsWith("HTTP/1.1 500"), HasSubstr("Script execution timed out after 3 seconds")));
    server->Kill();
}

// The application module is every request's: while a script of its own page runs, a request that would move its
// data set waits, so that the page shows after its script the row that the script saw.
TEST(WebApplication, AScriptOfTheApplicationModulesPageHoldsTheModuleUntilItEnds) {
    InitSiteSources();
    TTempDirectory folder;
    const TWebModuleOptions options{.Personality = sSarvikPersonality, .Names = {"Unit1", "Home", "Unit1.pas"}};
    const TWebPageOptions page{.Producer = {.ComponentClass = "TAdapterPageProducer"},
                               .TemplateText = "<html><body></body></html>",
                               .TemplateFileExt = "html"};
    auto module = New<TWebAppPageModuleCreator>(options, page);
    WriteFile(folder / "Unit1.pas", ReplaceStr(module->NewImplSource("Unit1", "Home", "WebAppPageModule")->GetSource(),
                                               "SysUtils,", "SysUtils, SqlData, DBAdapt, WebComps,"));
    std::string form = module->NewFormFile("Home", "WebAppPageModule")->GetSource();
    const auto producer = form.find("  object AdapterPageProducer: TAdapterPageProducer\r\n");
    ASSERT_NE(producer, std::string::npos) << form;
    form.insert(form.find("  end\r\n", producer), PageItems);
    form.insert(form.rfind("end"), AdapterObjects);
    WriteFile(folder / "Unit1.sfm", form);
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(folder / "Site.dpr", ReplaceStr(program, "PagewellApp;", "PagewellApp, SqliteDriver, Unit1;"));
    DoneSiteSources();
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    const auto database = RunProcess({.Arguments = {"sqlite3", "goods.db",
                                                    "create table goods (name text, note text);"
                                                    "insert into goods values ('Axe', 'sharp'), ('Box', '<empty>');"},
                                      .Directory = folder.Path()});
    ASSERT_EQ(database.ExitCode, 0) << database.Output;
    // The script takes a while, and writes the row that it sees.
    WriteFile(folder / "Unit1.html",
              "<html><body><p>script saw <%= Adapter.Fields[0].Value %>"
              "<% var t = Date.now(); while (Date.now() - t < 1500) {} %></p></body></html>");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const int slow = Connected(port);
    ASSERT_GE(slow, 0);
    const long before = UserTicks(server->Id());
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(write(slow, request.data(), request.size()), ssize_t(request.size()));
    // The script runs once the server spends a fifth of a second of its own processor time on it.
    const auto begun = std::chrono::steady_clock::now();
    while (UserTicks(server->Id()) < before + sysconf(_SC_CLK_TCK) / 5 &&
           std::chrono::steady_clock::now() - begun < std::chrono::seconds(2))
        std::this_thread::yield();
    ASSERT_TRUE(StillHeld(slow));

    const std::string moved = Get(port, "/?__action=Adapter.NextRow&Row=1");
    EXPECT_FALSE(StillHeld(slow)) << "the request that moves the row was answered while the script ran";
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(slow, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(slow);
    EXPECT_THAT(answer, HasSubstr("<p>script saw Axe</p>"));
    EXPECT_THAT(answer, HasSubstr("<tr><th>name</th><td>Axe</td></tr>"));
    EXPECT_THAT(moved, HasSubstr("<p>script saw Box</p>"));
    EXPECT_THAT(moved, HasSubstr("<tr><th>name</th><td>Box</td></tr>"));
    server->Kill();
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
    EXPECT_EQ(RunProbe(folder), "<p> []</p>\n|<p>Tom&#39;s &lt;b&gt;100%&lt;/b&gt; []</p>\n|<p> []</p>\n");
}

// What goes wrong on an adapter page is said on it, and nothing is lost: a row that is not there reaches the error
// list, a master chain that comes back to an adapter is refused, a values list reads its two fields.
TEST(WebApplication, AdapterComponentsReportWhatWentWrongAndKeepTheirData) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, WebAdapt, DBAdapt, WebComps;
var
  Data: TBufDataset;
  Adapter, Other: TDataSetAdapter;
  Action: TDataSetAdapterDeleteRowAction;
  Errors: TAdapterErrorList;
  Values: TDataSetValuesList;
  List: TStringList;
  Params: TStringList;
begin
  Data := TBufDataset.Create(nil);
  Data.FieldDefs.Add('Code', ftString, 10);
  Data.FieldDefs.Add('Title', ftString, 40);
  Data.CreateDataset;
  Data.Open;
  Data.AppendRecord(['a', 'Axe']);
  Data.AppendRecord(['b', 'Box & bag']);
  Adapter := TDataSetAdapter.Create(nil);
  Adapter.Name := 'Goods';
  Adapter.DataSet := Data;
  Action := TDataSetAdapterDeleteRowAction.Create(nil);
  Action.ParentAdapter := Adapter;
  Params := TStringList.Create;
  Params.Values['Row'] := '7';
  try
    Action.Execute(Params);
  except
    on E: Exception do
      Adapter.Errors.Add(E.Message);
  end;
  Errors := TAdapterErrorList.Create(nil);
  Errors.Adapter := Adapter;
  Write(Errors.Content, Data.RecordCount, '|');
  Params.Values['Row'] := '1';
  Action.Execute(Params);
  Data.First;
  Write(Data.RecordCount, ' ', Data.FieldByName('Code').AsString, '|');
  Other := TDataSetAdapter.Create(nil);
  Other.MasterAdapter := Adapter;
  try
    Adapter.MasterAdapter := Other;
  except
    on E: Exception do
      Write(E.Message, '|');
  end;
  Values := TDataSetValuesList.Create(nil);
  Values.DataSet := Data;
  Values.NameField := 'Title';
  Values.ValueField := 'Code';
  List := TStringList.Create;
  Values.GetValues(List);
  Write(List.CommaText, '|', Values.DataSetFieldNames);
  Data.Free;
  Write('|', Adapter.DataSet = nil, ' ', Adapter.AvailableFields = '');
end.
)");
    EXPECT_EQ(RunProbe(folder), "<ul>\n<li>Goods has no row 7</li>\n</ul>\n2|1 b|Goods cannot be its own master|"
                                "\"Box & bag=b\"|Code\nTitle\n|TRUE TRUE");
}

// What a designer shows for a web component or an adapter's item without a name: the field or action it stands for,
// through the display-name interface and the question the designer asks the component.
TEST(WebApplication, ComponentsWithoutANameGiveTheDesignerTheFieldOrActionTheyShow) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, SiteComp, WebAdapt, WebComps;
type
  TQuery = function(const Request: string): string of object;
procedure Show(Component: TComponent);
var
  Named: IWebGetDisplayName;
  Method: TMethod;
begin
  Method.Code := Component.MethodAddress('DesignQuery');
  Method.Data := Component;
  if Supports(Component, IWebGetDisplayName, Named) and (Method.Code <> nil) then
    Write(Component.ClassName, '=', Named.GetDisplayName, '/', TQuery(Method)('DisplayName'), ' ')
  else
    Write(Component.ClassName, ' says nothing ');
end;
var
  Column: TAdapterDisplayColumn;
  Button: TAdapterActionButton;
  Field: TAdapterField;
  Adapter: TAdapter;
begin
  Write(GUIDToString(IWebGetDisplayName), ' ');
  Column := TAdapterDisplayColumn.Create(nil);
  Column.FieldName := 'Price';
  Show(Column);
  Button := TAdapterActionButton.Create(nil);
  Button.ActionName := 'Next';
  Show(Button);
  Field := TAdapterField.Create(nil);
  Field.FieldName := 'Title';
  Show(Field);
  Show(TAdapterErrorList.Create(nil));
  Adapter := TAdapter.Create(nil);
  Show(Adapter);
  Show(Adapter.Data);
  Show(Adapter.Actions);
  Write(csSubComponent in Adapter.Data.ComponentStyle);
end.
)");
    EXPECT_EQ(RunProbe(folder), "{CB84BC91-4C65-11D4-A48B-00C04F6BB853} TAdapterDisplayColumn=Price/Price "
                                "TAdapterActionButton=Next/Next TAdapterField=Title/Title TAdapterErrorList=/ "
                                "TAdapter says nothing TAdapterDefaultFields=Data/Data "
                                "TAdapterDefaultActions=Actions/Actions TRUE");
}

/// A login page and a page that needs a login, in an application that keeps sessions and has two users.
constexpr char LoginObjects[] = R"(  object LoginForm: TLoginFormAdapter
    object UserName: TAdapterUserNameField
      DisplayLabel = 'UserName'
    end
    object Password: TAdapterPasswordField
      DisplayLabel = 'Password'
    end
    object NextPage: TAdapterNextPageField
      DisplayLabel = 'NextPage'
      DefaultValue = 'Stock'
    end
    object ActionLogin: TLoginFormAdapterLoginAction
      ActionName = 'Login'
      DisplayLabel = 'Log in'
    end
  end
)";

constexpr char LoginItems[] = R"(    object Errors: TAdapterErrorList
      Adapter = LoginForm
    end
    object Form: TAdapterForm
      object Fields: TAdapterFieldGroup
        Adapter = LoginForm
      end
      object Commands: TAdapterCommandGroup
        DisplayComponent = Fields
      end
    end
)";

constexpr char Users[] = R"(    UserItems = <
      item
        UserName = 'ann'
        Password = 'first secret'
      end
      item
        UserName = 'bob'
        Password = 'second secret'
      end>
)";

/// The value of the session cookie that the answer sets, or empty.
std::string SessionCookie(const std::string& answer) {
    const auto at = answer.find("\r\nSet-Cookie: SessionID=");
    if (at == std::string::npos)
        return {};
    const auto start = at + 2 + std::string_view("Set-Cookie: ").size();
    return answer.substr(start, answer.find(';', start) - start);
}

TEST(WebApplication, ALoginPageLetsInAUserOfTheListAndOnlyTheirSessionReachesThePageThatNeedsALogin) {
    InitSiteSources();
    TTempDirectory folder;
    TWebAppServiceClasses services = DefaultServiceClasses();
    services[1] = "TEndUserSessionAdapter";
    services[3] = services[4] = services[5] = "";
    const TWebModuleOptions options{.Personality = sSarvikPersonality, .Names = {"Unit1", "Home", "Unit1.pas"}};
    const TWebPageOptions page{.Producer = {.ComponentClass = "TAdapterPageProducer"},
                               .PageTitle = "Log in",
                               .TemplateText = "<html><body><h1><#PageTitle></h1></body></html>",
                               .TemplateFileExt = "html"};
    auto module = New<TWebAppPageModuleCreator>(options, page, services);
    WriteFile(folder / "Unit1.pas", ReplaceStr(module->NewImplSource("Unit1", "Home", "WebAppPageModule")->GetSource(),
                                               "SysUtils,", "SysUtils, WebComps,"));
    std::string form = module->NewFormFile("Home", "WebAppPageModule")->GetSource();
    const auto producer = form.find("  object AdapterPageProducer: TAdapterPageProducer\r\n");
    const auto users = form.find("  object WebUserList: TWebUserList\r\n");
    ASSERT_TRUE(producer != std::string::npos && users != std::string::npos) << form;
    form.insert(form.find("  end\r\n", users), Users);
    form.insert(form.find("  end\r\n", producer), LoginItems);
    form.insert(form.rfind("end"), LoginObjects);
    WriteFile(folder / "Unit1.sfm", form);
    WriteFile(folder / "Unit1.html", module->NewAdditionalFileSource(0, "", "", "")->GetSource());

    const TWebModuleOptions secret{.Personality = sSarvikPersonality,
                                   .Access = static_cast<int>(TWebPageAccess::wpPublished) |
                                             static_cast<int>(TWebPageAccess::wpLoginRequired),
                                   .Names = {"Unit2", "Stock", "Unit2.pas"}};
    auto second = New<TWebPageModuleCreator>(secret, TWebPageOptions{.Producer = {.ComponentClass = "TPageProducer"},
                                                                     .TemplateText = "<p>Axes: 3</p>",
                                                                     .TemplateFileExt = "html"});
    WriteFile(folder / "Unit2.pas", second->NewImplSource("Unit2", "Stock", "WebPageModule")->GetSource());
    WriteFile(folder / "Unit2.sfm", second->NewFormFile("Stock", "WebPageModule")->GetSource());
    WriteFile(folder / "Unit2.html", second->NewAdditionalFileSource(0, "", "", "")->GetSource());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(folder / "Site.dpr", ReplaceStr(program, "PagewellApp;", "PagewellApp, Unit1, Unit2;"));
    DoneSiteSources();
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output << form << ReadFile(folder / "Unit2.pas");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const std::string refused = Get(port, "/Stock");
    EXPECT_THAT(refused, AllOf(StartsWith("HTTP/1.1 403"), HasSubstr("This page needs a login."),
                               Not(HasSubstr("Axes"))));

    const std::string login = Get(port, "/");
    EXPECT_THAT(login, AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("<input name=\"UserName\" value=\"\">"),
                             HasSubstr("<input type=\"password\" name=\"Password\">"),
                             HasSubstr("<button type=\"submit\" name=\"__action\" value=\"LoginForm.Login\">"
                                       "Log in</button>")));
    const std::string session = SessionCookie(login);
    ASSERT_THAT(session, MatchesRegex("SessionID=[0-9a-f]{32}")) << login;
    EXPECT_NE(SessionCookie(Get(port, "/")), session) << "each client has a session of its own";

    // bob gives ann's password; ann asks through a link, which would put her password in it.
    const std::string wrong = Post(port, "/", session, "__action=LoginForm.Login&UserName=bob&"
                                                       "Password=first+secret&NextPage=Stock");
    EXPECT_THAT(wrong, AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("The user name or the password is wrong.")));
    EXPECT_THAT(Get(port, "/?__action=LoginForm.Login&UserName=ann&Password=first+secret", session),
                HasSubstr("A login is sent by posting its form."));
    EXPECT_THAT(Get(port, "/Stock", session), StartsWith("HTTP/1.1 403"));

    const std::string right = Post(port, "/", session, "__action=LoginForm.Login&UserName=ann&"
                                                       "Password=first+secret&NextPage=Stock");
    EXPECT_THAT(right, AllOf(StartsWith("HTTP/1.1 302"), HasSubstr("\r\nLocation: /Stock\r\n")));
    // The login gives the session a new identifier: one planted in the client before it, or seen there, is worth
    // nothing after it.
    const std::string renewed = SessionCookie(right);
    ASSERT_THAT(renewed, MatchesRegex("SessionID=[0-9a-f]{32}")) << right;
    EXPECT_NE(renewed, session);
    EXPECT_EQ(right.find("Set-Cookie: SessionID=", right.find(renewed) + 1), std::string::npos) << right;
    EXPECT_THAT(Get(port, "/Stock", renewed), AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("<p>Axes: 3</p>")));
    EXPECT_THAT(Get(port, "/Stock", session), StartsWith("HTTP/1.1 403")) << "the identifier before the login";
    EXPECT_THAT(Get(port, "/Stock"), StartsWith("HTTP/1.1 403")) << "a client without the session is refused";
    EXPECT_THAT(Get(port, "/Stock", "SessionID=" + std::string(32, '0')), StartsWith("HTTP/1.1 403"));
    server->Kill();
}

// A user's password is kept as a salted hash, in the object and in the form file; two users with one password have
// two hashes, and only the password itself passes. What is given as a password is hashed even when it looks like a
// hash; the form file keeps the hash apart, and one written before that, with the hash as the password, still reads.
TEST(WebApplication, AUserListKeepsPasswordsAsSaltedHashes) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"(program Probe;
uses
  SysUtils, Classes, WebDisp, FormStreams;
var
  Users: TWebUserList;
  Ann, Bob: TWebUserItem;
  Hash, Text: string;

function FromText(const Form: string): TWebUserList;
begin
  Result := FromFormText(Form) as TWebUserList;
end;

begin
  RegisterClass(TWebUserList);
  Users := TWebUserList.Create(nil);
  Users.Name := 'Users';
  Ann := TWebUserItem(Users.UserItems.Add);
  Ann.UserName := 'ann';
  Ann.Password := 'same secret';
  Bob := TWebUserItem(Users.UserItems.Add);
  Bob.UserName := 'bob';
  Bob.Password := 'same secret';
  Hash := Ann.Password;
  Text := FormText(Users);
  WriteLn(Pos('same secret', Text) = 0, ' ', Pos('PasswordHash = ''' + Hash + '''', Text) > 0, ' ',
    Pos('Password = ', Text) = 0, ' ', Ann.Password <> Bob.Password, ' ', IsPasswordHash(Hash));
  WriteLn(Users.ValidateUser('ann', 'same secret'), ' ', Users.ValidateUser('ann', 'same secret '), ' ',
    Users.ValidateUser('ann', ''), ' ', Users.ValidateUser('carl', 'same secret'));
  // Typed, a hash is a password like any other.
  Bob.Password := Hash;
  WriteLn(Users.ValidateUser('bob', Hash), ' ', Users.ValidateUser('bob', 'same secret'), ' ', Bob.Password <> Hash);
  // Read back: as written now, as written before the hash was kept apart, and typed into the text as a password.
  WriteLn(FromText(Text).ValidateUser('bob', 'same secret'), ' ',
    FromText(StringReplace(Text, 'PasswordHash = ', 'Password = ', [rfReplaceAll])).ValidateUser('bob', 'same secret'),
    ' ', FromText(StringReplace(Text, 'PasswordHash = ''' + Hash, 'Password = ''typed', [])).ValidateUser('ann', 'typed'));
  try
    Bob.PasswordHash := 'same secret';
    WriteLn('a password taken as its hash');
  except
    on E: Exception do WriteLn(E.Message);
  end;
  WriteLn(Users.ValidateUser('bob', Hash));
end.
)");
    WriteFormStreamsUnit(folder.Path());
    EXPECT_EQ(RunProbe(folder), "TRUE TRUE TRUE TRUE TRUE\nTRUE FALSE FALSE FALSE\nTRUE FALSE TRUE\nTRUE TRUE TRUE\n"
                                "The password hash of the user bob is no password hash: give the password itself as "
                                "Password\nTRUE\n");
}

// An XSL producer transforms its broker's data packet; a style sheet that reaches for a file, another style sheet or
// an entity outside is refused by name, and one that is no style sheet says so.
TEST(WebApplication, AnXSLProducerTransformsItsBrokersRowsAndReadsNothingOutside) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"pas(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, AdaptProd, XMLBrokr;
const
  Sheet = '<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">';
var
  Data: TBufDataset;
  Broker: TXMLBroker;
  Producer: TXSLPageProducer;
  Count: Integer;

procedure Show(const Text: string);
begin
  Producer.HTMLDoc.Text := Text;
  try
    Write(Trim(Producer.Content));
  except
    on E: Exception do
      Write(E.Message);
  end;
  WriteLn('|');
end;

procedure Apply(const Packet: string);
begin
  try
    Write(Broker.ApplyXMLData(Packet));
  except
    on E: Exception do
      Write(E.Message);
  end;
  WriteLn(' ', Data.RecordCount, '|');
end;

begin
  Data := TBufDataset.Create(nil);
  Data.FieldDefs.Add('Name', ftString, 40);
  Data.FieldDefs.Add('Price', ftFloat);
  Data.CreateDataset;
  Data.Open;
  Data.AppendRecord(['Axe & "Co"', 1.5]);
  Data.AppendRecord(['Box', Null]);
  Broker := TXMLBroker.Create(nil);
  Broker.Name := 'Broker';
  Broker.DataSet := Data;
  Producer := TXSLPageProducer.Create(nil);
  Producer.Name := 'Page';
  Show(Sheet + '<xsl:template match="/"><html><body>none</body></html></xsl:template></xsl:stylesheet>');
  Producer.XMLData := Broker;
  Show(Sheet + '<xsl:output method="html"/><xsl:template match="/DATAPACKET"><ul><xsl:for-each select="ROWDATA/ROW">' +
    '<li><xsl:value-of select="@Name"/>=<xsl:value-of select="@Price"/></li></xsl:for-each></ul></xsl:template>' +
    '</xsl:stylesheet>');
  Show(Sheet + '<xsl:template match="/"><p><xsl:value-of select="document(''/etc/hostname'')"/></p></xsl:template>' +
    '</xsl:stylesheet>');
  Show(Sheet + '<xsl:import href="other.xsl"/><xsl:template match="/"><p/></xsl:template></xsl:stylesheet>');
  Show('<!DOCTYPE x [<!ENTITY e SYSTEM "http://127.0.0.1:9/e">]>' + Sheet + '<xsl:template match="/"><p>&e;</p>' +
    '</xsl:template></xsl:stylesheet>');
  Show(Sheet + '<xsl:template match="/"><p>');
  Show('<p>no style sheet</p>');
  Apply('<DATAPACKET><ROWDATA><ROW Name="Cup" Price="2.25"/></ROWDATA></DATAPACKET>');
  Apply('<DATAPACKET><ROWDATA><ROW Name="Jug"/><ROW Name="Pot" Price="cheap"/></ROWDATA></DATAPACKET>');
  Apply('<DATAPACKET><ROWDATA><ROW Title="Jug"/></ROWDATA></DATAPACKET>');
  Apply('<DATAPACKET><ROWDATA>');
  Data.Last;
  Write(Data.FieldByName('Price').AsFloat:0:2);
end.
)pas");
    const std::string outside = ": a page reads nothing outside its own data and style sheet|\n";
    EXPECT_EQ(RunProbe(folder), "<html><body>none</body></html>|\n"
                                "<ul>\n<li>Axe &amp; \"Co\"=1.5</li>\n<li>Box=</li>\n</ul>|\n"
                                "Page: The style sheet reaches /etc/hostname" + outside +
                                "Page: The style sheet includes other.xsl" + outside +
                                "Page: The style sheet refers to http://127.0.0.1:9/e" + outside +
                                "Page: The style sheet is not well-formed XML|\n"
                                "Page: The style sheet is not a valid XSL style sheet|\n"
                                "1 3|\n"
                                "Broker: row 2 of the data packet: cheap is no value of the field Price 3|\n"
                                "Broker: the data set has no field Title 3|\n"
                                "Broker: the data packet is not well-formed XML (In 'stream:' (line 1 pos 22): "
                                "End-tag is missing for 'ROWDATA') 3|\n"
                                "2.25");
}

// An XML display group shows its broker's rows escaped, and an XML-broker producer answers the tags of the broker's
// fields with the current record; without a broker each says so.
TEST(WebApplication, XMLBrokerPagesShowTheBrokersRows) {
    TTempDirectory folder;
    WriteFile(folder / "Probe.dpr", R"pas(program Probe;
uses
  SysUtils, Classes, DB, BufDataset, AdaptProd, WebComps, XMLBrokr;
var
  Data: TBufDataset;
  Broker: TXMLBroker;
  Group: TXMLDisplayGroup;
  Column: TXMLDisplayField;
  Producer: TQuillonPageProducer;
begin
  Data := TBufDataset.Create(nil);
  Data.FieldDefs.Add('Name', ftString, 40);
  Data.CreateDataset;
  Data.Open;
  Data.AppendRecord(['<Axe>']);
  Data.AppendRecord(['Box']);
  Data.First;
  Broker := TXMLBroker.Create(nil);
  Broker.Name := 'Broker';
  Broker.DataSet := Data;
  Broker.MaxRecords := 1;
  Group := TXMLDisplayGroup.Create(nil);
  Group.Name := 'Rows';
  try
    Group.Content;
  except
    on E: Exception do
      Write(E.Message, '|');
  end;
  Group.XMLBroker := Broker;
  Write(Group.Content, '|', Group.AvailableFields, '|');
  Column := TXMLDisplayField.Create(nil);
  Column.FieldName := 'Name';
  Column.DisplayLabel := 'Goods';
  Column.Container := Group;
  Write(Group.Content, '|');
  Column.FieldName := 'Nothing';
  try
    Group.Content;
  except
    on E: Exception do
      Write(E.Message, '|');
  end;
  Producer := TQuillonPageProducer.Create(nil);
  Producer.HTMLDoc.Text := '<p><#Name> <#Other></p>';
  Producer.XMLBroker := Broker;
  Data.Next;
  Write(Trim(Producer.Content), '|');
  Data.Delete;
  Data.Delete;
  Write(Trim(Producer.Content));
end.
)pas");
    EXPECT_EQ(RunProbe(folder), "Rows shows no XML broker|<table>\n<tr><th>Name</th></tr>\n"
                                "<tr><td>&lt;Axe&gt;</td></tr>\n"
                                "</table>\n|Name=TXMLDisplayField\n|"
                                "<table>\n<tr><th>Goods</th></tr>\n<tr><td>&lt;Axe&gt;</td></tr>\n</table>\n|"
                                "Broker has no field Nothing|<p>Box </p>|<p> </p>");
}

}  // namespace
}  // namespace quenmar
