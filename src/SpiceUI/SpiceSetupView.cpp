/*
 * Builds the kernel set editor and keeps its controls, its model and its own copy of the set in
 * step. A control calls a setter of the model; the model's spiceSetupChanged leads to apply(),
 * which edits the copy and tells the owner, and its modelChanged leads to refresh(), which writes
 * the model's state back into the controls. While refresh() runs, `refreshing_` keeps the signals
 * of the changed controls from going back to the model as edits. File choices go through
 * `chooser_`, by default the modal dialog at the end.
 */
#include "SpiceUI/SpiceSetupView.hpp"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "viewkit/buttons/IconButtonStyle.hpp"

namespace SpiceUI {

namespace {

// Shared by the spacecraft row and the single-file rows, so that their fields start at the same
// column.
constexpr int labelWidth = 140;
constexpr int tableHeight = 100;

// Hands back the new section's layout through `layout`. The constructor reuses one pointer for
// several sections, so a section's widgets must be added before the next call redirects it.
QWidget* section(QVBoxLayout*& layout, QWidget* parent) {
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 4, 0, 4);
    return widget;
}

} // namespace

SpiceSetupView::SpiceSetupView(Spice::SpiceSetup spiceSetup, QWidget* parent)
    : QWidget(parent), spiceSetup_(std::move(spiceSetup)), model_(new SpiceSetupViewModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    QVBoxLayout* inner = nullptr;
    auto* spacecraftSection = section(inner, this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Spacecraft", spacecraftSection);
    label->setFixedWidth(labelWidth);
    spacecraft_ = new QComboBox(spacecraftSection);
    spacecraft_->setObjectName("spacecraft");
    // Items follow the order of spacecraftList: the handler below and refresh() both use an item's
    // index as an index into that array.
    for (const auto body : spacecraftList)
        spacecraft_->addItem(QString::fromStdString(Spice::SpiceObject(body).name()),
                             qlonglong(Spice::SpiceObject(body).rawValue()));
    row->addWidget(label);
    row->addWidget(spacecraft_, 1);
    inner->addLayout(row);
    layout->addWidget(spacecraftSection);
    connect(spacecraft_, &QComboBox::activated, this, [this](int index) {
        if (!refreshing_ && index >= 0 && index < int(spacecraftList.size()))
            model_->setSpacecraft(spacecraftList[size_t(index)]);
    });

    auto* metaSection = section(inner, this);
    useMetaKernel_ = new QCheckBox("Use Meta Kernel", metaSection);
    useMetaKernel_->setObjectName("useMetaKernel");
    inner->addWidget(useMetaKernel_);
    // Unlike the combo box's activated, toggled is also sent when code calls setChecked(), as
    // refresh() does, so without the guard a refresh would count as an edit.
    connect(useMetaKernel_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) model_->setUseMetaKernel(on);
    });
    // `chooser_` is looked up at the click, not here, so a chooser set after construction is used.
    // A cancelled choice reaches the model as an empty optional.
    metaKernelRow_ = singleFileRow("Meta Kernel", "metaKernel", metaKernelName_,
                                   [this] { model_->setMetaKernel(chooser_(DocumentType::text(), this)); });
    inner->addWidget(metaKernelRow_);
    layout->addWidget(metaSection);

    sclkKernelRow_ = singleFileRow("SCLK Kernel", "sclkKernel", sclkKernelName_,
                                   [this] { model_->setSclkKernel(chooser_(DocumentType::sclk(), this)); });
    leapSecondsRow_ = singleFileRow("Leap Seconds", "leapSecondKernel", leapSecondKernelName_, [this] {
        model_->setLeapSecondKernel(chooser_(DocumentType::leapSeconds(), this));
    });
    layout->addWidget(sclkKernelRow_);
    layout->addWidget(leapSecondsRow_);

    pck_ = kernelList(
        "PCK Kernel", "pck", "PCK", "PCK kernels contain planetary constants.",
        [this] { model_->addPckKernel(chooser_(DocumentType::pck(), this)); },
        [this] { model_->removeSelectedPckKernel(); }, [this](auto id) { model_->setSelectedPckKernel(id); });
    spk_ = kernelList(
        "SPK Kernel", "spk", "SPK",
        "SPK kernels contain the position and velocity of spacecrafts and planetary bodies at epochs.",
        [this] { model_->addSpkKernel(chooser_(DocumentType::spk(), this)); },
        [this] { model_->removeSelectedSpkKernel(); }, [this](auto id) { model_->setSelectedSpkKernel(id); });
    ck_ = kernelList(
        "CK Kernel", "ck", "CK", "CK kernels contain the attitude of spacecraft structures or instruments at epochs",
        [this] { model_->addCkKernel(chooser_(DocumentType::ck(), this)); },
        [this] { model_->removeSelectedCkKernel(); }, [this](auto id) { model_->setSelectedCkKernel(id); });
    for (auto* list : {pck_.section, spk_.section, ck_.section})
        layout->addWidget(list);

    articulationSection_ = section(inner, this);
    inner->addWidget(singleFileRow("Articulation Kernel", "articulationKernel", articulationKernelName_,
                                   [this] { model_->setArticulationKernel(chooser_(DocumentType::text(), this)); }));
    layout->addWidget(articulationSection_);
    // Takes up the spare height, so the remaining rows stay at the top when others are hidden.
    layout->addStretch(1);

    // Both connections come before the first update(), so no signal it sends is lost, and after
    // the controls are built, because refresh() uses all of them without null checks.
    connect(model_, &SpiceSetupViewModel::modelChanged, this, [this] { refresh(); });
    connect(model_, &SpiceSetupViewModel::spiceSetupChanged, this, &SpiceSetupView::apply);
    model_->update(spiceSetup_);
}

// `name` refers to the caller's member pointer and is set here, so refresh() can fill the field
// later. The object names grow from `key`: "metaKernel" gives "metaKernelRow", "metaKernelName"
// and "metaKernelChoose".
QWidget* SpiceSetupView::singleFileRow(const QString& label, const QString& key, QLineEdit*& name,
                                       std::function<void()> choose) {
    auto* row = new QWidget(this);
    row->setObjectName(key + "Row");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* text = new QLabel(label, row);
    text->setFixedWidth(labelWidth);
    name = new QLineEdit(row);
    name->setObjectName(key + "Name");
    name->setReadOnly(true);
    auto* button = ViewKit::IconButtonStyle().makeBody("folder", row);
    button->setObjectName(key + "Choose");
    connect(button, &QAbstractButton::clicked, this, [choose = std::move(choose)] { choose(); });
    layout->addWidget(text);
    layout->addWidget(name, 1);
    layout->addWidget(button);
    return row;
}

// Builds one list with its buttons and footnote. The returned struct holds plain pointers to
// widgets that Qt's parent chain owns; copying it is harmless, and it keeps just what refresh()
// needs later.
SpiceSetupView::KernelList SpiceSetupView::kernelList(const QString& title, const QString& key, const QString& kind,
                                                      const QString& footer, std::function<void()> add,
                                                      std::function<void()> remove,
                                                      std::function<void(SpiceSetupViewModel::Selection)> select) {
    KernelList list;
    QVBoxLayout* layout = nullptr;
    list.section = section(layout, this);
    list.section->setObjectName(key + "Section");
    list.table = new QTableWidget(0, 1, list.section);
    list.table->setObjectName(key + "Table");
    list.table->setHorizontalHeaderLabels({title});
    list.table->horizontalHeader()->setStretchLastSection(true);
    list.table->verticalHeader()->hide();
    list.table->setSelectionMode(QAbstractItemView::SingleSelection);
    list.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    list.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // refresh() addresses rows by index; with sorting on, a row could move as soon as its item is
    // set.
    list.table->setSortingEnabled(false);
    list.table->setFixedHeight(tableHeight);
    layout->addWidget(list.table);
    // Captures the table pointer by value, because `list` is a local that is gone when the signal
    // comes. The guard is needed as refresh() clears and restores the selection. A selected row is
    // identified by the id text that refresh() stored under Qt::UserRole, not by its position; no
    // selected row gives an empty selection.
    connect(list.table, &QTableWidget::itemSelectionChanged, this, [this, table = list.table, select] {
        if (refreshing_) return;
        const auto items = table->selectedItems();
        select(items.isEmpty() ? SpiceSetupViewModel::Selection()
                               : Support::UUID::parse(items.front()->data(Qt::UserRole).toString().toStdString()));
    });

    auto* buttons = new QHBoxLayout;
    auto* plus = ViewKit::IconButtonStyle().makeBody("plus.square", list.section);
    plus->setObjectName(key + "Add");
    plus->setToolTip(kind == "CK" ? "Adds an CK kernel."
                                  : "Adds a" + QString(kind == "SPK" ? "n " : " ") + kind + " kernel.");
    auto* minus = ViewKit::IconButtonStyle().makeBody("minus.square", list.section);
    minus->setObjectName(key + "Remove");
    minus->setToolTip("Removes the currently selected " + kind + " kernel.");
    connect(plus, &QAbstractButton::clicked, this, [add = std::move(add)] { add(); });
    connect(minus, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
    buttons->addWidget(plus);
    buttons->addWidget(minus);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    list.remove = minus;

    auto* note = new QLabel(footer, list.section);
    note->setWordWrap(true);
    QFont small = note->font();
    // A font sized in pixels reports a point size of -1, so the pixel size is scaled instead. 10
    // points become 8.5; 13 pixels become 11, and the lower limit of 1 keeps the size valid for
    // Qt.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    else
        small.setPixelSize(std::max(1, int(small.pixelSize() * 0.85)));
    note->setFont(small);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(note);
    return list;
}

// Edits a copy, so that setSpiceSetup() can still compare the new set with the old one. The signal
// goes out even when the change left the set equal.
void SpiceSetupView::apply(const SpiceSetupViewModel::Changed& change) {
    Spice::SpiceSetup edited = spiceSetup_;
    change.apply(edited);
    setSpiceSetup(edited);
    emit spiceSetupEdited(spiceSetup_);
}

void SpiceSetupView::setSpiceSetup(const Spice::SpiceSetup& setup) {
    // Compared before the assignment, which would make the two equal. An equal set does not reach
    // the model, so an owner that passes back the set it was just told of starts no new round.
    const bool differs = !(setup == spiceSetup_);
    spiceSetup_ = setup;
    if (differs) model_->update(spiceSetup_);
}

// Rebuilds the list in place: setItem() gives the table ownership of the new item and deletes the
// one it replaces. The old selection is cleared first and set again by id, so it follows its row
// when rows were added or removed before it. An empty selection equals no id and leaves the remove
// button disabled.
void SpiceSetupView::refresh(KernelList& list, const SpiceSetupViewModel::Rows& rows,
                             const SpiceSetupViewModel::Selection& selection) {
    list.table->setRowCount(int(rows.size()));
    list.table->clearSelection();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QTableWidgetItem(rows[i].name);
        item->setData(Qt::UserRole, QString::fromStdString(rows[i].id.uuidString()));
        list.table->setItem(int(i), 0, item);
        if (selection == rows[i].id) list.table->selectRow(int(i));
    }
    list.remove->setEnabled(selection.has_value());
}

void SpiceSetupView::refresh() {
    // Stays set until the last list is filled, since the controls send their signals directly from
    // within the calls below.
    refreshing_ = true;
    // Stays -1 when the model's spacecraft is not in the picker, which leaves the combo box
    // without a current item.
    int index = -1;
    for (size_t i = 0; i < spacecraftList.size(); ++i)
        if (model_->spacecraft() == spacecraftList[i]) index = int(i);
    spacecraft_->setCurrentIndex(index);
    useMetaKernel_->setChecked(model_->useMetaKernel());
    metaKernelName_->setText(model_->metaKernelName);
    sclkKernelName_->setText(model_->sclkKernelName);
    leapSecondKernelName_->setText(model_->leapSecondKernelName);
    articulationKernelName_->setText(model_->articulationKernelName);
    // The meta kernel row and the five individual kernel widgets exclude each other. The
    // articulation section follows its own flag and may appear with either.
    const bool meta = model_->useMetaKernel();
    metaKernelRow_->setVisible(meta);
    for (auto* individual : {sclkKernelRow_, leapSecondsRow_, pck_.section, spk_.section, ck_.section})
        individual->setVisible(!meta);
    articulationSection_->setVisible(model_->useArticulationKernel());
    refresh(pck_, model_->pckKernels(), model_->selectedPckKernel());
    refresh(spk_, model_->spkKernels(), model_->selectedSpkKernel());
    refresh(ck_, model_->ckKernels(), model_->selectedCkKernel());
    refreshing_ = false;
}

namespace {

// A file dialog that cannot choose a file of another type: its name filter
// only hides such files, and a name typed into it is refused too.
class KernelFileDialog : public QFileDialog {
  public:
    // Keeps a reference to `type`, which must outlive the dialog; the shared types of DocumentType
    // do.
    KernelFileDialog(const DocumentType& type, QWidget* parent) : QFileDialog(parent), type_(type) {
        setFileMode(QFileDialog::ExistingFile);
        setNameFilter(type.nameFilter());
    }
    // None when nothing is selected or the first file has another type.
    std::optional<std::filesystem::path> chosen() const {
        const auto files = selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        const std::filesystem::path file = files.front().toStdString();
        if (!type_.accepts(file)) return std::nullopt;
        return file;
    }
    // Returning without the base call keeps the dialog open: "notes.pdf" typed for a PCK kernel is
    // refused this way. Directories and an empty selection are left to the base class, so that a
    // typed folder can still be opened.
    void accept() override {
        const auto files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo(files.front()).isDir() && !chosen()) return;
        QFileDialog::accept();
    }

  private:
    const DocumentType& type_;
};

} // namespace

// exec() blocks until the dialog closes, and the path is copied out before the dialog is
// destroyed. chosen() tests the type once more, so even an accepted dialog may yield none.
std::optional<SpiceSetupView::Path> SpiceSetupView::chooseFile(const DocumentType& type, QWidget* parent) {
    KernelFileDialog dialog(type, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

} // namespace SpiceUI
