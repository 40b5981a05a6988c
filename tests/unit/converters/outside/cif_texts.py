# Texts that CIF carries only in its quoted form (blanks, quotes, ';',
# backslashes, strings long enough to need the whole record), shared by the
# outside checks of both CIF directions. Each is (string, x, y) in database
# units; none is longer than the 64 characters a cell's text keeps.
import sys

TEXTS = [
    ("PLAIN", 0, 0),
    ("VDD A", 100, 20),
    ("A longer text", 2000, 2000),
    ('say "hi"', -300, 40),
    ("x;y", 60, -500),
    ("a;C 1 T 0 0", 80, 80),  # a call if the ';' split the command
    ("it's", 120, -20),
    ("'lead", 140, 300),
    ('"', 160, 320),
    ("back\\slash", 180, 340),
    ("back\\ slash", 200, 360),
    ("(paren) x", 220, 380),
    ("two  blanks  inside", 240, 400),
    ("L" + " long text" * 6, 260, 420),
]


def tlc_cell(name, rank, scale, layer, texts):
    """A TLC cell file holding the texts and one box on one layer (klayout
    takes a CIF text only on a layer a symbol made current)."""
    recs = ["<B>\n%d 0 0 20 10\n</B>\n" % layer]
    verts = 0
    for s, x, y in texts:
        nv = (len(s) - 1) // 8 + 2 if s else 2
        verts += nv
        recs.append("<T>\n%d 105 %d 0\n%d %d\n<![CDATA[%s]]>\n</T>\n" % (layer, nv, x, y, s))
    return ("<?xml version=\"1.0\"?>\n<TLC>\n<L>\n1\nL%d %d\n</L>\n<H>\n%s\n7.0.91\n7.0.91\n%s\num\n12/10/26\n"
            "10:00:00\n%d 0 0 100 100\n1 %d %d 0\n</H>\n%s</TLC>\n"
            % (layer, layer, name, scale, rank, len(texts), verts, "".join(recs)))


if __name__ == "__main__":
    # cif_texts.py <folder>: writes TXT.tlc (scale 100, layer 1) with the
    # texts and one of 80 characters.
    # A writer meets texts up to the 80 characters of a cell's text record.
    full = TEXTS + [("F" + " full text" * 7 + " quoted", 280, 440)]
    with open(sys.argv[1] + "/TXT.tlc", "w") as f:
        f.write(tlc_cell("TXT", 1, 100, 1, full))
