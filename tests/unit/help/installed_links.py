#!/usr/bin/env python3
"""The help as the installer lays it on a disk that tells case apart: each
help zip expanded by the installer's own walk into Help\\<its base name>,
the install folder's page beside Help, every name in the installer's
tidied spelling. Then every link of every page must land on a file of
exactly that spelling (and on its anchor), and so must the browser page
the editor's Wine-mode message names.

    installed_links.py <zip_unpack> <help_tidy> <built help folder> <source root>
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

unpack, tidy, built, source = (os.path.abspath(a) for a in sys.argv[1:5])
faults = []
ZIPS = ("Quilhelp.zip", "Tutorhelp.zip", "Teachlibhelp.zip")


def tidied(*names):
    out = subprocess.run([tidy, *names], capture_output=True, text=True, check=True).stdout.splitlines()
    return out


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.anchors, self.links = set(), []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for key in ("name", "id"):
            if a.get(key):
                self.anchors.add(a[key])
        if tag == "a" and a.get("href"):
            self.links.append(a["href"])


def parse(path):
    p = Page()
    p.feed(open(path, "rb").read().decode("latin-1"))
    return p


with tempfile.TemporaryDirectory() as tmp:
    # The install folder: the system archive puts its page there, the help
    # zips go to Help\<base> (the text before the first ".").
    home = os.path.join(tmp, "Quil7")
    os.makedirs(os.path.join(home, "Help"))
    page, = tidied("Quil7.htm")
    shutil.copyfile(os.path.join(source, "help", "Quil7.htm"), os.path.join(home, page))
    for z, fixed in zip(ZIPS, tidied(*ZIPS)):
        if fixed != z:
            faults.append(f"{z} is listed by the installer as {fixed}")
        folder = "Help\\" + fixed.split(".")[0]
        os.makedirs(os.path.join(home, *folder.split("\\")))
        rc = subprocess.run([unpack, "x", os.path.join(built, z), folder], cwd=home,
                            capture_output=True, text=True)
        if rc.returncode != 0:
            sys.exit(f"the installer's walk refused {z}: {rc.stderr}")

    pages = {}
    for root, _, names in os.walk(home):
        for n in names:
            if n.lower().endswith(".htm"):
                pages[os.path.join(root, n)] = parse(os.path.join(root, n))
    if len(pages) < 15:
        sys.exit(f"only {len(pages)} pages installed")

    checked = 0
    for path, p in sorted(pages.items()):
        here = os.path.relpath(path, home)
        for href in p.links:
            if re.match(r"[a-z]+:", href):
                continue
            target, _, anchor = href.partition("#")
            # Compared name by name: the disk's own lookup may not tell case.
            dest = os.path.dirname(path)
            missing = None
            for part in (target.split("/") if target else []):
                if part in ("", "."):
                    continue
                if part == ".." or part not in os.listdir(dest):
                    missing = part
                    break
                dest = os.path.join(dest, part)
            if not target:
                dest = path
            checked += 1
            if missing is not None:
                faults.append(f"{here}: link {href} lands on nothing ({missing})")
            elif anchor and anchor not in pages.get(dest, Page()).anchors:
                faults.append(f"{here}: link {href}: no anchor {anchor}")

    # The page the editor's Wine-mode message sends the reader to.
    launch = open(os.path.join(source, "editor", "commands", "launch.cpp"), encoding="latin-1").read()
    m = re.search(r"Use a Browser to read %s\\\\Quil7\\\\(\S+?) when on Wine", launch)
    if not m:
        faults.append("the Wine-mode message no longer names a page: the search is broken")
    else:
        dest = home
        for part in m.group(1).split("\\\\"):
            if part not in os.listdir(dest):
                faults.append(f"the Wine-mode message names {m.group(1)}, not installed as spelt")
                break
            dest = os.path.join(dest, part)

if faults:
    sys.exit("\n".join(faults))
print(f"{len(pages)} pages installed, {checked} links land")
