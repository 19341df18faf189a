#pragma once
// The general tab of the project set-up dialog: the project's name, its
// data-set identification (the "Multiple Data Sets" switch of a remote
// database project, or the identifier field with its wand button), operator,
// producer, creation and change dates, and description. Rows follow the
// model as it changes; the identifier, operator, producer and date rows
// register their edits on the window's undo stack under their labels, the
// name does not.

#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace Corvale {

class ProjectViewModel;

class ProjectGeneralView : public QWidget {
    Q_OBJECT
  public:
    explicit ProjectGeneralView(ProjectViewModel& model, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QCheckBox* multipleDataSetsToggle() const { return multipleDataSets_; }
    // The identifier row: its label ("AID" or "Identifier"), field and wand button.
    QWidget* identifierRow() const { return identifierRow_; }
    QLabel* identifierLabel() const { return identifierLabel_; }
    QLineEdit* identifierField() const { return identifier_; }
    QToolButton* wandButton() const { return wand_; }
    QLineEdit* operatorField() const { return experimenter_; }
    QLineEdit* producerField() const { return producer_; }
    QDateTimeEdit* createdField() const { return generated_; }
    QDateTimeEdit* changedField() const { return changed_; }
    QPlainTextEdit* descriptionField() const { return description_; }

  private:
    void refresh();

    ProjectViewModel& model_;
    QLineEdit* name_;
    QCheckBox* multipleDataSets_;
    QWidget* identifierRow_;
    QLabel* identifierLabel_;
    QLineEdit* identifier_ = nullptr;
    QToolButton* wand_;
    QLineEdit* experimenter_ = nullptr;
    QLineEdit* producer_ = nullptr;
    QDateTimeEdit* generated_ = nullptr;
    QDateTimeEdit* changed_ = nullptr;
    QPlainTextEdit* description_;
};

} // namespace Corvale
