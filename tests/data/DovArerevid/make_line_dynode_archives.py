#!/usr/bin/python3
"""Writes keyed object-graph archives of "Event.LineDynode" objects in the
layout older versions of the application wrote (plistlib writes the UIDs),
for the tests of the legacy dynode reader:
- line-dynode.archive: three outputs with amplitudes, peak times and
  saturation flags;
- line-dynode-partial.archive: amplitudes only, "timeAtPeak" a string and
  no "saturated".
Run: /usr/bin/python3 tests/data/DovArerevid/make_line_dynode_archives.py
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
        return self.obj("NSArray", **{"NS.objects": [self.add(item) for item in items]})

    def archive(self, root):
        return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": root},
                               "$objects": self.objects}, fmt=plistlib.FMT_BINARY, sort_keys=False)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def main():
    g = Graph()
    root = g.obj("Event.LineDynode", amplitudeAtPeak=g.array([0.25, 1.5, 3.0]),
                 timeAtPeak=g.array([1.25e-6, 2.5e-6, 5e-6]), saturated=g.array([False, True, False]))
    write("line-dynode.archive", g.archive(root))

    g = Graph()
    root = g.obj("Event.LineDynode", amplitudeAtPeak=g.array([2.0, 4.0]), timeAtPeak=g.add("not a list"))
    write("line-dynode-partial.archive", g.archive(root))


if __name__ == "__main__":
    main()
