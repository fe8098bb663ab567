// Skyferry answers the deploy wizard's questions about a cloud account: the regions of the service, and the machines
// of a region. It reads them from the user's file "Skyferry/cloud.ini" in the configuration folder:
//
//     [Regions]
//     ec2.eu-west-1.example.com=EU (Ireland)
//
//     [ec2.eu-west-1.example.com]
//     web01=
//     build02=alice,bob
//
// A region lists its endpoint and name; a machine the accounts that may use it, or none for every account.
//
//     Skyferry region - - 1 unused
//     Skyferry inst - - 1 https://ec2.eu-west-1.example.com
//
// The two "-" say that the user name and the password come on standard input, a line each: they never go on the
// command line, where other users could read them. "1" sends the replies to standard output, one UTF-8 line each.
// Failures are replies that start with "Error:". A region or machine that the deploy wizard would misread (one that
// holds "Error:", a name with "|", a reply too long for it) is a failure too (SkyferryCloud.h reads the file).

#include <cstdio>
#include <iostream>
#include <string>

#include "SkyferryCloud.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"

namespace {

constexpr char Placeholder[] = "-";
constexpr char StandardOutput[] = "1";

void Reply(std::string_view line) {
    std::string text(line);
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    std::cout << text << '\n';
}

int Answer(const TCloudAnswer& answer) {
    for (const auto& line : answer.Replies)
        Reply(line);
    return answer.Failed ? 1 : 0;
}

int Fail(std::string_view message) {
    return Answer(CloudFailure(message));
}

std::string CloudFileName() {
    return JoinPath(ConfigDirectory(), "Skyferry/cloud.ini");
}

/// A line of standard input, without its line end; empty at the end of the input.
std::string ReadLine() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int Run(int count, char** arguments) {
    if (count != 6)
        return Fail("Usage: Skyferry region|inst - - 1 endpoint");
    const std::string request = arguments[1];
    if (std::string_view(arguments[3]) != Placeholder)
        return Fail("The password is read from standard input only");
    if (std::string_view(arguments[4]) != StandardOutput)
        return Fail("Replies go to standard output only");
    const std::string username = std::string_view(arguments[2]) == Placeholder ? ReadLine() : arguments[2];
    const std::string password = ReadLine();
    if (username.empty())
        return Fail("No user name was given");
    if (password.empty())
        return Fail("No password was given");
    const std::string fileName = CloudFileName();
    if (!FileExists(fileName))
        return Fail(Format("No cloud is described in %s", fileName));
    const TMemIniFile cloud(fileName);
    if (request == "region")
        return Answer(ListRegions(cloud, fileName));
    if (request == "inst")
        return Answer(ListMachines(cloud, arguments[5], username));
    return Fail(Format("Unknown request: %s", request));
}

}  // namespace

int main(int count, char** arguments) {
    try {
        return Run(count, arguments);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
