# Shared by the scripts of this folder. Sourcing it moves to the root of the project.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# instalar <package>...: installs those of the Debian packages that are missing.
instalar() {
  local faltan=() paquete sudo=()
  for paquete in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$paquete" 2>/dev/null) == installed ]] ||
      faltan+=("$paquete")
  done
  ((${#faltan[@]})) || return 0
  ((EUID == 0)) || sudo=(sudo)
  echo "Installing ${faltan[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${faltan[@]}"
}

# construir <preset> [<target>...]: installs the tools, then configures and builds.
construir() {
  local preset=$1
  shift
  instalar g++ cmake ninja-build libsqlite3-dev
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" ${1:+--target "$@"}
}
