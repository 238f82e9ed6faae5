// Display helpers for the forms' grids: number and date formats, check-box columns and cell colours.
#include "app/grid_models.h"

#include "app/rounding_noise.h"
#include "platform/format/display_text.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelb {

void GridColumnsProxy::setSourceModel(QAbstractItemModel* source) {
    // Deleting the context object drops every connection made to the former source, so its signals
    // can no longer clear scans that belong to the new one.
    delete mSourceWatch;
    mSourceWatch = nullptr;
    mScans.clear();
    if (source) {
        // Connected before the proxy's own handling, so views that redraw on these signals see
        // the new magnitudes. Rows added at the end are looked at when shown; any other change
        // has the rows looked at again.
        mSourceWatch = new QObject(this);
        const auto forget = [this] { mScans.clear(); };
        connect(source, &QAbstractItemModel::modelReset, mSourceWatch, forget);
        connect(source, &QAbstractItemModel::layoutChanged, mSourceWatch, forget);
        connect(source, &QAbstractItemModel::dataChanged, mSourceWatch, forget);
        connect(source, &QAbstractItemModel::rowsRemoved, mSourceWatch, forget);
        connect(source, &QAbstractItemModel::rowsMoved, mSourceWatch, forget);
        connect(source, &QAbstractItemModel::rowsInserted, mSourceWatch,
                [this](const QModelIndex&, int first, int) {
                    // With 50 rows scanned, an insertion at row 50 leaves the scan valid, while
                    // one at row 10 shifts rows already counted and discards the scans of all
                    // columns.
                    for (const ColumnScan& scan : std::as_const(mScans))
                        if (first < scan.rows) {
                            mScans.clear();
                            // Must leave at once: clearing the hash invalidates the loop's
                            // iterator and the scan it refers to.
                            return;
                        }
                });
    }
    QIdentityProxyModel::setSourceModel(source);
}

// Carries on where the last call stopped: if 100 rows were scanned and the source now has 150,
// only rows 100 to 149 are read. Values come from the source and not from this proxy's data(),
// which would call back into this method.
double GridColumnsProxy::largestMagnitude(int column) const {
    QAbstractItemModel* source = sourceModel();
    ColumnScan& scan = mScans[column];
    const int rows = source ? source->rowCount() : 0;
    for (; scan.rows < rows; ++scan.rows) {
        bool ok = false;
        const double v = source->index(scan.rows, column).data(Qt::DisplayRole).toDouble(&ok);
        // Text that is no number, NaN and infinity are passed over; a single infinity would
        // otherwise remain the column's largest magnitude until the scans are cleared.
        if (ok && std::isfinite(v))
            scan.largest = std::max(scan.largest, std::abs(v));
    }
    return scan.largest;
}

void GridColumnsProxy::fetchMore(const QModelIndex& parent) {
    // Captures parent by reference, so a runner has to call it before returning and may not keep
    // it for later.
    const auto fetch = [&] { QIdentityProxyModel::fetchMore(parent); };
    mFetchRunner ? mFetchRunner(fetch) : fetch();
}

QVariant GridColumnsProxy::data(const QModelIndex& index, int role) const {
    const int column = index.column();
    if (mChecks.contains(column)) {
        const QVariant value = QIdentityProxyModel::data(index, Qt::DisplayRole);
        // Only a value that converts to 1 is ticked; null, 0, 2 and text that is no number all
        // show an empty box.
        if (role == Qt::CheckStateRole)
            return value.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        // Returns nothing for these roles so that the 1 or 0 is not written beside the box.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
    }
    if (role == Qt::DisplayRole) {
        const QVariant value = QIdentityProxyModel::data(index, role);
        // Leaves an empty cell empty; converted to a number, a null could show as 0.
        if (value.isNull())
            return value;
        // Only the display text is formatted. The edit role falls through to the source, so an
        // editor starts from the full value and not the rounded one. A value that does not convert
        // is tried as a date if the column is also a date column, then shown as it is.
        if (auto it = mDecimals.constFind(column); it != mDecimals.constEnd()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok)
                return plat::format::displayNumber(NoiseFree(number, largestMagnitude(column)), *it);
        }
        if (mDates.contains(column)) {
            const QDateTime when = value.toDateTime();
            if (when.isValid())
                return plat::format::displayDate(when);
        }
        return value;
    }
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags GridColumnsProxy::flags(const QModelIndex& index) const {
    const Qt::ItemFlags source = QIdentityProxyModel::flags(index);
    Qt::ItemFlags f = source & ~Qt::ItemIsEditable;
    if (mChecks.contains(index.column())) {
        // A check column never gets ItemIsEditable back, so no text editor opens on it; the
        // source's editable flag turns into a tickable box instead.
        f &= ~Qt::ItemIsUserCheckable;
        if (mPassEdits && (source & Qt::ItemIsEditable))
            f |= Qt::ItemIsUserCheckable;
    } else if (mPassEdits && (source & Qt::ItemIsEditable)) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridColumnsProxy::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Asks this proxy's own flags(), so a write is refused wherever the view was offered neither
    // editing nor ticking.
    if (!mPassEdits || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (mChecks.contains(index.column())) {
        if (role != Qt::CheckStateRole)
            return false;
        // Qt::Checked is 2, so a ticked box arrives as 2 and is stored as 1; unchecked (0) and
        // partially checked (1) are stored as 0.
        const int ticked = value.toInt() == Qt::Checked ? 1 : 0;
        return QIdentityProxyModel::setData(index, ticked, Qt::EditRole);
    }
    return role == Qt::EditRole && QIdentityProxyModel::setData(index, value, role);
}

void CellColourDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Read before the selected state may be cleared below, because the rule chooses its colours by
    // it.
    const bool selected = opt.state & QStyle::State_Selected;
    const CellColours c = mRule(index, selected);
    if (c.background) {
        opt.backgroundBrush = QBrush(*c.background);
        // The rule's colour replaces the selection highlight.
        opt.state &= ~QStyle::State_Selected;
    }
    if (c.text) {
        // Both palette roles are set so that the rule's text colour holds whether or not the cell
        // is still drawn as selected.
        opt.palette.setColor(QPalette::Text, *c.text);
        opt.palette.setColor(QPalette::HighlightedText, *c.text);
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Draws through the style directly, since the base class's paint() would fill a fresh option
    // from the index and lose the colours set here.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

} // namespace kelb
