// The Tolvane grid file's bytes and their safe writing.
#include "calc/export_grid_tolvane_core.h"

#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"

#include <QSaveFile>

#include <cmath>

namespace kelb {

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

// Only table and column names from the schema constants are put into the text; the grid's id stays
// a bound parameter.
QString TolvaneGridRecordSql() {
    namespace G = schema::GRID_POINTS;
    return QStringLiteral("select * from %1 where %2 = :GP_ID").arg(n(G::kTable), n(G::GP_ID));
}

// Selects all columns so that one statement serves every quantity. addNode computes each position
// itself, so the sort order does not decide where a value lands.
QString TolvaneGridNodesSql() {
    namespace D = schema::GRID_POINT_DETAILS;
    return QStringLiteral("select * from %1 where %2 = :GPD_GP_ID order by %3, %4")
        .arg(n(D::kTable), n(D::GPD_GP_ID), n(D::GPD_ROW), n(D::GPD_COL));
}

// The range is tested before the cast, as -1 would turn into a huge unsigned index.
QString TolvaneQuantityColumn(int index) {
    if (index < 0 || index >= int(kTolvaneQuantities.size()))
        return QString();
    return QString::fromLatin1(kTolvaneQuantities[std::size_t(index)].column);
}

void TolvaneGrid::resetNodes() {
    // Each factor is widened before multiplying: 50000 x 50000 nodes would overflow an int.
    const std::size_t count = columns > 0 && rows > 0 ? std::size_t(columns) * std::size_t(rows) : 0;
    values.assign(count, std::nan(""));
}

bool TolvaneGrid::addNode(int row, int column, bool elevationIsNull, std::optional<double> value) {
    if (row < 1 || row > rows || column < 1 || column > columns)
        return false;
    // With 3 columns, row 2 and column 1 give 1 * 3 + 0 = 3, the fourth value.
    const std::size_t i = std::size_t(row - 1) * std::size_t(columns) + std::size_t(column - 1);
    if (values.size() <= i)
        return false;
    // A repeated row and column overwrites the earlier value, even with NaN.
    values[i] = !elevationIsNull && value ? *value : std::nan("");
    return true;
}

QByteArray TolvaneGridText(const TolvaneGrid& grid, plat::Feedback* feedback) {
    if (grid.columns <= 1 || grid.rows <= 1)
        throw plat::Error(QString::fromLatin1(kTolvaneInvalidGridMessage));
    const std::size_t count = std::size_t(grid.columns) * std::size_t(grid.rows);
    // The loops below index values without bounds checks and rely on this match.
    if (grid.values.size() != count)
        throw plat::Error(
            QStringLiteral("The grid has %1 node values for %2 nodes").arg(grid.values.size()).arg(count));
    // With xmin 100, xstep 10 and 5 columns this is 100 + 4 * 10 = 140, spanning 4 cells.
    const double xmax = grid.xmin + (grid.columns - 1) * grid.xstep;
    const double ymax = grid.ymin + (grid.rows - 1) * grid.ystep;
    // Checking the corners covers the steps too, because at least one step goes into each upper
    // corner.
    for (double v : {grid.xmin, grid.ymin, xmax, ymax})
        if (!std::isfinite(v))
            throw plat::Error(QStringLiteral("The grid's extent is not a finite number"));
    // Only infinity is refused; NaN is the marker for a node without value. With 3 columns, index
    // 4 is reported as row 2, column 2.
    for (std::size_t i = 0; i < count; ++i)
        if (std::isinf(grid.values[i]))
            throw plat::Error(
                QStringLiteral("The value of grid node (row %1, column %2) is not a finite number")
                    .arg(i / grid.columns + 1)
                    .arg(i % grid.columns + 1));

    auto fixed = [](double v) { return plat::format::format(u"%.4f", {v}).toLatin1(); };
    const QByteArray lineEnd("\r\n");
    QByteArray text;
    // An estimate that saves reallocations; longer text still fits.
    text.reserve(qsizetype(count) * 12 + 100);
    for (double v : {grid.ymin, grid.xmin, ymax, xmax})
        text += fixed(v) + lineEnd;
    text += QByteArray::number(grid.columns - 1) + lineEnd;
    text += QByteArray::number(grid.rows - 1) + lineEnd;

    for (int r = 0; r < grid.rows; ++r) {
        // Cancellation is noticed once per grid row, while the text exists only in memory.
        if (feedback && feedback->isCanceled())
            throw plat::Abort();
        for (int c = 0; c < grid.columns; ++c) {
            const double v = grid.values[std::size_t(r) * grid.columns + c];
            text += (std::isnan(v) ? QByteArray("N") : fixed(v)) + lineEnd;
        }
        if (feedback) {
            const long long written = (long long)(r + 1) * grid.columns;
            feedback->addProcessed(grid.columns);
            feedback->setProgress(100.0 * (r + 1) / grid.rows);
            feedback->setProgressText(QStringLiteral("Exported points: %1").arg(written));
        }
    }
    return text;
}

void WriteTolvaneGrid(const QString& fileName, const TolvaneGrid& grid, plat::Feedback* feedback) {
    // Built completely before the file is opened, so a refused grid or a cancellation leaves the
    // disk untouched.
    const QByteArray text = TolvaneGridText(grid, feedback);
    QSaveFile file(fileName);
    // Always throws, so no step after a failed one runs. The reason is read before cancelWriting
    // is called.
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw plat::IoError(QString::fromLatin1(kTolvaneFileErrorPrefix) + reason);
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // A short write counts as a failure, just like the -1 of an error.
    if (file.write(text) != text.size())
        fail(file.errorString());
    // Only commit puts the new file in the target's place, so its result decides whether the
    // export succeeded.
    if (!file.commit())
        throw plat::IoError(QString::fromLatin1(kTolvaneFileErrorPrefix) + file.errorString());
}

} // namespace kelb
