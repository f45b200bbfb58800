#!/usr/bin/env bash
# Builds Tillvane and runs it on the sample game folder. Extra arguments go
# to the game (e.g. --size 1024x768, --frames 300).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$BUILD/core/app/tillvane" --data "$BUILD/game" "$@"
