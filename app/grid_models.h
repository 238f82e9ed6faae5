// Display helpers for the forms' grids: number and date formats, check-box columns and cell colours.
#pragma once

#include <QColor>
#include <QHash>
#include <QIdentityProxyModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace kelb {

/// Shows a dataset model's values as the forms' grids do: numbers with a fixed number of
/// decimals (rounding noise of zero, judged against the largest magnitude of the column's rows,
/// shown as 0: NoiseFree; a value that rounds to 0 at those decimals shown as 0, without a sign:
/// plat::format::displayNumber), dates as "yyyy-mm-dd", and option columns (1 / 0) as check boxes.
/// Read-only unless setPassEdits(true): then the source's editable columns stay editable (a check column is
/// ticked instead of typed into, and writes 1 or 0).
class GridColumnsProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setDecimals(int column, int decimals) { mDecimals.insert(column, decimals); }
    void setDateColumn(int column) { mDates.insert(column); }
    void setCheckColumn(int column) { mChecks.insert(column); }
    /// Lets edits through to the source model (off by default).
    void setPassEdits(bool on) { mPassEdits = on; }
    /// Runs the fetches a view asks for (rows scrolled into view) inside \p runner, the owner's
    /// handler boundary, so that a fetch that fails (a lost connection) is shown and never reaches
    /// Qt's event loop. Without one a fetch runs as it is.
    void setFetchRunner(std::function<void(const std::function<void()>&)> runner) {
        mFetchRunner = std::move(runner);
    }
    void fetchMore(const QModelIndex& parent) override;
    bool isCheckColumn(int column) const { return mChecks.contains(column); }
    bool isNumberColumn(int column) const { return mDecimals.contains(column); }

    void setSourceModel(QAbstractItemModel* source) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    /// The largest magnitude of number column \p column over the source's rows.
    double largestMagnitude(int column) const;

    /// The rows of a number column looked at so far (the source fetches rows as they are shown)
    /// and the largest magnitude among them.
    struct ColumnScan {
        int rows = 0;
        double largest = 0.0;
    };
    mutable QHash<int, ColumnScan> mScans;
    QObject* mSourceWatch = nullptr; ///< context of the connections to the source's signals
    QHash<int, int> mDecimals;
    QSet<int> mDates;
    QSet<int> mChecks;
    bool mPassEdits = false;
    std::function<void(const std::function<void()>&)> mFetchRunner;
};

/// The colours of one cell; an empty member keeps the style's own.
struct CellColours {
    std::optional<QColor> background;
    std::optional<QColor> text;
};

/// Paints cells with the colours a rule gives for (index, selected); drawing only.
class CellColourDelegate : public QStyledItemDelegate {
public:
    using Rule = std::function<CellColours(const QModelIndex& index, bool selected)>;
    CellColourDelegate(Rule rule, QObject* parent) : QStyledItemDelegate(parent), mRule(std::move(rule)) {}

    /// The colours the rule gives (for tests and for painting).
    CellColours colours(const QModelIndex& index, bool selected) const { return mRule(index, selected); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    Rule mRule;
};

/// The pale ("money") green the grids use to set cells apart.
inline const QColor kMoneyGreen{192, 220, 192};

} // namespace kelb
