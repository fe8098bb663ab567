#pragma once

#include "base/Errors.h"

namespace design {

/// A failure inside the design library, with its own text.
class EDesignError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace design
