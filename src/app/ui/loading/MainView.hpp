#pragma once
// The root view of a document window: the document content view, which
// loads the window's document (a file's project decoded once, on a worker)
// and shows the welcome, loading, failure or loaded page. It registers its
// document with the application model when it is shown and unregisters it
// once, when the window closes.

#include <QWidget>

#include <memory>

#include "app/project/CorvaleLoadingModel.hpp"

namespace Corvale {

class AnalyzerDocumentContentView;
class CorvaleAppModel;
class CorvaleDocument;

class MainView : public QWidget {
    Q_OBJECT
  public:
    MainView(std::shared_ptr<CorvaleDocument> document, CorvaleAppModel& appModel, QWidget* parent = nullptr);
    ~MainView() override;

    const std::shared_ptr<CorvaleDocument>& document() const { return document_; }
    const CorvaleLoadingModel& loadingModel() const;
    AnalyzerDocumentContentView& contentView() const { return *content_; }
    // Whether the document has been unregistered.
    bool isClosed() const { return isClosed_; }
    // Whether the project is shown.
    bool isLoaded() const;
    // The text the loaded or failed view shows.
    QString shownText() const;

    // Unregisters the document, once.
    void disappear();

  signals:
    void loadingStateChanged();
    // The content view asks for the window to close without saving.
    void closeRequested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::shared_ptr<CorvaleDocument> document_;
    CorvaleAppModel& appModel_;
    bool isClosed_ = false;
    AnalyzerDocumentContentView* content_ = nullptr;
};

} // namespace Corvale
