// Layout helpers of the scenario forms: a column of controls that scrolls up and down when the
// window is lower than it needs, and group boxes that keep their titles whole.
#pragma once

#include <QScrollArea>

class QGroupBox;

namespace kelb {

/// A frameless scroll area around one column of controls: it is as wide as the column needs (its
/// scroll bar beside it) and as tall as its layout gives it; a column taller than that scrolls,
/// one lower grows to fill it. Its width follows the column when controls show, hide or change.
class ColumnScrollArea : public QScrollArea {
public:
    /// Takes \p column (owned by the area from then on).
    ColumnScrollArea(QWidget* column, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int widthFor(int columnWidth) const;
};

/// Makes \p group at least as wide as its title drawn in the style's bold title font, which its
/// own least width (measured in the plain font) does not always hold.
void keepTitleWhole(QGroupBox* group);

} // namespace kelb
