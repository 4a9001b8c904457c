# Shared by the scripts of this folder. Sourcing it moves to the root of the project.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# instalar <package>...: installs those of the Debian packages that are missing, as root or with
# sudo. If it cannot, it says what to run as root.
instalar() {
  local faltan=() paquete como=()
  for paquete in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$paquete" 2>/dev/null) == installed ]] ||
      faltan+=("$paquete")
  done
  ((${#faltan[@]})) || return 0
  ((EUID == 0)) || como=(sudo)
  echo "Installing ${faltan[*]}"
  if ((EUID != 0)) && ! command -v sudo >/dev/null ||
    ! "${como[@]}" apt-get update -qq ||
    ! "${como[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${faltan[@]}"; then
    echo "Could not install ${faltan[*]}. As root, run this, then try again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${faltan[*]}" >&2
    exit 1
  fi
}

# construir <preset> [<target>...]: installs the tools, then configures and builds.
construir() {
  local preset=$1
  shift
  instalar g++ cmake ninja-build pkgconf libsqlite3-dev libxxhash-dev
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" ${1:+--target "$@"}
}
