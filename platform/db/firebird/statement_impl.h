// Back-end state behind Statement: the prepared handle, message layouts and buffers.
#pragma once

#include "platform/db/firebird/impl.h"
#include "platform/db/sql_params.h"
#include "platform/db/statement.h"

#include <QHash>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace plat::db {

/// One field of an input or output message.
struct MessageSlot {
    unsigned type = 0; ///< SQL type without the null bit
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charset = 0;
    int subType = 0;
};

/// A message buffer aligned for every field type.
class MessageBuffer {
public:
    void resize(unsigned bytes) { mWords.assign((bytes + 7) / 8, 0); }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(mWords.data()); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(mWords.data()); }

private:
    std::vector<std::uint64_t> mWords;
};

struct Statement::Impl final : detail::TransactionClient, detail::DatabaseClient, detail::TransactionUser {
    explicit Impl(Statement& owner) : owner(owner) {}

    Statement& owner;
    Transaction* transaction = nullptr;
    QString sql;
    ParsedSql parsed;
    std::vector<std::vector<int>> positionsOf; // parameter index -> '?' positions
    std::vector<QVariant> values;              // parameter index -> value
    std::vector<unsigned> forcedType;          // position -> type the value is sent as (0: described)
    std::vector<unsigned> forcedLength;

    Database* preparedOn = nullptr;
    Firebird::IStatement* handle = nullptr;
    Firebird::IMessageMetadata* inMeta = nullptr;
    Firebird::IMessageMetadata* outMeta = nullptr;
    std::vector<MessageSlot> in;
    std::vector<MessageSlot> out;
    std::vector<FieldInfo> fields;
    QHash<QString, int> fieldIndexByName;
    MessageBuffer inBuffer;
    MessageBuffer outBuffer;
    unsigned statementType = 0;
    Charset charset = Charset::Win1252;
    bool hasBlobParams = false;
    fb::Status status; // reused by execute and fetch, which run once per row

    Firebird::IResultSet* cursor = nullptr;
    Transaction* cursorTransaction = nullptr;
    Transaction* rowTransaction = nullptr; // where the current row's blobs are read
    bool hasRow = false;
    bool eof = true;

    void transactionEnding() override { closeCursor(); }
    bool isOpenDataSet() const override { return false; }
    void databaseDisconnecting() override { dropHandle(); }
    void transactionDestroyed() override {
        closeCursor();
        transaction = nullptr;
        rowTransaction = nullptr;
    }
    /// Makes \p next the transaction it runs in (registered, so its end is noticed).
    void useTransaction(Transaction* next) {
        detail::changeTransaction(this, transaction, next);
        transaction = next;
    }

    Transaction& requireTransaction() const;
    /// Refuses a call made while a call of a connection the statement uses waits (see
    /// Database::Impl::refuseWhileWaiting()).
    void refuseWhileWaiting() const;
    void ensurePrepared();
    void prepare();
    void buildInput();
    void dropHandle();
    void closeCursor();
    void writeBlobs(Firebird::IAttachment* att, Firebird::ITransaction* tra);
    void retype(int position, unsigned type, unsigned length);

    void writeValue(int position, const QVariant& value);
    void writeInt64(int position, qint64 value);
    void writeDouble(int position, double value);
    void writeString(int position, const QString& value);
    void writeAll();

    const MessageSlot& outSlot(int index) const;
    bool isNull(int index) const;
    QByteArray readBlob(int index) const;
    QByteArray rawText(int index) const;
};

} // namespace plat::db
