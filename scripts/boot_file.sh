# What scripts/build and scripts/run share: their arguments, and the making of the boot file.
# Sourced, not run.
# shellcheck shell=bash
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tools=$build/tools
demo_kernel=$tools/board/demo_kernel.bin
max_ram_mib=384 # the devices' registers begin there

# usage: parse_arguments DESCRIPTION ARGUMENT...
# Sets ram_mib and kernel.
parse_arguments() {
  local description=$1 kernels=()
  shift
  ram_mib=32
  while (($#)); do
    case $1 in
      -h | --help)
        cat <<END
usage: scripts/${0##*/} [--ram-mib N] [KERNEL]

$description

  KERNEL       a raw kernel binary, which is compressed; or, if its name ends in .lzma, an LZMA
               stream with the true size in its header, which is carried unchanged.
               Without one, a tiny demo kernel is carried.
  --ram-mib N  the board's RAM in MiB (default: 32)

Missing Debian packages are installed first.
END
        exit
        ;;
      --ram-mib)
        ram_mib=${2-}
        if [[ ! $ram_mib =~ ^[1-9][0-9]{0,2}$ ]] || ((ram_mib > max_ram_mib)); then
          die "--ram-mib takes a whole number from 1 to $max_ram_mib, not '$ram_mib'"
        fi
        shift
        ;;
      --)
        kernels+=("${@:2}")
        break
        ;;
      -*) die "unknown option '$1'; see --help" ;;
      *) kernels+=("$1") ;;
    esac
    shift
  done
  ((${#kernels[@]} <= 1)) || die "more than one kernel given; see --help"
  kernel=${kernels[0]-$demo_kernel}
}

# usage: make_boot_file [FURTHER_TARGET...]
make_boot_file() {
  lock_tree "$tools"

  # The last call's files go first, so that none of them can pass for the result of this one.
  local outputs=("$build"/loader.{elf,bin,debug.elf,map}) output
  for output in "${outputs[@]}"; do
    [[ ! $kernel -ef $output ]] || die "$kernel: the build would overwrite it; copy it elsewhere"
  done
  rm -f "${outputs[@]}"

  build_tree "$tools" -DVELORIN_TESTS=OFF board make_stream make_boot_file "$@"
  "$root/boot/packaging/package" "$tools" "$build" "$ram_mib" "$kernel"

  local folder
  folder=$(realpath --relative-base=. "$build")
  echo "Boot file      $folder/loader.elf"
  echo "Raw image      $folder/loader.bin"
  echo "For debugging  $folder/loader.debug.elf, $folder/loader.map"
}
