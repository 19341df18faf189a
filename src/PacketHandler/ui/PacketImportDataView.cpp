/*
 * Binds a form of widgets to the import model in both directions. Edits of the phase, the check
 * boxes, the epoch and the time zone go out as undo commands made of the old value, the new value
 * and a setter, while the two file choices call the model directly. refresh() brings the model's
 * values back and picks the rows that apply to the instrument and phase. It holds refreshing_ true
 * meanwhile, and the edit handlers return early on that flag, so a refresh is not mistaken for an
 * edit. The constructor ends with a refresh.
 */
#include "PacketHandler/ui/PacketImportDataView.hpp"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "PacketHandler/import/DocumentType.hpp"
#include "PacketHandler/time/InstrumentDateFormatter.hpp"
#include "PacketHandler/ui/UndoableChange.hpp"

namespace PacketHandler {

using Shardmill::InstrumentType;

namespace {

// Joins the patterns with spaces, the form a Qt file dialog takes between the parentheses of a
// filter: `*.a` and `*.b` become `*.a *.b`.
QString filter(const std::vector<DocumentType>& types) {
    QStringList patterns;
    for (const auto& type : types)
        patterns << QString::fromStdString(type.pattern());
    return patterns.join(' ');
}

// The clock epoch's text: day of the year and milliseconds, in the zone of
// the set-up's instrument time zone.
InstrumentDateFormatter epochFormatter(InstrumentTimezone zone) {
    // For `mt` the lookup goes through "MDT" and yields America/Denver, not the shown name "MT".
    return makeDateFormatter(DateFormat::doyLong, timeZone(zone));
}

} // namespace

PacketImportDataView::PacketImportDataView(std::shared_ptr<PacketImportViewModel> model, QUndoStack& undo,
                                           QWidget* parent)
    : QWidget(parent), model_(std::move(model)), undo_(undo), fileName_(new QLineEdit(this)),
      fileButton_(new QPushButton(tr("Choose…"), this)), missionPhase_(new QComboBox(this)), sfdu_(new QCheckBox(this)),
      ums_(new QCheckBox(this)), adp_(new QCheckBox(this)), bds_(new QCheckBox(this)), epoch_(new QLineEdit(this)),
      timeZone_(new QComboBox(this)), spiceHeader_(new QLabel("Spice Data", this)), metaKernelRow_(new QWidget(this)),
      metaKernelName_(new QLineEdit(metaKernelRow_)) {
    auto* form = new QFormLayout(this);
    form_ = form;
    // Line edit and button share one widget, because a form row takes a single field.
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileName_->setReadOnly(true);
    fileLayout->addWidget(fileName_, 1);
    fileLayout->addWidget(fileButton_);
    form->addRow("CCSDS File", fileRow);
    connect(fileButton_, &QPushButton::clicked, this, [this] {
        const auto chosen = QFileDialog::getOpenFileName(this, tr("CCSDS File"), {},
                                                         "CCSDS (" + filter(DocumentType::telemetryTypes()) + ")");
        // A cancelled dialog returns an empty string, which must not replace the current file.
        if (!chosen.isEmpty()) model_->setSourceFile(std::filesystem::path(chosen.toStdString()));
    });

    // Items are added in allCases order since the handler below uses the combo index as a
    // subscript into allCases. Filling comes before the connect, so the selection made by the
    // first addItem is not taken for an edit.
    for (const auto phase : Support::allCases<MissionPhase>())
        missionPhase_->addItem(QString::fromUtf8(Support::text(phase).data(), qsizetype(Support::text(phase).size())));
    missionPhase_->setToolTip("The mission phase during which the data set has been recorded.");
    form->addRow("Mission Phase", missionPhase_);
    connect(missionPhase_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        const auto phase = Support::allCases<MissionPhase>()[size_t(index)];
        // The setter captures the shared pointer by value, so a command on the undo stack keeps
        // the model alive without needing this view.
        UndoableChange::push<MissionPhase>(undo_, "Mission Phase", model_->missionPhase(), phase,
                                           [model = model_](const MissionPhase& p) { model->setMissionPhase(p); });
    });

    sfdu_->setText("SFDU Packets");
    ums_->setText("UMS Headers");
    adp_->setText("TAVO ADP File");
    bds_->setText("BDS Emulator Data");
    for (auto* box : {sfdu_, ums_, adp_, bds_})
        form->addRow(box);
    toggle(sfdu_, "SFDU Packets", &PacketImportViewModel::isSFDUWrapped, &PacketImportViewModel::setIsSFDUWrapped);
    toggle(ums_, "UMS Headers", &PacketImportViewModel::hasUmsHeader, &PacketImportViewModel::setHasUmsHeader);
    toggle(adp_, "ADP File", &PacketImportViewModel::isADP, &PacketImportViewModel::setIsADP);
    toggle(bds_, "BDS Emulator Data", &PacketImportViewModel::isBDSEmulator, &PacketImportViewModel::setIsBDSEmulator);

    epoch_->setToolTip("The epoch of the instrument clock, i.e. the reference start time of the instrument clock. "
                       "Setting the epoch synchronizes the instrument clock with the spacecraft clock.");
    form->addRow("Clock Epoch", epoch_);
    // Text that reads in the epoch's form becomes the new epoch; other text
    // gives way to the epoch again.
    connect(epoch_, &QLineEdit::editingFinished, this, [this] {
        if (refreshing_) return;
        // Parses in the zone now set in the model, the same one refresh() prints with, so the
        // shown text and the parsed text follow one form.
        const auto date = epochFormatter(model_->instrumentTimezone()).date(epoch_->text().toStdString());
        if (date)
            UndoableChange::push<double>(
                undo_, "Clock Epoch", model_->instrumentEpoch().timeIntervalSinceReferenceDate(),
                date->timeIntervalSinceReferenceDate(),
                [model = model_](const double& s) { model->setInstrumentEpoch(Support::Date(s)); });
        // Called directly because rejected text changes nothing in the model, so no change notice
        // would restore the field.
        refresh();
    });

    // The order matters here too: `met` has raw value 2 and is the third item, so refresh() can
    // select it by raw value and the handler can read it back by index.
    for (const auto zone : Support::allCases<InstrumentTimezone>())
        timeZone_->addItem(QString::fromUtf8(name(zone).data(), qsizetype(name(zone).size())));
    form->addRow("Time Zone", timeZone_);
    connect(timeZone_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        UndoableChange::push<InstrumentTimezone>(
            undo_, "Time Zone", model_->instrumentTimezone(), Support::allCases<InstrumentTimezone>()[size_t(index)],
            [model = model_](const InstrumentTimezone& z) { model->setInstrumentTimezone(z); });
    });

    // Kept in one widget so that refresh() can hide the name and its button as a single form row.
    auto* kernelLayout = new QHBoxLayout(metaKernelRow_);
    kernelLayout->setContentsMargins(0, 0, 0, 0);
    metaKernelName_->setReadOnly(true);
    auto* kernelButton = new QPushButton(tr("Choose…"), metaKernelRow_);
    kernelLayout->addWidget(metaKernelName_, 1);
    kernelLayout->addWidget(kernelButton);
    QFont headline = spiceHeader_->font();
    headline.setBold(true);
    spiceHeader_->setFont(headline);
    form->addRow(spiceHeader_);
    form->addRow("Metakernel", metaKernelRow_);
    connect(kernelButton, &QPushButton::clicked, this, [this] {
        const auto chosen =
            QFileDialog::getOpenFileName(this, tr("Metakernel"), {}, "SPICE (" + filter({DocumentType::txt()}) + ")");
        if (!chosen.isEmpty()) model_->setMetaKernel(std::filesystem::path(chosen.toStdString()));
    });
    refresh();
}

// Connects a check box to a pair of model accessors. The old value is read when the box is
// toggled, not when it is connected, so undo returns to the state just before that click. The name
// is captured as a bare pointer and must outlive the connection, as the string literals passed by
// the constructor do.
void PacketImportDataView::toggle(QCheckBox* box, const char* name, bool (PacketImportViewModel::*read)() const,
                                  void (PacketImportViewModel::*write)(bool)) {
    connect(box, &QCheckBox::toggled, this, [this, name, read, write](bool on) {
        if (refreshing_) return;
        UndoableChange::push<bool>(undo_, name, ((*model_).*read)(), on,
                                   [model = model_, write](const bool& value) { ((*model).*write)(value); });
    });
}

void PacketImportDataView::refresh() {
    // Setting an index or a check state emits its signal synchronously, so the flag has to stay up
    // until the last widget is set. It also covers the epoch field, which can emit editingFinished
    // when it loses focus on being hidden.
    refreshing_ = true;
    const auto instrument = model_->instrument();
    const bool flight = model_->missionPhase() == MissionPhase::flight;
    fileName_->setText(QString::fromStdString(model_->dataSourceName()));
    // Uses the raw value as the item index, which requires raw values that count up from 0 in
    // allCases order.
    missionPhase_->setCurrentIndex(int(Support::rawValue(model_->missionPhase())));
    sfdu_->setChecked(model_->isSFDUWrapped());
    ums_->setChecked(model_->hasUmsHeader());
    adp_->setChecked(model_->isADP());
    bds_->setChecked(model_->isBDSEmulator());
    // Controls that do not apply are left out, with their labels; their
    // fields keep their values.
    const bool tavo = instrument == InstrumentType::tavo;
    // For example, `ruma` outside flight shows the epoch and time zone rows, and in flight none of
    // the optional rows; `tavo` in flight shows the ADP and SPICE rows instead of the BDS and
    // clock rows.
    const bool laboratoryClock = (tavo || instrument == InstrumentType::ruma) && !flight;
    form_->setRowVisible(sfdu_, instrument == InstrumentType::qor);
    form_->setRowVisible(ums_, tavo && !model_->isADP());
    form_->setRowVisible(adp_, tavo && flight);
    form_->setRowVisible(bds_, tavo && !flight);
    form_->setRowVisible(epoch_, laboratoryClock);
    form_->setRowVisible(timeZone_, laboratoryClock);
    form_->setRowVisible(spiceHeader_, tavo && flight);
    form_->setRowVisible(metaKernelRow_, tavo && flight);
    epoch_->setText(
        QString::fromStdString(epochFormatter(model_->instrumentTimezone()).string(model_->instrumentEpoch())));
    timeZone_->setCurrentIndex(int(Support::rawValue(model_->instrumentTimezone())));
    metaKernelName_->setText(QString::fromStdString(model_->metaKernelName()));
    refreshing_ = false;
}

} // namespace PacketHandler
