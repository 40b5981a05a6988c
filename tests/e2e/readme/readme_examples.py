#!/usr/bin/env python3
"""Prints the program examples of README.md's table of satellite programs,
one a line, fields separated by the unit separator (0x1f), in the README's order:

    EXE  ARGS  STEPS  FOLDER  OUTPUTS  CLOSES

EXE and ARGS come from a code span "$wine $Q/EXE ARGS"; the text after it
(up to the next such span) gives STEPS, the buttons named after "then"
(Setup, Layers, OK, Go; blank-separated), FOLDER, a build folder it runs in
(a code span "build/..." after "in"), OUTPUTS, the files it "writes" (code
spans), and CLOSES, 1 where it says it closes by itself.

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
                rows.append(cells[2])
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
                         " ".join(outputs), "1" if re.search(r"\bcloses\b", rest) else "0"])


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    found = 0
    for cell in table_rows(text):
        for line in examples(cell):
            print(line)
            found += 1
    if not found:
        sys.exit("README.md: no program examples in the table")


main()
