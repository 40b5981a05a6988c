#!/usr/bin/python3
"""Writes the templates of the command engine's parameter dialogs from the
tables below.

usage: gen_cmddlg.py OUTPUT.rc

Each dialog is a caption, a width and a list of rows; a row is one or more
controls laid out left to right at 6 dialog units apart. A control is
(kind, id, text, width) with kind one of
  label   static text            edit     edit box
  check   check box              radio    radio button (first of a group: radio1)
  button  push button            ok       the default push button
  list    list box (4 rows high) combo    drop-down combo box
  text    static text of 3 rows            text2   static text of 2 rows
The OK and Cancel buttons close each dialog unless it has its own last row."""
import sys

FONT = 'FONT 8, "MS Shell Dlg"'
STYLE = "DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU"
ROW = 16  # dialog units from one row to the next

OK_CANCEL = [("ok", 1, "OK", 40), ("button", 2, "Cancel", 40)]
CNFG_CHECK = 136  # wide enough for "Import Only New Layer Numbers"


def length_rows(pairs):
    return [[("label", -1, t, 60), ("edit", i, "", 80)] for t, i in pairs]


def width_rows():
    return length_rows([("Width", 163)]) + [
        [("radio1", 1412, "Extended", 60), ("radio", 1413, "Inline", 60)], OK_CANCEL]


DIALOGS = [
    ("DPTH", "Depth", 220, [
        [("label", -1, "Top Level", 60), ("edit", 1274, "", 40), ("button", 1306, "Top", 40),
         ("button", 1307, "Up", 40)],
        [("label", -1, "Bottom Level", 60), ("edit", 1277, "", 40), ("button", 1305, "Bottom", 40),
         ("button", 1308, "Down", 40)],
        [("label", -1, "Rank Limit", 60), ("edit", 1281, "", 40), ("check", 1317, "Draw Single Rank", 80)],
        [("ok", 1, "Apply", 40), ("button", 1283, "Last", 40), ("button", 2, "Cancel", 40)],
    ]),
    ("SWIN", "Saved Windows", 200, [
        [("label", 1335, "Swin", 40)],
        [("button", 1338 + i, str(i + 1), 14) for i in range(9)],
        [("button", 2, "Cancel", 40)],
    ]),
    ("WDGRD", "Custom Grid", 160, length_rows([("Grid", 2006)]) + [OK_CANCEL]),
    ("WDTH", "Path Width", 160, width_rows()),
    ("CWTH", "Cwth  (Change Path Width)", 200, length_rows([("New Path Width", 163)]) + [
        [("label", -1, "* = Change End Only", 100)],
        [("label", -1, "Path End", 40), ("radio1", 1412, "Extended", 60), ("radio", 1413, "Inline", 60)], OK_CANCEL]),
    ("TSIZ", "Text Size", 160, length_rows([("Size", 159)]) + [OK_CANCEL]),
    ("CSIZ", "Csiz  (Change Text Size)", 160, length_rows([("New Text Size", 159)]) + [OK_CANCEL]),
    ("STEP", "Step", 180, length_rows([("Nx", 2025), ("Dx", 2029), ("Ny", 2027), ("Dy", 2030)]) + [
        [("check", 1310, "Step Sequential", 80)], OK_CANCEL]),
    ("SNAP", "Snap", 160, length_rows([("Snap to Nearest", 151)]) + [OK_CANCEL]),
    ("SMSH", "Smash", 180, [
        [("text2", -1, "Active  Cells will Smash to Boxes, Paths, Text and Lower Cells", 168)],
        [("text2", -1, "Active Boxes, Poly and Text Smash as Checked", 168)],
        [("radio1", 1249, "Smash  Boxes to Poly", 160)],
        [("radio", 1250, "Smash Poly to Boxes", 160)],
        [("check", 1253, "Smash Text to Poly", 160)], OK_CANCEL]),
    ("ROT", "Rotate", 240, [
        [("label", -1, "Angle in Deg", 100), ("edit", 147, "", 80)],
        [("text2", -1, "Number of Rotated Steps\\n0=Rotate Only", 100), ("edit", 2106, "", 80)],
        [("ok", 1, "Rotate or Step Rotated", 84), ("button", 1268, "RotateText Orientation", 84),
         ("button", 2, "Cancel", 40)]]),
    ("FLP", "Flip", 220, [
        [("label", 1271, "Flipping X Around Longer Cursor Y Axis", 200)],
        [("text", -1, "Cells Flip if Active\\nBoxes Flip if All Sides are Active\\nPaths Flip if All Vertices are Active",
          200)],
        [("check", 1269, "Flip Text Orientation", 100)], OK_CANCEL]),
    ("RESZ", "Resize", 160, length_rows([("Multiplier", 146)]) + [OK_CANCEL]),
    ("OVSZ", "Oversize", 160, length_rows([("Oversize", 138)]) + [OK_CANCEL]),
    ("RES", "Resistance", 220, [
        [("label", -1, "Manual R (ohms/sq)", 90), ("edit", 2033, "", 80)],
        [("label", -1, "Auto R Param No.", 90), ("edit", 2032, "", 80)],
        [("text", 1233, "", 200)],
        [("button", 2037, "<", 20), ("button", 2035, ">", 20), ("ok", 1, "Continue", 44),
         ("button", 1247, "Manual", 44), ("button", 2, "Cancel", 40)]]),
    ("CAP", "Capacitance", 200, [
        [("radio1", 1294, "Area", 50), ("radio", 1295, "Fringe", 50)],
        [("label", -1, "Area C/sq phys unit", 90), ("edit", 1296, "", 80)],
        [("label", -1, "Fringe C/phys unit", 90), ("edit", 1239, "", 80)],
        [("label", -1, "C units", 90), ("edit", 2029, "", 80)],
        [("ok", 1, "Continue", 44), ("button", 1247, "Manual", 44), ("button", 2, "Cancel", 40)]]),
    ("CCEL", "Change Cell", 200, length_rows([("Change to Cell", 106)]) + [
        [("button", 2009, "List", 40)] + OK_CANCEL]),
    ("COPY", "Copy Cell", 200, length_rows([("Cellname", 2022)]) + [
        [("text", -1, "Old Cellname Appends to that Cell\\n\\nNew Cellname Creates a New Cell", 180)]] +
        length_rows([("X Offset", 2023), ("Y Offset", 2024)]) + [
        [("check", 2026, "Always Import the Cell after a Copy", 180)],
        [("button", 2009, "List", 40)] + OK_CANCEL]),
    ("SHOW", "Show", 200, length_rows([("Cell Name", 1019)]) + [[("button", 2009, "List", 40)] + OK_CANCEL]),
    ("SHOWLIST", "Show List", 200, [
        [("button", 2039, "<--", 188)],
        [("list", 1006, "", 188)],
        [("button", 2, "Cancel", 40)]]),
    ("FONT", "Font  (Select Text Font File)", 220, [[("label", -1, "Font File", 40), ("combo", 2012, "", 160)], OK_CANCEL]),
    ("SCALE", "Scale  (Set Drawing Scale)", 200, [
        [("label", -1, "Physical Unit Name", 100), ("edit", 1020, "", 80)],
        [("label", -1, "QUIL TLC Units/Phys Unit", 100), ("edit", 1021, "", 80)], OK_CANCEL]),
]


def cnfg():
    rows = [[("label", -1, "Wgrid", 30)] + [("edit", 1100 + i, "", 30) for i in range(10)],
            [("label", -1, "Dgrid", 30)] + [("edit", 1110 + i, "", 30) for i in range(10)],
            [("label", -1, "Draw Resolution", 60), ("edit", 1337, "", 40), ("label", -1, "Cell Resolution", 60),
             ("edit", 2101, "", 40), ("label", -1, "Aspect", 30), ("edit", 1338, "", 40)],
            [("label", -1, "Common TLC Folder", 70), ("edit", 2100, "", 320)]]
    # The settings' own names, as the setup file's readers know them.
    checks = [(2018, "Hide Tooltips"), (2019, "Lock Window Frame"), (2048, "Always Ask to Save Cell"),
              (2050, "Organize When Closing"), (2045, "Import Only New Layer Numbers"),
              (2046, "Undup Before Saving Cell"), (2047, "Draw Layers Descending"),
              (2049, "Show View+Open Layers"), (1257, "Turn off Small Active Mark"),
              (2020, "Use Left Command Menu"), (2051, "Write Old TLC Format"), (2107, "Turn off Toggle Redraw"),
              (2105, "Use Standard Message Box"), (2102, "Turn on Wine Mode for Linux"),
              (2103, "Turn on Flash Drive Saver"), (2021, "Center Top Toolbar"), (2022, "Use Text Toolbar")]
    for k in range(0, len(checks), 3):
        rows.append([("check", i, t, CNFG_CHECK) for i, t in checks[k:k + 3]])
    # The three bits of the small cell outline, one box each.
    rows.append([("label", -1, "Small Cell Outline", 70)] +
                 [("check", i, t, 24) for i, t in ((1331, "1"), (1333, "2"), (1334, "4"))])
    rows.append([("button", 1232, "Layers", 50), ("button", 1233, "Fkeys", 50), ("button", 1234, "Fonts", 50),
                 ("button", 1235, "Auto R", 50), ("button", 1236, "Colors", 50)])
    rows.append(OK_CANCEL)
    return ("CNFG", "Cnfg  (Drawing Configuration)", 6 + 3 * (CNFG_CHECK + 4) + 2, rows)


def q(s):
    return '"' + s.replace('"', '""') + '"'


def control(kind, cid, text, x, y, w):
    if kind == "label":
        return "  LTEXT %s, %d, %d, %d, %d, 8" % (q(text), cid, x, y + 2, w)
    if kind == "text":
        return "  LTEXT %s, %d, %d, %d, %d, 40" % (q(text), cid, x, y, w)
    if kind == "text2":
        return "  LTEXT %s, %d, %d, %d, %d, 16" % (q(text), cid, x, y, w)
    if kind == "edit":
        return "  EDITTEXT %d, %d, %d, %d, 12, ES_AUTOHSCROLL" % (cid, x, y, w)
    if kind == "check":
        return "  AUTOCHECKBOX %s, %d, %d, %d, %d, 10" % (q(text), cid, x, y + 1, w)
    if kind in ("radio", "radio1"):
        group = ", WS_GROUP" if kind == "radio1" else ""
        return "  AUTORADIOBUTTON %s, %d, %d, %d, %d, 10%s" % (q(text), cid, x, y + 1, w, group)
    if kind == "button":
        return "  PUSHBUTTON %s, %d, %d, %d, %d, 14" % (q(text), cid, x, y, w)
    if kind == "ok":
        return "  DEFPUSHBUTTON %s, %d, %d, %d, %d, 14" % (q(text), cid, x, y, w)
    if kind == "list":
        return "  LISTBOX %d, %d, %d, %d, 80, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP" % (cid, x, y, w)
    if kind == "combo":
        return "  COMBOBOX %d, %d, %d, %d, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP" % (
            cid, x, y, w)
    raise ValueError(kind)


def dialog(name, caption, width, rows, out):
    body = []
    y = 6
    for row in rows:
        x = 6
        tall = 0
        for kind, cid, text, w in row:
            body.append(control(kind, cid, text, x, y, w))
            x += w + 4
            tall = max(tall, 84 if kind == "list" else 42 if kind == "text" else 20 if kind == "text2" else ROW)
        y += tall
    # Quoted: some names (FONT) are words of the resource language.
    out.append('"%s" DIALOGEX 0, 0, %d, %d' % (name, width, y + 4))
    out.append("STYLE " + STYLE)
    out.append("CAPTION %s" % q(caption))
    out.append(FONT)
    out.append("BEGIN")
    out += body
    out.append("END")
    out.append("")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = ["// Generated by gen_cmddlg.py; edit the tables there.", "#include <windows.h>", ""]
    for d in DIALOGS + [cnfg()]:
        dialog(*d, out)
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
