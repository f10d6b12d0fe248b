#!/usr/bin/env bash
# The package on a machine that has never seen Sorvel: built as the README
# says, installed with apt-get, used as an office would use it (sorvel-cli in
# a new folder, sorvel from the menu entry in a new home, without a screen),
# then removed. It installs and removes packages: run it on a throw-away
# machine, as
#   ../shared/tools/fresh-machine.sh "bash pacchetto/prova_macchina_nuova.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
passo() { echo "== $*"; }
fallisci() { echo "PROVA FALLITA: $*"; exit 1; }

passo "il pacchetto, come dice il README"
export DEBIAN_FRONTEND=noninteractive
bash scripts/pacchetto.sh
deb=$(ls build/sorvel_*.deb)
inizio=$(date +%s)
apt-get install -y "./$deb"
passo "installato in $(($(date +%s) - inizio)) s: $(dpkg-query -W -f='${Package} ${Version}' sorvel)"

passo "le versioni"
sorvel-cli --version
sorvel --version
[ "$(sorvel-cli --version)" = "sorvel-cli $(dpkg-query -W -f='${Version}' sorvel) (commit $(git rev-parse --short=12 HEAD))" ] ||
  fallisci "sorvel-cli --version non dice la versione del pacchetto e il commit"
for f in /usr/share/man/man1/sorvel.1.gz /usr/share/man/man1/sorvel-cli.1.gz /usr/share/doc/sorvel/copyright \
         /usr/share/applications/sorvel.desktop /usr/share/icons/hicolor/48x48/apps/sorvel.png; do
  [ -f "$f" ] || fallisci "manca $f"
done

passo "sorvel-cli in una cartella nuova"
ufficio=$(mktemp -d)
(
  cd "$ufficio"
  sorvel-cli init-db
  [ -f sorvel.ini ] && [ -f sorvel.mdb ] || fallisci "init-db non ha scritto sorvel.ini e sorvel.mdb"
  parametri=$(sorvel-cli params --nome PESARO --firma "Il Funzionario Responsabile")
  grep -qx 'Codice: G479' <<<"$parametri" ||
    fallisci "params non ha trovato PESARO fra i comuni"
  # a report draws its text without a screen: the fonts and the platform came with the package
  sorvel-cli report owners --pdf elenco.pdf
  [ "$(head -c 5 elenco.pdf)" = "%PDF-" ] || fallisci "report owners non ha scritto un PDF"
)

passo "sorvel dalla voce di menu, senza schermo, in una casa nuova"
comando=$(sed -n 's/^Exec=//p' /usr/share/applications/sorvel.desktop)
casa=$(mktemp -d)
avvia() {
  HOME=$casa QT_QPA_PLATFORM=offscreen $comando >"$casa.log" 2>&1 &
  pid=$!
  # running on its database: SQLite's shared memory file beside it appears
  # once the program has read the database
  for _ in $(seq 1 60); do
    [ -e "$casa/Sorvel/sorvel.mdb-shm" ] && break
    kill -0 $pid 2>/dev/null || { cat "$casa.log"; fallisci "sorvel è terminato"; }
    sleep 1
  done
  [ -e "$casa/Sorvel/sorvel.mdb-shm" ] || { cat "$casa.log"; fallisci "sorvel non ha aperto ~/Sorvel/sorvel.mdb"; }
  sleep 3
  kill -0 $pid 2>/dev/null || { cat "$casa.log"; fallisci "sorvel è terminato dopo l'avvio"; }
  kill $pid
  wait $pid 2>/dev/null || true
}
avvia
ls -la "$casa/Sorvel"
[ "$(cat "$casa/Sorvel/sorvel.ini")" = $'Provider=Microsoft.Jet.OLEDB.4.0; Persist Security Info=False; Data Source=sorvel.mdb\r' ] ||
  fallisci "~/Sorvel/sorvel.ini non è quello predefinito"
[ "$(stat -c %a "$casa/Sorvel")" = 700 ] || fallisci "~/Sorvel non è dell'utente soltanto"
# the office's own sorvel.ini is never replaced
echo "Provider=SQLite; Data Source=sorvel.mdb" >"$casa/Sorvel/sorvel.ini"
avvia
[ "$(cat "$casa/Sorvel/sorvel.ini")" = "Provider=SQLite; Data Source=sorvel.mdb" ] ||
  fallisci "il secondo avvio ha toccato sorvel.ini"

passo "la rimozione"
apt-get remove -y sorvel
[ ! -e /usr/bin/sorvel ] && [ ! -e /usr/bin/sorvel-cli ] && [ ! -e /usr/share/sorvel ] ||
  fallisci "apt-get remove ha lasciato i programmi"
[ -f "$casa/Sorvel/sorvel.mdb" ] && [ -f "$ufficio/sorvel.mdb" ] || fallisci "la rimozione ha toccato i dati dell'utente"
echo "prova sulla macchina nuova riuscita"
