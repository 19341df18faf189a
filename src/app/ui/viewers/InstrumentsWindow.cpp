/*
 * Shows one content widget for the chosen spectrometer and decides at each bring-up whether it may
 * stay. The choice comes from the current document while that is open; a new choice replaces the
 * content through the factory, unless an editor with unsaved edits is showing. `spectrometerID_`
 * and `content_` change together, so the identifier names what is on screen.
 */
#include "app/ui/viewers/InstrumentsWindow.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "InstrumentsUI/views/InstrumentView.hpp"
#include "app/appmodel/ViewerDocumentChoice.hpp"
#include "app/document/CorvaleDocument.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

namespace Corvale {

// The label is returned without a parent, so the caller takes ownership; an identifier that is not
// built in gets the plain name.
QWidget* InstrumentsWindow::placeholder(const Support::UUID& spectrometerID) {
    namespace B = Instruments::BuiltInIdentifier;
    QString name = "Spectrometer";
    if (spectrometerID == B::tavo())
        name = "Tavo (built-in)";
    else if (spectrometerID == B::qor())
        name = "Qor (built-in)";
    else if (spectrometerID == B::ruma())
        name = "Ruma (built-in)";
    auto* label = new QLabel(name + "\n" + QString::fromStdString(spectrometerID.uuidString()));
    label->setObjectName("instrumentPlaceholder");
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(420, 160);
    return label;
}

QWidget* InstrumentsWindow::editor(const Support::UUID& spectrometerID, CorvaleAppModel&) {
    // The window closes without asking: the editor's own guard asks about unsaved edits.
    return new InstrumentsUI::InstrumentView(spectrometerID, false, ViewKit::Binding<bool>::constant(true));
}

InstrumentsWindow::InstrumentsWindow(CorvaleAppModel& appModel, ContentFactory factory)
    : QWidget(nullptr), appModel_(appModel), factory_(std::move(factory)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("InstrumentsView");
    setWindowTitle("Instruments");
    auto* layout = new QVBoxLayout(this);
    // Ties the window's size limits to the content's, so that they follow when the content is
    // replaced.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

void InstrumentsWindow::bringUp() {
    // A closed document stays current until another becomes current.
    const auto& current = appModel_.currentDocument();
    const bool open = current && appModel_.registry().contains(current->id());
    const auto chosen = instrumentsWindowSpectrometer(open ? current : nullptr);
    // An editor holding unsaved edits stays, so that no edit is dropped unasked.
    const auto* editor = qobject_cast<InstrumentsUI::InstrumentView*>(content_);
    const bool unsaved = editor && editor->model().instrumentDidChange();
    if (!content_ || (chosen != spectrometerID_ && !unsaved)) {
        spectrometerID_ = chosen;
        // Deleting the old widget also takes it out of the layout, so the new one does not end up
        // beside it.
        delete content_;
        content_ = factory_ ? factory_(spectrometerID_, appModel_) : nullptr;
        // An empty factory and one that returns null both lead here, so there is a widget to add
        // below.
        if (!content_) content_ = placeholder(spectrometerID_);
        content_->setParent(this);
        layout()->addWidget(content_);
    }
    show();
    raise();
    activateWindow();
}

} // namespace Corvale
