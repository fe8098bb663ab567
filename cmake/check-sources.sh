#!/bin/bash
# Rules of the code that the compiler does not check. Prints each break of one and fails if there is any.
#
#   cmake/check-sources.sh [FOLDER...]     (the product's folders when left out)
#
# - Every Qt signal reaches our code through Connect (ui/Connect.h), which shows what a handler throws instead of
#   letting it cross Qt: no QObject::connect and no bare connect.
set -euo pipefail
cd "$(dirname "$0")/.."
(($# > 0)) || set -- packages platform host
broken=0
if grep -rnP --include='*.cpp' --include='*.h' '(?<![A-Za-z_])connect\s*\(' "$@" | grep -v '^platform/ui/Connect\.h:'; then
    echo "Connect a signal through Connect (ui/Connect.h), not connect: it guards the handler." >&2
    broken=1
fi
exit $broken
