// A framed list of exclusive choices with an item index, as the forms' option groups show them.
#include "app/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelb {

RadioGroup::RadioGroup(const QString& objectName, const QString& caption, const QStringList& items,
                       QWidget* parent)
    : QGroupBox(caption, parent), mGroup(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto* l = new QVBoxLayout(this);
    l->setSpacing(1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The button's id is its position in the list, so checkedId() answers the item index
        // directly and button(index) finds an item without a search.
        mGroup->addButton(b, i);
        l->addWidget(b);
    }
    l->addStretch();
    // idClicked comes from clicks, not from setChecked(), which is why setItemIndex() does not
    // reach onClick.
    connect(mGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (onClick)
            onClick(id);
    });
}

int RadioGroup::itemIndex() const {
    return mGroup->checkedId();
}

int RadioGroup::count() const {
    return int(mGroup->buttons().size());
}

void RadioGroup::setItemIndex(int index) {
    QAbstractButton* checked = mGroup->checkedButton();
    // An index past the end counts as none: with three items, setItemIndex(3) finds no button and
    // clears the selection as -1 does.
    if (index < 0 || !mGroup->button(index)) {
        if (checked) {
            // An exclusive group does not let its checked button be unchecked, so exclusivity is
            // lifted for that one step.
            mGroup->setExclusive(false);
            checked->setChecked(false);
            mGroup->setExclusive(true);
        }
        return;
    }
    mGroup->button(index)->setChecked(true);
}

QRadioButton* RadioGroup::item(int index) const {
    return qobject_cast<QRadioButton*>(mGroup->button(index));
}

} // namespace kelb
