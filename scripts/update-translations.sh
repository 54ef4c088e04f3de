#!/usr/bin/env bash
# Brings the translation files up to date with the texts in the sources: new texts are added
# as unfinished entries, texts no longer in the sources are dropped.
#
#   scripts/update-translations.sh            updates translations/keldo_de.ts and keldo_en.ts
#   scripts/update-translations.sh FOLDER     updates the copies of both files in FOLDER instead
#
# keldo_de.ts holds every text; keldo_en.ts only those with a plural form (%n), whose English
# forms the program needs as well. LUPDATE names another lupdate than Debian's.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/translations}
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
if [ ! -x "$lupdate" ]; then
    lupdate=$(command -v lupdate) || {
        echo "lupdate not found (Debian package qt6-l10n-tools)" >&2
        exit 1
    }
fi

# The window's sources. The tweak catalog's texts are data and stay English; the welcome page
# and the administrator prompt speak the system's language from tables of their own.
sources=("$root/src/ui" "$root/src/main.cpp")
options=(-silent -locations none -no-obsolete -extensions cpp,h -I "$root/src")

"$lupdate" "${options[@]}" "${sources[@]}" -target-language de -ts "$out/keldo_de.ts"
"$lupdate" "${options[@]}" -pluralonly "${sources[@]}" -target-language en -ts "$out/keldo_en.ts"
