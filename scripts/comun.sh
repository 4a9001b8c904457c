# Shared by the scripts of this folder. Sourcing it moves to the root of the project.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The Debian packages that each script needs. A script asks for all of its own at once, and one that
# runs others asks for theirs too, so that whoever must install them as root learns every one.
paquetes_construir=(g++ cmake ninja-build pkgconf libsqlite3-dev libxxhash-dev)
paquetes_test=("${paquetes_construir[@]}" libgtest-dev libgmock-dev sqlite3)
paquetes_lint=("${paquetes_construir[@]}" git clang-format clang-tidy)
paquetes_registros=(g++ gdb)

# instalar <package>...: installs those of the Debian packages that are missing, as root or with
# sudo. If it cannot, it says what to run as root.
instalar() {
  local faltan=() paquete como=()
  for paquete in "$@"; do
    [[ " ${faltan[*]} " == *" $paquete "* ||
      $(dpkg-query -W -f='${db:Status-Status}' "$paquete" 2>/dev/null) == installed ]] ||
      faltan+=("$paquete")
  done
  ((${#faltan[@]})) || return 0
  ((EUID == 0)) || como=(sudo)
  if ((EUID == 0)) || command -v sudo >/dev/null; then
    echo "Installing ${faltan[*]}"
    "${como[@]}" apt-get update -qq &&
      "${como[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${faltan[@]}" &&
      return 0
  fi
  echo "Could not install ${faltan[*]}. As root, run this, then try again:" >&2
  echo "  apt-get update && apt-get install --no-install-recommends ${faltan[*]}" >&2
  exit 1
}

# construir <preset> [<target>...]: configures and builds. The caller has installed
# paquetes_construir.
construir() {
  local preset=$1
  shift
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" ${1:+--target "$@"}
}
