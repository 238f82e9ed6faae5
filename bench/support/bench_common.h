// What the benchmarks over a project database share: the embedded engine's connection settings,
// statements run on their own, the stored rows of two ways compared, the engine's cost of rows
// that hold only a key, and a variant run again in a process of its own so that its time and
// memory figures are its own.
#pragma once

#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace kelb::bench {

/// The embedded engine's own account (no server is involved), dialect 1 and the project
/// databases' character set.
inline const QStringList kEmbeddedParams{QStringLiteral("user_name=SYSDBA"),
                                         QStringLiteral("password=masterkey"),
                                         QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")};

/// Runs `sql` in a transaction of its own and commits.
inline void exec(plat::db::Database& db, const QString& sql) {
    plat::db::Transaction t(&db);
    t.executeImmediate(sql);
    t.commit();
}

/// Runs an insert `sql` whose RETURNING gives a key, in `t`, and answers the key.
inline int insertReturning(plat::db::Transaction& t, const QString& sql) {
    plat::db::Statement s(&t, sql);
    s.execute();
    return int(s.asInt64(0));
}

/// The same in a transaction of its own, committed.
inline int insertReturning(plat::db::Database& db, const QString& sql) {
    plat::db::Transaction t(&db);
    const int id = insertReturning(t, sql);
    t.commit();
    return id;
}

/// Every row of the select `sql`, its columns as doubles (NaN for NULL).
inline std::vector<std::vector<double>> storedRows(plat::db::Database& db, const QString& sql) {
    plat::db::Transaction t(&db);
    plat::db::Statement s(&t, sql);
    std::vector<std::vector<double>> out;
    for (s.open(); !s.eof(); s.next()) {
        std::vector<double> row;
        for (int i = 0; i < s.fieldCount(); ++i)
            row.push_back(s.isNull(i) ? std::nan("") : s.asDouble(i));
        out.push_back(row);
    }
    s.close();
    t.commit();
    return out;
}

/// Whether two ways stored the same rows: each value equal to 12 significant digits, or NULL in both.
inline bool sameRows(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t c = 0; c < a[i].size(); ++c)
            if (!(a[i][c] == b[i][c] || std::fabs(a[i][c] - b[i][c]) <= 1e-12 * std::fabs(b[i][c]) ||
                  (std::isnan(a[i][c]) && std::isnan(b[i][c]))))
                return false;
    return true;
}

/// The engine's own share of a run's detail rows: seconds to store `rows` rows of the insert
/// `sql`, which takes only their parameter-set key (one for every `perSet` rows), through the bulk
/// writer in one transaction (the key trigger and the table's indexes still run).
inline double keyOnlyRows(plat::db::Database& db, const QString& sql, qint64 rows, int perSet) {
    QElapsedTimer timer;
    timer.start();
    plat::db::RunTransaction run(db, QStringLiteral("bench"));
    plat::db::BulkWriter w(run.transaction(), sql);
    for (qint64 i = 0; i < rows; ++i) {
        w.setInt64(0, 1 + i / perSet);
        w.addRow();
    }
    w.flush();
    run.commit();
    return timer.nsecsElapsed() * 1e-9;
}

/// Times \p ours and \p loop in turn, \p rounds times each (each call does its work once and
/// answers its seconds), and answers the best of each: the machine's other work (another program's
/// flush to disk) then weighs on both alike, and no single slow round decides a figure or their ratio.
template <class Ours, class Loop>
std::pair<double, double> bestOfInterleaved(int rounds, Ours&& ours, Loop&& loop) {
    double bestOurs = 1e300, bestLoop = 1e300;
    for (int round = 0; round < rounds; ++round) {
        bestOurs = std::min(bestOurs, ours(round));
        bestLoop = std::min(bestLoop, loop(round));
    }
    return {bestOurs, bestLoop};
}

/// A fresh copy of the database file \p from at \p to (an older one there removed), writable by
/// its owner; false when it could not be made.
inline bool freshCopy(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

/// Runs this program again with `arguments` (its error output shown as it comes), waits for it
/// (10 minutes at most) and answers the space-separated figures it printed.
inline QList<QByteArray> childFigures(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(600000);
    return child.readAllStandardOutput().trimmed().split(' ');
}

} // namespace kelb::bench
