#!/usr/bin/env python3
# Nets and devices of a circuit file flattened from its main circuit (the
# lines outside any .SUBCKT), for the comparison with klayout's flattened
# netlist:  ckt_cir_count.py TOP.cir
import sys

subckts, main, cur = {}, [], None
for raw in open(sys.argv[1]):
    line = raw.split("*", 1)[0].split()
    if not line:
        continue
    word = line[0].upper()
    if word == ".SUBCKT":
        cur = subckts[line[1].upper()] = {"pins": line[2:], "lines": []}
    elif word == ".ENDS":
        cur = None
    elif word[0] in "XM":
        (cur["lines"] if cur else main).append(line)

nets, devices = set(), 0


def walk(lines, scope, bind):
    # bind: a local net name to its flat net
    global devices
    def net(n):
        return bind.setdefault(n, (scope, n))
    for i, line in enumerate(lines):
        if line[0][0].upper() == "M":
            devices += 1
            for n in line[1:4]:
                nets.add(net(n))
        else:
            sub = subckts[line[-1].upper()]
            inner = {p: net(a) for p, a in zip(sub["pins"], line[1:-1])}
            for n in inner.values():
                nets.add(n)
            walk(sub["lines"], scope + (i,), inner)


walk(main, (), {})
print("flat nets %d devices %d" % (len(nets), devices))
