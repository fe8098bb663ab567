#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "debug-interface/Kernel.h"

namespace vorn {

/// Decodes one x86-64 instruction at address from its bytes. With registers, effective addresses of memory
/// operands and whether a conditional branch is taken are worked out too. Nothing for bytes that are no instruction.
std::optional<TInstruction> DecodeInstruction(std::span<const uint8_t> bytes, uint64_t address,
                                              const TContext* registers);

}  // namespace vorn
