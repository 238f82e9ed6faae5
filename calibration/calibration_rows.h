// How the calibrations put their result rows to the bulk writer and into the log's statement
// texts: values bound after the rounding their text form would apply.
#pragma once

#include "platform/db/batch.h"
#include "platform/format/delphi_format.h"

#include <QString>

#include <optional>

namespace kelb {

/// "%15.4f" of a stored value, "NULL" for none: the statement texts of the program log.
inline QString calibrationFixedText(double v) {
    return plat::format::format(u"%15.4f", {v});
}
inline QString calibrationFixedText(const std::optional<double>& v) {
    return v ? calibrationFixedText(*v) : QStringLiteral("NULL");
}
/// The general 15-digit form of a parameter or fit measure.
inline QString calibrationGeneralText(double v) {
    return plat::format::format(u"%g", {v});
}

/// Fills one row of a bulk writer value by value, in parameter order. Not thread safe.
class BulkWriterRow {
public:
    explicit BulkWriterRow(plat::db::BulkWriter& writer) : mWriter(writer) {}
    BulkWriterRow& integer(qint64 v) {
        mWriter.setInt64(mIndex++, v);
        return *this;
    }
    /// A value the statement text held in the general 15-digit form: bound after that rounding.
    BulkWriterRow& general(double v) {
        mWriter.setDouble(mIndex++, plat::format::roundToSignificant(v, 15));
        return *this;
    }
    BulkWriterRow& value(double v) {
        mWriter.setDouble(mIndex++, v);
        return *this;
    }
    BulkWriterRow& value(const std::optional<double>& v) {
        if (v)
            mWriter.setDouble(mIndex++, *v);
        else
            mWriter.setNull(mIndex++);
        return *this;
    }
    BulkWriterRow& null() {
        mWriter.setNull(mIndex++);
        return *this;
    }
    void add() { mWriter.addRow(); }

private:
    plat::db::BulkWriter& mWriter;
    int mIndex = 0;
};

} // namespace kelb
