#!/usr/bin/env bash
# Grabs the window and every dialog on a virtual screen, for looking at them:
# the file list, a repair pass with its stop question and end message, the
# previews, saves with the conflict dialogs, their failure messages and the
# saving-finished dialog, the help and the about box with their files
# missing, and the update dialogs (fed by a slow local server).
# Needs xvfb, imagemagick and python3; writes PNG files to the folder given
# (default /tmp/halvora-look/shots). Never commit them. HALVORA_LOOK_STEPS
# picks steps (pass,save,about,update). The update step ends with the
# download of a signed installer that cannot be run here, and then the
# Update button pressed with no key set. HALVORA_LOOK_INSTALLER_MB sets the
# installer's size (default 12 MiB), HALVORA_LOOK_BLOCK_DELAY the server's
# pause after each 32 KiB (default 0.02 s), and HALVORA_LOOK_LATE_SHOT a
# number of seconds into the download at which the dialog is grabbed again.
# HALVORA_LOOK_FULL_FOLDER names a folder on a small file system (mount a
# tmpfs of a few MB there): the pass step then saves into it after the stop.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD_DIR:-build}
OUT=${1:-/tmp/halvora-look}
cmake --build "$BUILD" -j"${JOBS:-3}" --target dialog_gallery halvora_documents >/dev/null

rm -rf "$OUT/shots" "$OUT/server" "$OUT/config" "$OUT/port"
mkdir -p "$OUT/shots" "$OUT/photos" "$OUT/server" "$OUT/config/Corvane Data Recovery"
F=tests/fixtures
# Photos large enough for a pass to be stopped (made once), some with
# thumbnails, and files that cannot be repaired.
if [ ! -f "$OUT/photos/Holiday big 1.jpg" ]; then
  convert "$F/exif-parser__starfish.jpg" -resize 6000x4500! -quality 92 "$OUT/photos/Holiday big 1.jpg"
fi
for i in $(seq 2 30); do cp "$OUT/photos/Holiday big 1.jpg" "$OUT/photos/Holiday big $i.jpg"; done
cp "$F/exif-js__DSCN0614_small.jpg" "$OUT/photos/DSCN0614.jpg"
# A long name, listed first, for the conflict dialogs' name fields.
cp "$F/exif-js__DSCN0614_small.jpg" "$OUT/photos/A family holiday on the coast of Brittany, summer 2024, day 3.jpg"
cp "$F/jhead__xp-stuff2.jpg" "$OUT/photos/xp-stuff2.jpg"
cp "$F/pillow__truncated_jpeg.jpg" "$OUT/photos/truncated.jpg"
cp "$F/python3-skimage__truncated.jpg" "$OUT/photos/broken header.jpg"
# A small progressive photo whose frame claims 12000x12000: no image is
# rebuilt from it that decodes, so the pass names it as not repaired.
convert -size 64x48 xc:orange -quality 90 -interlace JPEG "$OUT/small.jpg"
python3 - "$OUT/small.jpg" "$OUT/photos/claims a huge picture.jpg" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
frame = data.find(b"\xff\xc2")
data[frame + 5:frame + 9] = (12000).to_bytes(2, "big") * 2
open(sys.argv[2], "wb").write(data)
EOF

# A slow update server: the version text is missing (the start-up check
# finds nothing), the installer trickles in. It is a Windows program, signed
# with a key made here: it verifies, and this system cannot run it.
INSTALLER_MB=${HALVORA_LOOK_INSTALLER_MB:-12}
{ printf 'MZ'; head -c $((INSTALLER_MB * 1048576 - 2)) /dev/urandom; } > "$OUT/server/CorvaneZentrikRepairforJPEG.exe"
openssl genpkey -algorithm ed25519 -out "$OUT/server.key" 2>/dev/null
openssl pkeyutl -sign -inkey "$OUT/server.key" -rawin -in "$OUT/server/CorvaneZentrikRepairforJPEG.exe" \
  -out "$OUT/server/CorvaneZentrikRepairforJPEG.exe.sig"
PUBLIC_KEY=$(openssl pkey -in "$OUT/server.key" -pubout | awk '{printf "%s\\n", $0}')
python3 - "$OUT/server" "$OUT/port" "${HALVORA_LOOK_BLOCK_DELAY:-0.02}" <<'EOF' &
import functools, http.server, sys, time
class Slow(http.server.SimpleHTTPRequestHandler):
    def copyfile(self, source, target):
        while block := source.read(32768):
            target.write(block)
            time.sleep(float(sys.argv[3]))
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Slow, directory=sys.argv[1]))
open(sys.argv[2], "w").write(str(server.server_port))
server.serve_forever()
EOF
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$OUT/port" ] && break; sleep 0.1; done
cat > "$OUT/config/Corvane Data Recovery/Halvora JPEG Repair.conf" <<EOF
[General]
SupportName=Corvane Support
SupportLink=https://support.corvane.invalid/
UpdateLink=http://127.0.0.1:$(cat "$OUT/port")/
Update=https://www.corvane.invalid/update
Version=4.5.0.0
UpdatePublicKey="$PUBLIC_KEY"
EOF

QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$OUT/config" XDG_CONFIG_DIRS="$OUT/none" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/dialog_gallery" "$OUT/shots" "$OUT"/photos/*
