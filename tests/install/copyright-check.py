#!/usr/bin/python3
# A Debian copyright file against the machine-readable format 1.0, read with Debian's
# own parser (python3-debian's debian.copyright, strict): the header's Format is the
# format's address; every Files stanza has Files, Copyright and License; every licence
# short name a stanza uses (split at "and"/"or") has a stand-alone License paragraph
# with its text, or its text in the stanza itself, or is one of Debian's common
# licences; no stand-alone paragraph is unused or given twice; and every Files pattern
# matches a file of the source tree, every file of which some stanza covers.
#   copyright-check.py COPYRIGHT SOURCE_DIR
# Lintian checks none of this for a binary package. Prints one line of what it
# checked, or one FAIL line for each fault and exits 1.
import os
import re
import subprocess
import sys

from debian import copyright as dep5

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
COMMON_LICENSES = "/usr/share/common-licenses"


def SourceFiles(sourceDir):
    """The tree's files as git sees them (tracked, or new and not ignored), relative."""
    listed = subprocess.run(["git", "-C", sourceDir, "ls-files", "-co", "--exclude-standard"],
                            capture_output=True, text=True)
    if listed.returncode != 0:
        sys.exit(f"FAIL: git cannot list the files of {sourceDir}: {listed.stderr.strip()}")
    return [path for path in listed.stdout.splitlines() if os.path.isfile(os.path.join(sourceDir, path))]


def ShortNames(synopsis):
    # "GPL-2+ and public-domain", "GPL-2 or Artistic-1.0", "MIT, and BSD-3-clause"
    return [name for name in re.split(r",?\s+(?:and|or)\s+|,\s*", synopsis.strip()) if name]


def IsCommonLicense(name):
    return os.path.isfile(os.path.join(COMMON_LICENSES, name.rstrip("+")))


def Check(path, sourceDir):
    faults = []
    try:
        with open(path, encoding="utf-8") as text:
            parsed = dep5.Copyright(text, strict=True)
    except (dep5.Error, ValueError) as error:
        return [f"{path} is not in the machine-readable format: {error}"]

    if parsed.header.format != FORMAT:
        faults.append(f"Format is {parsed.header.format!r}, not {FORMAT}")

    standalone = {}
    for paragraph in parsed.all_license_paragraphs():
        name = paragraph.license.synopsis
        if name in standalone:
            faults.append(f"License paragraph {name} is given twice")
        if not paragraph.license.text.strip():
            faults.append(f"License paragraph {name} has no text")
        standalone[name] = False

    files = SourceFiles(sourceDir)
    stanzas = list(parsed.all_files_paragraphs())
    if not stanzas:
        faults.append("no Files stanza")
    for stanza in stanzas:
        where = f"Files: {' '.join(stanza.files)}"
        if not (stanza.copyright or "").strip():
            faults.append(f"{where} has an empty Copyright")
        names = ShortNames(stanza.license.synopsis)
        if not names:
            faults.append(f"{where} names no licence")
        for name in names:
            if name in standalone:
                standalone[name] = True
            elif not (len(names) == 1 and stanza.license.text.strip()) and not IsCommonLicense(name):
                faults.append(f"{where}: licence {name} has no License paragraph and is no common licence")
        for glob in stanza.files:
            pattern = dep5.globs_to_re([glob])
            if not any(pattern.match(file) for file in files):
                faults.append(f"{where}: {glob} matches nothing in {sourceDir}")
    for name, used in standalone.items():
        if not used:
            faults.append(f"License paragraph {name} is used by no Files stanza")

    uncovered = [file for file in files if parsed.find_files_paragraph(file) is None]
    if uncovered:
        faults.append(f"no stanza covers {', '.join(uncovered[:5])}")
    if not faults:
        licences = sorted({name for stanza in stanzas for name in ShortNames(stanza.license.synopsis)})
        print(f"{path}: machine-readable, {len(stanzas)} Files stanzas over {len(files)} files, "
              f"licences {', '.join(licences)}")
    return faults


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: copyright-check.py COPYRIGHT SOURCE_DIR")
    faults = Check(sys.argv[1], sys.argv[2])
    for fault in faults:
        print(f"FAIL: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
