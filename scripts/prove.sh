#!/usr/bin/env bash
# Builds everything and runs every test, on a database file and again on a
# PostgreSQL server started for the run (scripts/server_prova.sh); then the
# headless tests (label "nucleo": the cores, the engines, the two
# workstations, sorvel-cli end to end) built alone with AddressSanitizer and
# UndefinedBehaviorSanitizer, and run on the file and on the same server.
# The windows' tests stay out of the sanitizer pass, which keeps the whole
# run within twenty minutes on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/pacchetti.sh prove
source scripts/server_prova.sh
cmake --preset default -DBUILD_TESTING=ON
cmake --build --preset default
env -u SORVEL_PROVA_PG ctest --preset default -j2
# The Debian package from the tree just built, its fields and files checked.
bash scripts/pacchetto.sh
bash pacchetto/controlla.sh build/sorvel_*.deb
server=0
if avvia_server_prova; then
  server=1
  ctest --preset default -j2
fi
# The asan test preset turns leak reports off: Qt's own allocations that live
# until exit are not ours to report.
cmake --preset asan -DBUILD_TESTING=ON -DSORVEL_BENCH=OFF
cmake --build --preset asan --target prove_nucleo
env -u SORVEL_PROVA_PG ctest --preset asan -j2 -L nucleo
if [ "$server" = 1 ]; then
  ctest --preset asan -j2 -L nucleo
  ferma_server_prova
fi
