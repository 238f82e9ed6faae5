// The engine's own cost of storing rows: a loop inside the engine inserts them, so no statement is
// parsed, no value crosses the client interface and nothing is computed outside. The loop adds
// only its own per-row work (its variables, the values' expressions), so a run that stores the
// same rows about as fast is held back by the engine, not by the way it writes.
#pragma once

#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <initializer_list>

namespace kelb::bench {

/// Rows of one table: an INSERT statement whose values may use the loop's row number :i (0, 1, ...)
/// and a double :d that differs per row, run `rows` times.
struct EngineLoop {
    QString insert;
    qint64 rows = 0;
};

/// Seconds to store every loop's rows by EXECUTE BLOCKs in one transaction with one commit, as a
/// run stores its rows. A block stores at most 10,000 rows, so no statement's undo log grows
/// beyond what a run's statements keep.
inline double engineLoopSeconds(plat::db::Database& db, std::initializer_list<EngineLoop> loops) {
    constexpr qint64 kRowsPerBlock = 10000;
    QElapsedTimer timer;
    timer.start();
    plat::db::RunTransaction run(db, QStringLiteral("engine loop"));
    for (const EngineLoop& loop : loops) {
        plat::db::Statement s(
            &run.transaction(),
            QStringLiteral(
                "execute block (first integer = :first, last integer = :last) as declare i integer; "
                "declare d double precision; begin i = first; while (i < last) do begin "
                "d = i * 0.001234567891; %1; i = i + 1; end end")
                .arg(loop.insert));
        for (qint64 first = 0; first < loop.rows; first += kRowsPerBlock) {
            s.param(QStringLiteral("first")).setInt64(first);
            s.param(QStringLiteral("last")).setInt64(std::min(loop.rows, first + kRowsPerBlock));
            s.execute();
        }
    }
    run.commit();
    return timer.nsecsElapsed() * 1e-9;
}

} // namespace kelb::bench
