#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "fennick/SqlDesign.h"
#include "fennick/SqlEditors.h"
#include "fennick/SqlProxy.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "tests/support/Sanitized.h"

namespace {

/// An application server of the multi-tier driver on this machine, which lists two methods.
class TMethodsServer {
public:
    TMethodsServer() {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &size);
        Port = ntohs(address.sin_port);
        listen(FSocket, 4);
        FThread = std::thread([this] {
            for (int client; (client = accept(FSocket, nullptr, nullptr)) >= 0;) {
                char buffer[256];
                (void)!read(client, buffer, sizeof buffer);
                const std::string answer = "TServerMethods1.EchoString\nTServerMethods1.ReverseString\n.\n";
                (void)!write(client, answer.data(), answer.size());
                close(client);
            }
        });
    }
    ~TMethodsServer() {
        shutdown(FSocket, SHUT_RDWR);
        close(FSocket);
        FThread.join();
    }
    int Port = 0;

private:
    int FSocket;
    std::thread FThread;
};

/// A user who generates the client classes of an application server's methods from a connection on a form.
class ClientClasses : public DesignerUser {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }

    /// A proxy writer as another package installs it: a client class per server class, a method per method.
    static void InstallWriter(std::atomic<int>& generations) {
        fennick::GGenerateProxyProc = [&generations](const Ref<IPersistentObject>& connection, const std::string&,
                                                     const std::string& unit, std::string& code, std::string&) {
            std::string declarations, bodies;
            for (const auto& method : fennick::Ask(connection, "ServerMethods")) {
                const std::string name = method.substr(method.find('.') + 1);
                declarations += "    procedure " + name + ";\r\n";
                bodies += "procedure TServerMethods1Client." + name + ";\r\nbegin\r\nend;\r\n\r\n";
            }
            code = Format("unit %s;\r\n\r\n{ generation %d }\r\n\r\ninterface\r\n\r\ntype\r\n"
                          "  TServerMethods1Client = class\r\n  public\r\n%s  end;\r\n\r\nimplementation\r\n\r\n%send.\r\n",
                          unit, ++generations, declarations, bodies);
        };
    }
};

TEST_F(ClientClasses, GeneratingAgainRewritesTheOneUnitAlsoUnderItsNewNameAndItCompiles) {
    TMethodsServer server;
    Run({"-NS"}, [&] {
        std::atomic<int> generations = 0;
        InstallWriter(generations);
        TFinally uninstall([] { fennick::GGenerateProxyProc = nullptr; });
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
        editor->ExecuteVerb(2);
        EXPECT_EQ(ListedFiles().size(), before + 1);
        EXPECT_EQ(connection->GetPropValue("ProxyStorageId"), id);
        EXPECT_EQ(generations, 2);
        EXPECT_THAT(Page().GetEditBuffer()->GetText(),
                    testing::AllOf(HasSubstr("{ generation 2 }"), Not(HasSubstr("generation 1")),
                                   HasSubstr("procedure ReverseString;")));
        // Saved under another name, the unit stays the connection's.
        ForceDirectories(Path("app"));
        ExpectFileDialog({Path("app/ServerProxy.pas")});
        Menu("FileSaveAsItem");
        ASSERT_THAT(ListedFiles(), testing::Contains("ServerProxy.pas"));
        editor->ExecuteVerb(2);
        EXPECT_EQ(ListedFiles().size(), before + 1);
        EXPECT_EQ(generations, 3);
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ generation 3 }"));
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
        editor->ExecuteVerb(2);
        EXPECT_EQ(ListedFiles().size(), before + 1);
        EXPECT_THAT(Page().GetEditBuffer()->FileName(), Not(testing::EndsWith("ServerProxy.pas")));
        EXPECT_THAT(Page().GetEditBuffer()->GetText(), HasSubstr("{ generation 4 }"));
        // The unit that left the project is still open, and changed.
        ExpectMessage("Save changes to project", "NoButton");
        ExpectMessage("Save changes to ServerProxy.pas", "NoButton");
    });
}

}  // namespace
