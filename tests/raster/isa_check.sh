#!/usr/bin/env bash
# The span loops' AVX-512 code stays inside the unit that runs it only after
# the processor check: no other rasterizer object holds a 256-bit, 512-bit or
# mask-register instruction, and every function the AVX-512 unit shares with
# other objects (inline functions and template instances the linker keeps
# one copy of) is either in its own instruction-set namespace or portable code.
# Usage: isa_check.sh OBJDUMP NM OBJECT... (the rasterizer's objects, among
# them the AVX-512 unit's, span_vector.cpp's)
set -u
objdump=$1 nm=$2
shift 2
# CMake hands the object list over as one argument, separated by semicolons.
IFS=';' read -r -a objects <<<"$*"
set -- "${objects[@]}"
wide=
for object in "$@"; do
  case "$object" in */span_vector.cpp.o | */span_vector.cpp.obj) wide=$object ;; esac
done
if [ -z "$wide" ]; then
  echo "FAIL: no object of span_vector.cpp among the $# given"
  exit 1
fi
vector='%[yz]mm|%k[0-7]|%xmm(1[6-9]|2[0-9]|3[01])'
failed=0
for object in "$@"; do
  [ "$object" = "$wide" ] && continue
  count=$("$objdump" -d --no-show-raw-insn "$object" | grep -cE "$vector")
  if [ "$count" -gt 0 ]; then
    echo "FAIL: $object holds $count wide-vector instructions"
    failed=1
  fi
done
if [ "$("$objdump" -d --no-show-raw-insn "$wide" | grep -cE '%zmm')" -eq 0 ]; then
  echo "FAIL: $wide holds no 512-bit code (is it the AVX-512 unit?)"
  failed=1
fi
shared=0
while read -r symbol; do
  name=$(echo "$symbol" | c++filt)
  # A name that mentions the namespace (as its own, a return type's or a
  # template argument's) is one no portable unit can define.
  case "$name" in *spanpixels::avx512::*) continue ;; esac
  shared=$((shared + 1))
  count=$("$objdump" -d --no-show-raw-insn --disassemble="$symbol" "$wide" | grep -cE "$vector")
  if [ "$count" -gt 0 ]; then
    echo "FAIL: $name is shared with other objects and holds $count wide-vector instructions"
    failed=1
  fi
done < <("$nm" "$wide" | awk '$2 == "W" || $2 == "u" {print $3}')
echo "checked $# objects; the AVX-512 unit shares $shared functions outside its namespace"
exit $failed
