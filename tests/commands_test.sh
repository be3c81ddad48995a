#!/usr/bin/env bash
# scripts/build and scripts/run as a user meets them, in a copy of the project.
set -euo pipefail
trap 'echo "failed at line $LINENO: $BASH_COMMAND" >&2' ERR

source_dir=$(dirname "$(dirname "$(realpath "$0")")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
project="$PWD/first copy"
mkdir "$project"
cp -r "$source_dir"/{CMakeLists.txt,boot,cmake,console,decoder,emulator,scripts} "$project"

build() { "$project/scripts/build" "$@" >output; }
run() { "$project/scripts/run" "$@" >output; }
printed() { grep -F -- "$1" output >/dev/null; }
digest() { cat "$project"/build/loader.{elf,bin,debug.elf} | sha256sum; }
refused() {
  if "$project/scripts/$1" "${@:2}" 2>output; then return 1; fi
}

echo "Each command answers --help, and does nothing else."
for command in build run test; do
  "$project/scripts/$command" --help >output
  printed "usage: scripts/$command"
done
[[ ! -e $project/build ]]

echo "The demo kernel runs on, with the boot loader's words, even in a cross-compiling shell."
CXX=mips-linux-gnu-g++ CXXFLAGS=-march=mips32r2 LDFLAGS=-EB run
printed "Demo kernel running: a0=00000002 a1=80001000 a2=80002000 a3=00000020"
printed "per decoded byte"
demo=$(digest)

echo "A user's kernel is stopped at the hand-off, and its name is just a name."
kernel="-my \"kernel\" '\$(touch pwned)'"
seq 1000 >"./$kernel"
run -- "$kernel"
printed "Stopped at the hand-off"
[[ -z $(find . -name pwned) ]]
first=$(digest)
[[ $first != "$demo" ]]

echo "New bytes under the same name and an older date give a new boot file."
seq 2000 >"./$kernel"
touch -d 2001-01-01 "./$kernel"
build "./$kernel"
[[ $(digest) != "$first" ]]

echo "Neither the kernel nor the RAM size carries over to the next call."
build --ram-mib 64
[[ $(digest) != "$demo" ]]
build
[[ $(digest) == "$demo" ]]

echo "A file that the build would overwrite is refused and left alone."
refused build "$project/build/loader.bin"
[[ $(digest) == "$demo" ]]

echo "A refusal leaves no boot file, not even the last one."
refused run missing.bin
printed "missing.bin: cannot be read"
[[ ! -e $project/build/loader.elf && ! -e $project/build/loader.bin ]]

echo "A pipe that nobody writes to is refused, not waited for."
mkfifo pipe
refused run pipe
printed "pipe: is a pipe"

echo "Bad arguments are refused."
for value in "" 0 385 32M "x[\$(touch pwned)]"; do
  refused build --ram-mib "$value"
  printed "--ram-mib takes"
done
refused build one two
printed "more than one kernel"

echo "A checkout that has moved gives the same bytes."
mv "$project" moved
project=$PWD/moved
build
[[ $(digest) == "$demo" ]]

echo "A halt ends the run with its reason and a failure."
stream_offset=$((0x1000 + $(sed -n 's/.*: \([0-9,]*\) of code.*/\1/p' output | tr -d ,)))
cp "$project/build/loader.elf" damaged.elf
printf '\377' | dd of=damaged.elf bs=1 seek=$stream_offset conv=notrunc status=none
run
if "$project/build/tools/run_board" damaged.elf 32 run &>output; then false; fi
printed "Incorrect LZMA stream properties!"
printed "error: the image has halted"
