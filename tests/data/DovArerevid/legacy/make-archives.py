#!/usr/bin/python3
"""Writes the keyed archives of older lines, line shapes, clusters, accelerator
and auxiliary records and bulges that the legacy reader tests read, and copies them as
seeds of the legacy_fuzz target.

Run from the repository root: /usr/bin/python3 tests/data/DovArerevid/legacy/make-archives.py
The archives follow the NSKeyedArchiver layout: "$objects" with "$null"
first, class records with "$classname" and "$classes", references as UIDs.
"""
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))
FUZZ = os.path.join(HERE, "..", "..", "fuzz", "legacy_fuzz")
UID = plistlib.UID


class Archive:
    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def cls(self, name, supers=("NSObject",)):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": [name, *supers]})
        return self.classes[name]

    def obj(self, name, **members):
        members["$class"] = self.cls(name)
        return self.add(members)

    def array(self, refs):
        return self.add({"NS.objects": list(refs), "$class": self.cls("NSArray")})

    def numbers(self, values):
        return self.array(self.add(v) for v in values)

    def dictionary(self, entries):
        keys = [self.add(k) for k in entries]
        return self.add({"NS.keys": keys, "NS.objects": list(entries.values()), "$class": self.cls("NSDictionary")})

    def data(self, raw):
        return self.add({"NS.data": raw, "$class": self.cls("NSData")})

    def unit(self, kind, symbol, coefficient):
        converter = self.obj("NSUnitConverterLinear", **{"NS.coefficient": coefficient, "NS.constant": 0.0})
        return self.obj(kind, **{"NS.symbol": self.add(symbol), "NS.converter": converter})

    def measurement(self, value, unit):
        return self.obj("NSMeasurement", **{"NS.value": value, "NS.unit": unit})

    def bytes(self, root):
        return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": root},
                               "$objects": self.objects}, fmt=plistlib.FMT_BINARY)


def write(name, archive, root):
    data = archive.bytes(root)
    for folder in (HERE, FUZZ):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def accelerator(method=None, **extra):
    a = Archive()
    members = dict(extra)
    if method is not None:
        members["processingMethod"] = a.data(method)
    return a, a.obj("DovArerevid.AcceleratorArchivable", **members)


def accelerators():
    # Tables A to C: each rule's steps, with the legacy units.
    a = Archive()
    kms = a.unit("NSUnitSpeed", "km/s", 1000.0)
    coulomb = a.unit("NSUnitElectricCharge", "C", 1.0)
    second = a.unit("NSUnitDuration", "s", 1.0)
    metre = a.unit("NSUnitLength", "m", 1.0)
    root = a.obj("DovArerevid.AcceleratorArchivable",
                 speedQD=12.5,
                 massQD1=a.numbers([1e-15, 2e-15]),
                 radiusQD1=a.numbers([]),
                 chargeQD2=a.array([a.measurement(3.0, coulomb), a.measurement(4.0, coulomb)]),
                 chargeQD=9.0,
                 speedPSU=3.0,
                 radiusPSU2=a.measurement(0.5, metre),
                 chargePSU2=a.measurement(1.0, kms),  # another dimension: falls back to "chargePSU"
                 chargePSU=7.0,
                 massPSU=5.0,
                 eventTime=42.0,
                 edgeTime=a.numbers([1.5, 2.5]),
                 featureTimes2=a.array([a.measurement(1e-6, second)]),
                 edgeS2N=a.numbers([1.0, 2.0]),
                 featureEdgeIndex=a.numbers([3, 4]),
                 featureEdgeSegments=a.array([a.numbers([1.0, 2.0]), a.numbers([3.0])]),
                 featureFit=a.add("not a list"),
                 isIncomplete=True,
                 processingMethod=a.data(b"\x04\x09"))
    write("accelerator-tables.archive", a, root)

    a = Archive()
    kms = a.unit("NSUnitSpeed", "km/s", 1000.0)
    root = a.obj("DovArerevid.AcceleratorArchivable",
                 speedQD2=a.array([a.measurement(20.0, kms)]), speedQD1=a.numbers([1.0]), speedQD=3.0,
                 featureTimes=a.numbers([0.25]), edgeTime2=a.array([a.add(1.0)]))
    write("accelerator-measurements.archive", a, root)

    for name, method in (("7", b"\x07"), ("empty", b""), ("6", b"\x06")):
        archive, root = accelerator(method)
        write(f"accelerator-method-{name}.archive", archive, root)
    archive, root = accelerator()
    write("accelerator-empty.archive", archive, root)


def waveform(a, name, identifier):
    return a.obj(name, identifier=a.add(identifier), id=3, t0=a.numbers([0.0]), dt=a.numbers([1e-8]))


def auxiliaries():
    a = Archive()
    shared = waveform(a, "Spectrum.Waveform", "grid")
    root = a.obj("DovArerevid.AuxiliaryArchivable",
                 waveforms=a.array([waveform(a, "Waveform.Waveform", "target"), shared, shared]))
    write("auxiliary-waveforms.archive", a, root)

    a = Archive()
    root = a.obj("DovArerevid.AuxiliaryArchivable",
                 waveforms=a.array([waveform(a, "Spectrum.Waveform", "grid"), a.obj("Evil.Waveform")]))
    write("auxiliary-unknown.archive", a, root)


def lines():
    # A line whose nested objects carry the old names only its reader knows.
    a = Archive()
    first = a.obj("Chemistry.ShapeInfo", value=2.5, fixed=True, limited=a.array([a.add(True), a.add(False)]),
                  limits=a.numbers([1.0, 4.0]), tieFactor=0.5, step=a.add(0.1), side=-1)
    second = a.obj("Event.ShapeInfo", value=1.0, tiedTo=first, side=3, relStep=a.add(2))
    third = a.obj("Spectrum.ShapeInfo", limited=a.add("no"), maxStep=a.add("no"), side=2)
    shape = a.obj("Event.LineShape", shapeModel=999, timeOfFlightAtPeak=1.25e-6, amplitudeAtPeak=0.75,
                  lineArea=a.numbers([6.0, 0.5]), lineIntegral=3.5, isFitted=True,
                  shapeFitParameter=a.numbers([1.0, 2.0]),
                  shapeFitParameterInfo=a.array([first, second, third]))
    lineType = a.obj("LineType.LineType", descriptiveString=a.add("Na+"), weight=22.99,
                     massRange=a.numbers([22.5, 22.99, 23.5]))
    gain = a.obj("Spectrum.LineAtGain", amplitudeAtPeak=0.25, timeAtPeak=2e-6, isClipped=True)
    cluster = a.obj("Spectrum.LineShapeCluster", id=17, shapeModel=1, massRange=a.numbers([20.0, 30.0]),
                    clusterFitChi2=1.5, isFitted=True)
    root = a.obj("DovArerevid.LineArchivable", lineType=lineType, lineAtMultipleGain=a.dictionary({"high": gain}),
                 timeAtPeak=2.5e-6, amplitude=0.5, amplitudeTarget=a.numbers([0.1, 0.2]), saturated=True,
                 height=0.4, s2n=12.0, quality=7, area=8.0, nIons=100.0, temperature=300.0, lineShape=shape,
                 shapeCluster=cluster, isLocked=True)
    write("line-nested.archive", a, root)

    a = Archive()
    root = a.obj("DovArerevid.LineArchivable", quality=5, timesAtFWHM=a.numbers([1.0, 2.0]),
                 lineShape=a.obj("Evil.LineShape", tauRange=a.numbers([0.5, 1.5])),
                 shapeCluster=a.obj("DovArerevid.LineShapeArchivable"))
    write("line-unknown.archive", a, root)

    # Two lines sharing one cluster, as old spectra stored a cluster's members.
    a = Archive()
    cluster = a.obj("Spectrum.LineShapeCluster", id=4)
    first = a.obj("DovArerevid.LineArchivable", timeAtPeak=1e-6, shapeCluster=cluster)
    second = a.obj("DovArerevid.LineArchivable", timeAtPeak=2e-6, shapeCluster=cluster)
    write("lines-shared-cluster.archive", a, a.array([first, second, first]))

    # "Spectrum.Line" names a line only once a cluster reader has run.
    a = Archive()
    before = a.obj("Spectrum.Line", timeAtPeak=1e-6)
    cluster = a.obj("DovArerevid.LineShapeClusterArchivable", id=2)
    after = a.obj("Spectrum.Line", timeAtPeak=3e-6)
    write("lines-registration-order.archive", a, a.array([before, cluster, after]))


def hostile():
    # A parameter tied to itself, and a chain of ties deeper than any shape has.
    a = Archive()
    a.objects.append(None)
    me = UID(len(a.objects) - 1)
    a.objects[me.data] = {"$class": a.cls("Chemistry.ShapeInfo"), "tiedTo": me, "value": 1.0}
    shape = a.obj("DovArerevid.LineShapeArchivable", shapeFitParameterInfo=a.array([me]))
    write("shape-self-tied.archive", a, shape)

    a = Archive()
    previous = a.obj("Chemistry.ShapeInfo", value=0.0)
    chain = [previous]
    for depth in range(1, 200):
        previous = a.obj("Chemistry.ShapeInfo", value=float(depth), tiedTo=previous)
        chain.append(previous)
    shape = a.obj("DovArerevid.LineShapeArchivable", shapeFitParameterInfo=a.array(reversed(chain)))
    write("shape-deep-ties.archive", a, shape)

    # One large list referred to from thousands of places.
    a = Archive()
    big = a.numbers([float(i) for i in range(2000)])
    shapes = [a.obj("DovArerevid.LineShapeArchivable", lineArea=big, tauRange=big, abundance=big)
              for _ in range(300)]
    write("shapes-shared-list.archive", a, a.array(shapes))


def bulges():
    a = Archive()
    root = a.obj("DovArerevid.Bulge", startTime=1.5e-6, endTime=4.0e-6, peakTime=2.25e-6, integral=3.5,
                 ionFraction=0.25, bulgeFit=2, isFitted=True, fitParameters=a.numbers([1.0, 2.0e-7, 5.0e-7, 1.0e-6]))
    write("bulge.archive", a, root)
    # An unknown fit model, no ion fraction, parameters that are no numbers.
    a = Archive()
    root = a.obj("DovArerevid.Bulge", startTime=1.0, endTime=2.0, bulgeFit=7, isFitted=False,
                 fitParameters=a.array([a.add("x")]))
    write("bulge-unknown-fit.archive", a, root)


accelerators()
auxiliaries()
lines()
hostile()
bulges()
