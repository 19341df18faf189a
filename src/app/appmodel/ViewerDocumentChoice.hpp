#pragma once
// What a viewer window shows: the open document its locator names, when
// that document's project has a time set-up (it has loaded in its window);
// else the current document with one; else nothing, and the window is
// empty. Locators name projects, not document objects; the current document
// counts only while it is still open. The viewer windows ask again whenever
// the application model announces a change.
//
//   auto choice = Corvale::ViewerDocumentChoice::choose(locator.id(), documents, timeSetups, current);
//   if (choice.form == Corvale::ViewerDocumentChoice::Form::empty) ...

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Instruments/spectrometer/Spectrometer+Catalogue.hpp"
#include "Support/core/values/UUID.hpp"

namespace Corvale {

class CorvaleDocument;
class Project;
class TimeSetup;

struct ViewerDocumentChoice {
    using DocumentPointer = std::shared_ptr<CorvaleDocument>;
    using TimeSetups = std::map<Support::UUID, std::shared_ptr<TimeSetup>>;

    // The located document, the current one, or none.
    enum class Form { located, current, empty };

    Form form = Form::empty;
    DocumentPointer document;
    std::shared_ptr<Project> project;
    std::shared_ptr<TimeSetup> timeSetup;

    // `projectID` is the locator's identifier (none for a window opened by
    // its identifier alone); `documents` the open documents, looked through
    // in order; `current` the current document.
    static ViewerDocumentChoice choose(const std::optional<Support::UUID>& projectID,
                                       const std::vector<DocumentPointer>& documents, const TimeSetups& timeSetups,
                                       const DocumentPointer& current);
};

// The spectrometer the Instruments window opens: the one the current
// document's project names, else the built-in Tavo spectrometer.
Support::UUID instrumentsWindowSpectrometer(const std::shared_ptr<CorvaleDocument>& current);

} // namespace Corvale
