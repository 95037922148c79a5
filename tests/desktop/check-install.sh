#!/usr/bin/env bash
# check-install.sh <build-dir>: installs the build into a temporary prefix and
# checks the executable, the desktop entry, the hicolor icons and the AppStream
# metainfo (desktop-file-validate, appstreamcli validate).
set -euo pipefail
build=$1
id=cn.mavelo.MaveloAI
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
[[ -x $prefix/bin/mavelo-ai ]] || fail "bin/mavelo-ai missing"

entry=$prefix/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop entry"
grep -qx "Name=映岚 AI" "$entry" || fail "Name"
grep -qx "Exec=mavelo-ai" "$entry" || fail "Exec"
grep -qx "Icon=$id" "$entry" || fail "Icon"
# The window's class: the application name the client sets.
grep -qx "StartupWMClass=mavelo-ai" "$entry" || fail "StartupWMClass"
grep -q "^Comment=" "$entry" && grep -q "^Comment\[zh_CN\]=" "$entry" || fail "Comments"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "launchable"

icons=$prefix/share/icons/hicolor
grep -q "<svg" "$icons/scalable/apps/$id.svg" || fail "SVG icon"
for size in 16 24 32 48 64 128 256 512; do
    png=$icons/${size}x${size}/apps/$id.png
    [[ -f $png ]] || fail "$png missing"
    # Width and height from the PNG header must match the folder.
    python3 - "$png" "$size" <<'PY' || fail "$png is not ${size}x${size}"
import struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(24)
ok = head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (int(sys.argv[2]),) * 2
sys.exit(0 if ok else 1)
PY
done
echo "desktop files: installed and valid"
