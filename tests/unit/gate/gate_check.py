#!/usr/bin/env python3
"""The output gate's build check: no program opens a file for writing except
through the gate (lib/outgate.h). Every call that could create or replace a
file -- fopen/freopen/_wfopen with a write, append or update mode (or a mode
that is not a literal), QFileOpen or SatOpen with such a mode, CreateFile
asking for write access or creation, std::ofstream/fstream, open() with
O_WRONLY/O_RDWR/O_CREAT, CopyFile, MoveFile, rename over a target -- found
outside the gate module fails the check, unless the allow-list below names it
with its reason.

    gate_check.py <source root>        exit 0 clean, 1 with the offenders listed
"""
import os
import re
import sys

# The gate module itself: the only place files are opened for writing.
GATE_MODULE = {"lib/outgate.cpp", "lib/gatefs.cpp", "lib/win/gatefs_win.cpp"}

# Folders of the programs (tests, benchmarks and the test robot are no
# programs of the workbench).
PROGRAM_DIRS = ["lib", "editor", "flatten", "converters", "circuit", "drc", "plot", "utilities",
                "accessories", "installer"]

# Writers that are not files of a drawing: (file, text of the call, reason).
ALLOWED = [
    ("lib/qfile.h", "fopen(path, mode)",
     "QFileOpen opens for reading only (any other mode is refused); its callers' modes are checked here"),
    ("lib/satutil.cpp", "fopen(path, mode)",
     "SatOpen opens for reading only (any other mode is refused); its callers' modes are checked here"),
    ("lib/satutil.cpp", "fopen(HostPath(path).c_str(), mode)",
     "SatOpen off Windows, reading only as above"),
    ("editor/shell/trace.cpp", 'fopen(path, "ab")',
     "the developer's trace, appended line by line to the file named by QUIL7_TRACE; no drawing file"),
    ("editor/store/fonts/tffgen.cpp", 'fopen(path, "wb")',
     "tffgen is a native build tool that regenerates the font files of the source tree, no program"),
    ("editor/store/fonts/tffgen.cpp", 'fopen(out, "wb")',
     "tffgen's preview picture of the fonts (build tool)"),
    ("installer/win/setup.cpp", "CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING",
     "sets the time stamp of a member the gate has put in place; writes no content"),
    ("editor/commands/undo.cpp", "rename(from, to)",
     "turns the editor's own undo slots in its temporary folder; no file is written"),
]

CALL = re.compile(r"\b(std::)?(fopen|freopen|_wfopen|_fsopen|QFileOpen|SatOpen|CreateFile[AW]?|CopyFile(?:Ex)?[AW]?|"
                  r"MoveFile(?:Ex|WithProgress)?[AW]?|rename|_open|open|creat)\s*\(")
STREAM = re.compile(r"\b(std::)?(ofstream|fstream)\b")
READ_MODE = re.compile(r'^\s*"r[bt]?"\s*$')


def strip_comments(text):
    # Comments and the insides of character literals go; string literals stay
    # (modes are string literals).
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append(" " * ((n if j < 0 else j + 2) - i))
            i = n if j < 0 else j + 2
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            out.append("' '")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def call_args(text, start):
    """The argument text of the call whose '(' is at start, and the args split at top-level commas."""
    depth, i, args, cur = 0, start, [], []
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            cur.append(text[i:j + 1])
            i = j + 1
            continue
        if c == "(":
            depth += 1
            if depth > 1:
                cur.append(c)
        elif c == ")":
            depth -= 1
            if depth == 0:
                args.append("".join(cur))
                return text[start:i + 1], args
            cur.append(c)
        elif c == "," and depth == 1:
            args.append("".join(cur))
            cur = []
        else:
            cur.append(c)
        i += 1
    return text[start:], args


def writes(name, args, full):
    name = name.split("::")[-1]
    if name in ("fopen", "_wfopen", "_fsopen", "QFileOpen", "SatOpen"):
        return len(args) < 2 or not READ_MODE.match(args[1])
    if name == "freopen":
        return len(args) < 2 or not READ_MODE.match(args[1])
    if name.startswith("CreateFile"):
        flags = " ".join(args[1:5]) if len(args) >= 5 else full
        return bool(re.search(r"GENERIC_WRITE|GENERIC_ALL|FILE_WRITE_DATA|FILE_APPEND_DATA|CREATE_ALWAYS|CREATE_NEW|"
                              r"OPEN_ALWAYS|TRUNCATE_EXISTING", flags))
    if name.startswith("CopyFile") or name.startswith("MoveFile"):
        return True
    if name == "rename":
        return True
    if name in ("open", "_open"):
        return len(args) >= 2 and bool(re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|_O_WRONLY|_O_RDWR|_O_CREAT",
                                                  args[1]))
    if name == "creat":
        return True
    return False


def allowed(rel, call):
    flat = " ".join(call.split()).replace(" (", "(")
    for f, text, _ in ALLOWED:
        if f == rel and " ".join(text.split()) in flat:
            return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    bad = []
    checked = 0
    for d in PROGRAM_DIRS:
        for dirpath, _, files in os.walk(os.path.join(root, d)):
            for fn in files:
                if not fn.endswith((".cpp", ".h", ".cc", ".hpp")):
                    continue
                path = os.path.join(dirpath, fn)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if rel in GATE_MODULE:
                    continue
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as fh:
                    text = strip_comments(fh.read())
                for m in CALL.finditer(text):
                    # A member or another function of that name (x.open, Foo::rename) is no file call.
                    before = text[max(0, m.start() - 2):m.start()]
                    if before.endswith(".") or before.endswith("->"):
                        continue
                    if m.group(1) is None and text[max(0, m.start() - 2):m.start()] == "::":
                        continue
                    name = m.group(2)
                    # A declaration or definition of a function of that name is no call.
                    line_start = text.rfind("\n", 0, m.start()) + 1
                    head = text[line_start:m.start()].strip()
                    if re.search(r"(^|\s)(int|FILE\s*\*|QFile|void|bool|HANDLE|static)\s*$", head) and name in ("SatOpen", "QFileOpen"):
                        continue
                    call, args = call_args(text, m.end() - 1)
                    if not writes(name, args, call):
                        continue
                    if allowed(rel, name + call):
                        continue
                    line = text.count("\n", 0, m.start()) + 1
                    bad.append("%s:%d: %s%s" % (rel, line, name, " ".join(call.split())[:120]))
                for m in STREAM.finditer(text):
                    line = text.count("\n", 0, m.start()) + 1
                    bad.append("%s:%d: %s (a file stream)" % (rel, line, m.group(0)))
    if checked < 50:
        print("gate check: only %d source files found under %s" % (checked, root))
        return 1
    if bad:
        print("Files opened for writing outside the output gate (lib/outgate.h):")
        for b in bad:
            print("  " + b)
        print("Write through GateOpen/GateFopen, or add the call to ALLOWED in %s with its reason." % sys.argv[0])
        return 1
    print("gate check: %d source files, every write goes through the output gate" % checked)
    return 0


def self_test():
    """The check finds each kind of writer and passes readers: 0 when it does."""
    import tempfile
    bad_calls = [
        'FILE* f = fopen(name, "w");',
        'FILE* f = std::fopen(name, "ab");',
        'FILE* f = fopen(name, mode);',
        'FILE* f = fopen(name,\n  "wt");',
        'QFile f = QFileOpen(name, "w");',
        'FILE* f = SatOpen(name, "wb");',
        'HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr,\n CREATE_ALWAYS, 0, nullptr);',
        'HANDLE h = CreateFileW(name, 0, 0, nullptr, CREATE_NEW, 0, nullptr);',
        'std::ofstream out(name);',
        'int fd = open(name, O_WRONLY | O_CREAT, 0666);',
        'CopyFileA(a, b, FALSE);',
        'MoveFileExA(a, b, MOVEFILE_REPLACE_EXISTING);',
        'rename(a, b);',
        'FILE* f = freopen(name, "w", stdout);',
    ]
    good_calls = [
        'FILE* f = fopen(name, "rb");',
        'FILE* f = SatOpen(name, "r");',
        'QFile f = QFileOpen(name, "rt");',
        'HANDLE h = CreateFileA(name, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);',
        '// fopen(name, "w") in a comment',
        'in.open(name);',
        'int fd = open(name, O_RDONLY);',
        'FILE* f = GateFopen(name, "w", GATE_REPORT);',
    ]
    failures = 0
    for i, code in enumerate(bad_calls + good_calls):
        with tempfile.TemporaryDirectory() as root:
            for d in PROGRAM_DIRS:
                os.makedirs(os.path.join(root, d))
            for k in range(60):
                with open(os.path.join(root, "lib", "filler%d.cpp" % k), "w") as fh:
                    fh.write("int filler%d;\n" % k)
            with open(os.path.join(root, "circuit", "probe.cpp"), "w") as fh:
                fh.write("void Probe(const char* name, const char* a, const char* b, const char* mode) {\n  %s\n}\n"
                         % code.replace("\\n", "\n"))
            old = sys.argv
            sys.argv = [old[0], root]
            import io
            import contextlib
            with contextlib.redirect_stdout(io.StringIO()):
                rc = main()
            sys.argv = old
            want = 1 if i < len(bad_calls) else 0
            if rc != want:
                print("self-test: %r gave %d, wanted %d" % (code, rc, want))
                failures += 1
    print("gate check self-test: %d of %d cases right" % (len(bad_calls) + len(good_calls) - failures,
                                                        len(bad_calls) + len(good_calls)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    sys.exit(main())
