#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>

#include <QAbstractItemView>
#include <QFileDialog>

#include "base/Files.h"
#include "base/Process.h"
#include "base/Streams.h"
#include "controls/FilterEdit.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/journeys/web/WebPackage.h"
#include "tests/support/Loopback.h"
#include "tests/support/Sanitized.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace {

using testing::AllOf;
using testing::Contains;

/// A connection to the server on the loopback interface that has sent the text, or -1. Reading it gives up after
/// 20 seconds.
int Connect(int port, std::string_view text) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const timeval patience{.tv_sec = 20, .tv_usec = 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    // The server may stop reading a text too long for it; what it answered still counts.
    for (size_t sent = 0; sent < text.size();) {
        const ssize_t n = send(sock, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    return sock;
}

/// The same as the test's own work, aside from the IDE: what passes between the test and the program it built is none
/// of the IDE's.
int Connected(int port, std::string_view text) {
    int connected = -1;
    Journey::Aside([&] { connected = Connect(port, text); });
    return connected;
}

/// What the server answers to the text, read until it ends the connection.
std::string Exchange(int port, std::string_view text) {
    std::string answer;
    Journey::Aside([&] {
        const int sock = Connect(port, text);
        if (sock < 0)
            return;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(sock, buffer, sizeof buffer);
            // A read with a timeout is not taken up again after a signal's handler, whatever the handler asks.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        close(sock);
    });
    return answer;
}

std::string Request(int port, std::string_view path) {
    return Exchange(port, "GET " + std::string(path) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

/// Whether the server still holds the connection: it neither answered nor closed it.
bool StillHeld(int sock) {
    pollfd waiting{.fd = sock, .events = POLLIN};
    return poll(&waiting, 1, 0) == 0;
}

struct WebApplication : PascalProjects {
    WebApplication() {
        WithSettings([](TRegistryIniFile& settings) {
            settings.WriteString("ToolForm", "First Load", "False");
            settings.WriteString("ToolForm", "ShowPaletteWizards", "False");
            InstallWebDesignPackage(settings);
        });
    }

    /// Answers the next save dialog with the name it suggests, in that folder.
    void ExpectSaveInto(std::string folder) {
        ExpectDialog("", [this, folder](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog)
                throw Exception("Not a file dialog");
            const std::string suggested = ExtractFileName(Text(&Get("fileNameEdit")));
            dialog->setDirectory(ToQt(Path(folder)));
            Get<QAbstractItemView>("listView").clearSelection();
            SetText(&Get("fileNameEdit"), Path(folder + "/" + suggested));
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    static TStrings OpenFiles() {
        TStrings names;
        const auto modules = Service<IOTAModuleServices>();
        for (int i = 0; i < modules->GetModuleCount(); ++i) {
            const auto module = modules->GetModule(i);
            for (int file = 0; file < module->GetModuleFileCount(); ++file)
                names.push_back(ExtractFileName(module->GetModuleFileEditor(file)->GetFileName()));
        }
        return names;
    }

    /// The text of the open unit of that name.
    static std::string SourceOf(std::string_view name) {
        const auto modules = Service<IOTAModuleServices>();
        for (int i = 0; i < modules->GetModuleCount(); ++i) {
            const auto module = modules->GetModule(i);
            for (int file = 0; file < module->GetModuleFileCount(); ++file)
                if (const std::string path = module->GetModuleFileEditor(file)->GetFileName();
                    ExtractFileName(path) == name)
                    if (TEditBuffer* buffer = FindEditBuffer(path))
                        return buffer->GetText();
        }
        return {};
    }
};

TEST_F(WebApplication, TheWizardsMakeAProjectWithPageModulesThatBuildsAndServesThePages) {
    Run({"-NS"}, [&] {
        // Design packages load with the first project.
        Menu("File|New|Application");
        WaitForDialogs();
        NewOtherItem("Pagewell Application", [&] {
            ExpectDialog("New Pagewell Application", [](QWidget&) {
                Screenshot("web-application-wizard");
                Fill("edPageName", "Home");
                Click("OKButton");
            });
        });
        EXPECT_THAT(OpenFiles(), testing::IsSupersetOf({"Unit1.pas", "Unit1.sfm", "Unit1.html"}));

        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Screenshot("web-page-module-wizard");
                Fill("edPageName", "Prices");
                Fill("edTitle", "Tom's 100% prices");
                Click("OKButton");
            });
        });
        EXPECT_THAT(OpenFiles(), testing::IsSupersetOf({"Unit2.pas", "Unit2.sfm", "Unit2.html"}));
        NewOtherItem("Pagewell Data Module", [&] {
            ExpectDialog("New Pagewell Data Module", [](QWidget&) {
                Fill("cbCaching", "Destroy Instance");
                Click("OKButton");
            });
        });
        EXPECT_THAT(OpenFiles(), testing::IsSupersetOf({"Unit3.pas", "Unit3.sfm"}));
        // Every producer that the wizard offers makes a module that builds.
        NewOtherItem("Pagewell Page Module", [&] {
            ExpectDialog("New Pagewell Page Module", [](QWidget&) {
                Fill("cbProducerType", "DataSetPageProducer");
                Fill("edPageName", "Stock");
                Click("OKButton");
            });
        });
        EXPECT_THAT(MainSource(), AllOf(HasSubstr("Unit1 in 'Unit1.pas'"), HasSubstr("Unit2 in 'Unit2.pas'"),
                                        HasSubstr("Unit3 in 'Unit3.pas'"), HasSubstr("Unit4 in 'Unit4.pas'")));

        ForceDirectories(Path("site"));
        for (int file = 0; file < 5; ++file)
            ExpectSaveInto("site");
        Menu("FileSaveProjectAsItem");
        WaitForDialogs();
        for (const char* file : {"Unit1.html", "Unit1.sfm", "Unit2.html", "Unit2.sfm"})
            EXPECT_TRUE(FileExists(Path(std::string("site/") + file))) << file;
        EXPECT_THAT(Read("site/Unit2.sfm"), HasSubstr("object PageProducer: TPageProducer"));
        EXPECT_THAT(Read("site/Unit4.sfm"), HasSubstr("object DataSetPageProducer: TDataSetPageProducer"));
        EXPECT_THAT(Read("site/Unit3.pas"), HasSubstr("caDestroy"));
        ASSERT_TRUE(Compile()) << BuildMessages();
        // The prices page gets a server-side script, which the program runs on each request, written in another
        // editor: the IDE, which has the page loaded, reads it again as the user comes back.
        AnswerReload(Write("site/Unit2.html",
                           "<html><head><title><#PageTitle></title></head><body>"
                           "<p>Sum: <%= [1, 2, 3].reduce(function (a, b) { return a + b; }) %></p>"
                           "</body></html>"));

        const int port = FreePort();
        // Started where the templates lie, beside the units.
        std::optional<TChildProcess> server;
        server.emplace(TProcessOptions{.Arguments = {Project().GetTargetName(), "--port=" + std::to_string(port)},
                                       .Directory = Path("site"),
                                       .Environment = ProgramEnvironment()});
        std::string output;
        while (output.find("Listening on") == std::string::npos) {
            std::optional<std::string> more;
            Aside([&] { more = server->Read(std::chrono::seconds(20)); });
            ASSERT_TRUE(more && !more->empty()) << "The application ended or stayed silent: " << output;
            output += *more;
        }
        EXPECT_THAT(Request(port, "/"), AllOf(testing::StartsWith("HTTP/1.1 200"), HasSubstr("<h1>Home</h1>")));
        EXPECT_THAT(Request(port, "/Prices"),
                    AllOf(testing::StartsWith("HTTP/1.1 200"), HasSubstr("<title>Tom&#39;s 100% prices</title>"),
                          HasSubstr("<p>Sum: 6</p>")));
        EXPECT_THAT(Request(port, "/Stock"), AllOf(testing::StartsWith("HTTP/1.1 200"), HasSubstr("Stock")));

        // A client that sends nothing, one that stops in the middle of its head and one that sends a head of
        // 20 MB keep no other client waiting.
        const int idle = Connected(port, "");
        const int stalled = Connected(port, "GET / HTTP/1.1\r\nX-Big: " + std::string(40000, 'h'));
        auto huge = std::async(std::launch::async, [port] {
            return Exchange(port, "GET / HTTP/1.1\r\nX-Big: " + std::string(20 << 20, 'h') + "\r\n\r\n");
        });
        for (int round = 0; round < 5; ++round) {
            EXPECT_THAT(Request(port, "/"), testing::StartsWith("HTTP/1.1 200"));
            // A server that waited for the others would answer this one only once the idle client's five seconds of
            // I/O ran out, and it had dropped the idle and the stalled client by then.
            EXPECT_TRUE(StillHeld(idle) && StillHeld(stalled)) << "round " << round;
        }
        // The window goes on serving its events while the big head is refused.
        WaitFor([&] { return huge.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        EXPECT_THAT(huge.get(), testing::StartsWith("HTTP/1.1 431"));
        EXPECT_TRUE(StillHeld(idle) && StillHeld(stalled));
        close(idle);
        close(stalled);
        // Its end is waited for aside too.
        Aside([&] { server.reset(); });
    });
}

/// The page name that the wizard proposes is the one free in the new project, where it was reckoned among the modules
/// of the project open while the form was shown.
TEST_F(WebApplication, TheProposedPageNameIsTheOneFreeInTheNewProject) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        WaitForDialogs();
        std::string proposed;
        const auto makeApplication = [&](bool askedToSave) {
            const std::string before = Project().GetFileName();
            NewOtherItem("Pagewell Application", [&] {
                ExpectDialog("New Pagewell Application", [&](QWidget&) {
                    proposed = Text(&Get("edPageName"));
                    Click("OKButton");
                });
                if (askedToSave)
                    ExpectMessage("Save changes to project", "NoButton");
            });
            WaitFor([&] {
                return ActiveProjectModule() && Project().GetFileName() != before &&
                       testing::Value(OpenFiles(), Contains("Unit1.pas"));
            });
        };
        makeApplication(false);
        EXPECT_THAT(SourceOf("Unit1.pas"), HasSubstr("TWebAppModule1 = class"));
        makeApplication(true);
        // The form stood while the project before, with its own module 1, was open.
        EXPECT_EQ(proposed, "WebAppModule2");
        EXPECT_THAT(SourceOf("Unit1.pas"), AllOf(HasSubstr("TWebAppModule1 = class"), Not(HasSubstr("WebAppModule2"))));
        ExpectMessage("Save changes to project", "NoButton");
    });
}

/// The application wizard chosen while the open group's saves are on their way asks its questions at once, and the
/// application comes from those answers, asked no more, once the saves are on the disk and the project before has
/// closed: the window answers meanwhile, the main thread never waits for the disk, and the new modules go into the
/// new project, none into the one before.
TEST_F(WebApplication, TheApplicationMadeWhileTheOpenGroupIsSavedComesOnceTheSaveIsOnTheDisk) {
    const std::string app = Write("app/App.dpr", "program App;\n\nbegin\nend.\n");
    Run({"-NS", app}, [&] {
        WaitFor([&] { return FindDocModule(app) && FindTopEditView(); });
        As<IModule>(FindDocModule(app))->GetSource()->GetUndoableWriter()->Insert("{ saved } ");
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        const std::vector<TBaseProject*> projects = ProjectList();
        int asked = 0;
        NewOtherItem("Pagewell Application", [&] {
            ExpectDialog("New Pagewell Application", [&](QWidget&) {
                ++asked;
                Fill("edPageName", "Home");
                Click("OKButton");
            });
            ExpectMessage("Save changes to", "YesButton");
        });
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the wizard's project waited for the disk";
        ASSERT_TRUE(FindDocModule(app)) << "closed before the save was on the disk";
        EXPECT_THAT(OpenFiles(), Not(Contains("Unit1.pas"))) << "a module came before its project";
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
        EXPECT_EQ(ProjectList(), projects) << "a project was left half-made";

        held.Release();
        WaitFor([&] { return !FindDocModule(app) && ActiveProjectModule(); });
        WaitFor([&] { return testing::Value(OpenFiles(), Contains("Unit1.pas")); });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
        EXPECT_THAT(ReadFile(app), AllOf(testing::StartsWith("{ saved } "), Not(HasSubstr("Unit1"))));
        EXPECT_THAT(OpenFiles(), testing::IsSupersetOf({"Unit1.pas", "Unit1.sfm", "Unit1.html"}));
        EXPECT_NE(Project().GetFileName(), app);
        EXPECT_THAT(MainSource(), HasSubstr("Unit1 in 'Unit1.pas'"));
        ExpectMessage("Save changes to project", "NoButton");
    });
}

}  // namespace
