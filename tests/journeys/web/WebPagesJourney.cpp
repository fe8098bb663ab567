/*
 * Drives the designer through wizards and editors to make small web applications, then builds and
 * starts them and checks their answers over loopback sockets. A request goes from Browser through
 * Send to Exchange, and the answer returns through Keep, which holds on to the session cookie for
 * the next request. SaveBuildAndStart joins the two halves: it hands back the running program once
 * it reports that it listens, so requests belong after it. Make and Set work on the shared
 * Designer, which a test must point at the right module before it lays anything out.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "base/Files.h"
#include "base/Process.h"
#include "controls/FilterEdit.h"
#include "form-designer/properties/PropCollection.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/journeys/web/WebPackage.h"
#include "tests/support/Loopback.h"
#include "ui/QtText.h"

namespace {

using testing::AllOf;
using testing::Not;
using testing::StartsWith;

/// The server's whole answer to the request.
std::string Exchange(int port, const std::string& request) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    // A refused connection gives an empty answer, which fails the callers' checks for a status
    // line instead of ending the test run here.
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return {};
    }
    (void)!write(sock, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    // Reads until the server closes the connection, as there is no parsing of a content length. A
    // server that kept the connection open would hold this loop. The buffer has no terminating
    // zero, so the count that read returned decides how much is appended.
    for (ssize_t n; (n = read(sock, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(sock);
    return answer;
}

/// The same as the test's own work, aside from the IDE: the program it built answers, not the IDE.
std::string Send(int port, const std::string& request) {
    std::string answer;
    Journey::Aside([&] { answer = Exchange(port, request); });
    return answer;
}

/// A browser of one client: it keeps the session cookie that the application gives it.
struct Browser {
    int Port;
    // The name=value pair as sent back to the server; empty until an answer sets one, and then
    // Head leaves the header out.
    std::string Cookie;

    // Takes the session cookie out of an answer and passes the answer on unchanged. From
    // "Set-Cookie: id=7; Path=/" it keeps "id=7", as the attributes after the semicolon are not
    // sent back. An answer without that header leaves the earlier cookie in place, so a session
    // lasts over several requests.
    std::string Keep(std::string answer) {
        // The leading line break ties the match to the start of a header line. The first such
        // header counts; later ones are not looked at.
        const auto at = answer.find("\r\nSet-Cookie: ");
        if (at != std::string::npos) {
            const auto start = at + std::string_view("\r\nSet-Cookie: ").size();
            Cookie = answer.substr(start, answer.find(';', start) - start);
        }
        return answer;
    }
    // The header lines common to both kinds of request. Each ends with its own line break, so the
    // caller adds further headers directly and then the empty line that ends the head.
    std::string Head() const {
        return "Host: 127.0.0.1\r\n" + (Cookie.empty() ? std::string() : "Cookie: " + Cookie + "\r\n");
    }
    std::string Get(std::string_view path) {
        // HTTP/1.0 without keep-alive has the server close the connection after its answer, which
        // is the end that Exchange waits for.
        return Keep(Send(Port, "GET " + std::string(path) + " HTTP/1.0\r\n" + Head() + "\r\n"));
    }
    /// Submits the page's form with these fields.
    std::string Post(std::string_view path, std::string_view fields) {
        // The fields must arrive already form-encoded, with a space written as "+", since they go
        // out as they are. The content length counts their bytes, so it stays right for whatever
        // the caller passes.
        return Keep(Send(Port, "POST " + std::string(path) + " HTTP/1.0\r\n" + Head() +
                                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                   std::to_string(fields.size()) + "\r\n\r\n" + std::string(fields)));
    }
};

/// A user who makes a web application with the wizards, lays out its pages, builds it and visits it.
struct WebPages : WebUser {
    WebPages() {
        // The settings are written while the fixture is constructed, before a test body calls Run.
        WithSettings([](TRegistryIniFile& settings) {
            settings.WriteString("ToolForm", "First Load", "False");
            InstallWebDesignPackage(settings);
        });
    }

    /// Adds the two users in the user list's collection editor, typing each one's properties.
    void EditUsers(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& users) {
        // The handler is announced before EditCollection opens the editor below; WaitForDialogs
        // then lets it finish, so the users are in the list when this method returns.
        ExpectDialog("CollectionEditor", [](QWidget&) {
            for (const char* user : {"UserName = 'ann'\nPassword = 'first secret'",
                                     "UserName = 'bob'\nPassword = 'second secret'"}) {
                Click("AddButton");
                // Replaces the item's whole text, so nothing that the new item showed before is
                // left among the typed properties.
                Get<QPlainTextEdit>("ItemProperties").setPlainText(user);
                Click("ApplyButton");
                // Looks the editor up and reads it anew at each call, so the wait below sees the
                // text change.
                const auto shown = [] { return FromQt(Get<QPlainTextEdit>("ItemProperties").toPlainText()); };
                // What the item shows at once, its hash or what stands for the one being made aside, holds no
                // password; the hash shows as soon as it is made, without the item being shown again.
                EXPECT_THAT(shown(), AllOf(HasSubstr("PasswordHash = "), Not(HasSubstr("secret"))));
                // The hash is made aside and can arrive after the click has been handled. Going on
                // to the next user at once would leave the checks on the finished hash without one
                // to look at.
                WaitFor([&] { return shown().find("PasswordHash = '$y$") != std::string::npos; });
                EXPECT_THAT(shown(), AllOf(Not(HasSubstr("(hashing ")), Not(HasSubstr("secret"))));
            }
            Screenshot("user-list");
            Click("OKButton");
        });
        EditCollection(designer, users, "UserItems");
        WaitForDialogs();
    }

    /// Saves every file into the folder under the names the save dialogs suggest, builds and starts the program.
    std::unique_ptr<TChildProcess> SaveBuildAndStart(const std::string& folder, int files, int port) {
        ForceDirectories(Path(folder));
        // One handler is announced for each save dialog, so the count must match the files the
        // project asks about: 3 with one page module added to the application, 4 with two. The
        // empty title leaves the check of the dialog's kind to the handler.
        for (int file = 0; file < files; ++file)
            ExpectDialog("", [this, folder](QWidget& window) {
                auto* dialog = qobject_cast<QFileDialog*>(&window);
                if (!dialog)
                    throw Exception("Not a file dialog");
                // Read before anything else is changed, because the steps below write to the same
                // edit.
                const std::string suggested = ExtractFileName(Text(&Get("fileNameEdit")));
                dialog->setDirectory(ToQt(Path(folder)));
                Get<QAbstractItemView>("listView").clearSelection();
                // The full path keeps the suggested file name but puts the file into the test's
                // folder.
                SetText(&Get("fileNameEdit"), Path(folder + "/" + suggested));
                // QFileDialog declares accept as protected, while QDialog has it public. The call
                // is virtual, so the file dialog's own version still runs.
                static_cast<QDialog*>(dialog)->accept();
            });
        Menu("FileSaveProjectAsItem");
        WaitForDialogs();
        // A failed build reports its messages and returns null, which callers must check before
        // they send requests.
        if (!Compile()) {
            ADD_FAILURE() << BuildMessages();
            return nullptr;
        }
        auto server = std::make_unique<TChildProcess>(TProcessOptions{
            .Arguments = {Project().GetTargetName(), "--port=" + std::to_string(port)}, .Directory = Path(folder)});
        std::string output;
        // Waits for the program's own word that it listens, as a request sent earlier could be
        // refused. The output is gathered over all reads, so the phrase is found even when it
        // comes in two pieces, such as "Listen" and "ing on".
        while (output.find("Listening on") == std::string::npos) {
            std::optional<std::string> more;
            Aside([&] { more = server->Read(std::chrono::seconds(20)); });
            // The 20 seconds apply to each read, not to the whole start: a program that keeps
            // printing is given more time, one that falls silent or ends fails the test.
            if (!more || more->empty()) {
                ADD_FAILURE() << "The application ended or stayed silent: " << output;
                return nullptr;
            }
            output += *more;
        }
        return server;
    }
};

TEST_F(WebPages, AnXSLPageShowsItsStyleSheetOverTheRowsOfAnXMLBroker) {
    const std::string database = Path("goods.db");
    // The data is chosen for the output: "Box & lid" needs escaping in the page, and the real
    // column holds both a fraction and a whole number, 12.5 and 3.
    const auto made = RunProcess({.Arguments = {"sqlite3", database, "create table goods (name text, price real);"
                                                "insert into goods values ('Axe', 12.5), ('Box & lid', 3);"}});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    Run({"-NS"}, [&] {
        NewPagewellApplication("Home");
        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "XSLPageProducer");
                Fill("cbTemplates", "Data Packet");
                Fill("edPageName", "Prices");
                Screenshot("xsl-page-wizard");
                Click("OKButton");
            });
        });
        Designer = ShowDesign();
        const auto producer = Designer->FindComponent("XSLPageProducer");
        ASSERT_TRUE(producer);
        // The rows come from a data set of the module through an XML broker, which the producer transforms.
        const auto connection = Make("TSQLConnection", {{"Params", "DriverName=Sqlite\nDatabase=" + database}});
        // The order is fixed in the query because the test compares the table's rows as one piece
        // of text.
        const auto data = Make("TSQLDataSet", {{"SQLConnection", connection->GetName()},
                                             {"CommandText", "select name, price from goods order by name"}});
        const auto broker = Make("TXMLBroker", {{"DataSet", data->GetName()}});
        // The Object Inspector offers what gives XML data, and nothing else of the module.
        Designer->SelectComponent(producer);
        InspectorPage(0);
        GoTo("XMLData");
        EXPECT_THAT(Inspector().PropList().CurItem()->GetValues(), testing::ElementsAre(broker->GetName()));
        Set(producer, "XMLData", broker->GetName());
        EXPECT_EQ(producer->GetPropValue("XMLData"), broker->GetName());
        Screenshot("xsl-page-design");

        const int port = FreePort();
        const auto server = SaveBuildAndStart("site", 3, port);
        ASSERT_TRUE(server);
        Browser browser{port};
        const std::string page = browser.Get("/Prices");
        // The ampersand must come out escaped and the price 3 without a decimal part. The absence
        // of "xsl:" shows that the sheet was applied and not sent as it stands. On failure the
        // sheet itself is printed.
        EXPECT_THAT(page, AllOf(StartsWith("HTTP/1.1 200"),
                                HasSubstr("<table>\n<tr>\n<td>Axe</td>\n<td>12.5</td>\n</tr>\n"
                                          "<tr>\n<td>Box &amp; lid</td>\n<td>3</td>\n</tr>\n</table>"),
                                Not(HasSubstr("xsl:")))) << Read("site/Unit2.xsl");
        server->Kill();
    });
}

TEST_F(WebPages, APageModuleNamedLikeAModuleOfTheProjectIsRefusedAndTheNameCanBeRetyped) {
    Run({"-NS"}, [&] {
        NewPagewellApplication("Home");
        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [this](QWidget& dialog) {
                // A page's form, a unit, one without its file and the program itself, each in a case of its own.
                for (const std::string& taken :
                     TStrings{"home", "UNIT1", "pagewellAPP", LowerCase(ExtractFileStem(Project().GetFileName()))}) {
                    Fill("edPageName", taken);
                    // The message must be announced before the click that raises it. "home" is
                    // refused although the page is called "Home", so the comparison ignores case.
                    ExpectMessage(Concat({"The project already has a module named ", taken}));
                    Click("OKButton");
                    EXPECT_TRUE(dialog.isVisible());
                    // The refused name stays selected, so that typing replaces it.
                    EXPECT_EQ(FromQt(Get<QLineEdit>("edPageName").selectedText()), taken);
                }
                Screenshot("page-name-taken");
                Fill("edPageName", "Prices");
                Click("OKButton");
            });
        });
        const int port = FreePort();
        const auto server = SaveBuildAndStart("site", 3, port);
        ASSERT_TRUE(server);
        // Each temporary Browser starts without a cookie; both pages must answer without a
        // session.
        EXPECT_THAT(Browser{port}.Get("/Prices"), StartsWith("HTTP/1.1 200"));
        EXPECT_THAT(Browser{port}.Get("/Home"), StartsWith("HTTP/1.1 200"));
        server->Kill();
    });
}

TEST_F(WebPages, ALoginPageLetsInOneOfTwoUsersAndThePageThatNeedsALoginRefusesOthers) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitForDialogs();
        // The application keeps sessions and has a user list.
        NewOtherItem("Pagewell Application", [&] {
            ExpectDialog("New Pagewell Application", [this](QWidget&) {
                Fill("edPageName", "Home");
                // Announced from inside the outer dialog's handler, before the button that opens
                // the inner one is clicked. The outer OK comes after WaitForDialogs, once the
                // choices of the inner dialog are made.
                ExpectDialog("Web App Components", [](QWidget&) {
                    Click("cbService1");
                    Fill("cbServiceClass1", "TEndUserSessionAdapter");
                    Click("cbService6");
                    Click("cbService7");
                    Screenshot("web-app-components");
                    Click("OKButton");
                });
                Click("bpServices");
                WaitForDialogs();
                Click("OKButton");
            });
        });
        const auto home = Designer = ShowDesign();
        const auto users = home->FindComponent("WebUserList");
        ASSERT_TRUE(users);
        EditUsers(home, users);
        // The form text is what gets saved, so it must hold both names and neither password.
        const std::string homeForm = home->GetRoot()->GetStream(true);
        EXPECT_THAT(homeForm, AllOf(HasSubstr("UserName = 'ann'"), HasSubstr("UserName = 'bob'"),
                                    Not(HasSubstr("first secret")), Not(HasSubstr("second secret"))));

        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "AdapterPageProducer");
                Fill("edPageName", "Login");
                Click("OKButton");
            });
        });
        // From here on Make works on the login page's module; the home page's designer stays in
        // its own variable.
        Designer = ShowDesign();
        const auto producer = Designer->FindComponent("AdapterPageProducer");
        ASSERT_TRUE(producer);
        // The login form adapter from the Tool Palette, with the fields and the action it offers, added in its
        // Fields and Actions editors; the next page is typed into the Object Inspector.
        const auto login = AddFromPalette("TLoginFormAdapter");
        ASSERT_TRUE(login);
        AddAllItems(Designer, login, 0);
        AddAllItems(Designer, login, 1);
        // This component comes from the Fields editor's "Add All" above, so it can't be looked up
        // earlier.
        const auto next = Designer->FindComponent("NextPage");
        ASSERT_TRUE(next);
        Designer->SelectComponent(next);
        Enter("DefaultValue", "Stock");
        EXPECT_EQ(next->GetPropValue("DefaultValue"), "Stock");
        Make("TAdapterErrorList", {{"Container", producer->GetName()}, {"Adapter", login->GetName()}});
        const auto form = Make("TAdapterForm", {{"Container", producer->GetName()}});
        const auto fields = Make("TAdapterFieldGroup", {{"Container", form->GetName()}, {"Adapter", login->GetName()}});
        // The command group refers to the field group by name, so the field group has to be made
        // first.
        Make("TAdapterCommandGroup", {{"Container", form->GetName()}, {"DisplayComponent", fields->GetName()}});
        Screenshot("login-page-design");

        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "PageProducer");
                Fill("edPageName", "Stock");
                Click("cbLoginRequired");
                Click("OKButton");
            });
        });

        const int port = FreePort();
        const auto server = SaveBuildAndStart("site", 4, port);
        ASSERT_TRUE(server);
        // Three clients with separate cookies, so that the test can tell a login of one session
        // from a login of the whole program.
        Browser stranger{port}, bob{port}, ann{port};
        EXPECT_THAT(stranger.Get("/Stock"), AllOf(StartsWith("HTTP/1.1 403"), HasSubstr("This page needs a login.")));
        const std::string page = bob.Get("/Login");
        EXPECT_THAT(page, AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("<input type=\"password\" name=\"Password\">")));
        const std::string submit = "__action=" + login->GetName() + ".Login&NextPage=Stock";
        // This password is right, but for ann: the check must match the name with its own
        // password, not with any in the list.
        EXPECT_THAT(bob.Post("/Login", submit + "&UserName=bob&Password=first+secret"),
                    HasSubstr("The user name or the password is wrong."));
        EXPECT_THAT(bob.Get("/Stock"), StartsWith("HTTP/1.1 403"));

        // The answer is dropped, but Get has stored any cookie it brought, so the login below is
        // posted in that session.
        ann.Get("/Login");
        EXPECT_THAT(ann.Post("/Login", submit + "&UserName=ann&Password=first+secret"),
                    AllOf(StartsWith("HTTP/1.1 302"), HasSubstr("Location: /Stock")));
        EXPECT_THAT(ann.Get("/Stock"), StartsWith("HTTP/1.1 200"));
        // After ann's login the others are still refused: bob's failed attempt left him nothing,
        // and her login doesn't carry over to their sessions.
        EXPECT_THAT(stranger.Get("/Stock"), StartsWith("HTTP/1.1 403"));
        EXPECT_THAT(bob.Get("/Stock"), StartsWith("HTTP/1.1 403"));
        server->Kill();
    });
}

}  // namespace
