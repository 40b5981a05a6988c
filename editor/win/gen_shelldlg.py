"""Templates of the shell's configuration dialogs, for gen_rc.py: the layer
table LYRTABLE, the layer attributes ATTR, the list editor EDLIST and the
colour tables COLORS and PRNCOLORS.

Every sample beside a box or button is an owner-drawn static whose id is the
box's or button's id plus SAMPLE (the dialogs paint them)."""

FONT = 'FONT 8, "MS Shell Dlg"'
STYLE = "DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU"
SAMPLE = 1000  # sample id = control id + SAMPLE
ROWH = 11      # a layer box row

ATTR_LETTERS = "roylgtcabpmvw"
COLOR_ROWS = ["Red", "Orange", "Yellow", "Lime", "Green", "Turquois", "Cyan", "Azure", "Blue", "Purple",
              "Magenta", "Violet"]


def q(s):
    return '"' + s.replace('"', '""') + '"'


def head(out, name, caption, w, h):
    out += ["%s DIALOGEX 0, 0, %d, %d" % (name, w, h), "STYLE " + STYLE, "CAPTION " + q(caption), FONT, "BEGIN"]


def sample(out, cid, x, y, w, h):
    out.append('  CONTROL "", %d, "Static", SS_OWNERDRAW, %d, %d, %d, %d' % (cid + SAMPLE, x, y, w, h))


def layer_boxes(out, x0, y0):
    """32 layer boxes 1050..1081 in two columns of 16, each with its sample."""
    for i in range(32):
        col, row = i // 16, i % 16
        x, y = x0 + col * 110, y0 + row * ROWH
        sample(out, 1050 + i, x, y + 1, 14, 8)
        out.append('  CONTROL "", %d, "Button", BS_CHECKBOX | WS_TABSTOP, %d, %d, 90, 10' % (1050 + i, x + 17, y))


def lyrtable(out):
    head(out, "LYRTABLE", "Layer Table", 232, 250)
    out.append('  LTEXT "", 2014, 6, 4, 120, 9')
    layer_boxes(out, 6, 16)
    y = 16 + 16 * ROWH + 6
    out.append('  PUSHBUTTON "<<", 1087, 6, %d, 24, 14' % y)
    out.append('  PUSHBUTTON ">>", 1086, 34, %d, 24, 14' % y)
    out.append('  PUSHBUTTON "Set All", 1084, 66, %d, 44, 14' % y)
    out.append('  PUSHBUTTON "Clear All", 1083, 114, %d, 44, 14' % y)
    out.append('  CONTROL "All Layers", 2016, "Button", BS_CHECKBOX | WS_TABSTOP, 166, %d, 60, 14' % y)
    y += 20
    out.append('  DEFPUSHBUTTON "OK", IDOK, 66, %d, 44, 14' % y)
    out.append('  PUSHBUTTON "Cancel", IDCANCEL, 114, %d, 44, 14' % y)
    out += ["END", ""]


def attr(out):
    head(out, "ATTR", "Attr  (Layer Attributes)", 372, 236)
    out.append('  LTEXT "", 1334, 6, 4, 120, 9')
    layer_boxes(out, 6, 16)
    x = 232
    out.append('  LTEXT "Color", -1, %d, 4, 40, 9' % x)
    for i, letter in enumerate(ATTR_LETTERS):
        y = 16 + i * 14
        out.append('  PUSHBUTTON %s, %d, %d, %d, 16, 12' % (q(letter), 1700 + i, x, y))
        sample(out, 1700 + i, x + 18, y + 2, 14, 8)
    x = 270
    out.append('  LTEXT "Fill", -1, %d, 4, 40, 9' % x)
    for i in range(14):
        y = 16 + i * 14
        out.append('  PUSHBUTTON %s, %d, %d, %d, 16, 12' % (q(str(i)), 1800 + i, x, y))
        sample(out, 1800 + i, x + 18, y + 2, 14, 8)
    x = 308
    out.append('  LTEXT "Dash", -1, %d, 4, 40, 9' % x)
    for i in range(5):
        y = 16 + i * 14
        out.append('  PUSHBUTTON %s, %d, %d, %d, 16, 12' % (q(str(i)), 1900 + i, x, y))
        sample(out, 1900 + i, x + 18, y + 5, 30, 3)
    checks = [(2007, "Solid Fill"), (2004, "No Fill"), (2005, "No Dash"), (2008, "Fine XH Fill"),
              (2006, "Merge Solid Fill")]
    for i, (cid, text) in enumerate(checks):
        out.append('  AUTOCHECKBOX %s, %d, 308, %d, 62, 10' % (q(text), cid, 92 + i * 13))
    y = 16 + 16 * ROWH + 6
    out.append('  PUSHBUTTON "<<", 1087, 6, %d, 24, 14' % y)
    out.append('  PUSHBUTTON ">>", 1086, 34, %d, 24, 14' % y)
    out.append('  DEFPUSHBUTTON "OK", IDOK, 308, %d, 44, 14' % y)
    out += ["END", ""]


def edlist(out):
    head(out, "EDLIST", "Edit List", 300, 214)
    out.append('  LTEXT "", 1228, 6, 4, 200, 9')
    out.append('  LTEXT "Single Click to Select    Double Click to Edit", -1, 6, 14, 200, 9')
    out.append('  LTEXT "", 1233, 6, 26, 288, 9')
    out.append("  LISTBOX 1221, 6, 36, 288, 120, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP")
    out.append("  EDITTEXT 1229, 6, 158, 288, 12, ES_AUTOHSCROLL")
    for i, (cid, text) in enumerate([(1230, "Insert"), (1234, "Add"), (1232, "Replace"), (1231, "Delete")]):
        out.append('  PUSHBUTTON %s, %d, %d, 176, 44, 14' % (q(text), cid, 6 + i * 48))
    out.append('  DEFPUSHBUTTON "Save", IDOK, 202, 194, 44, 14')
    out.append('  PUSHBUTTON "Cancel", IDCANCEL, 250, 194, 44, 14')
    out += ["END", ""]


def colours(out, name, caption, heading, extra):
    head(out, name, caption, 200, 40 + 12 * 14 + 24)
    out.append('  LTEXT %s, -1, 6, 4, 188, 9' % q(heading))
    for i, t in enumerate(["R", "G", "B"]):
        out.append('  CTEXT %s, -1, %d, 16, 30, 9' % (q(t), 60 + i * 34))
    for r, text in enumerate(COLOR_ROWS):
        y = 28 + r * 14
        out.append('  LTEXT %s, -1, 6, %d, 50, 9' % (q(text), y + 2))
        for c in range(3):
            out.append("  EDITTEXT %d, %d, %d, 30, 12, ES_AUTOHSCROLL" % (1500 + 3 * r + c, 60 + c * 34, y))
        sample(out, 1500 + r, 164, y + 2, 24, 8)  # swatch of row r: 2500 + r
    y = 28 + 12 * 14 + 6
    x = 6
    for cid, text in extra:
        out.append('  PUSHBUTTON %s, %d, %d, %d, 44, 14' % (q(text), cid, x, y))
        x += 48
    out.append('  DEFPUSHBUTTON "OK", IDOK, %d, %d, 44, 14' % (x, y))
    out.append('  PUSHBUTTON "Cancel", IDCANCEL, %d, %d, 44, 14' % (x + 48, y))
    out += ["END", ""]


def dialogs(out):
    lyrtable(out)
    attr(out)
    edlist(out)
    colours(out, "COLORS", "Color Definitions", "Screen Colors  (0-255)", [(1600, "Apply")])
    colours(out, "PRNCOLORS", "Printer Colors", "Printer Colors  (0-255)", [(1614, "R<>B")])
