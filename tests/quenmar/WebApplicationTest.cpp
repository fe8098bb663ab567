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
#include "tests/support/Sanitized.h"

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

/// What the server answers on the connection until it closes it; the client's end is closed then.
std::string ReadAnswer(int sock) {
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = read(sock, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(sock);
    return answer;
}

/// The server's whole answer to the request.
std::string Send(int port, const std::string& request) {
    const int sock = Connected(port);
    if (sock < 0)
        return {};
    (void)!write(sock, request.data(), request.size());
    return ReadAnswer(sock);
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

/// Starts the program in its folder, with these variables ("NAME=value") beside the usual ones, and waits until it
/// listens; empty when it did not. The port is named as "--port=N" unless the switch's arguments are given.
std::unique_ptr<TChildProcess> StartSite(const std::string& folder, int port, std::string& output,
                                         TStrings portSwitch = {}, const TStrings& variables = {}) {
    if (portSwitch.empty())
        portSwitch = {"--port=" + std::to_string(port)};
    TStrings arguments = {JoinPath(folder, "Site")};
    arguments.insert(arguments.end(), portSwitch.begin(), portSwitch.end());
    TStrings environment = ProgramEnvironment();
    environment.insert(environment.end(), variables.begin(), variables.end());
    auto server = std::make_unique<TChildProcess>(
        TProcessOptions{.Arguments = arguments, .Directory = folder, .Environment = environment});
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
                               .TemplateText =
                                   "<html><title><#PageTitle></title><h1><#PageName></h1>"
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

TEST(WebApplication, BuildsAndServesItsPageWithTheTagsReplaced) {
    TTempDirectory folder;
    WriteApplication(folder.Path(), "Tom's 100% %s page");
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    ForceDirectories(folder / "units");
    const auto build =
        RunProcess({.Arguments = {"fpc", "-Sd", "-Cg", "-v0we", "-l-", "-Fu" + JoinPath(libraries, "pagewell"),
                                  "-FC" + JoinPath(InstallDirectory(), "bin/sfmres"), "-Facthreads,cwstring",
                                  "-FU" + (folder / "units"), "Site.dpr"},
                    .Directory = folder.Path()});
    ASSERT_EQ(build.ExitCode, 0) << build.Output << ReadFile(folder / "Unit1.pas");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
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
    server->Kill();
}

TEST(WebApplication, ThePortIsNamedWithOrWithoutAnEqualsSignAndAMissingOneIsSaid) {
    TTempDirectory folder;
    WriteApplication(folder.Path(), "Ports");
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output;

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output, {"--port", std::to_string(port)});
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    EXPECT_THAT(output, HasSubstr("Listening on http://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_THAT(Get(port, "/"), StartsWith("HTTP/1.1 200"));
    server->Kill();

    for (const TStrings& wrong : {TStrings{"--port"}, TStrings{"--port", "eighty"}}) {
        TStrings arguments = {JoinPath(folder.Path(), "Site")};
        arguments.insert(arguments.end(), wrong.begin(), wrong.end());
        const auto result =
            RunProcess({.Arguments = arguments, .Directory = folder.Path(), .Environment = ProgramEnvironment()});
        EXPECT_NE(result.ExitCode, 0) << wrong.back();
        EXPECT_THAT(result.Output,
                    HasSubstr(wrong.size() == 1 ? "--port names no port number" : "eighty is no port number"));
        EXPECT_THAT(result.Output, Not(HasSubstr("Listening on")));
    }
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

/// Writes the application page module Unit1 of a web application as the user makes it of the page: an adapter page
/// producer, with the items put into it and AdapterObjects into the module, and the units these need in its uses
/// clause. Gives the module's form text; empty where the module has no producer.
std::string WriteAdapterModule(const std::string& folder, const TWebPageOptions& page, std::string_view items) {
    const TWebModuleOptions options{.Personality = sSarvikPersonality, .Names = {"Unit1", "Home", "Unit1.pas"}};
    auto module = New<TWebAppPageModuleCreator>(options, page);
    // Dropping the components puts their units in the module's uses clause.
    WriteFile(JoinPath(folder, "Unit1.pas"),
              ReplaceStr(module->NewImplSource("Unit1", "Home", "WebAppPageModule")->GetSource(), "SysUtils,",
                         "SysUtils, SqlData, DBAdapt, WebComps,"));
    std::string form = module->NewFormFile("Home", "WebAppPageModule")->GetSource();
    const auto producer = form.find("  object AdapterPageProducer: TAdapterPageProducer\r\n");
    if (producer == std::string::npos)
        return {};
    form.insert(form.find("  end\r\n", producer), items);
    form.insert(form.rfind("end"), AdapterObjects);
    WriteFile(JoinPath(folder, "Unit1.sfm"), form);
    WriteFile(JoinPath(folder, "Unit1.html"), module->NewAdditionalFileSource(0, "", "", "")->GetSource());
    return form;
}

/// Makes the table that AdapterObjects' query reads, in the folder's goods.db.
TProcessResult MakeGoods(const std::string& folder) {
    return RunProcess({.Arguments = {"sqlite3", "goods.db",
                                     "create table goods (name text, note text);"
                                     "insert into goods values ('Axe', 'sharp'), ('Box', '<empty>');"},
                       .Directory = folder});
}

TEST(WebApplication, AnAdapterPageServesItsFormAndGridAndRunsTheActionThatALinkNames) {
    TTempDirectory folder;
    const TWebPageOptions page{.Producer = {.ComponentClass = "TAdapterPageProducer"},
                               .PageTitle = "Goods",
                               .TemplateText = "<html><body><h1><#PageTitle></h1></body></html>",
                               .TemplateFileExt = "html"};
    const std::string form = WriteAdapterModule(folder.Path(), page, PageItems);
    ASSERT_FALSE(form.empty());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(folder / "Site.dpr", ReplaceStr(program, "PagewellApp;", "PagewellApp, SqliteDriver, Unit1;"));
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output << form;
    const auto database = MakeGoods(folder.Path());
    ASSERT_EQ(database.ExitCode, 0) << database.Output;

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const std::string grid =
        "<table>\n<tr><th>name</th><th></th></tr>\n"
        "<tr><td>Axe</td><td><a href=\"?__action=Adapter.NextRow&amp;Row=1\">Next</a>\n</td></tr>\n"
        "<tr><td>Box</td><td><a href=\"?__action=Adapter.NextRow&amp;Row=2\">Next</a>\n</td></tr>\n"
        "</table>\n";
    const std::string first = Get(port, "/");
    EXPECT_THAT(first, StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(first, HasSubstr("<h1>Goods</h1><form method=\"post\">\n<table>\n"
                                 "<tr><th>name</th><td>Axe</td></tr>\n<tr><th>Remarks</th><td>sharp</td></tr>\n"
                                 "</table>\n" +
                                 grid + "</form>\n</body></html>"));
    // The button of the first row moves to the row after it: the field group shows the second record.
    EXPECT_THAT(Get(port, "/?__action=Adapter.NextRow&Row=1"),
                HasSubstr("<tr><th>name</th><td>Box</td></tr>\n<tr><th>Remarks</th><td>&lt;empty&gt;</td></tr>\n"));
    EXPECT_THAT(Get(port, "/?__action=Nobody.NextRow"), StartsWith("HTTP/1.1 500"));
    server->Kill();
}

// The server-side scripts of a page run on each request, in an engine of their own, and see the adapters as the
// request does: a row action that moves the data set moves what the script shows. A script that fails, never ends or
// takes too much memory is answered with its message, and the application serves on. Each limit is looked at apart:
// the memory that a script takes before it is stopped may take longer to fill on a busy machine than a short timeout.
TEST(WebApplication, APagesScriptRunsOnEachRequestWithTheAdaptersAndItsLimits) {
    TTempDirectory folder;
    const TWebPageOptions page{.Producer = {.ComponentClass = "TAdapterPageProducer"},
                               .PageTitle = "Goods",
                               .TemplateText = "<html><body></body></html>",
                               .TemplateFileExt = "html"};
    const std::string form = WriteAdapterModule(folder.Path(), page, {});
    ASSERT_FALSE(form.empty());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    // The program sets the time a script may take, as a program may: here as each run of it is told.
    WriteFile(
        folder / "Site.dpr",
        ReplaceStr(ReplaceStr(program, "PagewellApp;", "PagewellApp, SysUtils, SqliteDriver, WebScriptAS, Unit1;"),
                   "Application.Initialize;",
                   "Application.Initialize;\r\n"
                   "  ActiveScriptEngine.ScriptTimeout := StrToInt(GetEnvironmentVariable('SCRIPT_TIMEOUT'));"));
    ASSERT_THAT(ReadFile(folder / "Site.dpr"), HasSubstr("ScriptTimeout := StrToInt("));
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output << form;
    const auto database = MakeGoods(folder.Path());
    ASSERT_EQ(database.ExitCode, 0) << database.Output;
    WriteFile(folder / "Unit1.html",
              "<html><body><h1><%= '<#PageTitle>' %></h1>\n"
              "<% var seen = typeof seen == 'undefined' ? 1 : seen + 1; %>"
              "<p><%= Adapter.Fields[0].Value %>, <%= Adapter.note.DisplayText %>: <%= Adapter.note.Value %>"
              " (<%= Adapter.Fields.length %> fields, <%= Adapter.Actions[0].ActionName %>) seen <%= seen %></p>"
              "</body></html>");

    const int port = FreePort();
    std::string output;
    auto server = StartSite(folder.Path(), port, output, {}, {"SCRIPT_TIMEOUT=1"});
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
    WriteFile(folder / "Unit1.html", "<html><body><%= 6 * 7 %></body></html>");
    EXPECT_THAT(Get(port, "/"), HasSubstr("<html><body>42"));
    server->Kill();

    // With time far beyond what filling the memory takes, the memory limit is what stops the script.
    const int patient = FreePort();
    output.clear();
    server = StartSite(folder.Path(), patient, output, {}, {"SCRIPT_TIMEOUT=120"});
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    WriteFile(folder / "Unit1.html",
              "<html><body><% var held = []; for (;;) held.push(String(held.length)"
              ".repeat(1 << 20)); %></body></html>");
    EXPECT_THAT(Get(patient, "/"), HasSubstr("The script was stopped: it took more than 256 MB of memory"));
    WriteFile(folder / "Unit1.html", "<html><body><%= 6 * 7 %></body></html>");
    EXPECT_THAT(Get(patient, "/"), HasSubstr("<html><body>42"));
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

/// A client whose request of the path the server has begun to answer: once the server has spent a fifth of a second
/// of its own processor time since the request came, or two seconds have passed. -1 where it could not connect.
int StartRequest(const TChildProcess& server, int port, std::string_view path) {
    const int sock = Connected(port);
    if (sock < 0)
        return -1;
    const long before = UserTicks(server.Id());
    const std::string request = "GET " + std::string(path) + " HTTP/1.0\r\n\r\n";
    if (write(sock, request.data(), request.size()) != ssize_t(request.size())) {
        close(sock);
        return -1;
    }
    const auto begun = std::chrono::steady_clock::now();
    while (UserTicks(server.Id()) < before + sysconf(_SC_CLK_TCK) / 5 &&
           std::chrono::steady_clock::now() - begun < std::chrono::seconds(2))
        std::this_thread::yield();
    return sock;
}

// While one request's script loops until its time-out, the others are answered at once: pages with scripts and
// without, another request of the same page among them, since a page module is a request's own while it answers.
TEST(WebApplication, APageScriptThatRunsToItsTimeOutHoldsNoOtherRequest) {
    TTempDirectory folder;
    WriteApplication(folder.Path(), "Shop");
    const TWebModuleOptions slow{.Personality = sSarvikPersonality, .Names = {"Unit2", "Slow", "Unit2.pas"}};
    auto second = New<TWebPageModuleCreator>(slow, TWebPageOptions{.Producer = {.ComponentClass = "TPageProducer"},
                                                                   .TemplateText = "<p></p>",
                                                                   .TemplateFileExt = "html"});
    WriteFile(folder / "Unit2.pas", second->NewImplSource("Unit2", "Slow", "WebPageModule")->GetSource());
    WriteFile(folder / "Unit2.sfm", second->NewFormFile("Slow", "WebPageModule")->GetSource());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(
        folder / "Site.dpr",
        ReplaceStr(ReplaceStr(program, "PagewellApp;", "PagewellApp, WebScriptAS, Unit1, Unit2;"),
                   "Application.Initialize;", "Application.Initialize;\r\n  ActiveScriptEngine.ScriptTimeout := 3;"));
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    WriteFile(folder / "Unit1.html", "<html><h1><#PageName></h1></html>");
    WriteFile(folder / "Unit2.html", "<p><% while (true) {} %></p>");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const int looping = StartRequest(*server, port, "/Slow");
    ASSERT_GE(looping, 0);
    ASSERT_TRUE(StillHeld(looping));

    // The template is read on each request: the looping one has its own already.
    WriteFile(folder / "Unit2.html", "<p>quick <%= 6 * 7 %></p>");
    const struct {
        std::string_view path, expected;
    } others[] = {{"/", "<h1>Home</h1>"},
                  {"/Slow", "<p>quick 42</p>"},
                  {"/Home", "<h1>Home</h1>"},
                  {"/Slow", "<p>quick 42</p>"},
                  {"/Nowhere", "There is no page"}};
    // A server that the loop held would answer each of them only once the looping one had timed out and been
    // answered.
    for (const auto& [path, expected] : others) {
        EXPECT_THAT(Get(port, path), HasSubstr(expected)) << path;
        EXPECT_TRUE(StillHeld(looping)) << "the looping script ended before " << path << " was answered";
    }
    const std::string answer = ReadAnswer(looping);
    EXPECT_THAT(answer, AllOf(StartsWith("HTTP/1.1 500"), HasSubstr("Script execution timed out after 3 seconds")));
    server->Kill();
}

// The application module is every request's: while a script of its own page runs, a request that would move its
// data set waits, so that the page shows after its script the row that the script saw.
TEST(WebApplication, AScriptOfTheApplicationModulesPageHoldsTheModuleUntilItEnds) {
    TTempDirectory folder;
    const TWebPageOptions page{.Producer = {.ComponentClass = "TAdapterPageProducer"},
                               .TemplateText = "<html><body></body></html>",
                               .TemplateFileExt = "html"};
    ASSERT_FALSE(WriteAdapterModule(folder.Path(), page, PageItems).empty());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(folder / "Site.dpr", ReplaceStr(program, "PagewellApp;", "PagewellApp, SqliteDriver, Unit1;"));
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output;
    const auto database = MakeGoods(folder.Path());
    ASSERT_EQ(database.ExitCode, 0) << database.Output;
    // The script takes a while, and writes the row that it sees.
    WriteFile(folder / "Unit1.html",
              "<html><body><p>script saw <%= Adapter.Fields[0].Value %>"
              "<% var t = Date.now(); while (Date.now() - t < 1500) {} %></p></body></html>");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const int slow = StartRequest(*server, port, "/");
    ASSERT_GE(slow, 0);
    ASSERT_TRUE(StillHeld(slow));

    const std::string moved = Get(port, "/?__action=Adapter.NextRow&Row=1");
    EXPECT_FALSE(StillHeld(slow)) << "the request that moves the row was answered while the script ran";
    const std::string answer = ReadAnswer(slow);
    EXPECT_THAT(answer, HasSubstr("<p>script saw Axe</p>"));
    EXPECT_THAT(answer, HasSubstr("<tr><th>name</th><td>Axe</td></tr>"));
    EXPECT_THAT(moved, HasSubstr("<p>script saw Box</p>"));
    EXPECT_THAT(moved, HasSubstr("<tr><th>name</th><td>Box</td></tr>"));
    server->Kill();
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

    const TWebModuleOptions secret{
        .Personality = sSarvikPersonality,
        .Access = static_cast<int>(TWebPageAccess::wpPublished) | static_cast<int>(TWebPageAccess::wpLoginRequired),
        .Names = {"Unit2", "Stock", "Unit2.pas"}};
    auto second = New<TWebPageModuleCreator>(secret, TWebPageOptions{.Producer = {.ComponentClass = "TPageProducer"},
                                                                     .TemplateText = "<p>Axes: 3</p>",
                                                                     .TemplateFileExt = "html"});
    WriteFile(folder / "Unit2.pas", second->NewImplSource("Unit2", "Stock", "WebPageModule")->GetSource());
    WriteFile(folder / "Unit2.sfm", second->NewFormFile("Stock", "WebPageModule")->GetSource());
    WriteFile(folder / "Unit2.html", second->NewAdditionalFileSource(0, "", "", "")->GetSource());
    const std::string program = TWebAppProjectCreator().NewProjectSource("Site")->GetSource();
    WriteFile(folder / "Site.dpr", ReplaceStr(program, "PagewellApp;", "PagewellApp, Unit1, Unit2;"));
    const auto build = BuildSite(folder.Path());
    ASSERT_EQ(build.ExitCode, 0) << build.Output << form << ReadFile(folder / "Unit2.pas");

    const int port = FreePort();
    std::string output;
    const auto server = StartSite(folder.Path(), port, output);
    ASSERT_TRUE(server) << "The application ended or stayed silent: " << output;
    const std::string refused = Get(port, "/Stock");
    EXPECT_THAT(refused,
                AllOf(StartsWith("HTTP/1.1 403"), HasSubstr("This page needs a login."), Not(HasSubstr("Axes"))));

    const std::string login = Get(port, "/");
    EXPECT_THAT(login, AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("<input name=\"UserName\" value=\"\">"),
                             HasSubstr("<input type=\"password\" name=\"Password\">"),
                             HasSubstr("<button type=\"submit\" name=\"__action\" value=\"LoginForm.Login\">"
                                       "Log in</button>")));
    const std::string session = SessionCookie(login);
    ASSERT_THAT(session, MatchesRegex("SessionID=[0-9a-f]{32}")) << login;
    EXPECT_NE(SessionCookie(Get(port, "/")), session) << "each client has a session of its own";

    // bob gives ann's password; ann asks through a link, which would put her password in it.
    const std::string wrong = Post(port, "/", session,
                                   "__action=LoginForm.Login&UserName=bob&"
                                   "Password=first+secret&NextPage=Stock");
    EXPECT_THAT(wrong, AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("The user name or the password is wrong.")));
    EXPECT_THAT(Get(port, "/?__action=LoginForm.Login&UserName=ann&Password=first+secret", session),
                HasSubstr("A login is sent by posting its form."));
    EXPECT_THAT(Get(port, "/Stock", session), StartsWith("HTTP/1.1 403"));

    const std::string right = Post(port, "/", session,
                                   "__action=LoginForm.Login&UserName=ann&"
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

}  // namespace
}  // namespace quenmar
