#!/usr/bin/python3
"""Writes catalog archives of older versions of the application, whose root is
a catalog object under its old class name instead of data (plistlib writes the
UIDs), for the tests of reading them:
- legacy-line-type-library.archive: a "LineType.LineTypeLibrary" with every
  catalog key (uuid as NSUUID, lastSaved as NSDate), an old line type of each
  old class name and one element that is no line type;
- legacy-cluster-type-library.archive: a "LineType.ClusterTypeLibrary" with a
  name, a uuid text, a "revision" that is text, and one old cluster type;
- legacy-composition-type-library.archive: an "Event.CompositionTypeLibrary"
  with a name and two old "Event.CompositionType" objects, one with every key
  (colour as NSColor) and one with none;
- legacy-empty-<kind>.archive: each old catalog object without any key.
Run: /usr/bin/python3 tests/data/Chemistry/make_legacy_catalogs.py
"""
import os
import plistlib
import uuid

from make_legacy_archives import Graph, atom, molecule

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, graph, root):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(graph.archive(root))


g = Graph()
sodium = g.obj("Spectrum.LineType", molecule=molecule(g, "!U23!NNa", [atom(g, "Na", 23, 1, 5)], 1.0),
               massRange=g.array([g.add(22.5), g.add(23.0), g.add(23.5)]), degreeOfIonisation=1,
               shortName=g.add("sodium"), weight=g.add("heavy"))
water = g.obj("LineType.LineType", molecule=molecule(g, "H!L2!NO", [atom(g, "H", 0, 2, 4), atom(g, "O", 0, 1, 4)], 1.0),
              degreeOfIonisation=1, note=g.add("old water"))
library = g.obj("LineType.LineTypeLibrary",
                uuid=g.obj("NSUUID", **{"NS.uuidbytes": uuid.UUID("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9").bytes}),
                createdOn=g.add("00:11:22:33:44:55"), name=g.add("Old Lines"), identifier=g.add("OLD-LINES"),
                version=2.0, revision=4,
                lastSaved=g.obj("NSDate", **{"NS.time": 600000000.0}),
                lastRevisedBy=g.add("old program"), nameIDL=g.add("oldlines"), privateAccess=True, isDefault=True,
                catalogIsotopes=True,
                clusterCatalogUUID=g.add("6B1A2C3D-4E5F-4071-8293-A4B5C6D7E8F9"),
                clusterCatalogName=g.add("Old Clusters"), clusterCatalogNameIDL=g.add("oldclusters"),
                clusterCatalogIdentifier=g.add("OLD-CLUSTERS"), clusterCatalogRevision=2,
                catalogItems=g.array([sodium, g.add("not a line type"), water]))
write("legacy-line-type-library.archive", g, library)

g = Graph()
colour = g.obj("NSColor", NSColorSpace=1, NSRGB=b"1 0.5 0 1\x00")
cluster_type = g.obj("Spectrum.ClusterType", name=g.add("WxNa"), group=g.add("W"), color=colour)
library = g.obj("LineType.ClusterTypeLibrary", name=g.add("Old Clusters"),
                uuid=g.add("6B1A2C3D-4E5F-4071-8293-A4B5C6D7E8F9"), revision=g.add("7"),
                catalogItems=g.array([cluster_type]))
write("legacy-cluster-type-library.archive", g, library)

g = Graph()
grey = g.obj("NSColor", NSColorSpace=3, NSWhite=b"0.25\x00")
full = g.obj("Event.CompositionType", uuid=g.add("A1B2C3D4-E5F6-4789-8ABC-DEF012345678"), name=g.add("ICE TYPE 9"),
             id=9, dbID=42, mainTypeID=1, subTypeID=9, typeDescription=g.add("an old ice"), density=0.92,
             idlColorTable=39, idlColor=200, color=grey, privateAccess=True, isDefault=True)
bare = g.obj("Event.CompositionType")
library = g.obj("Event.CompositionTypeLibrary", name=g.add("Old Compositions"), catalogItems=g.array([full, bare]))
write("legacy-composition-type-library.archive", g, library)

for kind, class_name in (("line-type-library", "LineType.LineTypeLibrary"),
                         ("cluster-type-library", "LineType.ClusterTypeLibrary"),
                         ("composition-type-library", "Event.CompositionTypeLibrary")):
    g = Graph()
    write("legacy-empty-%s.archive" % kind, g, g.obj(class_name))
