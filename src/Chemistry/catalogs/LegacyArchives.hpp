#pragma once
// Readers of the chemistry objects that older versions of the application
// stored in keyed object-graph archives (above all the lines of old spectra):
// atoms ("LineType.Atom", "Spectrum.Atom"), molecules ("LineType.Molecule",
// "Spectrum.Molecule"), cluster ions, cluster types, line types
// ("LineType.LineType", "Spectrum.LineType") and line-type ratios, each under
// its old keys. Nothing is written in that form. Every key that is missing,
// holds an object of another class or does not convert takes its default,
// and so do objects nested deeper than 16 levels (a graph that refers back to
// itself); reading never fails.
//
// Catalog archives of those versions hold, instead of data, a catalog object
// under the kind's old class name ("LineType.LineTypeLibrary",
// "LineType.ClusterTypeLibrary", "Event.CompositionTypeLibrary") with the
// keys of the kind's keyed form; its "catalogItems" are old line types,
// cluster types or composition types ("Event.CompositionType", keyed like a
// composition type). The kinds read them with `fromLegacyArchive`.

#include "Chemistry/clusters/ClusterType.hpp"
#include "Chemistry/clusters/CompositionType.hpp"
#include "Chemistry/lines/LineTypeRatio.hpp"
#include "Support/documents/KeyedUnarchiver.hpp"

namespace Chemistry::LegacyArchive {

// Whether the object is of one of the old class names of each kind.
bool isAtom(const Support::KeyedArchiveObject& object);
bool isMolecule(const Support::KeyedArchiveObject& object);
bool isClusterIon(const Support::KeyedArchiveObject& object);
bool isClusterType(const Support::KeyedArchiveObject& object);
bool isLineType(const Support::KeyedArchiveObject& object);
bool isCompositionType(const Support::KeyedArchiveObject& object);

AtomRef atom(const Support::KeyedArchiveObject& object);
// A new identifier every time.
Molecule molecule(const Support::KeyedArchiveObject& object);
ClusterIon clusterIon(const Support::KeyedArchiveObject& object);
// A new identifier, the built-in water as repeating unit, identifier -1.
ClusterType clusterType(const Support::KeyedArchiveObject& object);
// A new identifier; the mass is taken as stored, not recomputed.
LineType lineType(const Support::KeyedArchiveObject& object);
// A new identifier; the built-in sodium-23 and potassium-39 for missing sides.
LineTypeRatio ratio(const Support::KeyedArchiveObject& object);
// The keys of the keyed form; a missing "uuid" gives a new identifier, a
// missing "id" the class number -1, a missing "color" the system red.
CompositionType compositionType(const Support::KeyedArchiveObject& object);

} // namespace Chemistry::LegacyArchive
