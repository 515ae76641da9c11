#!/bin/sh
# Builds the Debian package from the build folder into a scratch folder and checks that it
# holds both programs, both manual pages, mline's bash completion and its substrate presets.
# Installs nothing.
set -eu
build=$1
out=$build/package-test
rm -rf "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
deb=$(ls "$out"/*.deb)
listing=$(dpkg-deb -c "$deb")
status=0
for f in ./usr/bin/microstrip ./usr/bin/mline ./usr/share/man/man1/microstrip.1 ./usr/share/man/man1/mline.1 \
         ./usr/share/bash-completion/completions/mline ./usr/share/mline/materials.toml; do
  printf '%s\n' "$listing" | awk '{print $6}' | grep -qx "$f" || { echo "missing from $deb: $f"; status=1; }
done
[ $status -eq 0 ] || printf '%s\n' "$listing"
exit $status
