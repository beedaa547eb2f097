#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed game from elsewhere: it must find
# its own content, tell its version, and ship a valid desktop entry, icons and metainfo.
set -euo pipefail
build=$1 prefix=$2 version=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$(mktemp -d)"
fail() { echo "FAIL: $*"; exit 1; }
"$prefix/bin/spinnercity" --check | grep -qx "content is sound in $prefix/share/spinnercity/content" ||
  fail "installed game does not check its own content"
"$prefix/bin/spinnercity" --version | grep -qx "spinnercity $version" || fail "--version does not say $version"
id=org.spinnercity.SpinnerCity
test -f "$prefix/share/spinnercity/content/fonts/DejaVuSans.ttf" || fail "no font installed"
for size in 16 32 48 64 128 256; do
  test -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" || fail "no ${size}px icon"
done
test -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "no scalable icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry does not validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo does not validate"
fi
if command -v help2man >/dev/null; then
  test -s "$prefix/share/man/man6/spinnercity.6" || fail "no manual page"
fi
echo "installed game runs from $prefix"
