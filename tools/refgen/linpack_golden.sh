#!/bin/sh
# Builds and runs tools/refgen/linpack_golden.c against R's shared library (package
# r-base-core, whose libR exports LINPACK's dpofa, dpoco, dposl, dpodi, dpbfa, dpbsl,
# dtrco, dtrsl, dchdc, dqrdc, dqrsl and dsvdc) and LAPACK (package liblapack-dev).
#
# Usage: sh tools/refgen/linpack_golden.sh > foundation/statbase/tests/data/linpack_golden.txt
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rlib=$(R RHOME)/lib
cc -O0 -ffp-contract=off -o "$tmp/linpack_golden" "$here/linpack_golden.c" \
   -L"$rlib" -Wl,-rpath,"$rlib" -lR -llapack -lblas -lm
"$tmp/linpack_golden"
