/*
 * Offers the instrument family, its version and its flight software as three dependent combo
 * boxes. A user's choice becomes an undo command on the model, and refresh() then rebuilds the
 * version and software lists for the family the model holds. Because the lists are rebuilt there
 * and not in the handlers, undo and redo can follow the same path as a fresh choice. refresh()
 * also asks the model to load packet definitions when the software or the family differs from the
 * pair last loaded.
 */
#include "PacketHandler/ui/PacketImportInstrumentView.hpp"

#include <QFormLayout>
#include <QLabel>

#include "PacketHandler/time/InstrumentIdentity.hpp"
#include "PacketHandler/ui/UndoableChange.hpp"

namespace PacketHandler {

using Shardmill::InstrumentType;

namespace {

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A row label of two lines: the name, and below it what the choice means.
QLabel* twoLineLabel(const QString& name, const QString& meaning, QWidget* parent) {
    auto* label = new QLabel(name + "\n" + meaning, parent);
    // Plain text keeps Qt from guessing at rich text, where the newline would not break the line.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

PacketImportInstrumentView::PacketImportInstrumentView(std::shared_ptr<PacketImportViewModel> model, QUndoStack& undo,
                                                       QWidget* parent)
    : QWidget(parent), model_(std::move(model)), undo_(undo), instrument_(new QComboBox(this)),
      version_(new QComboBox(this)), fsw_(new QComboBox(this)) {
    auto* form = new QFormLayout(this);
    // The enum value travels as item data, so the order of the list need not match the numbering
    // of the enum.
    for (const auto family : packetInstruments())
        instrument_->addItem(qtext(Shardmill::description(family)), int(family));
    instrument_->setToolTip("The Instrument family, e.g. TAVO");
    version_->setToolTip("The version (or generation) of the selected instrument.");
    fsw_->setToolTip("The FSW version executed on the instrument when generating the data.");
    form->addRow(twoLineLabel("Instrument", "The instrument that generated the CCSDS packets", this), instrument_);
    form->addRow("Version", version_);
    form->addRow(twoLineLabel("FSW Version",
                              "The packet types and their content depends on the FSW version empoloyed by the "
                              "instrument to generate the data.",
                              this),
                 fsw_);
    connect(instrument_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index below 0 means no selection, as after clear(), and has no item data to convert.
        if (refreshing_ || index < 0) return;
        const auto chosen = InstrumentType(instrument_->itemData(index).toInt());
        UndoableChange::push<InstrumentType>(undo_, "Instrument", model_->instrument(), chosen,
                                             [model = model_](const InstrumentType& i) { model->setInstrument(i); });
    });
    connect(version_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        const auto chosen = version_->itemData(index).toLongLong();
        UndoableChange::push<int64_t>(undo_, "Version", model_->instrumentVersion(), chosen,
                                      [model = model_](const int64_t& v) { model->setInstrumentVersion(v); });
    });
    connect(fsw_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        // Software versions are identified by their shown name, so the item text itself is what
        // the model stores.
        UndoableChange::push<std::string>(undo_, "FSW", model_->fswVersion(), fsw_->itemText(index).toStdString(),
                                          [model = model_](const std::string& t) { model->setFswVersion(t); });
    });
    refresh();
}

void PacketImportInstrumentView::refresh() {
    refreshing_ = true;
    // findData returns -1 for a family that is not in the list, which leaves the box without a
    // selection.
    instrument_->setCurrentIndex(instrument_->findData(int(model_->instrument())));
    // Clearing and refilling moves the selection to -1 and then to the first item. Without
    // refreshing_ those steps would be pushed as edits and overwrite the stored version.
    version_->clear();
    for (const auto version : model_->instrumentVersions())
        version_->addItem(QString::number(version), qlonglong(version));
    // The lookup uses the same qlonglong type as the stored item data.
    version_->setCurrentIndex(version_->findData(qlonglong(model_->instrumentVersion())));
    fsw_->clear();
    for (const auto& name : Shardmill::allFSWVersions(model_->instrument()))
        fsw_->addItem(QString::fromStdString(name));
    fsw_->setCurrentIndex(fsw_->findText(QString::fromStdString(model_->fswVersion())));
    refreshing_ = false;
    // The packet definitions follow the flight software.
    if (model_->importSetup().fsw != loadedFSW_ || model_->instrument() != loadedInstrument_) {
        // The pair is recorded before loading, so a refresh that runs during the load finds it
        // unchanged and does not start another.
        loadedFSW_ = model_->importSetup().fsw;
        loadedInstrument_ = model_->instrument();
        model_->loadPacketDefinitions();
    }
}

} // namespace PacketHandler
