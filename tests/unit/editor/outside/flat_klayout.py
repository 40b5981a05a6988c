# Run by klayout in batch mode: flattens one cell of a GDSII file and writes
# it alone, once under each name given (the names the flattener gives its
# results), to <out><name>.gds:
#   klayout -b -r flat_klayout.py -rd src=IN.gds -rd out=PREFIX -rd top=TOP -rd names=TOP_FLAT,TOP_SMSH
import pya

for name in names.split(","):  # noqa: F821
    ly = pya.Layout()
    ly.read(src)  # noqa: F821
    cell = ly.cell(top)  # noqa: F821
    ly.flatten(cell.cell_index(), -1, True)
    cell.name = name
    ly.write(out + name + ".gds")  # noqa: F821
