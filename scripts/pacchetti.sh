#!/usr/bin/env bash
# Installs the Debian 12 packages Sorvel needs; the one list of them.
#   bash scripts/pacchetti.sh programma   # to build and run the program (the demo)
#   bash scripts/pacchetti.sh prove       # that, and what the tests and CI need
set -euo pipefail
# Building and running: the compiler and the build tools (pkg-config finds
# libpq, libxlsxwriter and libqpdf; the spreadsheet's link wants zlib's
# development files), the libraries, the font that stands in for Arial, Qt's
# Italian translations and Qt Charts for the roll's summary; git tells the
# build the commit for --version, and CPack's DEB generator reads the
# package's dependencies with dpkg-dev's dpkg-shlibdeps and file. Debian's
# qt6-charts-dev does not bring the Qt OpenGL development files its CMake
# package requires (a bare machine fails to configure without them).
programma=(cmake ninja-build g++ pkg-config zlib1g-dev
           qt6-base-dev qt6-charts-dev libqt6opengl6-dev libsqlite3-dev libsqlitecpp-dev libxlsxwriter-dev libpq-dev libqpdf-dev
           fonts-liberation qt6-translations-l10n
           git dpkg-dev file)
# Testing: GoogleTest, the sqlite3 shell, the independent readers of the PDF
# and XLSX files (with Pillow, which measures a cell's text with the fonts the
# spreadsheet shows), a PostgreSQL server for the second pass, the checkers
# of the Debian package and of its menu entry.
prove=(libgtest-dev libgmock-dev sqlite3 poppler-utils python3-openpyxl python3-pil postgresql
       lintian desktop-file-utils)

case "${1:-prove}" in
  programma) pacchetti=("${programma[@]}") ;;
  prove) pacchetti=("${programma[@]}" "${prove[@]}") ;;
  *) echo "uso: $0 programma|prove" >&2; exit 2 ;;
esac
mancanti=()
for p in "${pacchetti[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || mancanti+=("$p")
done
if [ ${#mancanti[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${mancanti[@]}"
fi
