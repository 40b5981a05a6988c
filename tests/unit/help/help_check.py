#!/usr/bin/env python3
"""Opens the compiled help with a reader of its own (extract_chmLib) and
looks for every topic the programs can post:

- every row of the editor's topic table as Command.htm#<topic> (the empty
  topic as the page itself), printed by the table's own code;
- every help page a program names in its source ("QUILDRC.HTM", the editor's
  "Command.htm", the Wine-mode "Quilhelp.htm");
- the topic the font builder's dialog sends the reader to, as a contents
  entry naming a page of that title.

Also: every link between the pages lands on a page and anchor, and the
browser zip holds the same pages as the compiled file.

    help_check.py <Quilhelp.chm> <Quilhelp.zip> <help_topics> <source folder>
"""
import html.parser
import os
import re
import subprocess
import sys
import tempfile
import zipfile

chm, zip_path, dumper, source = sys.argv[1:5]
faults = []


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.anchors, self.links, self.title, self.in_title = set(), [], "", False
        self.objects, self.params = [], None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for key in ("name", "id"):
            if tag in ("a", "h1", "h2", "h3", "h4", "p", "div", "table") and a.get(key):
                self.anchors.add(a[key])
        if tag == "a" and a.get("href"):
            self.links.append(a["href"])
        if tag == "title":
            self.in_title = True
        if tag == "object":
            self.params = {}
        if tag == "param" and self.params is not None:
            self.params[(a.get("name") or "").lower()] = a.get("value") or ""

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        if tag == "object" and self.params is not None:
            self.objects.append(self.params)
            self.params = None

    def handle_data(self, data):
        if self.in_title:
            self.title += data


def parse(data):
    p = Page()
    p.feed(data.decode("latin-1"))
    return p


with tempfile.TemporaryDirectory() as tmp:
    out = subprocess.run(["extract_chmLib", chm, tmp], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"extract_chmLib failed: {out.stderr}")
    files = {}
    for root, _, names in os.walk(tmp):
        for n in names:
            path = os.path.join(root, n)
            rel = os.path.relpath(path, tmp)
            if not rel.startswith(("#", "$")):
                files[rel.lower()] = open(path, "rb").read()

pages = {n: parse(d) for n, d in files.items() if n.endswith(".htm")}
if not pages:
    sys.exit("no pages in " + chm)


def need(target, who):
    page, _, anchor = target.partition("#")
    p = pages.get(page.lower())
    if p is None:
        faults.append(f"{who}: no page {page}")
    elif anchor and anchor not in p.anchors:
        faults.append(f"{who}: {page} has no anchor {anchor}")


# The editor's topic table, as its code holds it.
rows = subprocess.run([dumper], capture_output=True, text=True, check=True).stdout.splitlines()
if len(rows) < 100:
    sys.exit(f"topic table too short: {len(rows)} rows")
for row in rows:
    ident, _, topic = row.partition(" ")
    need("Command.htm" + ("#" + topic if topic else ""), f"topic of id {ident}")

# Every help page named in the programs' sources.
named = set()
for top in ("lib", "editor", "flatten", "converters", "circuit", "drc", "plot", "utilities",
            "accessories", "installer"):
    for root, _, names in os.walk(os.path.join(source, top)):
        for n in names:
            if n.endswith((".cpp", ".h", ".rc")):
                text = open(os.path.join(root, n), encoding="latin-1").read()
                named.update(re.findall(r'[\\/"]([A-Za-z0-9_]+\.(?:HTM|htm))\b', text))
for want in ("Command.htm", "Quilhelp.htm", "QUILDRC.HTM", "CNVRTGDS.HTM", "QUILFLAT.HTM"):
    if want not in named:
        faults.append(f"the sources no longer name {want}: the search is broken")
for page in sorted(named):
    need(page, "named in the sources")

# The font builder's dialog names a topic of the main help.
tff = open(os.path.join(source, "accessories/tffbuild/win/tffbuild7.cpp"), encoding="latin-1").read()
m = re.search(r"Read the main QUIL help (.+?) topic", tff)
if not m:
    faults.append("the font builder no longer names its help topic")
else:
    entries = [o for p in (parse(d) for n, d in files.items() if n.endswith(".hhc")) for o in p.objects]
    hit = [o for o in entries if o.get("name") == m.group(1)]
    if not hit:
        faults.append(f"no contents entry \"{m.group(1)}\"")
    for o in hit:
        need(o.get("local", ""), f"contents entry {m.group(1)}")
        if pages.get(o.get("local", "").lower(), Page()).title.strip() != m.group(1):
            faults.append(f"the page of \"{m.group(1)}\" has another title")

# Every topic says something: each anchored section of the command page
# has a paragraph of its own, and each program page a worked example.
command = files.get("command.htm", b"").decode("latin-1")
for section in re.split(r"<h[23]>", command)[1:]:
    m = re.match(r'<a name="([^"]+)">', section)
    words = re.sub(r"<[^>]+>", " ", section).split()
    if m and len(words) < 22:
        faults.append(f"Command.htm#{m.group(1)} says almost nothing")
for page in sorted(named):
    text = files.get(page.lower(), b"").decode("latin-1")
    if page.lower() not in ("command.htm", "quilhelp.htm") and "<h2>Example</h2>" not in text:
        faults.append(f"{page} has no example")

# A tool-strip button is named in the steps as the widest strip and the
# README show it (System, not Sys): a reader of the page looks for that
# caption. The short one may stand as a heading or be named as the
# narrowest strip's.
tools = re.findall(r'\(\d+, "([^"]*)", "([^"]*)", "([^"]*)", "M[A-Z]+"\)',
                   open(os.path.join(source, "editor", "win", "gen_rc.py")).read())
if not tools:
    faults.append("the tool strip's captions not found in gen_rc.py: the search is broken")
for folder in ("pages", "tutor"):
    for f in sorted(os.listdir(os.path.join(source, "help", folder))):
        if not f.endswith(".htm"):
            continue
        text = open(os.path.join(source, "help", folder, f), encoding="latin-1").read()
        text = re.sub(r"<h[1-4]>.*?</h[1-4]>", " ", text, flags=re.S)
        text = re.sub(r"<[^>]+>", " ", text)
        for short2, wide in ((t[1], t[2]) for t in tools):
            if short2 == wide or not re.fullmatch(r"[A-Za-z]{3,}", short2):
                continue
            for m in re.finditer(r"\b%s\b(?! on the narrowest)" % re.escape(short2), text):
                faults.append(f"{folder}/{f} names the button {short2}, which the tool strip shows as {wide}: "
                              f"...{text[max(0, m.start() - 30):m.end() + 20]}...")

# Links between pages land; outside links are not followed.
for name, p in pages.items():
    for href in p.links:
        if re.match(r"[a-z]+:", href):
            continue
        page, _, anchor = href.partition("#")
        need((page or name) + ("#" + anchor if anchor else ""), f"link in {name}")

# The browser zip: the same pages.
with zipfile.ZipFile(zip_path) as z:
    zipped = {n.lower(): z.read(n) for n in z.namelist()}
for n, data in files.items():
    if n.endswith(".htm") and zipped.get(n) != data:
        faults.append(f"{n} differs or is missing in {os.path.basename(zip_path)}")
for n in zipped:
    if n not in files:
        faults.append(f"{n} is in the zip only")
if "quilhelp.htm" not in zipped:
    faults.append("the zip has no Quilhelp.htm for the browser")

if faults:
    sys.exit("\n".join(faults))
print(f"{len(rows)} table rows, {len(named)} pages named, {len(pages)} pages: all found")
