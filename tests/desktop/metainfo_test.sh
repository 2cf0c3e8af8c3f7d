#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The AppStream entry: valid for the validator (offline: the screenshot's address is not fetched),
# and its newest release is the version being built.
set -euo pipefail
metainfo=$1 version=$2
appstreamcli validate --no-net "$metainfo"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
if [ "$newest" != "$version" ]; then
  echo "the newest release in $metainfo is \"$newest\"; add a release for $version" >&2
  exit 1
fi
# Every text a software centre shows is there in German and French too: the summary, each
# paragraph and list item of the description, and the screenshot's caption.
for lang in de fr; do
  python3 - "$metainfo" "$lang" <<'PY' || exit 1
import sys
import xml.etree.ElementTree as ET
path, lang = sys.argv[1], sys.argv[2]
key = "{http://www.w3.org/XML/1998/namespace}lang"
root = ET.parse(path).getroot()
missing = []
for tag in ("summary", "description/p", "description/ul/li", "screenshots/screenshot/caption"):
    english = [e for e in root.findall(tag) if key not in e.attrib]
    translated = [e for e in root.findall(tag) if e.get(key) == lang]
    if len(english) != len(translated):
        missing.append(f"{tag}: {len(english)} in English, {len(translated)} in {lang}")
if root.find("translation[@type='qt']") is None:
    missing.append('no <translation type="qt"> naming the program\'s .qm files')
for m in missing:
    print(f"{path}: {m}", file=sys.stderr)
sys.exit(1 if missing else 0)
PY
done
