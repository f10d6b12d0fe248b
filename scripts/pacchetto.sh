#!/usr/bin/env bash
# Builds the Debian package: build/sorvel_<version>_<arch>.deb, to install with
#   sudo apt-get install ./build/sorvel_*.deb
# Installs what the build needs, builds the default tree (a tree already
# built, as CI's, is only brought up to date) and runs CPack's DEB generator,
# which reads the dependencies from the programs' shared libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/pacchetti.sh programma
if [ -f build/CMakeCache.txt ]; then
  cmake --preset default
else
  # the package needs no test: GoogleTest is not among the packages installed above
  cmake --preset default -DBUILD_TESTING=OFF
fi
cmake --build --preset default
rm -f build/sorvel_*.deb
(cd build && cpack -G DEB)
ls build/sorvel_*.deb
