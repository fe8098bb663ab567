#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "fennick/SqlDesign.h"
#include "fennick/SqlEditors.h"
#include "base/Files.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tests/journeys/designer/DesignerUser.h"

namespace {

/// An application server of the multi-tier driver on this machine, which lists the methods that a file names, read
/// again for each request: the user's IDE runs in a process of its own, which changes the server by that file. The
/// server is a process of its own too: a thread of the test's would be missing in the IDE's process, forked from it,
/// and what the thread holds would be lost there.
class TMethodsServer {
public:
    explicit TMethodsServer(const std::string& methodsFile) {
        const int listening = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
        Port = ntohs(address.sin_port);
        listen(listening, 4);
        std::fflush(nullptr);
        FServer = fork();
        if (FServer == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (int client; (client = accept(listening, nullptr, nullptr)) >= 0;) {
                char buffer[256];
                (void)!read(client, buffer, sizeof buffer);
                const std::string answer = ReadFile(methodsFile) + ".\n";
                (void)!write(client, answer.data(), answer.size());
                close(client);
            }
            _exit(EXIT_SUCCESS);
        }
        close(listening);
    }
    ~TMethodsServer() {
        if (FServer <= 0)
            return;
        kill(FServer, SIGKILL);
        waitpid(FServer, nullptr, 0);
    }
    TMethodsServer(const TMethodsServer&) = delete;
    TMethodsServer& operator=(const TMethodsServer&) = delete;
    int Port = 0;

private:
    pid_t FServer = -1;
};

/// A user who generates the client classes of an application server's methods from a connection on a form.
class ClientClasses : public DesignerUser {
protected:
};

TEST_F(ClientClasses, GeneratingAgainRewritesTheOneUnitAlsoUnderItsNewNameAndItCompiles) {
    const auto methods = [&](std::string_view names) { Write("methods.txt", names); };
    methods("TServerMethods1.EchoString\nTServerMethods1.ReverseString\n");
    TMethodsServer server(Path("methods.txt"));
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        const auto designer = ShowDesign();
        const auto connection = Place("TSQLConnection", QPoint(40, 40));
        ASSERT_TRUE(connection);
        connection->SetPropValue("Params", Format("DriverName=Linkvault\nHostName=127.0.0.1\nPort=%d", server.Port));
        const auto editor = designer->GetComponentEditor(connection);
        ASSERT_EQ(editor->GetVerb(2), fennick::SGenerateClientClasses);

        const size_t before = ListedFiles().size();
        editor->ExecuteVerb(2);
        ASSERT_EQ(ListedFiles().size(), before + 1);
        const std::string id = connection->GetPropValue("ProxyStorageId");
        EXPECT_EQ(id.size(), 38u);
        EXPECT_THAT(Page().GetEditBuffer()->GetText(),
                    testing::AllOf(HasSubstr("TServerMethods1Client = class"),
                                   HasSubstr("function EchoString(const Args: array of string): string;"),
                                   HasSubstr("CallServerMethod('TServerMethods1.ReverseString', Args);")));
        methods("TServerMethods1.EchoString\nTServerMethods1.ReverseString\nTAdmin.Ping\n");
        editor->ExecuteVerb(2);
        EXPECT_EQ(ListedFiles().size(), before + 1);
        EXPECT_EQ(connection->GetPropValue("ProxyStorageId"), id);
        EXPECT_THAT(Page().GetEditBuffer()->GetText(),
                    testing::AllOf(HasSubstr("TAdminClient = class"),
                                   HasSubstr("function TAdminClient.Ping(const Args: array of string): string;"),
                                   HasSubstr("function ReverseString(const Args: array of string): string;")));
        // Saved under another name, the unit stays the connection's.
        ForceDirectories(Path("app"));
        ExpectFileDialog({Path("app/ServerProxy.pas")});
        Menu("FileSaveAsItem");
        ASSERT_THAT(ListedFiles(), testing::Contains("ServerProxy.pas"));
        methods("TServerMethods1.EchoString\nTAdmin.Ping\n");
        editor->ExecuteVerb(2);
        EXPECT_EQ(ListedFiles().size(), before + 1);
        EXPECT_THAT(Page().GetEditBuffer()->GetText(),
                    testing::AllOf(HasSubstr("function Ping(const Args: array of string): string;"),
                                   Not(HasSubstr("ReverseString"))));
        EXPECT_THAT(Page().GetEditBuffer()->FileName(), testing::EndsWith("ServerProxy.pas"));
        // The unit is the program's, so the build compiles it.
        EXPECT_THAT(MainSource(), HasSubstr("ServerProxy"));
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        Screenshot("client-classes");

        // Taken out of the project, the unit is no longer the connection's: the next one is new.
        auto project = Service<IOTAModuleServices>()->GetActiveProject();
        project->RemoveFile(Path("app/ServerProxy.pas"));
        ASSERT_THAT(ListedFiles(), Not(testing::Contains("ServerProxy.pas")));
        // The verb works for the project of the unit in front: the form's again.
        auto form = Service<IOTAModuleServices>()->FindModule(ExtractFilePath(project->GetFileName()) + "Unit1.pas");
        ASSERT_TRUE(form);
        form->Show();
        methods("TServerMethods1.Whisper\n");
        editor->ExecuteVerb(2);
        EXPECT_EQ(ListedFiles().size(), before + 1);
        EXPECT_THAT(Page().GetEditBuffer()->FileName(), Not(testing::EndsWith("ServerProxy.pas")));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(),
                    HasSubstr("function Whisper(const Args: array of string): string;"));
        // The unit that left the project is still open, and changed.
        ExpectMessage("Save changes to project", "NoButton");
        ExpectMessage("Save changes to ServerProxy.pas", "NoButton");
    });
}

}  // namespace
