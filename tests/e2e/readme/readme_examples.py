#!/usr/bin/env python3
"""Prints the program examples of README.md's table of satellite programs,
one a line, fields separated by the unit separator (0x1f), in the README's order:

    EXE  ARGS  STEPS  FOLDER  OUTPUTS  CLOSES  FIELDS  MESSAGE

EXE and ARGS come from a code span "$wine $Q/EXE ARGS"; the text after it
(up to the next such span) gives STEPS, the buttons named after "then"
(Setup, Layers, OK, Go; blank-separated), FOLDER, a build folder it runs in
(a code span "build/..." after "in"), OUTPUTS, the files it "writes" (code
spans), and CLOSES, 1 where it says it closes by itself.

A program without a batch form ("none: Setup and Go ...") gives one line
for each "Setup: ITEMS; Go ..." of its row, run as a user runs it: no
ARGS, STEPS "Setup Go", FIELDS the ITEMS in the README's order, separated
by 0x1e: a field as its label and what is typed in it ("Label" 1 2 fills
the edit boxes after that label; LABEL 0x1d VALUES), a bare word a button
to click (AND, Smash). A note in parentheses is no item. MESSAGE is the
closing message the README quotes after "Go:", OUTPUTS the files after
"writes" (paths below the drawing folder allowed).

    readme_examples.py README.md
"""
import re
import sys

STEP_WORDS = ("Setup", "Layers", "OK", "Go")


def table_rows(text):
    start = text.find("**The satellite programs.**")
    if start < 0:
        sys.exit("README.md: no paragraph on the satellite programs")
    rows = []
    for line in text[start:].splitlines()[1:]:
        if line.startswith("**"):
            break
        if line.startswith("|") and not line.startswith("|---"):
            cells = [c.strip() for c in line.strip("|").split("|")]
            if len(cells) == 3 and cells[0] != "program":
                rows.append((re.findall(r"`([A-Z0-9]+\.EXE)`", cells[0]), cells[2]))
    return rows


def examples(cell):
    spans = list(re.finditer(r"`\$wine \$Q/([A-Z0-9]+\.EXE)((?: [^`]*)?)`", cell))
    for i, m in enumerate(spans):
        rest = cell[m.end():spans[i + 1].start() if i + 1 < len(spans) else len(cell)]
        steps = []
        for clause in re.findall(r"\bthen ([^;:)]*)", rest):
            steps += [w for w in re.findall(r"[A-Za-z]+", clause) if w in STEP_WORDS]
        folder = re.search(r"\bin `(build/[^`]+)`", rest)
        outputs = []
        for clause in re.findall(r"\bwrites ((?:`[^`]+`(?:,| and|\s)*)+)", rest):
            outputs += re.findall(r"`([^`]+)`", clause)
        yield "\x1f".join([m.group(1), m.group(2).strip(), " ".join(steps), folder.group(1) if folder else "",
                         " ".join(outputs), "1" if re.search(r"\bcloses\b", rest) else "0", "", ""])


def setup_runs(exe, cell):
    """The "Setup: ...; Go ..." runs of a row without a batch form."""
    runs = list(re.finditer(r"\bSetup: ((?:[^;()]|\([^()]*\))*); Go\b", cell))
    if not runs:
        # Said, not failed: the row still tells the user only in words.
        print("README.md: %s: no \"Setup: ...; Go\" example to run" % exe, file=sys.stderr)
    for i, m in enumerate(runs):
        rest = cell[m.end():runs[i + 1].start() if i + 1 < len(runs) else len(cell)]
        items = []
        for item in re.sub(r"\s*\([^()]*\)", "", m.group(1)).split(","):
            item = item.strip().replace("`", "")
            field = re.fullmatch(r'"([^"]+)" (\S+(?: \S+)*)', item)
            if field:
                items.append(field.group(1) + "\x1d" + field.group(2))
            elif re.fullmatch(r"[A-Z][A-Za-z]*", item):
                items.append(item)
            else:
                sys.exit("README.md: %s: Setup item \"%s\" is neither a \"Label\" and its value nor a button"
                         % (exe, item))
        message = re.match(r': "([^"]+)"', rest)
        outputs = []
        for clause in re.findall(r"\bwrites ((?:`[^`]+`(?:,| and|\s)*)+)", rest):
            outputs += re.findall(r"`([^`]+)`", clause)
        yield "\x1f".join([exe, "", "Setup Go", "", " ".join(outputs), "0", "\x1e".join(items),
                           message.group(1) if message else ""])


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    found = 0
    for exes, cell in table_rows(text):
        lines = list(examples(cell))
        if not lines and cell.startswith("none:"):
            for exe in exes:
                lines += list(setup_runs(exe, cell))
        for line in lines:
            print(line)
            found += 1
    if not found:
        sys.exit("README.md: no program examples in the table")


main()
