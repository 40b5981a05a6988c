# Run by klayout in batch mode:
#   klayout -b -r smsh_klayout.py -rd orig=ORIG.gds -rd edited=EDITED.gds -rd top=TOP
# The editor smashed every instance of the top cell one level. klayout
# flattens the original's top cell by one level itself; the two top cells'
# own shapes must XOR empty layer by layer, their texts agree by string,
# place and orientation, and their instances be the same list of (cell,
# transformation). Prints PASS or the differences and exits non-zero.
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from layer_xor import layers_differ, load, shapes, texts_differ  # noqa: E402


def instances(ly, cell):
    out = []
    for inst in cell.each_inst():
        for t in ([inst.trans] if inst.size() == 1 else []):
            out.append((ly.cell(inst.cell_index).name, t.disp.x, t.disp.y, t.rot, t.is_mirror()))
    return sorted(out)


orig = load(orig)
edited = load(edited)
want_cell = orig.cell(top)
want_cell.flatten(1, False)
want_r, want_t = shapes(orig, want_cell, flat=False)
got_r, got_t = shapes(edited, edited.cell(top), flat=False)
status = layers_differ(want_r, got_r)
status |= texts_differ(want_t, got_t)
wi, gi = instances(orig, want_cell), instances(edited, edited.cell(top))
if wi != gi:
    print("FAIL: instances differ\n  want %s\n  got  %s" % (wi[:8], gi[:8]))
    status = 1
if not gi or sum(r.count() for r in got_r.values()) == 0:
    print("FAIL: nothing was smashed")
    status = 1
print("PASS smsh: %d shapes, %d texts, %d instances" % (sum(r.count() for r in got_r.values()), len(got_t), len(gi))
      if status == 0 else "FAIL smsh")
sys.exit(status)
