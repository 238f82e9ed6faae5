// Scenarios and projects written to and read from Krel exchange files: the export of one scenario or of a
// project with all its scenarios, and the import that checks a whole file before it writes anything.
#include "scenarios/exchange/krel_exchange_core.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVariantList>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "app/ErrorH.h"
#include "app/kelb_utils.h"
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/text_codec.h"
#include "platform/db/transaction.h"
#include "platform/feedback/feedback.h"
#include "scenarios/scenarios_core.h"

namespace kelb::krel {

namespace {

// Writes one scenario, or a project with its scenarios, as a text file of nested blocks, and reads
// such a file back into the database. An export walks the block tree down from the root row inside
// one read snapshot and puts map drawings into side files. An import reads the file twice:
// FileCheck goes through it before any write, then DatabaseWriter inserts the records under newly
// drawn keys in one transaction. Parents must come before their children, which take the key of
// the parent block's latest record. Expected import failures come back as text in ImportOutcome,
// while export failures are thrown.
QString latin(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString columnName(Block block, int column) {
    return latin(blockSpec(block).table->columns[column].name);
}

QString tableName(Block block) {
    return latin(blockSpec(block).table->name);
}

// The rows of a child block follow their parent; ties keep the order the rows were written in,
// which an import keeps in its keys, so a re-export gives the same file.
QString orderBy(Block block, FileKind kind) {
    namespace SP = schema::SCAT_POINTS;
    namespace GP = schema::GRID_POINTS;
    // The kind matters for Scat_Points and Grid_Points alone: a scenario file sorts them by code
    // as well, a project file does not.
    const bool project = kind == FileKind::Project;
    switch (block) {
    case Block::Projects:
        return QStringLiteral("PR_ID");
    case Block::Scenarios:
        return QStringLiteral("SC_CODE, SC_ID");
    case Block::Scenario_Maps:
        return QStringLiteral("SM_ID");
    case Block::Rect_Panels:
        return QStringLiteral("RP_CODE, RP_ID");
    case Block::Poly_Panels:
        return QStringLiteral("PP_CODE, PP_ID");
    case Block::Poly_Panel_Points:
        return QStringLiteral("PPP_ORDER, PPP_ID");
    case Block::Scat_Points:
        return project ? QStringLiteral("%1, %2").arg(QLatin1String(SP::SP_ORDER), QLatin1String(SP::SP_ID))
                       : QStringLiteral("SP_ORDER, SP_CODE, SP_ID");
    case Block::Scat_Points_Dynamic:
        return QStringLiteral("SPD_DATE, SPD_ID");
    case Block::Grid_Points:
        return project ? QLatin1String(GP::GP_ID) : QStringLiteral("GP_CODE, GP_ID");
    case Block::Grid_Point_Details:
        return QStringLiteral("GPD_ROW, GPD_COL, GPD_ID");
    case Block::None:
        break;
    }
    return {};
}

// Files written beside the exchange file under temporary names, put in place together.
class StagedFiles {
public:
    // Removes the temporaries that commit has not renamed, so an export that throws drops the ones
    // it had listed. Renamed files are already off the list, and their targets stay.
    ~StagedFiles() {
        for (const auto& f : mFiles)
            QFile::remove(f.first);
    }
    /// Writes \p bytes under a temporary name beside \p target.
    void add(const QString& target, const QByteArray& bytes) {
        // The temporary sits in the target's folder, so the rename in commit stays within one file
        // system: "a_1.map.part" becomes "a_1.map".
        const QString temporary = target + QStringLiteral(".part");
        SaveBytesToFile(bytes, temporary);
        mFiles.emplace_back(temporary, target);
    }
    /// Renames every file over its target (replacing an older one in one step).
    void commit() {
        // An entry leaves the list as soon as its rename is done. After a failure half way the
        // destructor therefore removes only the rest, and files already renamed stay in place.
        for (auto it = mFiles.begin(); it != mFiles.end();) {
            if (std::rename(QFile::encodeName(it->first).constData(),
                            QFile::encodeName(it->second).constData()) != 0)
                throw plat::IoError(QStringLiteral("%1: could not be written").arg(it->second));
            it = mFiles.erase(it);
        }
    }

private:
    std::vector<std::pair<QString, QString>> mFiles; // temporary, target
};

// One object serves one export: the line count, the side file number, the buffer and the staged
// files are not reset between runs.
class ExchangeWriter {
public:
    ExchangeWriter(plat::db::Database& database, FileKind kind, const QString& fileName,
                   plat::Feedback* feedback)
        : mSnapshot(database), mKind(kind), mOut(fileName), mFeedback(feedback) {
        const QFileInfo info(fileName);
        mFolder = info.absolutePath();
        // Only the last extension is cut, so "a.b.kelb" gives the base "a.b" and side files such
        // as "a.b_1.map".
        mBase = info.completeBaseName();
    }

    ExportOutcome run(int rootKey) {
        const Block root = rootBlock(mKind);
        prepare(root);
        // Tested before the output is opened, so an unknown key fails without touching the target
        // file.
        if (count(root, rootKey) == 0)
            throw plat::Error(
                QStringLiteral("%1 %2 does not exist")
                    .arg(mKind == FileKind::Project ? QStringLiteral("Project") : QStringLiteral("Scenario"))
                    .arg(rootKey));
        // QSaveFile writes to a temporary file and replaces the target in its commit, so an
        // exception before that leaves an older file as it was. A failed open has its own
        // exception type, which ExportKrelFile turns into a message instead of passing it on.
        if (!mOut.open(QIODevice::WriteOnly))
            throw OutputFileError(mOut.errorString());
        writeBlock(root, rootKey, 1);
        // Lines below the buffer limit are still in memory here and would be missing from the file
        // without this call.
        flush();
        // The side files go into place before the main file, so a new main file finds the maps it
        // names. When a rename fails, the main file is not replaced.
        mStaged.commit();
        if (!mOut.commit())
            throw plat::IoError(QStringLiteral("%1: %2").arg(mOut.fileName(), mOut.errorString()));
        return {mLines, mSideFiles};
    }

private:
    struct BlockQuery {
        std::vector<int> columns; // table columns in select order
        // Position of the key column in the select list. writeBlock reads each row's key through
        // it to find the children, so columnLeftOut must not drop the key column.
        int keyPosition = -1;
        std::unique_ptr<plat::db::Statement> rows;
        std::unique_ptr<plat::db::Statement> count;
    };

    // Builds both statements of a block once, then those of its children by recursion, so
    // writeBlock only has to bind another key for each parent row. Where several blocks name the
    // same child, it is prepared under the one that parentBlock gives for this kind of file.
    void prepare(Block block) {
        BlockQuery& q = mQueries[std::size_t(block)];
        const BlockSpec& spec = blockSpec(block);
        QStringList names;
        for (std::size_t c = 0; c < spec.table->columnCount; ++c) {
            if (columnLeftOut(block, int(c), mKind))
                continue;
            if (int(c) == spec.keyColumn)
                q.keyPosition = int(q.columns.size());
            q.columns.push_back(int(c));
            names << columnName(block, int(c));
        }
        // The root row is picked by its own key and a child row by its parent's; both go through
        // :PARENT, so count and writeBlock bind them alike.
        const QString filter = block == rootBlock(mKind) ? columnName(block, spec.keyColumn)
                                                         : columnName(block, spec.parentColumn);
        q.rows = std::make_unique<plat::db::Statement>(
            &mSnapshot.transaction(),
            QStringLiteral("select %1 from %2 where %3 = :PARENT order by %4")
                .arg(names.join(QStringLiteral(", ")), tableName(block), filter, orderBy(block, mKind)));
        q.count = std::make_unique<plat::db::Statement>(
            &mSnapshot.transaction(),
            QStringLiteral("select count(*) from %1 where %2 = :PARENT").arg(tableName(block), filter));
        for (Block child : childBlocks(block))
            if (parentBlock(child, mKind) == block)
                prepare(child);
    }

    int count(Block block, int parentKey) {
        plat::db::Statement& s = *mQueries[std::size_t(block)].count;
        s.param(0).setInt64(parentKey);
        s.open();
        const int n = s.eof() ? 0 : int(s.asInt64(0));
        // Closed at once, because the same statement is opened again for the next parent.
        s.close();
        return n;
    }

    // The header line needs the number of records, so the caller counts before any row is read. A
    // block B with two rows gives "Table;B;2", "B;1;Start", its fields and "B;1;End", then the
    // child blocks of row 1, and only then "B;2;Start". A child block without rows still writes
    // its header with 0.
    void writeBlock(Block block, int parentKey, int records) {
        const BlockSpec& spec = blockSpec(block);
        const QByteArray name = QByteArray(spec.name.data(), qsizetype(spec.name.size()));
        WriteExchangeLine("Table;" + name + ';' + QByteArray::number(records));
        BlockQuery& q = mQueries[std::size_t(block)];
        plat::db::Statement& rows = *q.rows;
        rows.param(0).setInt64(parentKey);
        int n = 0;
        std::vector<Block> children;
        for (Block child : childBlocks(block))
            if (parentBlock(child, mKind) == block)
                children.push_back(child);
        for (rows.open(); !rows.eof(); rows.next()) {
            ++n;
            const QByteArray number = QByteArray::number(n);
            WriteExchangeLine(name + ';' + number + ";Start");
            for (std::size_t k = 0; k < q.columns.size(); ++k)
                fieldLine(block, q.columns[k], rows, int(k));
            WriteExchangeLine(name + ';' + number + ";End");
            const int key = int(rows.asInt64(q.keyPosition));
            // Each block has statements of its own, so the recursion leaves this block's open
            // cursor where it stands.
            for (Block child : children)
                writeBlock(child, key, count(child, key));
        }
        rows.close();
        // Reads run in one snapshot, so the count cannot differ unless the database is broken.
        if (n != records)
            throw plat::Error(QStringLiteral("%1 rows of %2 were counted but %3 read")
                                  .arg(records)
                                  .arg(tableName(block))
                                  .arg(n));
    }

    // Writes type, column name and value, parted by ";". A null becomes the word Null whatever the
    // type. A blob becomes the name of a side file that is staged with its bytes, so the binary
    // data stays out of the text.
    void fieldLine(Block block, int column, plat::db::Statement& rows, int position) {
        const schema::Column& col = blockSpec(block).table->columns[column];
        const ValueType type = valueTypeOf(col.type);
        const std::string_view typeText = typeName(type);
        QByteArray text = QByteArray(typeText.data(), qsizetype(typeText.size())) + ';' +
                          QByteArray(col.name.data(), qsizetype(col.name.size())) + ';';
        if (rows.isNull(position)) {
            text += "Null";
        } else {
            switch (type) {
            case ValueType::Integer:
            case ValueType::SmallInt:
                text += QByteArray::number(rows.asInt64(position));
                break;
            case ValueType::Float:
                text += floatText(rows.asDouble(position)).toLatin1();
                break;
            case ValueType::DateTime:
                text += dateTimeText(rows.field(position).asDateTime()).toLatin1();
                break;
            case ValueType::WideString:
                text += plat::db::toWin1252(fieldText(rows.asString(position)));
                break;
            case ValueType::Blob: {
                // Side files are numbered across the whole export, not per scenario: with the base
                // "site" the first two blobs go to "site_1.map" and "site_2.map". A null blob
                // takes no number, since it never gets here.
                const QString file =
                    mBase + QLatin1Char('_') + QString::number(++mSideFiles) + QStringLiteral(".map");
                mStaged.add(mFolder + QLatin1Char('/') + file, rows.field(position).asBytes());
                text += plat::db::toWin1252(fieldText(file));
                break;
            }
            }
        }
        WriteExchangeLine(text);
    }

    // Writes one line with its CR LF and counts it.
    void WriteExchangeLine(const QByteArray& text) {
        mBuffer += text;
        mBuffer += "\r\n";
        ++mLines;
        if (mLines % 100 == 0 && mFeedback)
            mFeedback->setProgressText(QString::number(mLines));
        // 1 << 20 is 1048576 bytes; collecting that much gives the file a few large writes instead
        // of one for each line.
        if (mBuffer.size() >= (1 << 20))
            flush();
    }

    void flush() {
        // A failed write answers -1, which differs from the buffer size just as a short write
        // does, so both raise the error.
        if (mOut.write(mBuffer) != mBuffer.size())
            throw plat::IoError(QStringLiteral("%1: %2").arg(mOut.fileName(), mOut.errorString()));
        mBuffer.clear();
    }

    // One consistent read of everything the file holds.
    plat::db::ReadSnapshot mSnapshot;
    FileKind mKind;
    QSaveFile mOut;
    plat::Feedback* mFeedback;
    QString mFolder;
    QString mBase;
    // Declared after mSnapshot on purpose of lifetime: members are destroyed in reverse order, so
    // the statements go before the transaction they point to.
    std::array<BlockQuery, kBlockCount> mQueries;
    StagedFiles mStaged;
    QByteArray mBuffer;
    int mLines = 0;
    int mSideFiles = 0;
};

// ---------------------------------------------------------------------------------------------
// Import

// The first reading: what the import must know before it writes.
class FileCheck : public ReadHandler {
public:
    // One entry for each Scenarios record, in file order; importFile compares them with the
    // project's units before it inserts anything.
    std::vector<int> scenarioUnits;

    void header(Block, int, int) override {}
    void record(const Record& record) override {
        if (record.block != Block::Scenarios)
            return;
        static const int kUnits = [] {
            const schema::Table& t = *blockSpec(Block::Scenarios).table;
            for (std::size_t c = 0; c < t.columnCount; ++c)
                if (t.columns[c].name == schema::SCENARIOS::SC_UNITS)
                    return int(c);
            return -1;
        }();
        // Missing, null or non-integer units count as 0, the same rule that DatabaseWriter uses
        // and that importFile applies to a project without units. Such a scenario fits a project
        // with units 0 or null and is refused by one with units 1.
        const Value* v = record.find(kUnits);
        scenarioUnits.push_back(v && v->kind == Value::Kind::Integer ? int(v->integer) : 0);
    }
};

// One prepared insert of a block for one set of columns.
class Inserter {
public:
    // Values are bound by position, so each row given to insert must follow the order of these
    // columns.
    Inserter(plat::db::Transaction& transaction, Block block, const std::vector<int>& columns) {
        QStringList names, params;
        for (int c : columns) {
            names << columnName(block, c);
            params << QLatin1Char(':') + columnName(block, c);
        }
        const QString sql =
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(tableName(block), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        // Maps carry blobs, which go one row at a time; every other table in blocks of rows.
        if (block == Block::Scenario_Maps)
            mSingle = std::make_unique<plat::db::Statement>(&transaction, sql);
        else
            mBatch = std::make_unique<plat::db::BulkWriter>(transaction, sql);
    }

    void insert(const QVariantList& values) {
        if (mBatch) {
            mBatch->addRow(values);
            return;
        }
        for (int i = 0; i < values.size(); ++i)
            mSingle->setValue(i, values[i]);
        mSingle->execute();
    }

    // The single statement has executed each row already, so only the bulk writer can still hold
    // some.
    void flush() {
        if (mBatch)
            mBatch->flush();
    }

private:
    std::unique_ptr<plat::db::BulkWriter> mBatch;
    std::unique_ptr<plat::db::Statement> mSingle;
};

// Thrown to leave the reader in the middle of the second reading. The first reading's values have
// passed the same test, so it is reached only when the file read second differs from the one that
// was checked.
struct UnitsMismatch {};

// The second reading: every record written with new keys in the import's transaction.
class DatabaseWriter : public ReadHandler {
public:
    DatabaseWriter(plat::db::Transaction& transaction, FileKind kind, int projectId,
                   std::optional<int> projectUnits)
        : mTransaction(transaction), mKind(kind), mProjectId(projectId), mProjectUnits(projectUnits) {
        // A next key of 0 stands for a block without drawn keys, which record refuses. A key of -1
        // stands for a block without a record so far.
        mNext.fill(0);
        mLast.fill(0);
        mKey.fill(-1);
        const schema::Table& maps = *blockSpec(Block::Scenario_Maps).table;
        for (std::size_t c = 0; c < maps.columnCount; ++c)
            if (maps.columns[c].name == schema::SCENARIO_MAPS::SM_DATA)
                mMapData = int(c);
        const schema::Table& scenarios = *blockSpec(Block::Scenarios).table;
        for (std::size_t c = 0; c < scenarios.columnCount; ++c)
            if (scenarios.columns[c].name == schema::SCENARIOS::SC_UNITS)
                mUnits = int(c);
    }

    std::vector<int> scenarioIds;
    int projectId = -1;

    void header(Block block, int count, int) override {
        if (count == 0)
            return;
        // One draw of the generator per block: the keys of all its records at once.
        const std::string_view generator = blockSpec(block).table->generator;
        plat::db::Statement draw(
            &mTransaction,
            QStringLiteral("select gen_id(%1, cast(:N as integer)) from rdb$database").arg(latin(generator)));
        draw.param(0).setInt64(count);
        draw.open();
        const qint64 last = draw.asInt64(0);
        draw.close();
        // The generator answers the last key of the range. Five records and an answer of 20 give
        // the keys 16 to 20, as 20 - 5 + 1 = 16. Another header for the same block replaces the
        // range.
        mNext[std::size_t(block)] = last - count + 1;
        mLast[std::size_t(block)] = last;
    }

    void record(const Record& record) override {
        const Block block = record.block;
        const BlockSpec& spec = blockSpec(block);
        qint64& next = mNext[std::size_t(block)];
        // Stops a record beyond the announced count, which would otherwise take a key that was
        // never drawn and could belong to someone else's row.
        if (next == 0 || next > mLast[std::size_t(block)])
            throw plat::Error(
                QStringLiteral("No key drawn for record %1 of %2").arg(record.number).arg(latin(spec.name)));
        const qint64 key = next++;
        // Records of child blocks that follow take this as their parent or scenario key, until the
        // next record of this block replaces it.
        mKey[std::size_t(block)] = key;

        if (block == Block::Scenario_Maps) {
            // A map row without a drawing is not worth a row.
            const Value* data = record.find(mMapData);
            // The key is already spent at this point, so a skipped map leaves a gap in the keys.
            if (!data || data->kind == Value::Kind::Null)
                return;
        }
        if (block == Block::Scenarios) {
            const Value* units = record.find(mUnits);
            const int value = units && units->kind == Value::Kind::Integer ? int(units->integer) : 0;
            // A project file brings its own project, so mProjectUnits is empty there and the test
            // is off.
            if (mProjectUnits && value != *mProjectUnits)
                throw UnitsMismatch{};
            scenarioIds.push_back(int(key));
        }
        if (block == Block::Projects)
            projectId = int(key);

        // The key columns get values made here: the row's own new key, then the parent's, then the
        // scenario's. Columns and values must grow in step, because they are matched by position.
        std::vector<int> columns{spec.keyColumn};
        QVariantList values{key};
        if (spec.parentColumn >= 0) {
            columns.push_back(spec.parentColumn);
            const Block parent = parentBlock(block, mKind);
            // An answer of None means that the parent row is not in the file, so the row goes
            // below the project the caller passed in.
            values << (parent == Block::None ? qint64(mProjectId) : mKey[std::size_t(parent)]);
        }
        if (spec.scenarioColumn >= 0) {
            columns.push_back(spec.scenarioColumn);
            // A table with a scenario column gets the current scenario besides its direct parent,
            // so the Scenarios record has to come first.
            values << mKey[std::size_t(Block::Scenarios)];
        }
        std::vector<const Value*> given;
        for (const Value& v : record.values)
            given.push_back(&v);
        // Sorted by column, so records that list the same fields in another order share one
        // prepared insert.
        std::sort(given.begin(), given.end(),
                  [](const Value* a, const Value* b) { return a->column < b->column; });
        // The signature names the block and its given columns: block 3 with columns 1 and 4 gives
        // "3:1,4,". The key columns can stay out of it, as the block and the file kind fix them.
        QByteArray signature = QByteArray::number(int(block)) + ':';
        for (const Value* v : given) {
            columns.push_back(v->column);
            signature += QByteArray::number(v->column) + ',';
            values << variant(*v);
        }
        auto it = mInserters.find(signature);
        if (it == mInserters.end())
            it =
                mInserters.emplace(signature, std::make_unique<Inserter>(mTransaction, block, columns)).first;
        it->second->insert(values);
    }

    // Has to run before the commit, or rows still held by a bulk writer would not be part of the
    // transaction.
    void flush() {
        for (auto& [signature, inserter] : mInserters)
            inserter->flush();
    }

private:
    static QVariant variant(const Value& v) {
        switch (v.kind) {
        case Value::Kind::Null:
            return {};
        case Value::Kind::Integer:
            return QVariant(v.integer);
        case Value::Kind::Float:
            return QVariant(v.number);
        case Value::Kind::DateTime:
            return QVariant(v.dateTime);
        case Value::Kind::Text:
            return QVariant(v.text);
        // The text of a side file value is its path; the bytes are loaded only when the row is
        // about to be inserted.
        case Value::Kind::SideFile:
            return QVariant(LoadFileBytes(v.text));
        }
        return {};
    }

    plat::db::Transaction& mTransaction;
    FileKind mKind;
    int mProjectId;
    std::optional<int> mProjectUnits;
    // Indexed by block: mNext to mLast are the drawn keys still to be given out, mKey is the key
    // of the latest record.
    std::array<qint64, kBlockCount> mNext, mLast, mKey;
    std::map<QByteArray, std::unique_ptr<Inserter>> mInserters;
    int mMapData = -1;
    int mUnits = -1;
};

QString abortMessage(const QString& what, int line) {
    return QLatin1String(kMsgAborted) + what + QLatin1String(kMsgAroundLine) + QString::number(line);
}

// What a lost race names: the file and, for a scenario file, the project it was to go into.
QString importSubject(FileKind kind, const QString& projectCode = {}) {
    if (kind == FileKind::Project)
        return QStringLiteral("The project file could not be imported");
    return QStringLiteral("The scenario file could not be imported into project ") + projectCode;
}

// Only the way through run.commit() stores anything. The early returns and the exceptions leave
// the guarded block without a commit, and outcome.imported turns true only after it, so a caller
// can rely on true meaning the whole file.
ImportOutcome importFile(plat::db::Database& database, FileKind kind, int projectId, const QString& fileName,
                         plat::Feedback* feedback) {
    ImportOutcome outcome;
    const QString folder = QFileInfo(fileName).absolutePath();
    auto open = [&](QFile& file) {
        if (!file.open(QIODevice::ReadOnly))
            throw plat::IoError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    };
    try {
        // The whole file is checked before anything is written.
        FileCheck check;
        {
            QFile file(fileName);
            open(file);
            ExchangeReader reader(file, kind, folder, fileName);
            reader.read(check, [&](int line) {
                if (feedback && line % 1000 == 0 && line > 0)
                    feedback->setProgressText(QStringLiteral("Checking Line: %1").arg(line));
            });
            outcome.lines = reader.lineCount();
        }

        plat::db::RunTransaction run(database, importSubject(kind));
        run.guard([&] {
            plat::db::Transaction& transaction = run.transaction();
            std::optional<int> projectUnits;
            if (kind == FileKind::Scenario) {
                namespace PR = schema::PROJECTS;
                plat::db::Statement units(&transaction,
                                          QStringLiteral("select %1, %2 from %3 where %4 = :ID")
                                              .arg(QLatin1String(PR::PR_UNITS), QLatin1String(PR::PR_CODE),
                                                   QLatin1String(PR::kTable), QLatin1String(PR::PR_ID)));
                units.param(0).setInt64(projectId);
                units.open();
                // Without this test a scenario would be inserted below a project key that has no
                // row.
                if (units.eof()) {
                    outcome.failure =
                        QStringLiteral("The project to import into does not exist. Nothing was imported.");
                    return;
                }
                // Null units count as 0, to match the rule for scenarios in the file.
                projectUnits = units.isNull(0) ? 0 : int(units.asInt64(0));
                // The project's code is known only after this read; from here a lost race can name
                // the project.
                run.setSubject(importSubject(kind, units.asString(1)));
                units.close();
                // Another user's change or delete of the project ends the import as a lost race
                // instead of leaving scenarios below a project that is gone.
                scenario_editor::lockRecord(run, PR::kTable, PR::PR_ID, projectId);
                // One scenario with other units refuses the whole file, before any key is drawn or
                // row inserted.
                for (int u : check.scenarioUnits)
                    if (u != *projectUnits) {
                        outcome.unitsMismatch = true;
                        return;
                    }
            }

            // Lives outside the try block because the handlers below report the line, and the
            // reader is gone by then.
            int current = 0;
            DatabaseWriter writer(transaction, kind, projectId, projectUnits);
            try {
                QFile file(fileName);
                open(file);
                ExchangeReader reader(file, kind, folder, fileName);
                reader.read(writer, [&](int line) {
                    current = line;
                    if (!feedback)
                        return;
                    // Lines are counted from 0. A scenario file shows how many lines are done, so
                    // index 99 shows 100; a project file shows the index itself, so index 100
                    // shows 100.
                    if (kind == FileKind::Scenario && (line + 1) % 100 == 0)
                        feedback->setProgressText(QLatin1String(kMsgImportedLines) +
                                                  QString::number(line + 1));
                    else if (kind == FileKind::Project && line % 100 == 0)
                        feedback->setProgressText(QLatin1String(kMsgImportingLine) + QString::number(line));
                });
                // Failures of the flush or the commit are reported at the last line, counted from
                // 0 like the callback's: 250 lines give 249. The lower bound keeps an empty count
                // from giving -1.
                current = std::max(0, reader.lineCount() - 1);
                writer.flush();
                run.commit();
                outcome.lines = reader.lineCount();
            } catch (const UnitsMismatch&) {
                outcome.unitsMismatch = true;
                return;
            } catch (const ExchangeError&) {
                // Passed on to the outer handler, which words it by the kind of fault and the line
                // the error carries.
                throw;
            } catch (const plat::DbError& e) {
                // A concurrent change has to leave the guarded block as an exception. Turned into
                // text here, it would read as an ordinary database fault at some line instead of
                // the lost race handled below.
                if (plat::db::isConcurrentChange(e))
                    throw;
                outcome.lines = current;
                outcome.failure = abortMessage(e.message(), current);
                return;
            } catch (const plat::Error& e) {
                outcome.lines = current;
                outcome.failure = abortMessage(e.message(), current);
                return;
            }
            outcome.imported = true;
            outcome.projectId = kind == FileKind::Project ? writer.projectId : projectId;
            outcome.scenarioIds = writer.scenarioIds;
        });
    } catch (const plat::db::ConcurrentChangeError& e) {
        // The lost race every run and import reports: nothing of the file was stored.
        outcome = ImportOutcome{};
        outcome.failure = e.message();
    } catch (const ExchangeError& e) {
        // Starting from a fresh outcome drops what the readings had already filled in, so a failed
        // import hands back no scenario keys.
        outcome = ImportOutcome{};
        outcome.lines = e.line();
        outcome.failure = importFailureMessage(e, kind);
    } catch (const plat::IoError& e) {
        outcome = ImportOutcome{};
        // No line is known for a file that could not be opened or read, so the message carries 0.
        outcome.failure = abortMessage(e.message(), 0);
    }
    return outcome;
}

} // namespace

// A file of the wrong sort and an empty line have texts of their own for each file kind; a damaged
// file gets the general abort text with the reader's fault and line.
QString importFailureMessage(const ExchangeError& error, FileKind kind) {
    switch (error.kind()) {
    case ExchangeError::Kind::NotExchangeFile:
        return QLatin1String(kind == FileKind::Project ? kMsgNotProjectFile : kMsgNotScenarioFile);
    case ExchangeError::Kind::EmptyLine:
        return QLatin1String(kind == FileKind::Project ? kMsgProjectBreak : kMsgScenarioBreak) +
               QString::number(error.line());
    case ExchangeError::Kind::Damaged:
        break;
    }
    return abortMessage(error.fault(), error.line());
}

// Shows up to three messages in a fixed order: the failure, the line count and the units mismatch.
// The line count also appears after a failure, and a units mismatch arrives without failure text.
// The feedback may be null.
void reportImport(DebugLog& log, const ImportOutcome& outcome, plat::Feedback* feedback) {
    if (!outcome.failure.isEmpty())
        log.LogAndShowMessage(outcome.failure);
    const QString lines = QLatin1String(kMsgImportedLines) + QString::number(outcome.lines);
    // The label says what the box says while the box is up, not the last running count.
    if (feedback)
        feedback->setProgressText(lines);
    log.LogAndShowMessage(lines);
    if (outcome.unitsMismatch)
        log.LogAndShowMessage(QLatin1String(kMsgUnitsMismatch));
}

// Replaces characters one for one, so "A/B" becomes "A_B" and the name cannot point into another
// folder. An empty text, "." and ".." are no usable file names and become "_".
QString safeFileBase(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}

ImportOutcome importScenarioFile(plat::db::Database& database, int projectId, const QString& fileName,
                                 plat::Feedback* feedback) {
    return importFile(database, FileKind::Scenario, projectId, fileName, feedback);
}

ImportOutcome importProjectFile(plat::db::Database& database, const QString& fileName,
                                plat::Feedback* feedback) {
    // No project exists yet, so -1 is passed; the outcome gets the key drawn for the file's
    // Projects record.
    return importFile(database, FileKind::Project, -1, fileName, feedback);
}

ExportOutcome exportScenarioFile(plat::db::Database& database, int scenarioId, const QString& fileName,
                                 plat::Feedback* feedback) {
    // The writer is a temporary object, so its snapshot ends and its unrenamed side files are
    // removed as soon as run returns or throws.
    return ExchangeWriter(database, FileKind::Scenario, fileName, feedback).run(scenarioId);
}

ExportOutcome exportProjectFile(plat::db::Database& database, int projectId, const QString& fileName,
                                plat::Feedback* feedback) {
    return ExchangeWriter(database, FileKind::Project, fileName, feedback).run(projectId);
}

} // namespace kelb::krel
