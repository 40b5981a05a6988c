# Run by klayout in batch mode: flattens one cell of a GDSII file into a
# cell of another name (the name the flattener gives its result) and writes
# it alone:
#   klayout -b -r flat_klayout.py -rd src=IN.gds -rd out=OUT.gds -rd top=TOP -rd name=TOP_FLAT
import pya

ly = pya.Layout()
ly.read(src)  # noqa: F821
cell = ly.cell(top)  # noqa: F821
ly.flatten(cell.cell_index(), -1, True)
cell.name = name  # noqa: F821
ly.write(out)  # noqa: F821
