#pragma once
// The open documents of the application, in the order they were registered,
// and the current one (the document of the active window). The current
// document stays set after it is removed until another becomes current:
// readers that need a live document check the registry. The application
// model keeps one and uses it on the GUI thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/core/values/UUID.hpp"
#include "app/models/CorvaleAlert.hpp"
#include "app/project/ReferenceStatus.hpp"

namespace Corvale {

class CorvaleDocument;
class Project;

class DocumentRegistry {
  public:
    using DocumentPointer = std::shared_ptr<CorvaleDocument>;

    // Registers the document and makes it current; false, changing nothing,
    // when it is registered already.
    bool add(const DocumentPointer& document);
    // false when absent.
    bool remove(const CorvaleDocument& document);
    bool contains(const Support::UUID& documentID) const;

    const std::vector<DocumentPointer>& documents() const { return documents_; }
    const DocumentPointer& current() const { return current_; }
    void setCurrent(DocumentPointer document) { current_ = std::move(document); }
    // The first registered document whose project has this identifier.
    DocumentPointer documentForProject(const Support::UUID& projectID) const;
    // The projects of the registered documents, in order.
    std::vector<std::shared_ptr<Project>> projects() const;

    // Hands a reference notice to each project in turn; each project that
    // fails gives an alert "Failed to upate project <name>!" with its error,
    // and the others are still updated.
    static std::vector<CorvaleAlert> forward(const ReferenceStatus& status,
                                             const std::vector<std::shared_ptr<Project>>& projects);

  private:
    std::vector<DocumentPointer> documents_;
    DocumentPointer current_;
};

} // namespace Corvale
