// A framed list of exclusive choices with an item index, as the forms' option groups show them.
#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QRadioButton;

namespace kelb {

/// A "radio group": a framed list of exclusive choices with an item index (-1 for none).
class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& objectName, const QString& caption, const QStringList& items, QWidget* parent);
    int itemIndex() const;
    /// Selects item `index`; -1 clears the selection. Emits nothing.
    void setItemIndex(int index);
    /// Called with the new index whenever the user picks an item.
    std::function<void(int)> onClick;
    int count() const;
    /// The radio button of item `index` (null when there is none), for tests that click it.
    QRadioButton* item(int index) const;
    /// The group of the buttons (button ids are the item indexes), e.g. to bind it to a field.
    QButtonGroup* buttonGroup() const { return mGroup; }

private:
    QButtonGroup* mGroup;
};

} // namespace kelb
