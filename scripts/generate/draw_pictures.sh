#!/usr/bin/env bash
# Rebuilds the generator of the program's pictures and redraws them into
# resources/ (images, desktop icons, Windows icon group). The program's own
# build only uses the PNG files kept in the tree; run this after changing the
# drawing code and commit the pictures it writes.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${PICTURES_BUILD_DIR:-build-pictures}
cmake -S scripts/generate/pictures -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j4 >/dev/null
"$BUILD/draw_pictures" "$PWD"
