// The one small error hierarchy that engine and platform code throw.
#pragma once

#include <QString>
#include <stdexcept>

namespace plat {

/// Base of every error the suite throws; message() is the user-facing text.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    /// The user-facing text, as the error box shows it after "Error: ".
    const QString& message() const { return mMessage; }

private:
    QString mMessage;
};

/// A failure reported by the database engine. The message is the engine's own status text.
class DbError : public Error {
public:
    DbError(const QString& message, int sqlCode = 0, long gdsCode = 0);
    int sqlCode() const { return mSqlCode; }
    long gdsCode() const { return mGdsCode; }

private:
    int mSqlCode;
    long mGdsCode;
};

/// A file or folder could not be read, written, created or renamed.
class IoError : public Error {
public:
    using Error::Error;
};

/// An input file breaks its format; carries the file, line and what was wrong.
class FormatError : public Error {
public:
    FormatError(const QString& file, int line, const QString& what);
    /// A fault of the file as a whole, on no one line: the message names the file alone, and
    /// line() is 0.
    FormatError(const QString& file, const QString& what);
    const QString& file() const { return mFile; }
    int line() const { return mLine; }

private:
    QString mFile;
    int mLine;
};

/// A run the user cancelled or that was abandoned after its message was shown; boundaries
/// swallow it without a further error box.
class Abort : public Error {
public:
    Abort();
};

} // namespace plat
