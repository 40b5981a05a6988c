#!/usr/bin/env bash
# The whole time of CIFOUT7.EXE under Wine on a drawing folder, driven like
# a user: started with the main cell, Go, the closing message answered.
#   cif_wine.sh <drawing folder> <main cell>     (prints "wine_s <seconds>")
exec bash "$(dirname "$0")/writer_wine.sh" CIFOUT7.EXE CifOut 14 CIF "$@"
