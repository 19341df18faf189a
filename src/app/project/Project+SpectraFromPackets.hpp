#pragma once
// A project's spectra rebuilt from the packets it holds: the packet store
// assembles the instrument events, and each becomes a spectrum built with the
// project's spectrometer and clock epoch. The project made from packets of
// the remote research database uses it once its store is filled.

namespace Corvale {

class Project;

// Replaces the project's spectra with one per event of its packets, in event
// order. Without a clock epoch, without a packet store, or when the packets
// make no event, nothing changes. The event assembly's ShardmillError or the
// first failing spectrum's PacketDataError is thrown, and the spectra are
// left as they were. Runs on the caller's thread (not the GUI thread: the
// work takes long); the spectra are written once, at the end.
void makeSpectraFromPacketData(Project& project);

} // namespace Corvale
