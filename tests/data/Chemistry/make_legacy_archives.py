#!/usr/bin/python3
"""Writes keyed object-graph archives of chemistry objects in the layout older
versions of the application wrote (plistlib writes the UIDs), for the tests of
the legacy readers:
- legacy-line-type.archive: a "Spectrum.LineType" with a molecule of two
  atoms, both "alternative" and "alternatives", a cluster ion whose cluster
  type names an ion line type and a colour, a mass range, a melting point
  (NSMeasurement in kelvin), a Brinell hardness list, and out-of-range
  "ionType" 5, "cristalStructure" 99 and "magneticOrdering" 6;
- legacy-ratio.archive: a ratio with an "upper" line type and no "lower";
- legacy-cycle.archive: a line type whose cluster ion's cluster type names
  that same line type as its ion.
Run: /usr/bin/python3 tests/data/Chemistry/make_legacy_archives.py
"""
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))
UID = plistlib.UID


class Graph:
    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def cls(self, name):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": [name, "NSObject"]})
        return self.classes[name]

    def obj(self, class_name, **members):
        index = self.add(None)
        members["$class"] = self.cls(class_name)
        self.objects[index.data] = members
        return index

    def array(self, items):
        return self.obj("NSArray", **{"NS.objects": items})

    def archive(self, root):
        return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": root},
                               "$objects": self.objects}, fmt=plistlib.FMT_BINARY, sort_keys=False)


def atom(g, symbol, mass_number, multiplicity, kind, **extra):
    return g.obj("Spectrum.Atom", string=g.add(symbol), element=g.add(symbol), massNumber=mass_number,
                 multiplicity=multiplicity, type=kind, **extra)


def molecule(g, text, atoms, abundance):
    return g.obj("Spectrum.Molecule", atoms=g.array(atoms), abundance=abundance, multiplicity=1, string=g.add(text))


def main():
    g = Graph()
    proton = g.obj("Spectrum.LineType", molecule=molecule(g, "!U1!NH", [atom(g, "H", 1, 1, 5)], 0.99),
                   shortName=g.add("proton"), ionType=0, degreeOfIonisation=1)
    colour = g.obj("NSColor", NSColorSpace=1, NSRGB=b"0 0.5 1 1\x00")
    cluster_type = g.obj("Spectrum.ClusterType", name=g.add("WxH"), ion=proton, group=g.add("W"), color=colour)
    cluster_ion = g.obj("Spectrum.ClusterIon", clusterType=cluster_type, length=3)
    kelvin = g.obj("NSUnitTemperature", **{"NS.symbol": g.add("K"),
                                           "NS.converter": g.obj("NSUnitConverterLinear", **{"NS.coefficient": 1.0,
                                                                                              "NS.constant": 0.0})})
    megapascal = g.obj("NSUnitPressure", **{"NS.symbol": g.add("MPa"),
                                            "NS.converter": g.obj("NSUnitConverterLinear", **{"NS.coefficient": 1e6,
                                                                                               "NS.constant": 0.0})})
    line = g.obj("Spectrum.LineType",
                 molecule=molecule(g, "!U23!NNaOH", [atom(g, "Na", 23, 1, 5, moleculeMass=0.0), atom(g, "O", 0, 1, 9)], 0.5),
                 alternative=molecule(g, "X", [], 1.0),
                 alternatives=g.array([molecule(g, "Y", [], 1.0), molecule(g, "Z", [], 1.0)]),
                 massRange=g.array([g.add(39.5), g.add(40.0), g.add(40.5)]),
                 weight=0.25, isotopologue=True, degreeOfIonisation=2, descriptiveString=g.add("NaOH"),
                 canTrigger=True, clusterIon=cluster_ion, descriptiveName=g.add("sodium hydroxide"),
                 note=g.add("old"), ionType=5, pubChem=g.add("14798"),
                 meltingPoint=g.obj("NSMeasurement", **{"NS.value": 596.0, "NS.unit": kelvin}),
                 brinellHardness=g.array([g.obj("NSMeasurement", **{"NS.value": 0.69, "NS.unit": megapascal})]),
                 cristalStructure=99, magneticOrdering=6)
    with open(os.path.join(HERE, "legacy-line-type.archive"), "wb") as f:
        f.write(g.archive(line))

    g = Graph()
    upper = g.obj("Spectrum.LineType", molecule=molecule(g, "!U12!NC", [atom(g, "C", 12, 1, 5)], 0.99),
                  massRange=g.array([g.add(11.5), g.add(12.0), g.add(12.5)]), degreeOfIonisation=1)
    ratio = g.obj("LineTypeRatio", upper=upper)
    with open(os.path.join(HERE, "legacy-ratio.archive"), "wb") as f:
        f.write(g.archive(ratio))

    g = Graph()
    looped = g.obj("Spectrum.LineType", shortName=g.add("looped"))
    looped_type = g.obj("Spectrum.ClusterType", name=g.add("loop"), ion=looped, molecule=looped)
    g.objects[looped.data]["clusterIon"] = g.obj("Spectrum.ClusterIon", clusterType=looped_type, length=2)
    with open(os.path.join(HERE, "legacy-cycle.archive"), "wb") as f:
        f.write(g.archive(looped))


if __name__ == "__main__":
    main()
