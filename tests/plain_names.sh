#!/bin/sh
# No identifier comes back with the prefixes of the class library the program was first written
# against: T-prefixed types (TIEBitmap, TImageProc), its IE globals, its ie24RGB-style format
# values, its rf/ier resampling and rotation values, its cl colours, and German widget names.
# String literals are left out: the command line still accepts the old spellings.
# Run as: plain_names.sh SOURCE_DIR
cd "$1" || exit 2
banned='\bT(IE|IO[A-Z][a-z]|RGB|Image|GUID|Color|Session|Command|Filter)[A-Za-z_]*|\bT[A-Z][a-z]+[A-Z][A-Za-z]*(Settings|Info|Style|Mode|Rule|Hooks|State|Item|Size)\b|\bIE[A-Z][A-Za-z]+|\bie(null|[0-9]+[a-zA-Z]*|CMYK|CIELab)\b|\b(rf|ier)[A-Z][A-Za-z0-9]*\b|\bcl(Black|White|Btn[A-Za-z]*)\b|\bTfm[A-Z]|\b(tb|btn|ac|fm)(Deckkraft|Uebernehmen|Abbrechen|RGBKurve|Tiefen)[A-Za-z_]*'
status=0
for f in $(find engine tonal geometry curves imagefiles modules shell desktop app cli bench fuzz tests \
             -name '*.cpp' -o -name '*.h' -o -name '*.inc' | sort); do
  if sed -E 's/"([^"\\]|\\.)*"/""/g' "$f" | grep -nP "$banned" | sed "s|^|$f:|" | grep .; then status=1; fi
done
[ "$status" = 0 ] || echo "borrowed names are back: name things plainly (see the README's layout section)" >&2
exit "$status"
