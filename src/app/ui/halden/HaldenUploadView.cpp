/*
 * Builds the upload form once and then redraws it from the view model whenever the model reports a
 * change. refresh() picks the rows to show by status, while the widgets' signals carry the user's
 * input into the model. The upload runs in one jthread that touches the model only, and its
 * effects reach the widgets through the change notices. The subscription must therefore end, and
 * the thread be joined, before the members go.
 */
#include "app/ui/halden/HaldenUploadView.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/project/Project.hpp"
#include "app/projectsetup/HexFormatter.hpp"
#include "app/ui/halden/HaldenSheetParts.hpp"
#include "app/ui/project/AidValidator.hpp"
#include "viewkit/text/ScrollTextView.hpp"

namespace Corvale {

using HaldenModels::CompressionAlgorithm;
using Status = HaldenUploadViewModel::Status;

namespace {

// LZFSE has no implementation here: it is not offered.
constexpr CompressionAlgorithm offered[] = {CompressionAlgorithm::none, CompressionAlgorithm::zlib,
                                            CompressionAlgorithm::lz4, CompressionAlgorithm::lzma};

} // namespace

HaldenUploadView::HaldenUploadView(std::shared_ptr<Project> project, PreferenceManager& preferences,
                                   AppHalden& halden, QWidget* parent)
    : QDialog(parent), model_(std::move(project), preferences, halden) {
    setObjectName("HaldenUploadView");
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Upload"));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    reportView_ = new ViewKit::ScrollTextView(report_->binding(), reset_->binding(), false, true, false, this);
    reportView_->setFixedHeight(150);
    reportView_->setMinimumWidth(300);
    form->addRow(reportView_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    form->addRow(progress_);
    compression_ = new QComboBox(this);
    for (const auto algorithm : offered)
        compression_->addItem(QString::fromUtf8(std::string(HaldenModels::description(algorithm)).c_str()),
                              int(algorithm));
    // activated fires for the user's choice but not for setCurrentIndex(), so the selection
    // refresh() makes is not written back to the model.
    connect(compression_, &QComboBox::activated, this, [this](int index) {
        model_.setCompression(CompressionAlgorithm(compression_->itemData(index).toInt()));
    });
    compressionLabel_ = new QLabel(tr("Compression"), this);
    form->addRow(compressionLabel_, compression_);
    aid_ = new QLineEdit(this);
    aid_->setValidator(new AidValidator([this] { return model_.dataSetIdentifier(); }, aid_));
    // Text that gives no identifier leaves the model as it is. The field is then rewritten from
    // the model either way, so bad input falls back to the last value.
    connect(aid_, &QLineEdit::editingFinished, this, [this] {
        if (const auto value = AidValidator::identifier(aid_->text())) model_.setDataSetIdentifier(*value);
        aid_->setText(QString::fromStdString(HexFormatter::string(model_.dataSetIdentifier())));
    });
    aidLabel_ = new QLabel(tr("AID"), this);
    form->addRow(aidLabel_, aid_);
    // Read once, when the sheet is built. Without a project the type is unknown and the AID row
    // stays hidden.
    const auto instrument = model_.project() ? model_.project()->instrumentType() : Shardmill::InstrumentType::unknown;
    const bool takesAid = instrument == Shardmill::InstrumentType::tavo || instrument == Shardmill::InstrumentType::ruma;
    aidLabel_->setVisible(takesAid);
    aid_->setVisible(takesAid);
    footer_ = new QLabel(this);
    QFont small = footer_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    footer_->setFont(small);
    footer_->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(footer_);
    column->addLayout(form);
    const auto buttons = addSheetButtons(column, this, tr("Upload"));
    upload_ = buttons.action;
    cancel_ = buttons.cancel;
    connect(upload_, &QPushButton::clicked, this, &HaldenUploadView::uploadOrStop);
    connect(cancel_, &QPushButton::clicked, this, &HaldenUploadView::reject);

    changes_ = refreshOnChanges(this, model_.changes(), [this] { refresh(); });
    refresh();
    // The current account's check now and after each change of it. Started
    // after the first refresh, so that its answer cannot land halfway
    // through it (the account shown without its AID); the answer's own
    // notice refreshes again.
    model_.observeSettings();
}

HaldenUploadView::~HaldenUploadView() {
    // No refresh may start from here on, as it would write to aid_, which is deleted next.
    changes_.cancel();
    // The field's validator reads the model, which goes before the widgets.
    delete aid_;
    // Waits until upload() returns, because the thread uses model_ through a plain pointer. An
    // upload that has ended but was not joined is still joinable.
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

void HaldenUploadView::refresh() {
    const auto status = model_.status();
    const bool uploading = status == Status::uploading;
    reportView_->setVisible(uploading);
    progress_->setVisible(uploading);
    // The bar truncates and the text rounds: at 42.7 the bar stands at 42 and the text reads
    // "Uploading: 43%".
    progress_->setValue(int(model_.progress()));
    progress_->setFormat(uploading ? QString::asprintf("Uploading: %.0f%%", model_.progress()) : QString());
    compression_->setVisible(!uploading);
    compressionLabel_->setVisible(!uploading);
    compression_->setCurrentIndex(compression_->findData(int(model_.compression())));
    // A change notice must not overwrite text the user is still typing; editingFinished puts the
    // model's value back later.
    if (!aid_->hasFocus()) aid_->setText(QString::fromStdString(HexFormatter::string(model_.dataSetIdentifier())));
    footer_->setText(QString::fromStdString(model_.databaseInfo()));
    upload_->setText(uploading ? tr("Stop") : tr("Upload"));
    cancel_->setEnabled(!uploading);
    // The report view appends what it is given: the new part of the report,
    // or all of it again once the report was begun anew.
    const auto report = model_.report();
    if (report != shownReport_) {
        if (!report.starts_with(shownReport_)) {
            reset_->set(true);
            shownReport_.clear();
        }
        // With "a" shown and "a\nb" reported, substr(1) gives "\nb" and the view receives "b".
        // After a reset shownReport_ is empty, so the whole report is passed on.
        auto added = report.substr(shownReport_.size());
        if (!added.empty() && added.front() == '\n') added.erase(0, 1);
        shownReport_ = report;
        report_->set(QString::fromStdString(added));
    }
    if (status == Status::finished && !closed_) {
        // refresh() can run again after the finish, so closed_ keeps it from emitting dismissed a
        // second time.
        closed_ = true;
        hide();
        emit dismissed();
    }
}

void HaldenUploadView::uploadOrStop() {
    switch (model_.status()) {
    case Status::uploading:
        worker_.request_stop();
        model_.setStatus(Status::settingUp);
        refresh();
        break;
    case Status::settingUp: {
        // This wait is on the GUI thread. It keeps two uploads from using the model at the same
        // time, so it comes before the status changes to uploading.
        if (worker_.joinable()) worker_.join(); // a stopped upload ends on its own
        model_.setStatus(Status::uploading);
        refresh();
        HaldenUploadViewModel* model = &model_;
        worker_ = std::jthread([model](std::stop_token stop) {
            try {
                model->upload(stop);
            } catch (const std::exception&) {
                // Logged by the model; the sheet shows the form again.
            }
        });
        break;
    }
    case Status::finished:
    case Status::error: break;
    }
}

void HaldenUploadView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    model_.observeSettings();
}

void HaldenUploadView::reject() {
    // Escape and closing the window also end up here in a QDialog, so this check keeps the sheet
    // open during an upload, not just the disabled button. QDialog::reject() is not called:
    // listeners get dismissed, not rejected.
    if (model_.status() != Status::settingUp) return;
    hide();
    emit dismissed();
}

} // namespace Corvale
