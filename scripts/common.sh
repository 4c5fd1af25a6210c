# Shared by the set-up scripts: installs the Debian packages of
# scripts/packages.txt that are missing (apt-get update only when something
# must be installed), then configures and builds one build folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Packages marked "# web" serve only the web build and its browser tests:
# when they cannot be installed the rest still is, and those skip.
ensure_packages() {
  local missing=()
  local web=()
  local line pkg
  while read -r line; do
    pkg="${line%%#*}"
    pkg="$(echo "$pkg" | xargs)"
    [ -z "$pkg" ] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
      case "$line" in
      *"# web"*) web+=("$pkg") ;;
      esac
    fi
  done < "$ROOT/scripts/packages.txt"
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update </dev/null
  if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}" </dev/null; then
    [ "${#web[@]}" -eq 0 ] && return 1
    echo "Could not install ${web[*]} (the web build's): installing the rest without them"
    local rest=()
    for pkg in "${missing[@]}"; do
      case " ${web[*]} " in
      *" $pkg "*) ;;
      *) rest+=("$pkg") ;;
      esac
    done
    [ "${#rest[@]}" -eq 0 ] || $sudo apt-get install -y --no-install-recommends "${rest[@]}" </dev/null
  fi
}

# configure_tree DIR [cmake options...]
configure_tree() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# build_tree DIR [cmake options...]: configures and builds everything.
build_tree() {
  configure_tree "$@"
  cmake --build "$ROOT/$1" -j "$JOBS"
}
