#!/usr/bin/env python3
"""The desktop entry, the AppStream metainfo, the manual pages and the programs tell one story.

Usage: metadata_test.py SOURCE_DIR APP_ID VERSION CLI "PROGRAM..."

A software centre shows the metainfo while the desktop opens files by the desktop entry, so the
two must name the same program, the same MIME types and the same texts; the package, the
programs and the manual pages carry the project's one version.
"""
import configparser
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

src, app_id, version, cli, programs = sys.argv[1:6]
programs = programs.split()
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def split_list(value):
    return [item for item in value.split(";") if item]


def by_lang(root, tag):
    return {element.get(XML_LANG): (element.text or "").strip() for element in root.findall(tag)}


entry = configparser.RawConfigParser(delimiters=("=",), interpolation=None)
entry.optionxform = str  # keys are case-sensitive
entry.read(f"{src}/data/{app_id}.desktop", encoding="utf-8")
desktop = entry["Desktop Entry"]
component = ET.parse(f"{src}/data/{app_id}.metainfo.xml").getroot()

check(component.findtext("id") == app_id, f"metainfo id {component.findtext('id')!r} is not {app_id!r}")
launchables = [(l.get("type"), l.text) for l in component.findall("launchable")]
check(launchables == [("desktop-id", f"{app_id}.desktop")], f"launchable {launchables} is not {app_id}.desktop")
binaries = [b.text for b in component.findall("provides/binary")]
check(sorted(binaries) == sorted(programs), f"provided binaries {binaries}, built programs {programs}")
check(desktop["Exec"].split()[0] in binaries, f"Exec={desktop['Exec']} runs no provided binary")

mediatypes = [m.text for m in component.findall("provides/mediatype")]
mime = split_list(desktop["MimeType"])
check(len(set(mediatypes)) == len(mediatypes), "a media type is provided twice")
check(set(mediatypes) == set(mime),
      f"media types only in the metainfo: {sorted(set(mediatypes) - set(mime))}, "
      f"only in the desktop entry: {sorted(set(mime) - set(mediatypes))}")
categories = [c.text for c in component.findall("categories/category")]
check(categories and set(categories) <= set(split_list(desktop["Categories"])),
      f"metainfo categories {categories} not among the desktop entry's {desktop['Categories']}")

# English and German: the metainfo's name and summary are the desktop entry's Name and Comment.
names, summaries = by_lang(component, "name"), by_lang(component, "summary")
for lang, suffix in ((None, ""), ("de", "[de]")):
    check(names.get(lang) == desktop.get(f"Name{suffix}", desktop["Name"]),
          f"name[{lang}] {names.get(lang)!r} is not the desktop entry's Name{suffix}")
    check(summaries.get(lang) == desktop.get(f"Comment{suffix}"),
          f"summary[{lang}] {summaries.get(lang)!r} is not the desktop entry's Comment{suffix}")
for key in ("Name", "GenericName", "Comment", "Keywords"):
    check(key in desktop and f"{key}[de]" in desktop, f"the desktop entry lacks {key} or {key}[de]")
description_langs = {p.get(XML_LANG) for p in component.findall("description/p")}
check(description_langs == {None, "de"}, f"description languages {description_langs}")
check(component.find("content_rating[@type='oars-1.1']") is not None, "no OARS content rating")

# One version: the newest release, the command line's --version and the manual pages' headers.
releases = [r.get("version") for r in component.findall("releases/release")]
check(releases[:1] == [version], f"newest AppStream release {releases[:1]}, project version {version}")
for program in programs:
    # The programs are built side by side; the window's needs no display to say its version.
    binary = os.path.join(os.path.dirname(cli), program)
    said = subprocess.run([binary, "--version"], capture_output=True, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout.strip()
    check(said == f"{program} {version}", f"{program} --version says {said!r}, project version {version}")
for program in programs:
    with open(f"{src}/data/man/{program}.1", encoding="utf-8") as page:
        header = next(line for line in page if line.startswith(".TH "))
    check(f'"Mondoray {version}"' in header, f"{program}.1 header {header.strip()!r} has not version {version}")

for failure in failures:
    print(f"FAIL: {failure}", file=sys.stderr)
if failures:
    sys.exit(1)
print(f"{app_id}: desktop entry and metainfo agree; version {version} everywhere")
