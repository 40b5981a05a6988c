#!/usr/bin/env python3
"""The editor's dialog templates say what the system says: every template is
generated (or read) as the build makes it, and each control the table below
names must carry exactly that text; a label without an id must stand in its
dialog. The arrows of INCMOV are picture buttons.

    dialog_texts.py <source root>
"""
import os
import re
import subprocess
import sys
import tempfile

source = sys.argv[1]
faults = []

# (dialog, control id or None for a label without one, text). Captions are
# given with the id "caption".
CNFG = [
    (2018, "Hide Tooltips"), (2019, "Lock Window Frame"), (2048, "Always Ask to Save Cell"),
    (2050, "Organize When Closing"), (2045, "Import Only New Layer Numbers"), (2046, "Undup Before Saving Cell"),
    (2047, "Draw Layers Descending"), (2049, "Show View+Open Layers"), (1257, "Turn off Small Active Mark"),
    (2020, "Use Left Command Menu"), (2051, "Write Old TLC Format"), (2107, "Turn off Toggle Redraw"),
    (2105, "Use Standard Message Box"), (2102, "Turn on Wine Mode for Linux"), (2103, "Turn on Flash Drive Saver"),
    (2021, "Center Top Toolbar"), (2022, "Use Text Toolbar"), (None, "Small Cell Outline"),
    (None, "Draw Resolution"), (None, "Cell Resolution"), (None, "Common TLC Folder"),
    ("caption", "Cnfg  (Drawing Configuration)")]
TABLE = [("CNFG", i, t) for i, t in CNFG] + [
    ("FONT", "caption", "Font  (Select Text Font File)"),
    ("SCELL", 1329, "Save as Script"),
    ("SMSH", 1249, "Smash  Boxes to Poly"), ("SMSH", 1250, "Smash Poly to Boxes"), ("SMSH", 1253, "Smash Text to Poly"),
    ("FLP", 1271, "Flipping X Around Longer Cursor Y Axis"),
    ("WDTH", 1412, "Extended"), ("WDTH", 1413, "Inline"), ("CWTH", 1412, "Extended"), ("CWTH", 1413, "Inline"),
    ("STEP", 1310, "Step Sequential"),
    ("RES", 1, "Continue"), ("RES", 1247, "Manual"), ("RES", 2035, ">"), ("RES", 2037, "<"),
    ("CAP", 1294, "Area"), ("CAP", 1295, "Fringe"), ("CAP", 1, "Continue"), ("CAP", 1247, "Manual"),
    ("DPTH", 1317, "Draw Single Rank"), ("DPTH", 1, "Apply"), ("DPTH", 1283, "Last"),
    ("COPY", None, "X Offset"), ("COPY", None, "Y Offset"),
    ("COPY", 2009, "List"), ("CCEL", 2009, "List"), ("SHOW", 2009, "List"), ("NOCELL", 2009, "List"),
    ("LCELL", 2009, "List"),
    ("INCMOV", 1336, "Mov"),
    ("ATTR", "caption", "Attr  (Layer Attributes)"), ("ATTR", 2007, "Solid Fill"), ("ATTR", 2004, "No Fill"),
    ("ATTR", 2005, "No Dash"), ("ATTR", 2008, "Fine XH Fill"), ("ATTR", 2006, "Merge Solid Fill"),
    ("ATTR", 1087, "<<"), ("ATTR", 1086, ">>"),
    ("LYRTABLE", 1084, "Set All"), ("LYRTABLE", 1083, "Clear All"), ("LYRTABLE", 2016, "All Layers"),
    ("LYRTABLE", 1087, "<<"), ("LYRTABLE", 1086, ">>"),
    ("EDLIST", 1231, "Delete"), ("EDLIST", 1232, "Replace"), ("EDLIST", 1230, "Insert"), ("EDLIST", 1234, "Add"),
    ("EDLIST", 1, "Save"), ("EDLIST", 2, "Cancel"),
    ("EDLIST", None, "Single Click to Select    Double Click to Edit"),
    ("COLORS", "caption", "Color Definitions"), ("COLORS", 1600, "Apply"),
    ("SYSTEM", "caption", "System Mode"), ("SYSTEM", 1013, "Exit"),
    ("SYSTEM", None, "Do Not edit or modify Any Cells while a Utility is running"),
    ("SYSTEM", None, "Utility Programs"), ("SYSTEM", None, "Messages"),
    ("ORGANIZE", 1401, "Organize in Alpha Order"),
    ("TLCIMP", 1108, "Always Organize after Importing"), ("TLCEXP", 1209, "Always Organize before Exporting"),
    ("TLCDSP", "caption", "TLC Conversion Progress"),
    ("YNBOX", 1303, "Yes to All"), ("YNBOX", 1304, "No to All"),
    ("HCPY", "caption", "Print  (Print Screen)"),
] + [("SPIRAL", 1330 + i, t) for i, t in enumerate(
    ("Square", "Octagon", "Circular", "Involute", "Polygon", "Parabola"))] + [
    ("ATTR", 1700 + i, c) for i, c in enumerate("roylgtcabpmvw")] + [
    ("ATTR", 1800 + i, str(i)) for i in range(14)] + [("ATTR", 1900 + i, str(i)) for i in range(5)] + [
    ("BOTTOM", 700 + i, c) for i, c in enumerate("WUCDHINPRTV")] + [
    ("SYSTEM", 200 + i, t) for i, t in enumerate(
        ("Scale", "Clone", "Show", "Remove", "ReName", "ReSize", "ReRank", "ReLayer", "Organize"))] + [
    ("SYSTEM", 302 + i, t) for i, t in enumerate(
        ("GdsIn", "GdsOut", "CifIn", "CifOut", "DxfIn", "DxfOut", "QuilCkt", "QuilDrc", "QuilFlat", "QuilCode",
         "QuilLL", "QuilHpgl", "Quil3D", "QuilMx", "TffBuild"))]

# The tool strips' captions by template, in id order 31, 10..30.
STRIPS = {
    "TOOLBAR0": "Drw ? Rn Prn Sys Imp Exp <-X X-> Sav Lod Rcl List Lf Up Dn Rt Fit Cw Xw Zw Lw",
    "TOOLBAR2": "Draw Help Run Print Sys Imp Exp Undo Redo Save Load Recl List Lft Up Dn Rgt Fit Cntr Xpnd Zoom Last",
    "TOOLBAR4": "Draw Help Run Print System Import Export Undo Redo Save Load Recl List Lft Up Dn Rgt Fit Cntr Xpnd "
                "Zoom Last",
}
STRIPS["TOOLBAR6"] = STRIPS["TOOLBAR4"]
for strip, words in STRIPS.items():
    for cid, text in zip([31] + list(range(10, 31)), words.split()):
        TABLE.append((strip, cid, text))

# The command panels: each button's caption is the command of its id.
MENU1 = ("Ldrw 132 Sdrw 149 Attr 104 Show 115 Info 129 Arc 103 Dpth 121 Font 124 Ccel 106 Csiz 116 Clyr 108 "
         "Cwth 118 Layr 131 Wdth 163 Swin 154 Rwin 148 Cmd 109 Grid 128 Wgrd 165 Dgrd 120 View 161 Open 135 "
         "Obj 134 Text 155 Add 100 Del 119 Get 127 Put 142 Fget 122 Fput 125 Cget 107 Cput 113 Tget 156 "
         "Tput 158 Aput 102 Wmov 166 Qmov 143 Cmov 110 Mov 133 Cpy 114 Vstp 162 Prev 141 Pbeg 139 Pend 140 "
         "Cut 117 Join 130")
MENU2 = ("Ldrw 132 Sdrw 149 Cnfg 111 Rdrw 144 Outl 137 Full 126 Copy 112 Smsh 150 Step 153 Res 145 Sort 152 "
         "Cap 105 Tlyr 157 Tsiz 159 Swin 154 Rwin 148 Cmd 109 Grid 128 Wgrd 165 Dgrd 120 View 161 Open 135 "
         "Obj 134 Text 155 Add 100 Del 119 Get 127 Put 142 Fget 122 Fput 125 Cget 107 Cput 113 Tget 156 "
         "Tput 158 Aput 102 Aget 101 Qmov 143 Wget 164 Mov 133 Udup 160 Rot 147 Flp 123 ReSz 146 Snap 151 "
         "OvSz 138 Orig 136")


def pairs(s):
    w = s.split()
    return {int(w[i + 1]): w[i] for i in range(0, len(w), 2)}


CONTROL = re.compile(r'^\s*(LTEXT|RTEXT|CTEXT|PUSHBUTTON|DEFPUSHBUTTON|AUTOCHECKBOX|CHECKBOX|AUTORADIOBUTTON|'
                     r'RADIOBUTTON|GROUPBOX|CONTROL)\s+"((?:[^"]|"")*)"\s*,\s*(-?\w+)\s*,\s*(.*)$')


def templates(files):
    found = {}
    for path in files:
        cur = None
        for line in open(path, encoding="latin-1"):
            m = re.match(r'^"?(\w+)"?\s+DIALOGEX\b', line)
            if m:
                cur = found.setdefault(m.group(1), {"ids": {}, "labels": [], "styles": {}})
                continue
            if cur is None:
                continue
            m = re.match(r'^CAPTION\s+"((?:[^"]|"")*)"', line)
            if m:
                cur["ids"]["caption"] = m.group(1).replace('""', '"')
                continue
            m = CONTROL.match(line)
            if m:
                text = m.group(2).replace('""', '"')
                ident = {"IDOK": "1", "IDCANCEL": "2"}.get(m.group(3), m.group(3))
                cid = int(ident) if re.fullmatch(r"-?\d+", ident) else ident
                if cid == -1:
                    cur["labels"].append(text)
                else:
                    cur["ids"][cid] = text
                    cur["styles"][cid] = m.group(4)
            elif line.startswith("END"):
                cur = None
    return found


with tempfile.TemporaryDirectory() as tmp:
    ew, cw = os.path.join(source, "editor", "win"), os.path.join(source, "editor", "commands", "win")
    subprocess.run([sys.executable, os.path.join(cw, "gen_cmddlg.py"), os.path.join(tmp, "cmddlg_gen.rc")],
                   check=True)
    subprocess.run([sys.executable, os.path.join(ew, "gen_rc.py"), os.path.join(tmp, "ui.rc"),
                    os.path.join(ew, "res"), os.path.join(tmp, "sizes.h")], check=True)
    subprocess.run([sys.executable, os.path.join(ew, "gen_print.py"), os.path.join(tmp, "print.rc")], check=True)
    found = templates([os.path.join(tmp, "cmddlg_gen.rc"), os.path.join(tmp, "ui.rc"), os.path.join(tmp, "print.rc"),
                       os.path.join(cw, "cmddlg.rc"), os.path.join(ew, "quil7.rc"), os.path.join(ew, "sysdlg.rc")])

for dlg, cid, text in TABLE:
    t = found.get(dlg)
    if t is None:
        faults.append(f"no template {dlg}")
    elif cid is None:
        if text not in t["labels"]:
            faults.append(f"{dlg}: no label \"{text}\" (labels: {t['labels']})")
    elif t["ids"].get(cid) != text:
        faults.append(f"{dlg} {cid}: \"{t['ids'].get(cid)}\", not \"{text}\"")

for k in range(12):
    t = found.get(f"MENUBTNS{k}")
    if t is None:
        faults.append(f"no template MENUBTNS{k}")
        continue
    want = pairs(MENU1 if k % 2 == 0 else MENU2)
    if t["ids"].get(2019) != ("Menu 1" if k % 2 == 0 else "Menu 2"):
        faults.append(f"MENUBTNS{k} 2019: \"{t['ids'].get(2019)}\"")
    got = {cid: s for cid, s in t["ids"].items() if cid != 2019 and isinstance(cid, int)}
    if got != want:
        faults.append(f"MENUBTNS{k}: {sorted(set(got.items()) ^ set(want.items()))}")

inc = found.get("INCMOV", {"styles": {}})
for cid in (1407, 1409, 1410, 1414):
    if "BS_BITMAP" not in inc["styles"].get(cid, ""):
        faults.append(f"INCMOV {cid} is not a picture button")

if faults:
    sys.exit("\n".join(faults))
print(f"{len(TABLE)} texts and {len(found)} templates: all as the system says")
