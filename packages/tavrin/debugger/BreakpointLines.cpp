#include "tavrin/debugger/BreakpointLines.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "tavrin/services/utils/DesktopParser.h"

namespace tavrin {

std::string BreakpointPropertiesLine(const TOTABreakpointProperties& p, bool enabled) {
    return Format("%s,%u,%d,%s,%d,%d,%d,%s,%d,%s,%s,%s,%d,%s", QuotedStr(p.Expression),
                  static_cast<unsigned>(std::max(p.PassCount, 0)), enabled ? 1 : 0, QuotedStr(p.GroupName),
                  p.DoBreak ? 1 : 0, p.DoIgnoreExceptions ? 1 : 0, p.DoHandleExceptions ? 1 : 0,
                  QuotedStr(p.LogMessage), p.LogResult ? 1 : 0, QuotedStr(p.EvalExpression), QuotedStr(p.EnableGroup),
                  QuotedStr(p.DisableGroup), p.StackFramesToLog, QuotedStr(p.ThreadCondition));
}

TOTABreakpointProperties ReadBreakpointProperties(TDesktopParser& parser, bool& enabled) {
    TOTABreakpointProperties p;
    p.Expression = parser.GetString();
    p.PassCount = parser.GetInteger();
    enabled = parser.GetInteger() != 0;
    p.GroupName = parser.GetString();
    p.DoBreak = parser.GetInteger() != 0;
    p.DoIgnoreExceptions = parser.GetInteger() != 0;
    p.DoHandleExceptions = parser.GetInteger() != 0;
    p.LogMessage = parser.GetString();
    p.LogResult = parser.GetInteger() != 0;
    p.EvalExpression = parser.GetString();
    p.EnableGroup = parser.GetString();
    p.DisableGroup = parser.GetString();
    p.StackFramesToLog = parser.GetInteger();
    p.ThreadCondition = parser.GetString();
    return p;
}

}  // namespace tavrin
