// What the final and the dynamic calibration share in reading their snapshot and storing their
// search: column reads, the previous results deleted, header keys drawn a chunk at a time, the
// chunks evaluated while the one before is stored, the progress of the stored sets, the fit of a
// header row, and the end of a run (the stamp of its scenario and one commit).
#pragma once

#include "app/sql_lists.h"
#include "calibration/calibrate_core.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

class BulkWriterRow;

/// Ends a search's header row with its fit, RMSE and RRMSE (NULL for a set without one), and adds
/// the row.
void addWithFit(BulkWriterRow& header, const std::optional<FitMeasures>& fit);
/// The program log's text of a header row's fit: `update` with %1 the RMSE, %2 the RRMSE ("NULL"
/// for a set without a fit) and %3 the row's key `id`.
QString calibrationFitText(const QString& update, int id, const std::optional<FitMeasures>& fit);

/// The buffers of one chunk of parameter sets: the rows of every set one after another, and one
/// result per set.
template <typename Row, typename SetResult> struct CalibrationChunk {
    std::vector<Row> rows;
    std::vector<SetResult> sets;
};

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
    /// Whether the feedback reads debug lines (the statement texts of the rows).
    bool debugWanted() const;
    void debug(const QString& line);
    /// Starts storing a search of `sets` sets: deletes the scenario's rows of each (table, scenario
    /// column) of `previous`, in the order given, prepares `headerInsert` and `detailInsert` for
    /// the bulk writers and takes the header rows' keys from `headerGenerator`.
    void prepare(qint64 sets, int scenarioId,
                 std::initializer_list<std::pair<const char*, const char*>> previous,
                 const QString& headerInsert, const QString& detailInsert, const char* headerGenerator);
    /// Counts one more set as stored, says so ("Completed Iterations: N") after every `lineEvery`
    /// sets (0: never) and gives the progress; answers false once the user canceled.
    bool setStored(qint64 lineEvery);

    /// Runs the search in chunks of `chunkSets` sets of `rowsPerSet` rows each, in two `Chunk`
    /// buffers: `evaluate(begin, end, chunk)` fills one on a worker while `store(begin, end, chunk)`
    /// writes the other's sets on this thread and answers false to stop. Then writes what the bulk
    /// writers still hold. Answers whether every set was stored (false: Cancel).
    template <typename Chunk, typename Evaluate, typename Store>
    bool search(qint64 chunkSets, std::size_t rowsPerSet, Evaluate evaluate, Store store) {
        // Nothing is stored while the first chunk is computed: a search of one or two chunks (a
        // thousand sets of a parcel took one) computed all of it before its first row. In four
        // chunks or more the storing of one overlaps the computing of the next from early on; no
        // chunk falls below 64 sets, so a parcel's sweep is still shared by whole runs of its sets.
        chunkSets = std::min(chunkSets, std::max<qint64>(64, (mSets + 3) / 4));
        Chunk buffers[2];
        for (Chunk& b : buffers) {
            b.rows.resize(std::size_t(chunkSets) * rowsPerSet);
            b.sets.resize(std::size_t(chunkSets));
        }
        // One chunk at a time on a worker; the evaluation spreads it over the pool itself.
        const bool completed = runParameterSearch(
            mSets, chunkSets, [&](qint64 from, qint64 to, int slot) { evaluate(from, to, buffers[slot]); },
            [&](qint64 from, qint64 to, int slot) { return store(from, to, buffers[slot]); }, mFeedback, 1);
        if (completed)
            flush();
        return completed;
    }

    plat::db::Transaction& mTx;
    plat::Feedback* mFeedback;
    std::unique_ptr<plat::db::BulkWriter> mHeader, mDetail;
    std::unique_ptr<CalibrationHeaderKeys> mKeys;
    qint64 mStored = 0;
    qint64 mSets = 0;

private:
    /// Deletes the scenario's rows of each (table, scenario column), in the order given.
    void deletePrevious(int scenarioId, std::initializer_list<std::pair<const char*, const char*>> tables);
    /// Writes what the bulk writers still hold.
    void flush();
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
