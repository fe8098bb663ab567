#pragma once

namespace pellam::semantics {

/// Deep enough for any real chain of aliases, ancestors and nested expressions; a cycle ends there.
constexpr int MaxDepth = 48;

/// One level more of the resolver's nested questions, for as long as it lives.
struct TDepthGuard {
    explicit TDepthGuard(int& depth) : Depth(depth) { ++Depth; }
    ~TDepthGuard() { --Depth; }
    bool Exceeded() const { return Depth > MaxDepth; }
    int& Depth;
};

}  // namespace pellam::semantics
