#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// What the code in the design library asks of the IDE: a design package's classes call back through its design
/// bridge, as an action bar asks the form designer to select one of its items. A request is text: its first line
/// names it ("ActionBar.SetSelection"), each further line is one argument. The part of the name before the dot is
/// the topic, which one handler of the IDE serves. Main thread only, as the library's code runs there.
namespace design {

/// Answers one request of its topic: the operation's name (the part after the dot) and the arguments. What it throws
/// goes back to the library's code as the request's error.
using TRequestHandler = std::function<std::string(std::string_view operation, const std::vector<std::string>& args)>;

/// The handler of a topic, until it is removed; a later one for the same topic takes over. Answers its number.
int ServeDesignRequests(std::string topic, TRequestHandler handler);
void StopServingDesignRequests(int number);

/// Serves one request as the library makes it; throws for a request that names no served topic.
std::string AnswerDesignRequest(std::string_view request);

}  // namespace design
