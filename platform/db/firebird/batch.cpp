// Runs one DML statement for many rows per server round trip through a prepared EXECUTE BLOCK.
#include "platform/db/batch.h"

#include "platform/db/firebird/statement_impl.h"
#include "platform/error.h"

#include <map>

namespace plat::db {

namespace {

// The declaration of a block input that takes what the statement's parameter takes.
QString typeText(const MessageSlot& s, int dialect) {
    const int digits = -s.scale;
    switch (s.type) {
    case SQL_SHORT:
        return digits > 0 ? QStringLiteral("NUMERIC(4,%1)").arg(digits) : QStringLiteral("SMALLINT");
    case SQL_LONG:
        return digits > 0 ? QStringLiteral("NUMERIC(9,%1)").arg(digits) : QStringLiteral("INTEGER");
    case SQL_INT64:
        return digits > 0 ? QStringLiteral("NUMERIC(18,%1)").arg(digits) : QStringLiteral("BIGINT");
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_TIMESTAMP:
        return dialect == 1 ? QStringLiteral("DATE") : QStringLiteral("TIMESTAMP");
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    case SQL_BLOB:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(s.subType);
    default:
        return QStringLiteral("VARCHAR(%1)").arg(qMax(1u, s.length)) +
               (s.charset == 1 ? QStringLiteral(" CHARACTER SET OCTETS") : QString());
    }
}

// Replaces the parameter markers of \p sql (outside literals and comments) by ":<prefix><n>".
QString withVariables(const QString& sql, const std::vector<int>& paramOfPosition, const QString& prefix) {
    QString out;
    size_t position = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? sql.size() : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'?') {
            out += u':' + prefix + QString::number(paramOfPosition[position++]);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

struct ExecuteBlockBatch::Impl {
    Transaction& transaction;
    Statement single;
    int rowsPerBlock = 50;
    int params = 0;
    std::vector<int> paramOfPosition;
    QStringList types;
    QString body;
    std::map<int, std::unique_ptr<Statement>> blocks; // rows -> prepared block
    std::vector<QVariantList> pending;

    Impl(Transaction& t, const QString& sql) : transaction(t), single(&t, sql) {}

    void describe() {
        if (!types.isEmpty() || params == 0)
            return;
        single.prepare();
        Statement::Impl& s = *single.impl();
        const int dialect = transaction.database()->sqlDialect();
        for (int p = 0; p < params; ++p)
            types << typeText(s.in[size_t(s.positionsOf[size_t(p)].front())], dialect);
        paramOfPosition.assign(s.parsed.positions.size(), 0);
        for (int p = 0; p < params; ++p)
            for (int pos : s.positionsOf[size_t(p)])
                paramOfPosition[size_t(pos)] = p;
        // The engine takes at most 64 KiB of input message per call.
        unsigned rowBytes = 0;
        for (int p = 0; p < params; ++p)
            rowBytes += s.in[size_t(s.positionsOf[size_t(p)].front())].length + 8;
        rowsPerBlock = qBound(1, int(60000 / qMax(1u, rowBytes)), rowsPerBlock);
        QString text = s.parsed.sql.trimmed();
        while (text.endsWith(u';'))
            text.chop(1);
        body = text;
    }

    Statement& blockFor(int rows) {
        auto it = blocks.find(rows);
        if (it != blocks.end())
            return *it->second;
        QStringList inputs;
        QString statements;
        for (int r = 0; r < rows; ++r) {
            const QString prefix = QStringLiteral("P%1_").arg(r);
            for (int p = 0; p < params; ++p)
                inputs << prefix + QString::number(p) + u' ' + types[p] + QStringLiteral(" = ?");
            statements += withVariables(body, paramOfPosition, prefix) + QStringLiteral(";\n");
        }
        auto stmt = std::make_unique<Statement>(
            &transaction, QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) +
                              QStringLiteral(") AS BEGIN\n") + statements + QStringLiteral("END"));
        stmt->prepare();
        return *blocks.emplace(rows, std::move(stmt)).first->second;
    }

    void send(int rows) {
        if (params == 0) {
            for (int r = 0; r < rows; ++r)
                single.execute();
        } else {
            Statement& block = blockFor(rows);
            for (int r = 0; r < rows; ++r)
                for (int p = 0; p < params; ++p)
                    block.setValue(r * params + p, pending[size_t(r)][p]);
            block.execute();
        }
        pending.erase(pending.begin(), pending.begin() + rows);
    }
};

ExecuteBlockBatch::ExecuteBlockBatch(Transaction& transaction, const QString& sql, int rowsPerBlock)
    : mImpl(std::make_unique<Impl>(transaction, sql)) {
    mImpl->params = mImpl->single.paramCount();
    int limit = 200; // a statement may reference at most 255 contexts
    if (mImpl->params > 0)
        limit = qMin(limit, 1000 / mImpl->params); // and a block takes a bounded input list
    mImpl->rowsPerBlock = qBound(1, rowsPerBlock, qMax(1, limit));
}

ExecuteBlockBatch::~ExecuteBlockBatch() = default;

int ExecuteBlockBatch::paramCount() {
    return mImpl->params;
}

int ExecuteBlockBatch::rowsPerBlock() const {
    return mImpl->rowsPerBlock;
}

void ExecuteBlockBatch::addRow(const QVariantList& values) {
    if (values.size() != mImpl->params)
        throw Error(QStringLiteral("A batch row needs %1 values").arg(mImpl->params));
    mImpl->describe();
    mImpl->pending.push_back(values);
    if (int(mImpl->pending.size()) >= mImpl->rowsPerBlock)
        mImpl->send(mImpl->rowsPerBlock);
}

void ExecuteBlockBatch::flush() {
    while (!mImpl->pending.empty())
        mImpl->send(qMin(int(mImpl->pending.size()), mImpl->rowsPerBlock));
}

} // namespace plat::db
