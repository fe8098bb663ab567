/*
 * Keeps a process-wide list of topic handlers and routes each text request to one of them.
 * Registration appends to the list and the lookup walks it backwards, so removing a topic's newest
 * handler puts the one before it back in charge. The list has no lock.
 */
#include "design-runtime/DesignRequests.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"

namespace design {
namespace {

struct TServed {
    int Number;
    std::string Topic;
    TRequestHandler Handler;
};

std::vector<TServed>& Served() {
    static std::vector<TServed> served;
    return served;
}

}  // namespace

int ServeDesignRequests(std::string topic, TRequestHandler handler) {
    // Numbers start at 1 and are not reused, so a stale number removes nothing.
    static int last = 0;
    Served().push_back({++last, std::move(topic), std::move(handler)});
    return last;
}

void StopServingDesignRequests(int number) {
    std::erase_if(Served(), [number](const TServed& served) { return served.Number == number; });
}

std::string AnswerDesignRequest(std::string_view request) {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = request.find('\n', start);
        // A trailing newline yields one last, empty argument: "A.B\n" gives "A.B" and "".
        lines.emplace_back(request.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // A copy, since the views of topic and operation must outlive the erase of the first line
    // below.
    const std::string name = lines.front();
    // Only the first dot splits: "A.B.C" is topic "A", operation "B.C".
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        throw Exception(Format("The design library asked for \"%s\", which names no topic and operation", name));
    const std::string_view topic = std::string_view(name).substr(0, dot);
    // The newest handler of a topic serves it.
    const auto& served = Served();
    const auto found = std::find_if(served.rbegin(), served.rend(),
                                    [&](const TServed& entry) { return SameText(entry.Topic, topic); });
    if (found == served.rend())
        throw Exception(Format("Nothing in the IDE serves the design library's request \"%s\"", name));
    // The handler may serve another request of the library from within its own.
    const TRequestHandler handler = found->Handler;
    lines.erase(lines.begin());
    return handler(std::string_view(name).substr(dot + 1), lines);
}

}  // namespace design
