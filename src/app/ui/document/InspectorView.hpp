#pragma once
// What the side bar's inspectors have in common: a column of sections, each
// a heading in the small semibold system font and label/value rows in the
// caption font (labels right-aligned in a column of fixed width), closed by
// dividers. An inspector lays itself out again with rebuild(); shownRows()
// and dividerCount() tell what it shows.

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QVBoxLayout;

namespace Corvale {

class InspectorView : public QWidget {
    Q_OBJECT
  public:
    explicit InspectorView(QWidget* parent = nullptr);

    // The (label, value) rows in display order; headings are not rows.
    const std::vector<std::pair<QString, QString>>& shownRows() const { return rows_; }
    const std::vector<QString>& headings() const { return headings_; }
    int dividerCount() const { return dividers_; }

  protected:
    // Clears the column; the inspector then adds its parts in order.
    void clear();
    void addHeading(const QString& title);
    void addRow(const QString& name, const QString& value, int labelWidth = 80);
    void addDivider();
    // Closes the column: the rest of the height stays empty.
    void addStretch();

  private:
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<std::pair<QString, QString>> rows_;
    std::vector<QString> headings_;
    int dividers_ = 0;
};

} // namespace Corvale
