#include "app/ui/viewers/ViewerWindow.hpp"

#include <QVBoxLayout>

#include "Support/core/errors/Logging.hpp"
#include "app/project/Project.hpp"
#include "app/ui/application/CorvaleAppModel.hpp"

namespace Corvale {

namespace {

constexpr auto log = Support::namedLogger<"ViewerWindow">;

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

const char* formName(ViewerDocumentChoice::Form form) {
    switch (form) {
    case ViewerDocumentChoice::Form::located:
        return "located";
    case ViewerDocumentChoice::Form::current:
        return "current";
    case ViewerDocumentChoice::Form::empty:
        break;
    }
    return "empty";
}

} // namespace

ViewerWindow::ViewerWindow(WindowLocatorKind kind, std::optional<Support::UUID> locator, CorvaleAppModel& appModel,
                           ContentFactory factory)
    : QWidget(nullptr), kind_(kind), locator_(std::move(locator)), appModel_(appModel), factory_(std::move(factory)) {
    // Closing the window destroys it, so nobody may hold its pointer past that without watching
    // destroyed().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(qText(AppWindows::rawValue(WindowLocators::window(kind))));
    setWindowTitle(qText(WindowLocators::title(kind)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (kind == WindowLocatorKind::waveforms) {
        // Its size follows its content, starting at 721 by 585.
        layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
        resize(721, 585);
    }
    for (auto signal : {&CorvaleAppModel::currentDocumentChanged, &CorvaleAppModel::documentsChanged,
                        &CorvaleAppModel::timeSetupChanged})
        connect(&appModel_, signal, this, [this] { evaluate(); });
    evaluate();
}

void ViewerWindow::evaluate() {
    auto choice = ViewerDocumentChoice::choose(locator_, appModel_.registry().documents(), appModel_.timeSetup,
                                               appModel_.currentDocument());
    // evaluated_ forces the first pass through: a first choice equal to the default choice_ would
    // otherwise leave content_ null.
    if (evaluated_ && choice.form == choice_.form && choice.project == choice_.project) {
        choice_.timeSetup = std::move(choice.timeSetup);
        return;
    }
    evaluated_ = true;
    choice_ = std::move(choice);
    // The old content goes before the factory runs, so the two never exist together. The null set
    // next makes an empty factory, or one that returns null, end in the empty widget below.
    delete content_;
    content_ = nullptr;
    if (choice_.form != ViewerDocumentChoice::Form::empty && factory_)
        content_ = factory_({kind_, choice_.document, choice_.project, choice_.timeSetup, appModel_});
    if (content_) {
        content_->setParent(this);
    } else {
        content_ = new QWidget(this);
        content_->setObjectName("emptyViewer");
        // It fills the window, which then comes up at the platform's size for
        // a window without content of its own rather than as nothing.
        content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    layout()->addWidget(content_);
    // setParent() hides a widget, so it has to be shown explicitly.
    content_->show();
    log()->debug("{} shows {} {}", objectName().toStdString(), formName(choice_.form),
                 choice_.project ? choice_.project->id.read().uuidString() : std::string("nothing"));
    emit contentChanged();
}

} // namespace Corvale
