#pragma once
// What a viewer window's content is made from: the document the window
// chose (its locator's, else the current one), that document's project and
// time set-up, and the application model. A content made for one context
// stays while the window keeps showing that project in the same way; the
// window makes a new one when its choice changes.

#include <memory>

#include "app/appmodel/WindowLocator.hpp"

namespace Corvale {

class CorvaleAppModel;
class CorvaleDocument;
class Project;
class TimeSetup;

struct ViewerContext {
    WindowLocatorKind kind;
    std::shared_ptr<CorvaleDocument> document;
    std::shared_ptr<Project> project;
    std::shared_ptr<TimeSetup> timeSetup;
    CorvaleAppModel& appModel;
};

} // namespace Corvale
