#pragma once

namespace designer {
class TDesignEnvironment;
}

namespace pellam {

/// The design library of the form designer, which loads the form designer when it has not loaded yet; null when
/// there is none.
designer::TDesignEnvironment* FormDesignEnvironment();
/// The same without loading it: null until a form was designed or a design package's code was asked for.
designer::TDesignEnvironment* LoadedFormDesignEnvironment();

}  // namespace pellam
