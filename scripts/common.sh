# What the commands share. Sourced, not run.
# shellcheck shell=bash
set -euo pipefail

root=$(dirname "$(dirname "$(realpath "${BASH_SOURCE[0]}")")")
build=$root/build

# A shell that is set up for cross-compiling must not steer the build of the host programs: CMake
# would keep these for every later call.
unset CXX CXXFLAGS LDFLAGS CMAKE_BUILD_TYPE CMAKE_TOOLCHAIN_FILE

die() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# Runs a command, and shows its output only if it fails.
quietly() {
  local output
  output=$("$@" 2>&1) && return
  printf '%s\n' "$output" >&2
  die "this failed: $*"
}

# Installs whatever is missing of the toolchain and of the given Debian packages.
install_packages() {
  local needed=(g++ cmake ninja-build g++-mips-linux-gnu liblzma-dev "$@") missing=() as_root=()
  if ! command -v apt-get >/dev/null; then
    echo "No apt here. The equivalents of these Debian packages are needed: ${needed[*]}" >&2
    return
  fi

  local package
  for package in "${needed[@]}"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  if ((EUID != 0)); then
    command -v sudo >/dev/null || die "there is no sudo; as root, run: apt-get install ${missing[*]}"
    as_root=(sudo)
  fi
  echo "Installing ${missing[*]} ..." >&2
  # One unreachable source fails the update, yet the others may have all that is needed.
  "${as_root[@]}" apt-get update >/dev/null || true
  quietly "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install --yes --no-install-recommends "${missing[@]}"
}

# Waits until no other command of this checkout is using the given CMake tree.
lock_tree() {
  mkdir -p "$build"
  exec 9>"$1.lock"
  flock 9
}

# usage: build_tree TREE CMAKE_OPTION TARGET...
build_tree() {
  local tree=$1 option=$2
  shift 2
  # A tree that CMake made for another folder is useless: the checkout was moved or copied.
  grep -qsxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$tree/CMakeCache.txt" || rm -rf "$tree"
  [[ -d $tree ]] || echo "Compiling into ${tree#"$root"/} ..." >&2
  quietly cmake -S "$root" -B "$tree" -G Ninja "$option" \
    "-DCMAKE_COMPILE_WARNING_AS_ERROR=${CI:-OFF}"
  quietly cmake --build "$tree" --target "$@"
}
