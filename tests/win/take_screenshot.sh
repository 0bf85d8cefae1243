#!/usr/bin/env bash
# Takes docs/screenshot-wine.png: the Windows window under wine on Xvfb, inside a wine virtual
# desktop so that wine draws the frame, with a list loaded and a script generated. Needs the
# 64-bit Windows build (build-win64 by default, or the folder given) and python3 for the PNG.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-win64}
source scripts/lib.sh
wine=$wine64
export WINEPREFIX=${WINEPREFIX:-$PWD/$build/wineprefix} WINEDEBUG=-all
cmake --build "$build" --target window_win_screenshot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" "$wine" explorer /desktop=shot,800x560 \
  "$PWD/$build/tests/win/window_win_screenshot.exe" "$work/shot.bmp"
python3 - "$work/shot.bmp" docs/screenshot-wine.png <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
offset = struct.unpack_from('<I', data, 10)[0]
width, height = struct.unpack_from('<ii', data, 18)
stride = (width * 3 + 3) & ~3
rows = []
for y in range(height):  # the BMP has its bottom row first and BGR pixels
    row = data[offset + (height - 1 - y) * stride:][:width * 3]
    rows.append(b'\0' + bytes(b for i in range(0, len(row), 3) for b in row[i:i + 3][::-1]))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
open(sys.argv[2], 'wb').write(b'\x89PNG\r\n\x1a\n'
    + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))
PY
echo "wrote docs/screenshot-wine.png"
