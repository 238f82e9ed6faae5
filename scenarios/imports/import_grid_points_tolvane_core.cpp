// The Tolvane grid import without widgets.
#include "scenarios/imports/import_grid_points_tolvane_core.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "app/db_names.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "platform/format/file_text.h"

namespace kelb::tolvane_import {

namespace sc = kelb::schema;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// The statements carry numbers with 15 significant digits.
double stored(double value) {
    return plat::format::roundToSignificant(value, 15);
}

double number(const TolvaneText& lines, qsizetype index) {
    double value = 0;
    const QString line = lines[index];
    if (!plat::format::tryStrToFloat(line, &value))
        throw plat::Error(QStringLiteral("'%1' is not a valid floating point value (line %2)")
                              .arg(plat::format::quotedExcerpt(line))
                              .arg(index + 1));
    return value;
}

// A cell count of line 5 or 6: the number truncated to a whole count.
qint64 cellCount(const TolvaneText& lines, qsizetype index, const char* axis) {
    // The fraction is cut off before the test: 10.7 becomes 10 cells, 0.9 becomes 0 and is
    // refused. The negated comparison also refuses NaN, which a plain value < 1 would let through.
    const double value = std::trunc(number(lines, index));
    if (!(value >= 1))
        throw plat::Error(
            QStringLiteral("The grid file gives %1 cells along %2 (line %3): a grid needs at least "
                           "one cell in each direction.")
                .arg(plat::format::format(u"%g", {value}), n(axis))
                .arg(index + 1));
    // Far beyond any grid that may be stored; only has to compare as too many.
    return value > 1e12 ? qint64(1e12) : qint64(value);
}

// Builds log text only; the statements themselves get their values as bound parameters, never from
// this string.
QString debugText(const QString& sql, const QVariantList& values) {
    QStringList texts;
    for (const QVariant& v : values)
        texts << (v.isNull()                        ? QStringLiteral("Null")
                  : v.typeId() == QMetaType::Double ? plat::format::format(u"%g", {v.toDouble()})
                                                    : v.toString());
    return sql + QStringLiteral(" ; values: ") + texts.join(QStringLiteral(", "));
}

} // namespace

// Goes through TolvaneText so that both forms split lines by the same rules.
QStringList TolvaneFileLines(const QByteArray& bytes) {
    const TolvaneText text(bytes);
    return text.mid(0, text.size());
}

// Keeps the bytes once and records a start and an end offset per line, which avoids a QString for
// each line of a large grid. CR, LF and CR LF each end one line: "a\r\n\nb" gives the ranges 0-1,
// 3-3 and 4-5, thus "a", an empty line and "b". A UTF-8 byte order mark is skipped, as it would
// spoil the first number. The offsets have 32 bits, so the text must stay below 4 GiB.
TolvaneText::TolvaneText(QByteArray bytes) : mBytes(std::move(bytes)) {
    const qsizetype size = mBytes.size();
    qsizetype start = mBytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char* data = mBytes.constData();
    for (qsizetype i = start; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        mStarts.push_back(quint32(start));
        mEnds.push_back(quint32(i));
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Takes a last line that has no line break. A text that ends with a break gets no extra empty
    // line.
    if (start < size) {
        mStarts.push_back(quint32(start));
        mEnds.push_back(quint32(size));
    }
}

// The ranges are taken around each appended string, so every list entry stays one line, and the
// added line feed lies outside them.
TolvaneText::TolvaneText(const QStringList& lines) {
    for (const QString& line : lines) {
        mStarts.push_back(quint32(mBytes.size()));
        mBytes += line.toLatin1();
        mEnds.push_back(quint32(mBytes.size()));
        mBytes += '\n';
    }
}

// The caller keeps index within 0 to size() - 1, as mid and ReadTolvaneGrid do. Latin-1 maps each
// byte to one character, so decoding cannot fail on stray bytes; they show up later as an invalid
// number.
QString TolvaneText::operator[](qsizetype index) const {
    const quint32 start = mStarts[std::size_t(index)];
    return QString::fromLatin1(mBytes.constData() + start, qsizetype(mEnds[std::size_t(index)] - start));
}

// Stops at the last line, so a count larger than what is left is allowed and simply gives fewer
// lines.
QStringList TolvaneText::mid(qsizetype first, qsizetype count) const {
    QStringList lines;
    for (qsizetype i = first; i < size() && i < first + count; ++i)
        lines << (*this)[i];
    return lines;
}

// The offsets point into mBytes, so all three have to be emptied together.
void TolvaneText::clear() {
    mBytes.clear();
    mStarts.clear();
    mEnds.clear();
}

TolvaneText LoadTolvaneFileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::IoError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // Tested before reading, so an oversized file is refused without being loaded. The shift by 20
    // turns bytes into MB for the message.
    if (file.size() > kMaxFileBytes)
        throw plat::Error(
            QStringLiteral("The file %1 is larger than %2 MB: it is no Tolvane grid file that can be "
                           "imported.")
                .arg(QFileInfo(path).fileName())
                .arg(kMaxFileBytes >> 20));
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw plat::IoError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // UTF-16 stores a zero byte beside each ASCII character, so its lines would all fail as
    // numbers; this gives the user a message that says what to do.
    if (const char* encoding = plat::format::utf16Encoding(bytes))
        throw plat::Error(plat::format::utf16Refusal(
            QStringLiteral("The file ") + QFileInfo(path).fileName(), encoding,
            QStringLiteral("a Tolvane grid file is ASCII text. Save it as ASCII (or UTF-8) text and "
                           "choose it again.")));
    return TolvaneText(std::move(bytes));
}

QStringList TolvanePreview(const TolvaneText& lines, bool shortened) {
    if (!shortened)
        return lines.mid(0, lines.size());
    // 21 lines are the six header lines and the first 15 node values; the dots make it 22 entries.
    // The source text is left as it is.
    QStringList shown = lines.mid(0, 21);
    shown << QStringLiteral("....");
    return shown;
}

// Turns the lines into a checked grid or throws, without touching the database. The header gives Y
// before X: ymin, xmin, ymax, xmax, then the cells along X and along Y. The spacing is extent over
// cells, so xmin 100, xmax 200 and 10 cells give an xstep of 10.
TolvaneGridFile ReadTolvaneGrid(const TolvaneText& lines) {
    if (lines.size() <= 6)
        throw plat::Error(QString::fromLatin1(kMsgTooFewRows));
    TolvaneGridFile g;
    g.ymin = number(lines, 0);
    g.xmin = number(lines, 1);
    g.ymax = number(lines, 2);
    g.xmax = number(lines, 3);
    g.nx = cellCount(lines, 4, "X");
    g.ny = cellCount(lines, 5, "Y");
    g.xstep = (g.xmax - g.xmin) / double(g.nx);
    g.ystep = (g.ymax - g.ymin) / double(g.ny);
    // Refuses a maximum at or below the minimum, and also NaN, for which the comparison is false.
    // The second test catches an extent too large for a double.
    if (!(g.xstep > 0) || !std::isfinite(g.xstep))
        throw plat::Error(QStringLiteral("The grid file's extent along X (%1 to %2, lines 2 and 4) gives no "
                                         "positive grid spacing.")
                              .arg(plat::format::quotedExcerpt(lines[1].trimmed()),
                                   plat::format::quotedExcerpt(lines[3].trimmed())));
    if (!(g.ystep > 0) || !std::isfinite(g.ystep))
        throw plat::Error(QStringLiteral("The grid file's extent along Y (%1 to %2, lines 1 and 3) gives no "
                                         "positive grid spacing.")
                              .arg(plat::format::quotedExcerpt(lines[0].trimmed()),
                                   plat::format::quotedExcerpt(lines[2].trimmed())));
    // Multiplied as doubles because each count can reach about 1e12, and a product near 1e24 would
    // overflow qint64. The test has to come before nodes() is used to size the value list below.
    if (double(g.columns()) * double(g.rows()) > double(scenario_editor::kMaxGridNodes))
        throw plat::Error(
            QStringLiteral("The grid file gives %1 grid points (%2 columns by %3 rows). A grid may "
                           "hold at most %4 points.")
                .arg(double(g.columns()) * double(g.rows()) >= 1e15 ? QStringLiteral("too many")
                                                                    : QString::number(g.nodes()))
                .arg(g.columns())
                .arg(g.rows())
                .arg(scenario_editor::kMaxGridNodes));
    const qint64 last = std::min<qint64>(lines.size(), 6 + g.nodes());
    g.values.reserve(std::size_t(last - 6));
    for (qint64 i = 6; i < last; ++i) {
        // Only a capital N, with or without blanks around it, stands for a node without a value;
        // other text must be a number or the whole file is refused.
        if (lines[i].trimmed() == QLatin1String("N"))
            g.values.emplace_back(std::nullopt);
        else
            g.values.emplace_back(number(lines, i));
    }
    return g;
}

QString closingMessage(const TolvaneImportCounts& counts) {
    return QStringLiteral("Grid Rows Read: %1\r\nData Rows Read: %2\r\nElevation Rows Imported: %3")
        .arg(counts.gridRowsRead)
        .arg(counts.dataRowsRead)
        .arg(counts.elevationRowsImported);
}

// Replaces the grid in one transaction: lock the grid row, delete the old results and nodes, store
// the new definition, insert the nodes, then store their average. The commit comes last, so an
// error or a cancellation at any step leaves the old grid in place.
TolvaneImportCounts ImportTolvaneGrid(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                                      const scenario_editor::RecordRef& grid, const TolvaneGridFile& file,
                                      int fileLines, plat::Feedback* feedback) {
    const bool debug = feedback && feedback->wantsDebug();
    namespace G = sc::GRID_POINTS;
    namespace D = sc::GRID_POINT_DETAILS;
    namespace R = sc::GRID_POINT_DYN_RESULTS;
    plat::db::RunTransaction command(
        db, QStringLiteral("The grid file could not be imported into grid %1").arg(grid.code));
    return command.guard([&] {
        plat::db::Transaction& t = command.transaction();
        // Binds by position, so the values must be listed in the order in which the placeholders
        // appear in the statement. The returned row count lets the caller check that an update
        // found its row.
        const auto run = [&](const QString& sql, const QVariantList& values) {
            if (debug)
                feedback->pushDebug(debugText(sql, values));
            plat::db::Statement s(&t, sql);
            for (int i = 0; i < values.size(); ++i)
                s.param(i).setValue(values[i]);
            s.execute();
            return s.rowsAffected();
        };
        {
            // The scenario is part of the condition, so a grid that was deleted or no longer
            // belongs to this scenario gives no row, and requireRows stops the import before
            // anything is deleted. The lock keeps others from changing the row until the
            // transaction ends.
            plat::db::Statement lock(
                &t, QStringLiteral("select %1 from %2 where %1 = :GP_ID and %3 = :SC_ID with lock")
                        .arg(n(G::GP_ID), n(G::kTable), n(G::GP_SC_ID)));
            lock.param(QStringLiteral("GP_ID")).setInteger(grid.id);
            lock.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
            lock.open();
            const bool found = !lock.eof();
            lock.close();
            command.requireRows(found ? 1 : 0, 1, n(G::kTable));
        }
        // The old nodes' dynamic results belong to nodes that are gone.
        run(QStringLiteral("delete from %1 where %2 = :GP_ID").arg(n(R::kTable), n(R::GPDR_GP_ID)),
            {grid.id});
        run(QStringLiteral("delete from %1 where %2 = :GP_ID").arg(n(D::kTable), n(D::GPD_GP_ID)), {grid.id});
        // Ten values meet ten placeholders, with the grid id last; the grid type is the literal 1
        // and takes none. The first arg call fills %1 to %9, the second %10 to %12.
        const qint64 updated = run(
            QStringLiteral("update %1 set %2 = :XMIN, %3 = :YMIN, %4 = :XMAX, %5 = :YMAX, %6 = :XSTEP, %7 = "
                           ":YSTEP, %8 = :COLS, %9 = :ROWS, %10 = :NODES, %11 = 1 where %12 = :GP_ID")
                .arg(n(G::kTable), n(G::GP_XMIN), n(G::GP_YMIN), n(G::GP_XMAX), n(G::GP_YMAX), n(G::GP_XSTEP),
                     n(G::GP_YSTEP), n(G::GP_GRID_COLUMNS), n(G::GP_GRID_ROWS))
                .arg(n(G::GP_GPD_NO_POINTS), n(G::GP_GRID_TYPE), n(G::GP_ID)),
            {stored(file.xmin), stored(file.ymin), stored(file.xmax), stored(file.ymax), stored(file.xstep),
             stored(file.ystep), file.columns(), file.rows(), file.nodes(), grid.id});
        command.requireRows(updated, 1, n(G::kTable));

        const QString insert =
            QStringLiteral("insert into %1 (%2, %3, %4, %5, %6, %7, %8) values (:SC_ID, :GP_ID, "
                           ":X, :Y, :Z, :COL, :ROW)")
                .arg(n(D::kTable), n(D::GPD_SC_ID), n(D::GPD_GP_ID), n(D::GPD_X), n(D::GPD_Y), n(D::GPD_Z),
                     n(D::GPD_COL), n(D::GPD_ROW));
        plat::db::BulkWriter QInsGP(t, insert);
        TolvaneImportCounts counts;
        counts.gridRowsRead = fileLines;
        // Starts at the six header lines, so after each node it equals that node's line number in
        // the file: 7 after the first.
        int dataRows = 6;
        double sum = 0;
        qint64 withValue = 0;
        const qint64 columns = file.columns();
        // Nodes run left to right and then upwards from the lower left corner. With 4 columns, k =
        // 6 gives c = 2 and r = 1; for xmin 100 and xstep 10 that is x = 120, stored as column 3,
        // row 2. Each coordinate is computed from its index, not by adding steps, so rounding
        // errors do not build up along a row.
        for (std::size_t k = 0; k < file.values.size(); ++k) {
            const qint64 c = qint64(k) % columns;
            const qint64 r = qint64(k) / columns;
            const double x = stored(double(c) * file.xstep + file.xmin);
            const double y = stored(double(r) * file.ystep + file.ymin);
            const std::optional<double>& value = file.values[k];
            QInsGP.setInt64(0, scenario.id);
            QInsGP.setInt64(1, grid.id);
            QInsGP.setDouble(2, x);
            QInsGP.setDouble(3, y);
            // A node without a value still gets its row, with a null elevation, and stays out of
            // both the sum and the divisor of the average.
            if (value) {
                // The sum uses the rounded value, so the average matches the elevations actually
                // written.
                const double z = stored(*value);
                QInsGP.setDouble(4, z);
                sum += z;
                ++withValue;
            } else {
                QInsGP.setNull(4);
            }
            QInsGP.setInt64(5, c + 1);
            QInsGP.setInt64(6, r + 1);
            if (debug)
                feedback->pushDebug(
                    debugText(insert, {scenario.id, grid.id, x, y,
                                       value ? QVariant(stored(*value)) : QVariant(), c + 1, r + 1}));
            QInsGP.addRow();
            ++counts.elevationRowsImported;
            ++dataRows;
            // Polled at every hundredth file line, first after the 94th node (6 + 94 = 100), to
            // keep the cost per node low. Abort leaves the guard before the commit.
            if (feedback && dataRows % 100 == 0) {
                if (feedback->isCanceled())
                    throw plat::Abort();
                feedback->setProgress(100.0 * double(k + 1) / double(file.values.size()));
                feedback->setProgressText(QStringLiteral("Current Row: %1").arg(dataRows));
            }
        }
        QInsGP.flush();
        counts.dataRowsRead = dataRows;
        // The values 2, N and 4 average to 3. A grid of nothing but N stores 0, which avoids
        // dividing by zero.
        counts.averageElevation = withValue > 0 ? stored(sum / double(withValue)) : 0.0;
        // A second update of the same row, because the average is known only after the loop.
        run(QStringLiteral("update %1 set %2 = :AVG where %3 = :GP_ID")
                .arg(n(G::kTable), n(G::GP_ELEVATION_AVG), n(G::GP_ID)),
            {counts.averageElevation, grid.id});
        command.commit();
        return counts;
    });
}

} // namespace kelb::tolvane_import
