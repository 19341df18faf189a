/*
 * Hands the socket import's set-up and finish functions to the file import view, which does all
 * the other work.
 */
#include "app/ui/packetdata/SocketImportView.hpp"

#include "app/import/SocketImport.hpp"

namespace Corvale {

SocketImportView::SocketImportView(PreferenceManager& preferences, Completion completion, QWidget* parent)
    : PacketFileImportView(preferences, std::move(completion), SocketImport::importSetup, SocketImport::finish,
                           parent) {}

} // namespace Corvale
