// Typed access to one column of a current row, and to one named parameter, of a statement or dataset.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cmath>

namespace plat::db {

/// The kind of value a column or parameter holds, as the message metadata describes it.
/// In dialect 1 a NUMERIC/DECIMAL of more than 9 digits and DOUBLE PRECISION are Double, and
/// DATE is Timestamp (date and time of day); a NUMERIC of up to 9 digits is an integer with a scale
/// and reads as Double.
enum class FieldType {
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric,
    Text,
    Timestamp,
    Date,
    Time,
    Blob,
    TextBlob,
    Boolean,
    Unknown
};

/// Describes one column of a result or one parameter.
struct FieldInfo {
    QString name;     ///< alias of the column (upper case unless quoted); parameter name for params
    QString relation; ///< table the column comes from, empty for expressions
    FieldType type = FieldType::Unknown;
    int scale = 0;  ///< decimal scale (negative: digits after the point) of integer NUMERICs
    int length = 0; ///< length in bytes of text columns
    bool nullable = true;
};

namespace detail {
/// Implemented by statements and datasets to back Field handles.
class FieldSource {
public:
    virtual bool fieldIsNull(int index) const = 0;
    virtual QVariant fieldValue(int index) const = 0;
    virtual qint64 fieldInt64(int index) const = 0;
    virtual double fieldDouble(int index) const = 0;
    virtual QString fieldString(int index) const = 0;
    virtual QDateTime fieldDateTime(int index) const = 0;
    virtual QByteArray fieldBytes(int index) const = 0;
    virtual const FieldInfo& fieldInfo(int index) const = 0;
    /// The value times 10^-scale as a whole number; sources that keep the stored integer of a
    /// scaled NUMERIC give it exactly, this default rounds the double they hold.
    virtual qint64 fieldScaledInt64(int index) const {
        const int scale = fieldInfo(index).scale;
        if (scale >= 0)
            return fieldInt64(index);
        double v = fieldDouble(index);
        for (int s = scale; s < 0; ++s)
            v *= 10.0;
        return std::llround(v);
    }
    /// The tenths of a millisecond of a time or time stamp (0 to 9), which the engine keeps and a
    /// QDateTime cannot; sources that do not keep them give 0.
    virtual int fieldTimeTenthMs(int /*index*/) const { return 0; }
    /// Writes a value (datasets in edit or insert state only); a null QVariant writes NULL.
    virtual void setFieldValue(int index, const QVariant& value) = 0;

protected:
    ~FieldSource() = default;
};

/// Implemented by statements and datasets to back Param handles.
class ParamTarget {
public:
    virtual void setParamValue(int index, const QVariant& value) = 0;
    virtual void setParamInt64(int index, qint64 value) = 0;
    virtual void setParamDouble(int index, double value) = 0;
    virtual void setParamString(int index, const QString& value) = 0;
    virtual QVariant paramValue(int index) const = 0;

protected:
    ~ParamTarget() = default;
};
} // namespace detail

/// A handle on one column of the current row of a statement or dataset; valid while its owner
/// lives (cheap to copy). Reads follow IBX: NULL reads as 0, 0.0, "", an empty byte array or an
/// invalid QDateTime; isNull() tells NULL apart. Conversions between kinds are made as IBX makes
/// them (a number read as text, a numeric text read as a number; a text that is no number throws
/// plat::DbError). Date-times are local times without zone conversion. Blobs read whole.
/// CHAR columns keep their padding blanks, as the engine sends them.
class Field {
public:
    Field(detail::FieldSource* source, int index) : mSource(source), mIndex(index) {}

    bool isNull() const { return mSource->fieldIsNull(mIndex); }
    /// 32-bit integer (a Double or scaled number is truncated toward zero, as IBX's AsInteger).
    qint32 asInteger() const { return static_cast<qint32>(mSource->fieldInt64(mIndex)); }
    qint64 asInt64() const { return mSource->fieldInt64(mIndex); }
    double asDouble() const { return mSource->fieldDouble(mIndex); }
    /// The stored integer of a scaled NUMERIC or DECIMAL (the value is asScaledInt64() times
    /// 10^scale of info()), exact even where a double cannot hold the value; 0 for NULL. For
    /// columns without a scale, the same as asInt64().
    qint64 asScaledInt64() const { return mSource->fieldScaledInt64(mIndex); }
    /// Same as asDouble() (IBX's AsFloat).
    double asFloat() const { return mSource->fieldDouble(mIndex); }
    QString asString() const { return mSource->fieldString(mIndex); }
    QDateTime asDateTime() const { return mSource->fieldDateTime(mIndex); }
    /// The tenths of a millisecond (0 to 9) that asDateTime() leaves out of a TIME or TIMESTAMP
    /// value: the engine stores times to 1/10000 s. 0 for NULL and for other kinds.
    int asTimeTenthMs() const { return mSource->fieldTimeTenthMs(mIndex); }
    /// Raw bytes of a blob or text column (texts in the connection charset).
    QByteArray asBytes() const { return mSource->fieldBytes(mIndex); }
    /// The value in its own kind (int, qlonglong, double, QString, QDateTime, QByteArray, bool);
    /// a null QVariant for NULL.
    QVariant value() const { return mSource->fieldValue(mIndex); }
    /// True when the value is non-zero (numbers) or non-empty (text).
    bool asBoolean() const { return mSource->fieldInt64(mIndex) != 0; }

    /// Setters write the edit buffer of a dataset in edit or insert state; elsewhere they throw
    /// plat::Error ("Dataset not in edit or insert mode").
    void setValue(const QVariant& value) { mSource->setFieldValue(mIndex, value); }
    void setNull() { mSource->setFieldValue(mIndex, QVariant()); }
    void setInteger(qint32 value) { mSource->setFieldValue(mIndex, QVariant(value)); }
    void setInt64(qint64 value) { mSource->setFieldValue(mIndex, QVariant(value)); }
    void setDouble(double value) { mSource->setFieldValue(mIndex, QVariant(value)); }
    void setString(const QString& value) { mSource->setFieldValue(mIndex, QVariant(value)); }
    void setDateTime(const QDateTime& value) { mSource->setFieldValue(mIndex, QVariant(value)); }
    void setBytes(const QByteArray& value) { mSource->setFieldValue(mIndex, QVariant(value)); }

    const FieldInfo& info() const { return mSource->fieldInfo(mIndex); }
    const QString& name() const { return info().name; }
    int index() const { return mIndex; }

private:
    detail::FieldSource* mSource;
    int mIndex;
};

/// A handle on one named parameter (every occurrence of ":NAME") of a statement or dataset; valid
/// while its owner lives. Values are bound, never put into the SQL text, so quotes, semicolons
/// and keywords in a text are stored verbatim. A value is converted to the parameter's type as the
/// engine describes it (a number for a text parameter, a numeric text for a number parameter);
/// a value that does not convert throws plat::DbError at execution. A parameter keeps its value
/// across executions until set again; a never-set parameter is NULL.
class Param {
public:
    Param(detail::ParamTarget* target, int index) : mTarget(target), mIndex(index) {}

    void setNull() { mTarget->setParamValue(mIndex, QVariant()); }
    void setInteger(qint32 value) { mTarget->setParamInt64(mIndex, value); }
    void setInt64(qint64 value) { mTarget->setParamInt64(mIndex, value); }
    void setDouble(double value) { mTarget->setParamDouble(mIndex, value); }
    /// Same as setDouble() (IBX's AsFloat).
    void setFloat(double value) { mTarget->setParamDouble(mIndex, value); }
    void setString(const QString& value) { mTarget->setParamString(mIndex, value); }
    void setDateTime(const QDateTime& value) { mTarget->setParamValue(mIndex, QVariant(value)); }
    /// Raw bytes (blob parameters of any size; text parameters take them as connection charset).
    void setBytes(const QByteArray& value) { mTarget->setParamValue(mIndex, QVariant(value)); }
    /// Any of the kinds above by QVariant; a null or invalid QVariant binds NULL.
    void setValue(const QVariant& value) { mTarget->setParamValue(mIndex, value); }
    QVariant value() const { return mTarget->paramValue(mIndex); }
    int index() const { return mIndex; }

private:
    detail::ParamTarget* mTarget;
    int mIndex;
};

} // namespace plat::db
