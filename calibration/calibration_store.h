// What the final and the dynamic calibration share in reading their snapshot and storing their
// search: column reads, the previous results deleted, header keys drawn a chunk at a time, the
// progress of the stored sets, and the end of a run (the stamp of its scenario and one commit).
#pragma once

#include "calibration/calibrate_core.h"

#include <QElapsedTimer>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace plat {
class Feedback;
}
namespace plat::db {
class BulkWriter;
class RunTransaction;
class Statement;
class Transaction;
} // namespace plat::db

namespace kelb {

/// Column `index` of the current row, 0 for NULL.
double doubleOrZero(const plat::db::Statement& s, int index);
int intOrZero(const plat::db::Statement& s, int index);
/// Column `index` of the current row, nothing for NULL.
std::optional<double> optionalDouble(const plat::db::Statement& s, int index);
/// "A, B, C": the columns of a select list.
QString columnList(std::initializer_list<const char*> columns);

/// The generator-drawn keys of a search's header rows: a chunk's keys at once.
class CalibrationHeaderKeys {
public:
    CalibrationHeaderKeys(plat::db::Transaction& transaction, const char* generator);
    ~CalibrationHeaderKeys();
    /// The first of `count` new keys. \throws plat::Error (the refusal of `sets` sets of `perSet`
    /// rows each) when a key would leave its 32-bit column.
    qint64 draw(qint64 count, qint64 sets, qint64 perSet);

private:
    std::unique_ptr<plat::db::Statement> mIds;
};

/// Whether the header and detail generators leave room for `sets` header rows of `perSet` detail
/// rows each in their 32-bit key columns.
bool calibrationKeysFit(plat::db::Transaction& transaction, const char* headerGenerator,
                        const char* detailGenerator, qint64 sets, qint64 perSet);

/// The store of one search: the scenario's previous results deleted, the header and detail rows
/// written while the next chunk of sets is evaluated.
class CalibrationStore {
public:
    virtual ~CalibrationStore();
    /// Answers whether every set was stored (false: Cancel).
    virtual bool run() = 0;
    qint64 stored() const { return mStored; }

protected:
    CalibrationStore(plat::db::RunTransaction& run, plat::Feedback* feedback);
    void info(const QString& line);
    /// Deletes the scenario's rows of each (table, scenario column), in the order given.
    void deletePrevious(int scenarioId, std::initializer_list<std::pair<const char*, const char*>> tables);
    /// The progress after `done` of the run's sets; answers false once the user canceled.
    bool reportProgress(qint64 done);
    /// Writes what the bulk writers still hold.
    void flush();

    plat::db::Transaction& mTx;
    plat::Feedback* mFeedback;
    std::unique_ptr<plat::db::BulkWriter> mHeader, mDetail;
    std::unique_ptr<CalibrationHeaderKeys> mKeys;
    qint64 mStored = 0;
    qint64 mSets = 0;
};

/// The end of a checked run: stores the search (Canceled with the sets stored so far), then says
/// the sets completed to `completedLine` when given, stamps SC_DATE_CALC_CAL_LAST of the scenario,
/// commits, and answers Completed with the time since `timer` started.
FinalCalibrationResult completeCalibrationRun(plat::db::RunTransaction& run, int scenarioId,
                                              const QElapsedTimer& timer, CalibrationStore& store,
                                              plat::Feedback* completedLine);

/// The stamp of SC_DATE_CALC_CAL_LAST with the server's 'now' (parameter SC_ID).
QString calibrationStampSql();

} // namespace kelb
