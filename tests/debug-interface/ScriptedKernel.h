/*
 * Answers kernel calls without running any program, so that a test decides each outcome. Most
 * overrides fill their out parameters with fixed or preset values, then pass a line of text to
 * Call, which logs it in Calls and takes the result from the front of Answers. A call that is
 * refused or deferred has therefore still written its id, host or value.
 */
#pragma once

#include <deque>

#include "base/Format.h"
#include "debug-interface/Kernel.h"

namespace vorn {

/// A kernel that answers from a script, for what real programs cannot show: refusals, deferred answers, fatal
/// errors. Every call is written down.
class TScriptedKernel : public IVornSession {
public:
    TResult RegisterClient(Ref<ISessionClient> client, uint32_t) override {
        // Kept even where the scripted answer is a refusal.
        Client = std::move(client);
        return Call("register");
    }
    TResult CreateProcess(uint32_t& processId, Ref<IProcClient>, THostId, const TProcessStart& start) override {
        processId = 7;
        // With ExeName "a" and Launcher "b" the line logged is "create a via b"; without a
        // launcher it is "create a".
        return Call("create " + start.ExeName + (start.Launcher.empty() ? "" : " via " + start.Launcher));
    }
    TResult AttachProcess(uint32_t& processId, Ref<IProcClient>, THostId, uint32_t pid, uint32_t) override {
        processId = 8;
        return Call(Format("attach %d", pid));
    }
    TResult GetProcess(uint32_t, Ref<IVornProc>&) override { return Call("process"); }
    TResult GetLastError(TErrInfo& info) override {
        // Bypasses Call: asking for the error neither uses up an answer nor shows in Calls.
        info = LastError;
        return Ok;
    }
    /// Like every kernel, calls nothing back afterwards.
    TResult EndSession() override {
        Client = nullptr;
        return Call("end");
    }
    TResult Evaluate(std::string_view expr, std::string& result, bool&, TSideEffects, std::string_view, TProcAddr&,
                     uint32_t&, int32_t& returnCode) override {
        result = "scripted";
        returnCode = 0;
        return Call("evaluate " + std::string(expr));
    }
    TResult GetOption(TOption& option) override {
        // An option that was never set reads as 0, and reading it adds that entry to Options.
        option.Value = Options[option.Code];
        return Call(Format("get option %d", static_cast<uint32_t>(option.Code)));
    }
    TResult SetOption(const TOption& option) override {
        Options[option.Code] = option.Value;
        return Call(Format("set option %d to %d", static_cast<uint32_t>(option.Code), option.Value));
    }
    TResult ConnectToHost(std::string_view name, std::string_view, THostId& host) override {
        host = 3;
        return Call("connect " + std::string(name));
    }
    TResult GetHostName(THostId, std::string& name) override {
        name = "remote";
        return Call("host name");
    }
    TResult GetRunningProcesses(THostId, std::vector<TOsProcInfo>& list) override {
        list = Running;
        return Call("list");
    }
    TResult ProcessEvents() override { return Call("process events"); }

    /// The next answers, in order; once they are used up every call succeeds.
    std::deque<TResult> Answers;
    TStrings Calls;
    TErrInfo LastError;
    std::map<TOptionCode, int64_t> Options;
    std::vector<TOsProcInfo> Running;
    Ref<ISessionClient> Client;

private:
    TResult Call(std::string what) {
        // Logged before the answer is chosen, so refused calls are listed too. With one refusal in
        // Answers, the first call gets it and the second gets Ok.
        Calls.push_back(std::move(what));
        if (Answers.empty())
            return Ok;
        const TResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
};

}  // namespace vorn
