#!/usr/bin/env bash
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
