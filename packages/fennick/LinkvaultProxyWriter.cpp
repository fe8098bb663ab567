/*
 * Turns a server's list of "Class.Method" entries into the text of a Pascal unit with client
 * classes. ServerClasses checks the entries and groups them by class, and WriteClientClasses then
 * fills two texts side by side, the declarations for the interface section and the bodies for the
 * implementation section. TLinkvaultProxyWriter puts this behind the IProxyWriter service,
 * fetching the list from the live connection. InitProxyWriter and DoneProxyWriter register and
 * withdraw that service.
 */
#include "fennick/LinkvaultProxyWriter.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/Format.h"
#include "fennick/SqlDesign.h"
#include "fennick/SqlProxy.h"
#include "plugin-api/ServiceRegistry.h"

namespace fennick {
namespace {

// The personality that WriteProxy refuses; any other one gets Pascal code.
constexpr char CppPersonality[] = "Mardolin.Personality";
/// What each client class declares itself, which no server method may be called.
constexpr std::string_view ClientMembers[] = {"Create",  "CallServerMethod", "FConnection", "Free",
                                              "Destroy", "Method",           "Index",       "MethodName",
                                              "Args",    "AConnection"};

// One server class; Name keeps the spelling of the entry that first named it.
struct TServerClass {
    std::string Name;
    TStrings Methods;
};

/// The server's classes in the order their first method came, each with its methods in order.
std::vector<TServerClass> ServerClasses(const TStrings& serverMethods) {
    std::vector<TServerClass> classes;
    for (const auto& entry : serverMethods) {
        // "TServerMethods1.EchoString" splits into TServerMethods1 and EchoString. An entry
        // without a dot leaves both names empty, and as an empty name is no identifier it ends in
        // the exception below.
        const auto dot = entry.find('.');
        const std::string className = dot == std::string::npos ? std::string() : entry.substr(0, dot);
        const std::string method = dot == std::string::npos ? std::string() : entry.substr(dot + 1);
        if (!IsValidIdent(className) || !IsValidIdent(method))
            throw Exception(Format("The server names a method that is no Pascal identifier: \"%s\"", entry));
        // Pascal ignores case, so the comparison does too: a server method called "free" would
        // clash with the Free that the generated code calls on its objects.
        if (std::ranges::any_of(ClientMembers, [&](std::string_view member) { return SameText(member, method); }))
            throw Exception(Format("The server method %s has a name that its client class uses itself", entry));
        // Entries that spell the class differently in case belong to one class, as two such
        // classes could not stand in one Pascal unit.
        auto found = std::ranges::find_if(classes, [&](const auto& each) { return SameText(each.Name, className); });
        // The insertion may move the vector's elements, so found is taken anew from its result.
        if (found == classes.end())
            found = classes.insert(classes.end(), {className, {}});
        found->Methods.push_back(method);
    }
    return classes;
}

// TServerMethods1 becomes TServerMethods1Client.
std::string ClientName(const TServerClass& serverClass) { return serverClass.Name + "Client"; }

}  // namespace

std::string WriteClientClasses(const std::string& unitName, const TStrings& serverMethods) {
    if (!IsValidIdent(unitName, true))
        throw Exception(Format("\"%s\" is no unit name", unitName));
    // Every name is checked before any text is written. The templates below rely on it: they put
    // the names into Pascal comments and string literals without escaping them.
    const auto classes = ServerClasses(serverMethods);
    std::string declarations, bodies;
    for (const auto& serverClass : classes) {
        const std::string client = ClientName(serverClass);
        declarations += Format(
            "  { Calls the methods of %s on the application server. }\r\n"
            "  %s = class\r\n  private\r\n    FConnection: TSQLConnection;\r\n"
            "    function CallServerMethod(const MethodName: string; const Args: array of string): "
            "string;\r\n  public\r\n"
            "    constructor Create(AConnection: TSQLConnection);\r\n",
            serverClass.Name, client);
        // The generated CallServerMethod passes the arguments as unnamed string input parameters
        // in their order. It reads the result before the finally part frees the method object,
        // which has no owner to do so.
        bodies += Format(
            "{ %s }\r\n\r\nconstructor %s.Create(AConnection: TSQLConnection);\r\nbegin\r\n"
            "  inherited Create;\r\n  FConnection := AConnection;\r\nend;\r\n\r\n"
            "function %s.CallServerMethod(const MethodName: string; const Args: array of string): string;\r\n"
            "var\r\n  Method: TSqlServerMethod;\r\n  Index: Integer;\r\n"
            "begin\r\n  Method := TSqlServerMethod.Create(nil);\r\n  try\r\n"
            "    Method.SQLConnection := FConnection;\r\n    Method.ServerMethodName := MethodName;\r\n"
            "    for Index := 0 to High(Args) do\r\n"
            "      Method.Params.CreateParam(ftString, '', ptInput).AsString := Args[Index];\r\n"
            "    Method.ExecuteMethod;\r\n    Result := Method.ResultParam.AsString;\r\n"
            "  finally\r\n    Method.Free;\r\n  end;\r\nend;\r\n\r\n",
            client, client, client);
        // Each method gets a thin wrapper: TServerMethods1Client.EchoString calls CallServerMethod
        // with 'TServerMethods1.EchoString', the server's class name and not the client's.
        for (const auto& method : serverClass.Methods) {
            declarations += Format("    function %s(const Args: array of string): string;\r\n", method);
            bodies += Format(
                "function %s.%s(const Args: array of string): string;\r\nbegin\r\n"
                "  Result := CallServerMethod('%s.%s', Args);\r\nend;\r\n\r\n",
                client, method, serverClass.Name, method);
        }
        declarations += "  end;\r\n\r\n";
    }
    // The word type appears only when a class follows, since Pascal allows no empty type section.
    // In the template "%simplementation" and "%send." are a placeholder directly followed by the
    // words implementation and end.
    return Format(
        "unit %s;\r\n\r\n{ The client classes of an application server, as the connection lists its methods. "
        "Generating them again rewrites this unit. }\r\n\r\ninterface\r\n\r\nuses\r\n  Classes, DB, SqlData;\r\n\r\n"
        "%s%simplementation\r\n\r\n%send.\r\n",
        unitName, classes.empty() ? "" : "type\r\n", declarations, bodies);
}

namespace {

class TLinkvaultProxyWriter : public IProxyWriter {
public:
    // The code is assigned after everything succeeded, so an exception from the checks or from the
    // connection leaves the caller's text as it was.
    void WriteProxy(const Ref<IPersistentObject>& connection, const std::string& personality,
                    const std::string& unitName, std::string& code, std::string&) override {
        if (SameText(personality, CppPersonality))
            throw Exception("Client classes are written in Pascal only; this project is not a Pascal project");
        code = WriteClientClasses(unitName, Ask(connection, "ServerMethods"));
    }
};

// Keeps the registration between InitProxyWriter and DoneProxyWriter.
TServiceRegistrySlot ProxyWriter;

}  // namespace

// A writer that another package offered first is left to answer.
void InitProxyWriter() {
    // The first test keeps a repeated call from adding a second writer.
    if (!ProxyWriter.Added() && !Service<IProxyWriter>())
        ProxyWriter.Add(New<TLinkvaultProxyWriter>());
}

// Withdraws what this slot added; a writer from another package was never put into it.
void DoneProxyWriter() { ProxyWriter.Remove(); }

}  // namespace fennick
