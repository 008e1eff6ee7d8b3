#!/usr/bin/env bash
# Makes the web page's Hangul font: the syllables the status panel writes
# (every Hangul syllable in src/KVRNHardware.cpp), cut out of Debian's
# NanumGothicCoding (fonts-nanum) with fontTools' subsetter, as WOFF2, with
# its licence (SIL Open Font Licence 1.1) beside it:
#   web/fonts/panel-hangul.woff2, web/fonts/OFL.txt
# Under the licence a modified font may not keep the original's reserved
# names, so the subset is renamed "Doorlock Panel Hangul".
#
#   tools/make-web-font.sh           writes both files
#   tools/make-web-font.sh --check   checks that the font holds every syllable
#                                    the panel writes, and nothing else
# Needs the Debian packages fonts-nanum, python3-fonttools and python3-brotli.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source_font=/usr/share/fonts/truetype/nanum/NanumGothicCoding.ttf
copyright=/usr/share/doc/fonts-nanum/copyright
font="$root/web/fonts/panel-hangul.woff2"
licence="$root/web/fonts/OFL.txt"
# Debian's python3, which has the fontTools and brotli packages (a python3
# of one's own on PATH may not).
python="${PYTHON:-/usr/bin/python3}"

syllables() {
    "$python" - "$root/src/KVRNHardware.cpp" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
print(",".join("U+%04X" % c for c in sorted({ord(ch) for ch in text if 0xAC00 <= ord(ch) <= 0xD7A3})))
PY
}

if [ "${1:-}" = "--check" ]; then
    wanted="$(syllables)"
    "$python" - "$font" "$wanted" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
held = sorted(c for c in font.getBestCmap() if 0xAC00 <= c <= 0xD7A3)
wanted = sorted(int(u[2:], 16) for u in sys.argv[2].split(","))
if held != wanted:
    missing = [chr(c) for c in wanted if c not in held]
    extra = [chr(c) for c in held if c not in wanted]
    sys.exit("%s: the panel's syllables differ: missing %s, extra %s; run tools/make-web-font.sh"
             % (sys.argv[1], "".join(missing) or "none", "".join(extra) or "none"))
print("%s: holds the panel's %d syllables" % (sys.argv[1], len(wanted)))
PY
    exit 0
fi

mkdir -p "$(dirname "$font")"
unicodes="$(syllables)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$python" -m fontTools.subset "$source_font" --unicodes="$unicodes" \
    --layout-features='' --no-hinting --desubroutinize --name-IDs='0,13,14' \
    --flavor=woff2 --output-file="$work/subset.woff2"
# The new name, in every record that names the font.
"$python" - "$work/subset.woff2" "$font" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
names = font["name"]
for name_id, text in ((1, "Doorlock Panel Hangul"), (2, "Regular"), (3, "Doorlock Panel Hangul Regular"),
                      (4, "Doorlock Panel Hangul Regular"), (5, "Version 1.0"), (6, "DoorlockPanelHangul-Regular")):
    names.setName(text, name_id, 3, 1, 0x409)
font.flavor = "woff2"
font.save(sys.argv[2])
PY
{
    echo "web/fonts/panel-hangul.woff2 (\"Doorlock Panel Hangul\") is a subset of"
    echo "NanumGothicCoding, made by tools/make-web-font.sh from Debian's fonts-nanum:"
    echo "only the Hangul syllables the door lock's status panel writes are kept, and"
    echo "the font is renamed, as the licence asks of a modified version."
    echo
    # The licence text of Debian's copyright file, without its indentation.
    sed -n '/^License: OFL-1.1/,/^[^ ]/p' "$copyright" | sed '1d;/^[^ ]/d;s/^ \.$//;s/^ //'
} > "$licence"
echo "wrote $font ($(wc -c < "$font") bytes, $(echo "$unicodes" | tr ',' '\n' | wc -l) syllables) and $licence"
