// The error hierarchy shared by engine and platform code.
#include "platform/error.h"

namespace plat {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), mMessage(message) {}

DbError::DbError(const QString& message, int sqlCode, long gdsCode)
    : Error(message), mSqlCode(sqlCode), mGdsCode(gdsCode) {}

FormatError::FormatError(const QString& file, int line, const QString& what)
    : Error(QStringLiteral("%1 (line %2): %3").arg(file).arg(line).arg(what)), mFile(file), mLine(line) {}

FormatError::FormatError(const QString& file, const QString& what)
    : Error(QStringLiteral("%1: %2").arg(file, what)), mFile(file), mLine(0) {}

Abort::Abort() : Error(QStringLiteral("Operation aborted")) {}

} // namespace plat
