#!/usr/bin/env bash
# Packs a page folder into the encrypted page archive.
#   pack_archive.sh SETTINGS_FILE PAGE_FOLDER ARCHIVE
# The pass phrase is the base64-decoded "archive_passphrase" of the settings
# file; it is handed to zip and never printed.
set -euo pipefail
settings=$1 folder=$2 archive=$3
cipher=$(sed -n 's/^archive_passphrase=//p' "$settings" | head -n 1 | tr -d '\r')
if [ -z "$cipher" ]; then
  echo "pack_archive: no archive_passphrase in $settings" >&2
  exit 1
fi
passphrase=$(printf '%s' "$cipher" | base64 -d)
tmp="$archive.tmp"
rm -f "$tmp"
(cd "$folder" && zip -q -r -X -P "$passphrase" "$tmp" .)
mv -f "$tmp" "$archive"
