// A prepared SQL statement with named parameters and a forward-only cursor (IBX's TIBSQL).
#include "platform/db/statement.h"

#include "platform/db/conversions.h"
#include "platform/db/firebird/statement_impl.h"
#include "platform/error.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>

namespace plat::db {

using namespace Firebird;
using detail::formatDouble;
using detail::toDelphiDays;

namespace {

// Powers of ten from 10^0 to 10^18, the highest that a signed 64-bit integer can hold. The index
// is the number of decimal places.
constexpr qint64 kPow10[] = {1LL,
                             10LL,
                             100LL,
                             1000LL,
                             10000LL,
                             100000LL,
                             1000000LL,
                             10000000LL,
                             100000000LL,
                             1000000000LL,
                             10000000000LL,
                             100000000000LL,
                             1000000000000LL,
                             10000000000000LL,
                             100000000000000LL,
                             1000000000000000LL,
                             10000000000000000LL,
                             100000000000000000LL,
                             1000000000000000000LL};

// The engine gives a scale as zero or a negative number: a value 12.34 in a column of scale -2 is
// stored as the integer 1234, and pow10(-2) yields the 100 between the two. A positive scale is
// clamped to the factor 1, one below -18 to 10^18.
qint64 pow10(int scale) {
    return kPow10[qBound(0, -scale, 18)];
}

bool isTextType(unsigned t) {
    return t == SQL_VARYING || t == SQL_TEXT;
}

QString formatDateTime(const QDateTime& v) {
    return v.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Field `i` of a message as `meta` lays it out; the caller checks `st` after its loop.
MessageSlot slotOf(IMessageMetadata* meta, fb::Status& st, unsigned i) {
    MessageSlot s;
    // The lowest bit of an SQL type code only says that the value may be NULL. It is cleared here
    // so that the type can be compared with the SQL_ constants everywhere else.
    s.type = meta->getType(&st, i) & ~1u;
    s.scale = meta->getScale(&st, i);
    s.length = meta->getLength(&st, i);
    s.offset = meta->getOffset(&st, i);
    s.nullOffset = meta->getNullOffset(&st, i);
    s.charset = meta->getCharSet(&st, i);
    s.subType = meta->getSubType(&st, i);
    return s;
}

// The groups of QVariant types that writeValue() tells apart; each one has its own way into the
// input message.
enum class Kind { Null, Integer, Double, Text, Bytes, DateTime, Date, Time, Boolean };

Kind kindOf(const QVariant& v) {
    // A parameter that was never set holds an invalid QVariant, so it is sent as NULL.
    if (!v.isValid() || v.isNull())
        return Kind::Null;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Double;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QTime:
        return Kind::Time;
    case QMetaType::Bool:
        return Kind::Boolean;
    default:
        // Any type not listed above goes as the text QVariant::toString() makes of it.
        return Kind::Text;
    }
}

} // namespace

// ---------------------------------------------------------------- preparing

Transaction& Statement::Impl::requireTransaction() const {
    if (!transaction)
        throw Error(QStringLiteral("Statement has no transaction"));
    return *transaction;
}

// The prepared handle, the current transaction and an open cursor can each lead to a database, so
// each of them that is set is asked.
void Statement::Impl::refuseWhileWaiting() const {
    fb::refuseWhileWaiting(preparedOn);
    if (transaction)
        fb::refuseWhileWaiting(transaction->database());
    if (cursorTransaction)
        fb::refuseWhileWaiting(cursorTransaction->database());
}

void Statement::Impl::ensurePrepared() {
    // Attaching again after a lost connection lets go of the handles prepared on it: that happens
    // first, so a statement prepared before the cut is prepared anew.
    fb::attachmentOf(requireTransaction());
    // A handle belongs to the database it was prepared on. When setTransaction() has moved the
    // statement to another database, it has to be prepared again there.
    if (!handle || preparedOn != requireTransaction().database())
        prepare();
}

// Starts from nothing even when a handle exists: the old one is dropped, the engine prepares the
// parsed text, the output columns are recorded, and buildInput() lays out the parameters and
// writes the values already stored for them. Values may therefore be set before or after
// preparing.
void Statement::Impl::prepare() {
    refuseWhileWaiting();
    dropHandle();
    Transaction& t = requireTransaction();
    IAttachment* att = fb::attachmentOf(t);
    Database* db = t.database();
    // Taken before the SQL text is encoded, and kept: column names, text fields and text
    // parameters of this statement all go through the same character set.
    charset = db->charset();
    ITransaction* tra = t.impl()->started(t);
    if (sql.trimmed().isEmpty())
        fb::raise(QStringLiteral("SQL text is empty"));
    const QByteArray text = encodeText(parsed.sql, charset);
    const unsigned dialect = unsigned(db->sqlDialect());
    fb::Status st;
    // With the metadata prefetched, the type and the column and parameter descriptions asked for
    // below come along with the prepare instead of costing further round trips.
    fb::call(db, st, [&] {
        handle = att->prepare(&st, tra, text.size(), text.constData(), dialect,
                              IStatement::PREPARE_PREFETCH_METADATA);
    });
    st.check();
    // Set only after the prepare has succeeded. dropHandle() needs it to free the handle on the
    // right database and to take the statement off that database's list of clients.
    preparedOn = db;
    detail::addClient(*db, this);
    statementType = handle->getType(&st);
    st.check();

    // Output message: the layout the engine describes.
    IMessageMetadata* described = handle->getOutputMetadata(&st);
    st.check();
    const unsigned count = described->getCount(&st);
    // out and fields run in parallel: index i is the same column in both, which is why fieldInfo()
    // can check its index against out and then read from fields.
    out.assign(count, {});
    fields.assign(count, {});
    fieldIndexByName.clear();
    for (unsigned i = 0; i < count; ++i) {
        const MessageSlot& s = out[i] = slotOf(described, st, i);
        FieldInfo& f = fields[i];
        // The alias comes first, so "select ID as KEYNO" gives a field named KEYNO; the column's
        // own name is used only when there is no alias.
        const char* alias = described->getAlias(&st, i);
        f.name = decodeText(alias, qsizetype(std::strlen(alias)), charset);
        if (f.name.isEmpty()) {
            const char* field = described->getField(&st, i);
            f.name = decodeText(field, qsizetype(std::strlen(field)), charset);
        }
        const char* relation = described->getRelation(&st, i);
        f.relation = decodeText(relation, qsizetype(std::strlen(relation)), charset);
        f.type = fb::fieldType(s.type, s.scale, s.subType);
        f.scale = s.scale;
        f.length = int(s.length);
        f.nullable = described->isNullable(&st, i);
        const QString key = f.name.toUpper();
        // With two columns of the same name the first one wins. For "select A.ID, B.ID" the name
        // ID leads to index 0, and the second column can be reached by its index only. Keys are
        // upper case, matching fieldIndex().
        if (!fieldIndexByName.contains(key))
            fieldIndexByName.insert(key, int(i));
    }
    st.check();
    // One buffer holds one row, and every fetch overwrites it. The offsets in out point into it.
    outBuffer.resize(described->getMessageLength(&st));
    st.check();
    // outMeta is set only for a statement that returns columns, and execute() relies on that to
    // know whether there is a row to read. It keeps the reference taken above until dropHandle()
    // releases it.
    if (count > 0)
        outMeta = described;
    else
        described->release();

    // Zero means that a position keeps the type the engine described. Types forced for an earlier
    // handle must not carry over, and buildInput() reads both lists, so they are reset before it
    // runs.
    forcedType.assign(parsed.positions.size(), 0);
    forcedLength.assign(parsed.positions.size(), 0);
    buildInput();
}

// Lays out the input message from the engine's description and the forced types, then fills it
// again from the stored values. It runs once per prepare and again after each retype(), because
// one changed type can move the offset of every parameter behind it.
void Statement::Impl::buildInput() {
    fb::release(inMeta);
    in.clear();
    hasBlobParams = false;
    fb::Status st;
    IMessageMetadata* described = handle->getInputMetadata(&st);
    st.check();
    const unsigned count = described->getCount(&st);
    // positions has one entry for each place a parameter stands in the text, and its index is the
    // engine's parameter number. If the counts differ, values would land in the wrong places.
    if (count != unsigned(parsed.positions.size())) {
        described->release();
        fb::raise(QStringLiteral("Parameter count mismatch"));
    }
    // Without parameters inMeta stays null, and execute() and open() then pass no input message at
    // all.
    if (count == 0) {
        described->release();
        inBuffer.resize(0);
        return;
    }
    IMetadataBuilder* builder = described->getBuilder(&st);
    st.check();
    for (unsigned i = 0; i < count; ++i) {
        unsigned type = described->getType(&st, i) & ~1u;
        if (forcedType[i] != 0) {
            type = forcedType[i];
            builder->setType(&st, i, type | 1u);
            // A forced type carries the plain value. An integer 5 for a NUMERIC of scale -2 is
            // then sent as 5 with scale 0, not as 500, and the engine does the scaling.
            builder->setScale(&st, i, 0);
            if (forcedLength[i] != 0)
                builder->setLength(&st, i, forcedLength[i]);
            if (isTextType(type))
                builder->setCharSet(&st, i, described->getCharSet(&st, i) == 1 ? 1 : 0);
        } else if (type == SQL_TEXT) {
            // Sent as VARCHAR so a shorter value is not padded by us.
            builder->setType(&st, i, SQL_VARYING | 1u);
        } else {
            builder->setType(&st, i, type | 1u); // every parameter can take NULL
        }
    }
    st.check();
    described->release();
    inMeta = builder->getMetadata(&st);
    builder->release();
    st.check();
    in.assign(count, {});
    for (unsigned i = 0; i < count; ++i) {
        // Read from the metadata just built, not from the engine's description: the changed types
        // have lengths and offsets of their own.
        const MessageSlot& s = in[i] = slotOf(inMeta, st, i);
        if (s.type == SQL_BLOB)
            hasBlobParams = true;
    }
    st.check();
    inBuffer.resize(inMeta->getMessageLength(&st));
    st.check();
    // The buffer is new, so every parameter has to be written again, including those whose type
    // did not change.
    writeAll();
}

// Gives one position another type and rebuilds the whole message. The value reaches the new slot
// through writeAll(), so it must already be in values. Slot references and data pointers taken
// before the call are stale after it: a writer has to return, or start again from the position as
// writeInt64() and writeDouble() do.
void Statement::Impl::retype(int position, unsigned type, unsigned length) {
    forcedType[position] = type;
    forcedLength[position] = length;
    buildInput();
}

// Closes the cursor before the statement it runs on is freed. The SQL text and the parameter
// values stay, so ensurePrepared() can prepare the statement again; with out emptied, outSlot()
// refuses every field index until then.
void Statement::Impl::dropHandle() {
    closeCursor();
    fb::release(inMeta);
    fb::release(outMeta);
    if (handle) {
        fb::Status st;
        fb::call(
            preparedOn, st, [&] { fb::end(handle, &IStatement::free<CheckStatusWrapper>, st); },
            fb::CallStage::Work, true);
    }
    detail::dropClient(preparedOn, this);
    in.clear();
    out.clear();
    hasRow = false;
    eof = true;
}

// Also ends the current row: with hasRow false every field reads as NULL. It works with a status
// of its own, so an error the caller still holds in the statement's status is not overwritten.
void Statement::Impl::closeCursor() {
    if (cursor) {
        fb::Status st;
        fb::call(
            cursorTransaction ? cursorTransaction->database() : preparedOn, st,
            [&] { fb::end(cursor, &IResultSet::close<CheckStatusWrapper>, st); }, fb::CallStage::Work, true);
    }
    detail::dropClient(cursorTransaction, this);
    hasRow = false;
    eof = true;
}

namespace {

// Where a parameter's value and its null flag sit in the input message.
struct InPlace {
    // Refers into the statement's list of slots, which buildInput() replaces, so it must not be
    // used after a retype().
    const MessageSlot& s;
    // The null flag as the engine expects it: -1 for NULL, 0 for a value. For NULL the data bytes
    // are left as they are.
    short* null;
    unsigned char* data;
};

InPlace inPlace(Statement::Impl& d, int position) {
    const MessageSlot& s = d.in[position];
    unsigned char* base = d.inBuffer.data();
    return {s, reinterpret_cast<short*>(base + s.nullOffset), base + s.offset};
}

// Where a field's value sits in the current row.
struct OutPlace {
    const MessageSlot& s;
    const unsigned char* data;
};

// Does not check the index. The field getters call isNull() first, which checks it through
// outSlot() and also makes sure that there is a row.
OutPlace outPlace(Statement::Impl& d, int index) {
    const MessageSlot& s = d.out[size_t(index)];
    return {s, d.outBuffer.data() + s.offset};
}

// A parameter or field looked up by name must be there; \p notFound says which was missed.
int foundIndex(int index, const QString& notFound, const QString& name) {
    if (index < 0)
        fb::raise(notFound.arg(name));
    return index;
}

// Starts the transaction's work for the statement; blob parameters are written there first.
ITransaction* startWithBlobs(Statement::Impl& d, Transaction& t) {
    // The message holds only the ids of blobs, so the blobs must exist in the same transaction
    // before the statement runs. writeBlobs() puts the ids into the input buffer, and the caller
    // executes right after.
    IAttachment* att = fb::attachmentOf(t);
    ITransaction* tra = t.impl()->started(t);
    d.writeBlobs(att, tra);
    return tra;
}

} // namespace

// ---------------------------------------------------------------- binding

void Statement::Impl::writeAll() {
    // A name can stand at several places: in "A = :X or B = :X" the parameter X has the positions
    // 0 and 1, and both get the same value. A writer may call retype() in the middle of this loop;
    // that is harmless, because each write looks up its slot afresh.
    for (size_t p = 0; p < positionsOf.size(); ++p)
        for (int pos : positionsOf[p])
            writeValue(pos, values[p]);
}

// Writes an integer in the form the slot wants. For the integer types that is the value times the
// power of ten of the scale: 12 for scale -2 is stored as 1200.
void Statement::Impl::writeInt64(int position, qint64 value) {
    const auto [s, null, data] = inPlace(*this, position);
    const qint64 factor = pow10(s.scale);
    switch (s.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 scaled = 0;
        // An overflow leaves the switch for the fallback below. For a SMALLINT of scale -2, the
        // value 400 would become 40000, more than 32767, so it is sent as a 64-bit 400 of scale 0
        // instead.
        if (__builtin_mul_overflow(value, factor, &scaled))
            break;
        if (s.type == SQL_SHORT) {
            if (scaled < std::numeric_limits<short>::min() || scaled > std::numeric_limits<short>::max())
                break;
            *reinterpret_cast<short*>(data) = short(scaled);
        } else if (s.type == SQL_LONG) {
            if (scaled < std::numeric_limits<ISC_LONG>::min() ||
                scaled > std::numeric_limits<ISC_LONG>::max())
                break;
            *reinterpret_cast<ISC_LONG*>(data) = ISC_LONG(scaled);
        } else {
            *reinterpret_cast<ISC_INT64*>(data) = scaled;
        }
        *null = 0;
        return;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        *reinterpret_cast<double*>(data) = double(value);
        *null = 0;
        return;
    case SQL_FLOAT:
        *reinterpret_cast<float*>(data) = float(value);
        *null = 0;
        return;
    case SQL_BOOLEAN:
        *data = value != 0;
        *null = 0;
        return;
    default:
        break;
    }
    // The value does not fit the described type: send it as a 64-bit integer and let the engine
    // convert it, so its own overflow or conversion message is what the caller sees.
    if (s.type == SQL_SHORT || s.type == SQL_LONG || s.type == SQL_INT64 || s.type == SQL_TIMESTAMP ||
        s.type == SQL_TYPE_DATE || s.type == SQL_TYPE_TIME) {
        // The second call meets a 64-bit slot of scale 0, where the factor is 1 and any value
        // fits, so this goes one level deep only.
        retype(position, SQL_INT64, 8);
        writeInt64(position, value);
        return;
    }
    // What remains, such as text and blob parameters, gets the decimal digits.
    writeString(position, QString::number(value));
}

// Writes a floating-point value. Slots that can hold it take it directly, scaled integers take it
// rounded, and plain integers leave the rounding to the engine.
void Statement::Impl::writeDouble(int position, double value) {
    const auto [s, null, data] = inPlace(*this, position);
    switch (s.type) {
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        *reinterpret_cast<double*>(data) = value;
        *null = 0;
        return;
    case SQL_FLOAT:
        *reinterpret_cast<float*>(data) = float(value);
        *null = 0;
        return;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (s.scale < 0) {
            // A scaled NUMERIC keeps the value rounded to its scale, as the engine stores it.
            const double scaled = std::round(value * double(pow10(s.scale)));
            // 9.2e18 lies a little below 2^63, so the cast to a 64-bit integer cannot overflow.
            // With scale -2, 12.346 becomes 1234.6 and is rounded to 1235, that is 12.35;
            // infinity, NaN and values beyond the limit go to the engine as a double.
            const double limit = s.type == SQL_SHORT ? 32767.0 : s.type == SQL_LONG ? 2147483647.0 : 9.2e18;
            if (std::isfinite(scaled) && std::fabs(scaled) <= limit) {
                if (s.type == SQL_SHORT)
                    *reinterpret_cast<short*>(data) = short(scaled);
                else if (s.type == SQL_LONG)
                    *reinterpret_cast<ISC_LONG*>(data) = ISC_LONG(scaled);
                else
                    *reinterpret_cast<ISC_INT64*>(data) = ISC_INT64(scaled);
                *null = 0;
                return;
            }
        }
        // The engine converts (and rounds, or reports the overflow) itself.
        retype(position, SQL_DOUBLE, 8);
        // The slot is a double now, so this call ends in the first case above.
        writeDouble(position, value);
        return;
    default:
        break;
    }
    writeString(position, formatDouble(value));
}

// Writes text, or anything that has been turned into text because its slot takes nothing closer.
// Blob slots only have their null flag cleared here.
void Statement::Impl::writeString(int position, const QString& value) {
    const MessageSlot& s = in[position];
    if (s.type == SQL_BLOB) {
        // Blobs are created at execution, from the stored value.
        *reinterpret_cast<short*>(inBuffer.data() + s.nullOffset) = 0;
        return;
    }
    // The engine takes at most this many bytes in one text parameter; a longer text is refused
    // here, before the message is laid out again for it.
    constexpr qsizetype kMaxText = 32765;
    // All limits below count encoded bytes, not characters: an "ä" takes two bytes in UTF-8 and
    // one in Windows-1252.
    const QByteArray bytes = charset == Charset::Utf8 ? value.toUtf8() : toWin1252(value);
    if (bytes.size() > kMaxText)
        fb::raise(QStringLiteral("Text parameter longer than 32765 bytes"));
    // At least 64 bytes are reserved, so a later value of up to that length fits without laying
    // out the message again: a date text of 10 bytes gets a slot of 64, and one of 20 bytes can
    // follow in the same slot.
    if (!isTextType(s.type)) {
        // Let the engine convert the text to the parameter's type with its own checks and messages.
        retype(position, SQL_VARYING, unsigned(qMax<qsizetype>(64, bytes.size())));
        return; // buildInput() wrote every value again
    }
    if (unsigned(bytes.size()) > s.length) {
        // Longer than described: send it whole so the engine reports the truncation itself.
        retype(position, SQL_VARYING, unsigned(bytes.size()));
        return;
    }
    unsigned char* base = inBuffer.data();
    // A VARCHAR is a two-byte length followed by that many bytes. Every text slot of the input
    // message has this form, since buildInput() turns CHAR parameters into VARCHAR.
    auto* vary = reinterpret_cast<ISC_USHORT*>(base + s.offset);
    std::memcpy(vary + 1, bytes.constData(), size_t(bytes.size()));
    *vary = ISC_USHORT(bytes.size());
    *reinterpret_cast<short*>(base + s.nullOffset) = 0;
}

// Chooses the writer by the kind of the stored value, while the writer looks at the type of the
// slot. This is the way all values take after a new layout, whichever setter stored them.
void Statement::Impl::writeValue(int position, const QVariant& value) {
    const auto [s, null, data] = inPlace(*this, position);
    const Kind kind = kindOf(value);
    switch (kind) {
    case Kind::Null:
        *null = -1;
        return;
    case Kind::Integer:
        writeInt64(position, value.toLongLong());
        return;
    case Kind::Boolean:
        if (s.type == SQL_BOOLEAN) {
            *data = value.toBool();
            *null = 0;
        } else {
            // Databases that keep flags in numeric or text columns get 1 or 0.
            writeInt64(position, value.toBool() ? 1 : 0);
        }
        return;
    case Kind::Double:
        writeDouble(position, value.toDouble());
        return;
    case Kind::Text:
        writeString(position, value.toString());
        return;
    case Kind::Bytes: {
        const QByteArray bytes = value.toByteArray();
        // As with text, the content waits for writeBlobs(); only the null flag is settled now.
        if (s.type == SQL_BLOB) {
            *null = 0;
            return;
        }
        if (!isTextType(s.type) || unsigned(bytes.size()) > s.length) {
            if (bytes.size() > 32765)
                fb::raise(QStringLiteral("Text parameter longer than 32765 bytes"));
            // The length is at least 1 because buildInput() takes a forced length of 0 as none
            // given. The bytes themselves have already been written from the stored value when
            // retype() comes back.
            retype(position, SQL_VARYING, unsigned(qMax<qsizetype>(bytes.size(), 1)));
            return;
        }
        auto* vary = reinterpret_cast<ISC_USHORT*>(data);
        // Bytes go out as they are, without the character set conversion that text gets.
        std::memcpy(vary + 1, bytes.constData(), size_t(bytes.size()));
        *vary = ISC_USHORT(bytes.size());
        *null = 0;
        return;
    }
    case Kind::DateTime:
    case Kind::Date:
    case Kind::Time: {
        // All three kinds become one date-time: a date gets midnight, and a time gets 1899-12-30,
        // the day zero of Delphi's date count, so its day count is just the fraction of the day.
        const QDateTime dt = kind == Kind::DateTime ? value.toDateTime()
                             : kind == Kind::Date   ? QDateTime(value.toDate(), QTime(0, 0))
                                                    : QDateTime(QDate(1899, 12, 30), value.toTime());
        if (!dt.isValid()) {
            *null = -1; // an invalid date-time is IBX's empty date
            return;
        }
        // The slot decides which part is sent. A DATE takes only the day, a TIME only the time of
        // day, a floating-point slot the Delphi day count, and anything else the text with
        // milliseconds.
        if (s.type == SQL_TIMESTAMP) {
            auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(data);
            fb::fromDateTime(dt, ts->timestamp_date, ts->timestamp_time);
            *null = 0;
        } else if (s.type == SQL_TYPE_DATE) {
            *reinterpret_cast<ISC_DATE*>(data) = fb::fromDate(dt.date());
            *null = 0;
        } else if (s.type == SQL_TYPE_TIME) {
            *reinterpret_cast<ISC_TIME*>(data) = fb::fromTime(dt.time());
            *null = 0;
        } else if (s.type == SQL_DOUBLE || s.type == SQL_FLOAT) {
            writeDouble(position, toDelphiDays(dt));
        } else {
            writeString(position, formatDateTime(dt));
        }
        return;
    }
    }
}

// Creates the blobs for one execution and puts their ids into the message. It runs before each
// execute or open, so every execution gets new blobs in its own transaction.
void Statement::Impl::writeBlobs(IAttachment* att, ITransaction* tra) {
    if (!hasBlobParams)
        return;
    for (size_t p = 0; p < positionsOf.size(); ++p) {
        const QVariant& v = values[p];
        // writeValue() has already set the null flag for such a parameter, so no blob is needed.
        if (kindOf(v) == Kind::Null)
            continue;
        QByteArray bytes;
        bool made = false;
        for (int pos : positionsOf[p]) {
            const MessageSlot& s = in[pos];
            if (s.type != SQL_BLOB)
                continue;
            // The bytes are made once for each parameter and shared by its positions, but every
            // position gets a blob of its own.
            if (!made) {
                const Kind k = kindOf(v);
                bytes = k == Kind::Bytes    ? v.toByteArray()
                        : k == Kind::Double ? encodeText(formatDouble(v.toDouble()), charset)
                                            : encodeText(v.toString(), charset);
                made = true;
            }
            fb::Status st;
            // The engine writes the new blob's id through this pointer, straight into the message
            // that is executed next.
            auto* id = reinterpret_cast<ISC_QUAD*>(inBuffer.data() + s.offset);
            fb::call(requireTransaction().database(), st, [&] {
                IBlob* blob = att->createBlob(&st, tra, id, 0, nullptr);
                if (st.failed())
                    return;
                constexpr qsizetype kChunk = 32768;
                // Long content goes in pieces: 70000 bytes are sent as 32768, 32768 and 4464.
                // Empty content skips the loop and gives an empty blob, which is not the same as
                // NULL.
                for (qsizetype done = 0; done < bytes.size() && !st.failed(); done += kChunk)
                    blob->putSegment(&st, unsigned(qMin(kChunk, bytes.size() - done)),
                                     bytes.constData() + done);
                if (!st.failed())
                    blob->close(&st);
                // A successful close() gives up the interface itself; after a failure it still has
                // to be released here.
                if (st.failed())
                    blob->release();
            });
            st.check();
            *reinterpret_cast<short*>(inBuffer.data() + s.nullOffset) = 0;
        }
    }
}

// ---------------------------------------------------------------- reading

const MessageSlot& Statement::Impl::outSlot(int index) const {
    if (index < 0 || index >= int(out.size()))
        fb::raise(QStringLiteral("Field index %1 out of range").arg(index));
    return out[size_t(index)];
}

// Without a current row every field counts as NULL, so before the first row and after the last one
// the getters return zero or empty values instead of what is left in the buffer.
bool Statement::Impl::isNull(int index) const {
    const MessageSlot& s = outSlot(index);
    return !hasRow || *reinterpret_cast<const short*>(outBuffer.data() + s.nullOffset) != 0;
}

// The bytes of a text field without decoding. A VARCHAR says its length in its first two bytes; a
// CHAR has none, so its full width is returned, padding included.
QByteArray Statement::Impl::rawText(int index) const {
    const MessageSlot& s = outSlot(index);
    const unsigned char* data = outBuffer.data() + s.offset;
    if (s.type == SQL_VARYING) {
        const auto length = *reinterpret_cast<const ISC_USHORT*>(data);
        return QByteArray(reinterpret_cast<const char*>(data + 2), length);
    }
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(s.length));
}

QByteArray Statement::Impl::readBlob(int index) const {
    const MessageSlot& s = outSlot(index);
    // A blob id is read in the transaction its row came from. The statement's own transaction is
    // only used when no row transaction is noted.
    Transaction* t = rowTransaction ? rowTransaction : transaction;
    if (!t || !t->inTransaction())
        fb::raise(QStringLiteral("Blob cannot be read: its transaction has ended"));
    IAttachment* att = fb::attachmentOf(*t);
    // A copy, since openBlob() takes a pointer to a modifiable id and the row buffer is const
    // here.
    ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(outBuffer.data() + s.offset);
    fb::Status st;
    QByteArray result;
    fb::call(t->database(), st, [&] {
        IBlob* blob = att->openBlob(&st, t->impl()->handle, &id, 0, nullptr);
        if (st.failed())
            return;
        char chunk[65535];
        // A segment longer than the buffer comes in several parts, and each part is appended like
        // a whole segment. Only the end of the data leaves the loop.
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (st.failed()) {
                blob->release();
                return;
            }
            if (r == IStatus::RESULT_NO_DATA)
                break;
            result.append(chunk, qsizetype(got));
        }
        // Closing has its own status, so a failure there does not spoil content that was read
        // completely: the check below sees only errors of opening and reading.
        fb::Status closing;
        fb::end(blob, &IBlob::close<CheckStatusWrapper>, closing);
    });
    st.check();
    return result;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Transaction* transaction, const QString& sql) : mImpl(std::make_unique<Impl>(*this)) {
    // The transaction may be null and the SQL empty at first. Nothing is prepared here; that waits
    // for the first execute() or open(), or for an explicit prepare().
    mImpl->useTransaction(transaction);
    if (!sql.isEmpty())
        setSql(sql);
}

Statement::~Statement() {
    // The handle and its cursor are ended while the transaction is still set; only then is the
    // transaction let go.
    mImpl->dropHandle();
    mImpl->useTransaction(nullptr);
}

void Statement::setTransaction(Transaction* transaction) {
    // Setting the same transaction again must not close an open cursor.
    if (transaction == mImpl->transaction)
        return;
    mImpl->refuseWhileWaiting();
    mImpl->closeCursor();
    mImpl->rowTransaction = nullptr; // the current row's blobs belong to the old transaction
    mImpl->useTransaction(transaction);
}

Transaction* Statement::transaction() const {
    return mImpl->transaction;
}

void Statement::setSql(const QString& sql) {
    mImpl->refuseWhileWaiting();
    // The handle, its slots and the forced types all fit the old text, so they go before the text
    // and its parameters are replaced.
    mImpl->dropHandle();
    mImpl->sql = sql;
    mImpl->parsed = parseNamedParams(sql);
    const QStringList& names = mImpl->parsed.names;
    // Turns the list of places into a list per name. For "A = :X and B = :Y and C = :X" the names
    // are X and Y, and positionsOf becomes {0, 2} and {1}.
    mImpl->positionsOf.assign(size_t(names.size()), {});
    for (qsizetype pos = 0; pos < mImpl->parsed.positions.size(); ++pos)
        mImpl->positionsOf[size_t(names.indexOf(mImpl->parsed.positions[pos]))].push_back(int(pos));
    // Values do not survive a change of the SQL: every parameter starts as NULL again.
    mImpl->values.assign(size_t(names.size()), QVariant());
}

const QString& Statement::sql() const {
    return mImpl->sql;
}

void Statement::prepare() {
    mImpl->prepare();
}

bool Statement::prepared() const {
    return mImpl->handle != nullptr;
}

void Statement::unprepare() {
    // Text and parameter values stay, so the next execute() or open() prepares the same statement
    // again.
    mImpl->refuseWhileWaiting();
    mImpl->dropHandle();
}

const QStringList& Statement::paramNames() const {
    return mImpl->parsed.names;
}

int Statement::paramCount() const {
    return int(mImpl->parsed.names.size());
}

int Statement::paramIndex(const QString& name) const {
    // The name is put in upper case before the lookup, so callers may write it in any case.
    return int(mImpl->parsed.names.indexOf(name.toUpper()));
}

Param Statement::param(const QString& name) {
    return Param(this, foundIndex(paramIndex(name), QStringLiteral("Parameter %1 not found"), name));
}

Param Statement::param(int index) {
    if (index < 0 || index >= paramCount())
        fb::raise(QStringLiteral("Parameter index %1 out of range").arg(index));
    return Param(this, index);
}

void Statement::clearParams() {
    for (int i = 0; i < paramCount(); ++i)
        setParamValue(i, QVariant());
}

void Statement::execute() {
    Impl& d = *mImpl;
    d.refuseWhileWaiting();
    d.ensurePrepared();
    // Selects need a cursor and go to open(), while open() sends procedures back here. The two
    // sets of statement types do not overlap, so the calls cannot go round in circles.
    if (d.statementType == isc_info_sql_stmt_select || d.statementType == isc_info_sql_stmt_select_for_upd) {
        open();
        return;
    }
    d.closeCursor();
    Transaction& t = d.requireTransaction();
    ITransaction* tra = startWithBlobs(d, t);
    // Set before the call, so the transaction counts as having written even when the statement
    // fails.
    t.impl()->wrote = true;
    fb::Status& st = d.status;
    fb::call(t.database(), st, [&] {
        // Output values, such as those of a procedure, arrive directly in outBuffer and are read
        // with the same getters as a cursor's row.
        d.handle->execute(&st, tra, d.inMeta, d.inMeta ? d.inBuffer.data() : nullptr, d.outMeta,
                          d.outMeta ? d.outBuffer.data() : nullptr);
    });
    st.check();
    // No cursor is involved: this single row stays current until next() or another close or
    // execution ends it.
    d.hasRow = d.outMeta != nullptr;
    d.eof = !d.hasRow;
    d.rowTransaction = &t;
}

qint64 Statement::rowsAffected() {
    // The count comes from the engine's handle, so an unprepared statement has none to give.
    if (!mImpl->handle)
        return 0;
    fb::Status st;
    ISC_UINT64 n = 0;
    fb::call(mImpl->preparedOn, st, [&] { n = mImpl->handle->getAffectedRecords(&st); });
    st.check();
    return qint64(n);
}

void Statement::open() {
    Impl& d = *mImpl;
    d.refuseWhileWaiting();
    d.closeCursor();
    d.ensurePrepared();
    Transaction& t = d.requireTransaction();
    // A procedure run this way has no cursor. Its one row makes eof() false, and the following
    // next() ends it, so a loop over the result works as for a select.
    if (d.statementType == isc_info_sql_stmt_exec_procedure) {
        execute(); // one row of output parameters
        return;
    }
    if (d.statementType != isc_info_sql_stmt_select && d.statementType != isc_info_sql_stmt_select_for_upd)
        fb::raise(QStringLiteral("Statement is not a select"));
    ITransaction* tra = startWithBlobs(d, t);
    fb::Status st;
    fb::call(t.database(), st, [&] {
        d.cursor =
            d.handle->openCursor(&st, tra, d.inMeta, d.inMeta ? d.inBuffer.data() : nullptr, d.outMeta, 0);
    });
    st.check();
    d.cursorTransaction = &t;
    d.rowTransaction = &t;
    // Makes the cursor known to the transaction it runs in; closeCursor() takes it off again.
    detail::addClient(t, &d);
    // Has to come before next(), which never sets eof back to false: it only lets closeCursor()
    // set it when no row is left.
    d.eof = false;
    // The first row is fetched at once, so eof() right after open() already tells whether there is
    // a result. RunTransaction::lockRow() depends on this.
    next();
}

bool Statement::next() {
    Impl& d = *mImpl;
    // Also reached after execute() has delivered a single row: that row ends here.
    if (!d.cursor) {
        d.hasRow = false;
        d.eof = true;
        return false;
    }
    fb::Status& st = d.status;
    int r = IStatus::RESULT_ERROR;
    fb::call(d.cursorTransaction ? d.cursorTransaction->database() : d.preparedOn, st,
             [&] { r = d.cursor->fetchNext(&st, d.outBuffer.data()); });
    if (st.failed()) {
        // The cursor is useless after a failed fetch. It is closed first and the error raised
        // afterwards, which works because closeCursor() does not touch this status.
        d.closeCursor();
        st.raise();
    }
    if (r == IStatus::RESULT_OK) {
        d.hasRow = true;
        return true;
    }
    d.closeCursor(); // frees the engine's cursor at once; eof() stays true
    return false;
}

bool Statement::eof() const {
    return mImpl->eof;
}

bool Statement::isOpen() const {
    return mImpl->cursor != nullptr;
}

void Statement::close() {
    mImpl->refuseWhileWaiting();
    mImpl->closeCursor();
}

namespace detail {
// Unlike Statement::close(), this skips the refuseWhileWaiting() check.
void letGoOfCursor(Statement& statement) {
    statement.impl()->closeCursor();
}
} // namespace detail

int Statement::fieldCount() const {
    return int(mImpl->fields.size());
}

const FieldInfo& Statement::fieldInfo(int index) const {
    // Called only for its range check.
    mImpl->outSlot(index);
    return mImpl->fields[size_t(index)];
}

int Statement::fieldIndex(const QString& name) const {
    return mImpl->fieldIndexByName.value(name.toUpper(), -1);
}

Field Statement::field(const QString& name) {
    return Field(this, foundIndex(fieldIndex(name), QStringLiteral("Field %1 not found"), name));
}

Field Statement::field(int index) {
    mImpl->outSlot(index);
    return Field(this, index);
}

bool Statement::fieldIsNull(int index) const {
    return mImpl->isNull(index);
}

// Reads a field of any type as an integer. A NULL gives 0, so a caller who must tell the two apart
// asks fieldIsNull().
qint64 Statement::fieldInt64(int index) const {
    if (mImpl->isNull(index))
        return 0;
    const auto [s, data] = outPlace(*mImpl, index);
    switch (s.type) {
    case SQL_SHORT:
        // Integer division drops the decimals towards zero: 1299 with scale -2 gives 12, and -1299
        // gives -12. fieldScaledInt64() keeps them.
        return *reinterpret_cast<const short*>(data) / pow10(s.scale);
    case SQL_LONG:
        return *reinterpret_cast<const ISC_LONG*>(data) / pow10(s.scale);
    case SQL_INT64:
        return *reinterpret_cast<const ISC_INT64*>(data) / pow10(s.scale);
    case SQL_BOOLEAN:
        return *data ? 1 : 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: {
        const double v = fieldDouble(index);
        // The bound keeps the cast below within 64 bits. Dates come through here too, as whole
        // Delphi days, and a pure time gives 0.
        if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
            fb::raise(QStringLiteral("Value of %1 is out of the integer range")
                          .arg(mImpl->fields[size_t(index)].name));
        return qint64(std::trunc(v));
    }
    default:
        return detail::textToInt64(fieldString(index));
    }
}

// Scaled integers are divided by their power of ten, so 1234 with scale -2 gives 12.34. Date types
// go through fieldDateTime(), which in turn calls this method only for types that are not dates,
// text or blobs, so the two never call each other endlessly.
double Statement::fieldDouble(int index) const {
    if (mImpl->isNull(index))
        return 0.0;
    const auto [s, data] = outPlace(*mImpl, index);
    switch (s.type) {
    case SQL_SHORT:
        return double(*reinterpret_cast<const short*>(data)) / double(pow10(s.scale));
    case SQL_LONG:
        return double(*reinterpret_cast<const ISC_LONG*>(data)) / double(pow10(s.scale));
    case SQL_INT64:
        return double(*reinterpret_cast<const ISC_INT64*>(data)) / double(pow10(s.scale));
    case SQL_FLOAT:
        return double(*reinterpret_cast<const float*>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return *reinterpret_cast<const double*>(data);
    case SQL_BOOLEAN:
        return *data ? 1.0 : 0.0;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return toDelphiDays(fieldDateTime(index));
    default:
        return detail::textToDouble(fieldString(index));
    }
}

// Turns a field of any known type into text. NULL and types without a case here both give an empty
// string.
QString Statement::fieldString(int index) const {
    if (mImpl->isNull(index))
        return QString();
    const auto [s, data] = outPlace(*mImpl, index);
    switch (s.type) {
    case SQL_VARYING: {
        const auto length = *reinterpret_cast<const ISC_USHORT*>(data);
        return decodeText(reinterpret_cast<const char*>(data + 2), length, mImpl->charset);
    }
    case SQL_TEXT:
        return decodeText(reinterpret_cast<const char*>(data), qsizetype(s.length), mImpl->charset);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Whole numbers are printed from the integer, so large ones keep all their digits; only
        // scaled ones go through a double.
        if (s.scale == 0)
            return QString::number(fieldInt64(index));
        return formatDouble(fieldDouble(index));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return formatDouble(fieldDouble(index));
    case SQL_BOOLEAN:
        return *data ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_TIMESTAMP: {
        const QDateTime dt = fieldDateTime(index);
        // Midnight is left out, so 2024-03-01 00:00:00 reads as "2024-03-01". Fractions of a
        // second are not shown in either form.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case SQL_TYPE_DATE:
        return fieldDateTime(index).toString(QStringLiteral("yyyy-MM-dd"));
    case SQL_TYPE_TIME:
        return fieldDateTime(index).toString(QStringLiteral("hh:mm:ss"));
    case SQL_BLOB: {
        // Nothing is cached: each call reads the blob from the database again.
        const QByteArray bytes = mImpl->readBlob(index);
        return decodeText(bytes.constData(), bytes.size(), mImpl->charset);
    }
    default:
        return QString();
    }
}

QDateTime Statement::fieldDateTime(int index) const {
    if (mImpl->isNull(index))
        return QDateTime();
    const auto [s, data] = outPlace(*mImpl, index);
    switch (s.type) {
    case SQL_TIMESTAMP: {
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(data);
        return fb::toDateTime(ts->timestamp_date, ts->timestamp_time);
    }
    case SQL_TYPE_DATE:
        return QDateTime(fb::toDate(*reinterpret_cast<const ISC_DATE*>(data)), QTime(0, 0));
    case SQL_TYPE_TIME:
        // The same day that writeValue() gives to a time, so a time read here and written back
        // stays the same.
        return QDateTime(QDate(1899, 12, 30), fb::toTime(*reinterpret_cast<const ISC_TIME*>(data)));
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_BLOB: {
        const QString text = fieldString(index).trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Text holding only a date is taken as midnight of that day. Anything else raises an
        // error, an empty text included, because it is not NULL.
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        if (!dt.isValid())
            fb::raise(QStringLiteral("'%1' is not a valid date and time").arg(text));
        return dt;
    }
    default:
        return detail::fromDelphiDays(fieldDouble(index)); // a number is a Delphi day count
    }
}

QByteArray Statement::fieldBytes(int index) const {
    if (mImpl->isNull(index))
        return QByteArray();
    const MessageSlot& s = mImpl->out[size_t(index)];
    if (s.type == SQL_BLOB)
        return mImpl->readBlob(index);
    // The stored bytes without decoding, so binary content in a text column comes back unchanged.
    // Types other than text and blobs give the bytes of their text form.
    if (isTextType(s.type))
        return mImpl->rawText(index);
    return encodeText(fieldString(index), mImpl->charset);
}

// The engine counts time in ten-thousandths of a second, while QTime stops at milliseconds. This
// returns the digit lost in between: 12:00:00.1234 is stored as 432001234, and the result is 4.
int Statement::fieldTimeTenthMs(int index) const {
    if (mImpl->isNull(index))
        return 0;
    const auto [s, data] = outPlace(*mImpl, index);
    switch (s.type) {
    case SQL_TIMESTAMP:
        return int(reinterpret_cast<const ISC_TIMESTAMP*>(data)->timestamp_time % 10);
    case SQL_TYPE_TIME:
        return int(*reinterpret_cast<const ISC_TIME*>(data) % 10);
    default:
        return 0;
    }
}

// The stored integer with its decimals still in it: 12.34 in a column of scale -2 gives 1234. It
// avoids the rounding a double could bring; types other than the scaled integers are read as by
// fieldInt64().
qint64 Statement::fieldScaledInt64(int index) const {
    if (mImpl->isNull(index))
        return 0;
    const auto [s, data] = outPlace(*mImpl, index);
    switch (s.type) {
    case SQL_SHORT:
        return *reinterpret_cast<const short*>(data);
    case SQL_LONG:
        return *reinterpret_cast<const ISC_LONG*>(data);
    case SQL_INT64:
        return *reinterpret_cast<const ISC_INT64*>(data);
    default:
        return fieldInt64(index);
    }
}

// Picks the QVariant type by the field type. A NULL becomes an invalid QVariant, which
// setParamValue() sends as NULL again, so values can be copied from a field to a parameter.
QVariant Statement::fieldValue(int index) const {
    if (mImpl->isNull(index))
        return QVariant();
    const FieldInfo& f = mImpl->fields[size_t(index)];
    switch (f.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return QVariant(qint32(fieldInt64(index)));
    case FieldType::BigInt:
        return QVariant(qlonglong(fieldInt64(index)));
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
        return QVariant(fieldDouble(index));
    case FieldType::Text:
    case FieldType::TextBlob:
        return QVariant(fieldString(index));
    case FieldType::Timestamp:
        return QVariant(fieldDateTime(index));
    case FieldType::Date:
        return QVariant(fieldDateTime(index).date());
    case FieldType::Time:
        return QVariant(fieldDateTime(index).time());
    case FieldType::Blob:
        return QVariant(fieldBytes(index));
    case FieldType::Boolean:
        return QVariant(fieldInt64(index) != 0);
    case FieldType::Unknown:
        break;
    }
    return QVariant(fieldString(index));
}

void Statement::setFieldValue(int, const QVariant&) {
    // Rows of a plain statement can only be read.
    throw Error(QStringLiteral("Dataset not in edit or insert mode"));
}

namespace {

// Stores a parameter's value and, once the statement is prepared, writes it into every position
// the parameter stands at with the writer that suits its kind.
template <typename Value, typename Write>
void storeParam(Statement::Impl& d, int index, const Value& value, Write write) {
    // A negative index becomes a very large number in the cast, so one comparison catches both
    // ends.
    if (unsigned(index) >= d.values.size())
        fb::raise(QStringLiteral("Parameter index %1 out of range").arg(index));
    // Stored before it is written: a writer that calls retype() has the message filled again from
    // values, and writeBlobs() takes its content from there as well. Before the statement is
    // prepared this is all that happens, and buildInput() writes the value later.
    d.values[size_t(index)] = QVariant(value);
    if (d.handle && !d.in.empty())
        for (int pos : d.positionsOf[size_t(index)])
            (d.*write)(pos, value);
}

} // namespace

void Statement::setParamValue(int index, const QVariant& value) {
    storeParam(*mImpl, index, value, &Impl::writeValue);
}

void Statement::setParamInt64(int index, qint64 value) {
    // The cast gives a type QVariant knows as LongLong, so that kindOf() sees an integer when the
    // value is written again later.
    storeParam(*mImpl, index, qlonglong(value), &Impl::writeInt64);
}

void Statement::setParamDouble(int index, double value) {
    storeParam(*mImpl, index, value, &Impl::writeDouble);
}

void Statement::setParamString(int index, const QString& value) {
    // Goes straight to writeString(), which clears the null flag for an empty string too. To send
    // NULL, pass an invalid QVariant to setParamValue().
    storeParam(*mImpl, index, value, &Impl::writeString);
}

QVariant Statement::paramValue(int index) const {
    return mImpl->values[size_t(index)];
}

} // namespace plat::db
