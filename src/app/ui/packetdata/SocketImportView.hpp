#pragma once
// The sheet through which a live packet stream from a network socket
// becomes a new project: the file import's sheet over the socket import's
// set-up (the stored choices, the socket as source, the stored socket) and
// finish (the choices and the socket stored again, then the project made
// from the imported packets, events and catalogs). The outcome goes to
// `completion` once, on the GUI thread, and the sheet closes.

#include "app/ui/import/PacketFileImportView.hpp"

namespace Corvale {

class SocketImportView : public PacketFileImportView {
    Q_OBJECT
  public:
    SocketImportView(PreferenceManager& preferences, Completion completion, QWidget* parent = nullptr);
};

} // namespace Corvale
