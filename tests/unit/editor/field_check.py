#!/usr/bin/env python3
"""The editor's typed fields, found from its dialog templates: every field a
person types a number into is read by the one reader of typed numbers, whose
refusal names the field by the label before it.

The rule. Every EDITTEXT and drop-down COMBOBOX of the editor's templates (the
.rc files under editor/ and the templates its generators write) that is not
read-only is a number field, unless TEXT_FIELDS below names it with what it
holds. A number field
  - has a label: the static text just before it in the template (that is what
    DlgFieldLabel shows in the refusal), or LABEL_BY_CODE says how the
    procedure names it by DlgFieldReadAs (a field of a row or a column of
    fields, whose text stands before the first one only);
  - is read in the source that opens its dialog by DlgFieldRead,
    DlgFieldReadAs, CmdDlgNumGet or CmdDlgValueGet (where an exponent belongs
    to the value), with its id written in the call, as base + index of a
    loop, or in an id table or initializer of that source read through a
    call with a computed id (a procedure shared by several dialogs);
  - unless READ_ELSEWHERE names the reader its text goes to, with why.
No Win32 source of the editor converts typed text itself: GetDlgItemInt, atoi,
atof, atol, strtol, strtoul, strtod, numeric sscanf and the bare number
rules (TypedNumber, DlgNumberRead, WholeNumber) found there fail the check.

    field_check.py <source root>   exit 0 clean, 1 with the offenders listed
    field_check.py --self-test     the check finds the faults it is for
    field_check.py --list <root>   the number fields: dialog, id and label, one a line
"""
import os
import re
import subprocess
import sys
import tempfile

# (dialog, id): what the field holds instead of a number.
TEXT_FIELDS = {
    ("TLCIMP", 1101): "a folder", ("TLCIMP", 1107): "file names or a wildcard",
    ("TLCEXP", 1201): "a folder", ("TLCEXP", 1207): "cell names or a wildcard",
    ("CLONE", 1701): "a folder", ("CLONE", 1706): "an icon title",
    ("SYSNAME", 1502): "a cell name", ("RELAYR", 1502): "a cell name or *",
    ("CMD", 109): "a command line", ("CMD", 1325): "a script file",
    ("SCELL", 1411): "a cell name", ("LCELL", 1004): "a cell name",
    ("TEXT", 155): "the characters of a text", ("NOCELL", 2021): "a cell name",
    ("STARTUP", 1102): "a folder", ("STARTUP", 1103): "a cell name",
    ("RUNNER", 400): "a program", ("RUNNER", 401): "file names or parameters",
    ("EDLIST", 1229): "a line of a setup list (each list's own rule)",
    ("CAP", 2029): "the name of the capacitance unit",
    ("CCEL", 106): "a cell name", ("COPY", 2022): "a cell name",
    ("SHOW", 1019): "a cell name", ("FONT", 2012): "a font file",
    ("SCALE", 1020): "the name of the physical unit", ("CNFG", 2100): "a folder",
}

# (dialog, id): how the procedure names a field with no static text before it
# where it does not read it by DlgFieldReadAs.
LABEL_BY_CODE = {
    ("SYSNAME", 1504): "the operation writes the label (ReRank: New Rank; ReName: a name)",
}

# (dialog, id): the reader the typed text goes to instead, and why.
READ_ELSEWHERE = {
    ("SYSNAME", 1504): "taken as typed once the dialog closes: ReRank reads it by TypedFieldRead as New Rank, "
                       "ReSize as Multiplier; ReName takes a name",
}

# Number conversions a Win32 source of the editor may not make of typed text.
CONVERSIONS = re.compile(r"\b(GetDlgItemInt|atoi|atof|atol|strtol|strtoul|strtod|TypedNumber|DlgNumberRead|WholeNumber)\s*\(")
NUMERIC_SSCANF = re.compile(r'\bsscanf\s*\([^;]*"[^"]*%[-+ #0-9.*]*l*[dfgeiux]')
READERS = r"(DlgFieldReadAs|DlgFieldRead|CmdDlgNumGet|CmdDlgValueGet)"
# Conversions of no typed text: (file, text of the line, reason).
ALLOWED = []

GENERATORS = [("editor/win/gen_rc.py", ["{out}", "{root}/editor/win/res"]),
              ("editor/win/gen_print.py", ["{out}"]),
              ("editor/commands/win/gen_cmddlg.py", ["{out}"])]


def templates(root):
    """(file name, text) of every template file of the editor."""
    out = []
    for d, _, files in os.walk(os.path.join(root, "editor")):
        for f in sorted(files):
            if f.endswith(".rc"):
                with open(os.path.join(d, f)) as h:
                    out.append((os.path.relpath(os.path.join(d, f), root), h.read()))
    with tempfile.TemporaryDirectory() as tmp:
        for i, (gen, args) in enumerate(GENERATORS):
            rc = os.path.join(tmp, "gen%d.rc" % i)
            subprocess.check_call([sys.executable, os.path.join(root, gen)] +
                                  [a.format(out=rc, root=root) for a in args], cwd=tmp)
            with open(rc) as h:
                out.append((gen, h.read()))
    return out


def fields(text):
    """(dialog, id, label) of every typed field of the templates' text."""
    found = []
    dialog, label = None, None
    for line in text.splitlines():
        s = line.strip()
        m = re.match(r'"?(\w+)"?\s+DIALOGEX\b', s)
        if m:
            dialog, label = m.group(1), None
            continue
        m = re.match(r'(?:LTEXT|CTEXT|RTEXT)\s+"((?:[^"]|"")*)"', s) or \
            re.match(r'CONTROL\s+"((?:[^"]|"")*)"\s*,\s*-?\d+\s*,\s*"Static"', s)
        if m:
            label = m.group(1).replace('""', '"').replace("\\n", " ")
            continue
        m = re.match(r"(EDITTEXT|COMBOBOX)\s+(\d+)", s)
        if m:
            editable = "ES_READONLY" not in s and (m.group(1) == "EDITTEXT" or "CBS_DROPDOWNLIST" not in s)
            if editable:
                found.append((dialog, int(m.group(2)), label))
            label = None
            continue
        if s and s not in ("BEGIN", "END") and not s.startswith(("STYLE", "CAPTION", "FONT", "#", "//")):
            label = None
    return found


def sources(root):
    """{relative path: text} of the editor's sources."""
    out = {}
    for d, _, files in os.walk(os.path.join(root, "editor")):
        for f in files:
            if f.endswith((".cpp", ".h")):
                p = os.path.join(d, f)
                with open(p, errors="replace") as h:
                    out[os.path.relpath(p, root)] = h.read()
    return out


def constants(srcs):
    """Named ids: NAME -> value, from #define, const int and enum entries."""
    names = {}
    for text in srcs.values():
        for m in re.finditer(r"#define\s+(\w+)\s+(\d+)\b", text):
            names[m.group(1)] = int(m.group(2))
        for m in re.finditer(r"\b(\w+)\s*=\s*(\d+)\s*[,;}]", text):
            names.setdefault(m.group(1), int(m.group(2)))
    return names


def value(expr, names):
    expr = expr.strip()
    if re.fullmatch(r"\d+", expr):
        return int(expr)
    return names.get(expr)


def computed_readers(srcs, names):
    """The readers some source calls with an id it computes."""
    out = set()
    for text in srcs.values():
        for reader, arg in re.findall(READERS + r"\s*\(\s*\w+\s*,\s*([^,]+),", text):
            if value(arg, names) is None and not re.fullmatch(r"\s*(\w+)\s*\+[\s\w*+]*", arg):
                out.add(reader)
    return out


def reader_of(text, fid, names, computed):
    """The reader by which the source reads field fid, None when none."""
    for reader, arg in re.findall(READERS + r"\s*\(\s*\w+\s*,\s*([^,]+),", text):
        v = value(arg, names)
        if v == fid:
            return reader
        m = re.fullmatch(r"\s*(\w+)\s*\+[\s\w*+]*", arg)
        if m and value(m.group(1), names) is not None and 0 <= fid - value(m.group(1), names) < 64:
            return reader
    if not computed:
        return None
    for init in re.findall(r"\{([^{};]*)\}", text):
        if fid in [value(x, names) for x in init.split(",")]:
            return sorted(computed)[0]
    return None


def opener(srcs, dialog):
    """The sources that name the dialog's template."""
    return [p for p, t in srcs.items() if '/win/' in "/" + p and '"%s"' % dialog in t]


def check(root, tmpl=None, srcs=None):
    tmpl = tmpl if tmpl is not None else templates(root)
    srcs = srcs if srcs is not None else sources(root)
    names = constants(srcs)
    computed = computed_readers({p: t for p, t in srcs.items() if "/win/" in "/" + p}, names)
    bad = []
    count = 0
    for tfile, text in tmpl:
        for dialog, fid, label in fields(text):
            key = (dialog, fid)
            if key in TEXT_FIELDS:
                continue
            count += 1
            where = "%s %s field %d (%s)" % (tfile, dialog, fid, label or "no label")
            labelled = label and label.strip(" =:")
            if key in READ_ELSEWHERE:
                if not labelled and key not in LABEL_BY_CODE:
                    bad.append(where + ": a number field with no label to name it by")
                continue
            files = opener(srcs, dialog)
            readers = [r for r in (reader_of(srcs[f], fid, names, computed) for f in files) if r]
            if not files:
                bad.append(where + ": no source opens the dialog")
            elif not readers:
                bad.append(where + ": not read by DlgFieldRead (%s)" % ", ".join(sorted(files)))
            elif not labelled and key not in LABEL_BY_CODE and "DlgFieldReadAs" not in readers:
                bad.append(where + ": a number field with no label, read without naming it (DlgFieldReadAs)")
    for p, text in sorted(srcs.items()):
        if "/win/" not in "/" + p:
            continue
        for n, line in enumerate(text.splitlines(), 1):
            code = line.split("//")[0]
            if CONVERSIONS.search(code) or NUMERIC_SSCANF.search(code):
                if not any(p == a and t in line for a, t, _ in ALLOWED):
                    bad.append("%s:%d: converts typed text itself: %s" % (p, n, line.strip()))
    return count, bad


def self_test():
    rc = ('ONE DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT "Count", -1, 0, 0, 1, 1\n  EDITTEXT 7, 0, 0, 1, 1\n'
          '  LTEXT "Step", -1, 0, 0, 1, 1\n  EDITTEXT 8, 0, 0, 1, 1\n  EDITTEXT 9, 0, 0, 1, 1\n'
          '  EDITTEXT 5, 0, 0, 1, 1, ES_READONLY\nEND\n')
    good = ('int P(HWND d) { double v; static const int ids[] = {8, 9};\n'
            '  for (int i = 0; i < 2; ++i) DlgFieldRead(d, ids[i], 0, 0, 0, &v);\n'
            '  return DlgFieldRead(d, 7, 0, 0, 0, &v) + CmdDlgModal("ONE", 0, 0); }\n')
    named = good.replace("for (int i = 0; i < 2; ++i) DlgFieldRead(d, ids[i], 0, 0, 0, &v);",
                         "DlgFieldRead(d, 8, 0, 0, 0, &v); DlgFieldReadAs(d, 9, \"Step 2\", 0, 0, 0, &v);")
    cases = [
        # (what, source, label of 9 listed as the code's, offenders expected)
        ("all read, 9 named by the list", good, True, 0),
        ("9 has no label, read by DlgFieldRead", good, False, 1),
        ("9 has no label, named by DlgFieldReadAs", named, False, 0),
        ("7 read by GetDlgItemInt", good.replace("DlgFieldRead(d, 7, 0, 0, 0, &v)",
                                                 "GetDlgItemInt(d, 7, nullptr, 1)"), True, 2),
        ("7 read by atoi", good.replace("DlgFieldRead(d, 7, 0, 0, 0, &v)", "atoi(t)"), True, 2),
        ("8 missing from the table", good.replace("{8, 9}", "{9}"), True, 1),
        ("numeric sscanf", good + 'void Q(const char* t) { int n; sscanf(t, "%d", &n); }\n', True, 1),
        ("string sscanf", good + 'void Q(const char* t) { char n[8]; sscanf(t, " %7s", n); }\n', True, 0),
    ]
    failed = 0
    for what, src, labelled, want in cases:
        saved = dict(LABEL_BY_CODE)
        if labelled:
            LABEL_BY_CODE[("ONE", 9)] = "test"
        _, bad = check(None, [("t.rc", rc)], {"editor/win/t.cpp": src})
        LABEL_BY_CODE.clear()
        LABEL_BY_CODE.update(saved)
        if len(bad) != want:
            failed += 1
            print("self-test %s: %d offenders, want %d: %s" % (what, len(bad), want, bad))
    if not failed:
        print("self-test: %d cases pass" % len(cases))
    return 1 if failed else 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        return self_test()
    if len(sys.argv) == 3 and sys.argv[1] == "--list":
        for _, text in templates(os.path.abspath(sys.argv[2])):
            for dialog, fid, label in fields(text):
                if (dialog, fid) not in TEXT_FIELDS:
                    print("%s\t%d\t%s" % (dialog, fid, label or ""))
        return 0
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    count, bad = check(os.path.abspath(sys.argv[1]))
    for b in bad:
        print(b)
    print("%d number fields, %d offenders" % (count, len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
