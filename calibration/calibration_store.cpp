// The pieces the calibrations' snapshots and stores share.
#include "calibration/calibration_store.h"

#include "app/db_names.h"
#include "calibration/calibration_rows.h"
#include "calibration/calibration_search.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"

#include <QStringList>

namespace kelb {

namespace {

// Turns the schema's char constants into QString for building statements. fromLatin1 maps each
// byte to one character, so the names must stay plain Latin-1.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

QString completedIterationsText(qint64 sets) {
    return QStringLiteral("Completed Iterations: ") + QString::number(sets);
}

} // namespace

// NULL and a stored 0 look the same to the caller. Where that difference matters, optionalDouble
// keeps them apart.
double doubleOrZero(const plat::db::Statement& s, int index) {
    return s.isNull(index) ? 0.0 : s.asDouble(index);
}

// The 64-bit read is narrowed to int, so this is only for columns whose values fit 32 bits.
int intOrZero(const plat::db::Statement& s, int index) {
    return s.isNull(index) ? 0 : int(s.asInt64(index));
}

std::optional<double> optionalDouble(const plat::db::Statement& s, int index) {
    if (s.isNull(index))
        return std::nullopt;
    return s.asDouble(index);
}

// The generator name goes into the text because SQL cannot bind an identifier. The cast gives the
// parameter a type and limits a chunk's count to 32 bits. rdb$database has one row, so each
// execution moves the generator exactly once.
CalibrationHeaderKeys::CalibrationHeaderKeys(plat::db::Transaction& transaction, const char* generator)
    : mIds(std::make_unique<plat::db::Statement>(
          &transaction,
          QStringLiteral("select gen_id(%1, cast(:N as integer)) from rdb$database").arg(n(generator)))) {}

// Defined here, where Statement is a complete type; the header only forward declares it, and
// unique_ptr needs the full type to delete it.
CalibrationHeaderKeys::~CalibrationHeaderKeys() = default;

// gen_id advances the generator by count and answers its new value, which is the last key of the
// block. With the generator at 1000 and a count of 64 it answers 1064, and the block is 1001 to
// 1064. Generators stand outside transaction control, so keys drawn by a run that is rolled back
// leave a gap.
qint64 CalibrationHeaderKeys::draw(qint64 count, qint64 sets, qint64 perSet) {
    mIds->param(QStringLiteral("N")).setInt64(count);
    mIds->execute();
    const qint64 lastId = mIds->asInt64(0);
    mIds->close();
    const qint64 firstId = lastId - count + 1;
    if (firstId < 1 || lastId > kMaxParameterSets)
        throw plat::Error(tooManyText(sets, perSet));
    return firstId;
}

bool calibrationKeysFit(plat::db::Transaction& transaction, const char* headerGenerator,
                        const char* detailGenerator, qint64 sets, qint64 perSet) {
    // Adding 0 reads both generators without using up a key. This is only a look ahead: another
    // session may draw keys afterwards, so draw checks its own block again.
    plat::db::Statement ids(&transaction,
                            QStringLiteral("select gen_id(%1, 0), gen_id(%2, 0) from rdb$database")
                                .arg(n(headerGenerator), n(detailGenerator)));
    ids.execute();
    const qint64 rows = countProduct(sets, perSet);
    // Subtracting from the limit avoids adding to the generator values. When countProduct
    // saturates, rows is kMaxParameterSets + 1 and the right side becomes -1, so a generator at 0
    // or above is refused.
    return !(ids.asInt64(0) > kMaxParameterSets - sets || ids.asInt64(1) > kMaxParameterSets - rows);
}

CalibrationStore::CalibrationStore(plat::db::RunTransaction& run, plat::Feedback* feedback)
    : mTx(run.transaction()), mFeedback(feedback) {}

CalibrationStore::~CalibrationStore() = default;

void CalibrationStore::info(const QString& line) {
    if (mFeedback)
        mFeedback->pushInfo(line);
}

bool CalibrationStore::debugWanted() const {
    return mFeedback && mFeedback->wantsDebug();
}

void CalibrationStore::debug(const QString& line) {
    if (mFeedback)
        mFeedback->pushDebug(line);
}

void CalibrationStore::deletePrevious(int scenarioId,
                                      std::initializer_list<std::pair<const char*, const char*>> tables) {
    // Nothing here works out which table depends on which; the caller's list must already name
    // dependent rows before the rows they refer to.
    for (const auto& [table, column] : tables) {
        plat::db::Statement s(&mTx,
                              QStringLiteral("delete from %1 where %2 = :SC_ID").arg(n(table), n(column)));
        s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
        s.execute();
    }
}

void CalibrationStore::prepare(qint64 sets, int scenarioId,
                               std::initializer_list<std::pair<const char*, const char*>> previous,
                               const QString& headerInsert, const QString& detailInsert,
                               const char* headerGenerator) {
    // Must be set before search and setStored run: search sizes its chunks from it, and setStored
    // divides by it for the progress.
    mSets = sets;
    deletePrevious(scenarioId, previous);
    mHeader = std::make_unique<plat::db::BulkWriter>(mTx, headerInsert);
    mDetail = std::make_unique<plat::db::BulkWriter>(mTx, detailInsert);
    mKeys = std::make_unique<CalibrationHeaderKeys>(mTx, headerGenerator);
}

bool CalibrationStore::setStored(qint64 lineEvery) {
    // Counted before the cancel check, so the set during which a cancel is noticed is included in
    // stored().
    ++mStored;
    // The test for lineEvery > 0 comes first to keep 0 out of the remainder. With 100, lines
    // appear after sets 100, 200 and so on.
    if (lineEvery > 0 && mStored % lineEvery == 0)
        info(completedIterationsText(mStored));
    if (mFeedback) {
        mFeedback->setProgress(100.0 * double(mStored) / double(mSets));
        if (mFeedback->isCanceled())
            return false;
    }
    return true;
}

// Needs the writers made by prepare. Header rows go out first, so the remaining detail rows follow
// the headers they belong to.
void CalibrationStore::flush() {
    mHeader->flush();
    mDetail->flush();
}

// Both columns are filled in either case to keep the row's column count constant. They must be the
// last two of the header insert, since the row is closed here.
void addWithFit(BulkWriterRow& header, const std::optional<FitMeasures>& fit) {
    if (fit)
        header.general(fit->RMSE).general(fit->RRMSE);
    else
        header.null().null();
    header.add();
}

QString calibrationFitText(const QString& update, int id, const std::optional<FitMeasures>& fit) {
    // The first call fills %1 and %2 together; the second then fills the lowest marker left, %3,
    // with the key.
    return update
        .arg(fit ? calibrationGeneralText(fit->RMSE) : QStringLiteral("NULL"),
             fit ? calibrationGeneralText(fit->RRMSE) : QStringLiteral("NULL"))
        .arg(id);
}

QString calibrationStampSql() {
    namespace S = schema::SCENARIOS;
    return QStringLiteral("update %1 set %2 = 'now' where %3 = :SC_ID")
        .arg(n(S::kTable), n(S::SC_DATE_CALC_CAL_LAST), n(S::SC_ID));
}

FinalCalibrationResult completeCalibrationRun(plat::db::RunTransaction& run, int scenarioId,
                                              const QElapsedTimer& timer, CalibrationStore& store,
                                              plat::Feedback* completedLine) {
    FinalCalibrationResult result;
    // On a cancel the function leaves before the stamp and the commit, so the scenario keeps its
    // old calibration date, and seconds is not set.
    if (!store.run()) {
        result.end = CalibrationEnd::Canceled;
        result.runs = store.stored();
        return result;
    }
    if (completedLine)
        completedLine->pushInfo(completedIterationsText(store.stored()));
    // The stamp runs in the same transaction as the stored rows, so the date and the results
    // become visible together with the one commit.
    plat::db::Statement stamp(&run.transaction(), calibrationStampSql());
    stamp.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    stamp.execute();
    run.requireRows(stamp, 1, n(schema::SCENARIOS::kTable));
    run.commit();
    result.end = CalibrationEnd::Completed;
    result.runs = store.stored();
    // Read after the commit, so the time includes it. Nanoseconds become seconds: 2,500,000,000
    // gives 2.5.
    result.seconds = timer.nsecsElapsed() * 1e-9;
    return result;
}

} // namespace kelb
