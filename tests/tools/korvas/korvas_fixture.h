// A deployment folder for the migration tool's tests: FB25/gbak and FB50/gbak scripts, real databases.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvas::test {

inline constexpr const char* kSystemGbak = "/usr/bin/gbak";
inline constexpr const char* kIsql = "/usr/bin/isql-fb";

/// Runs `program` with `arguments`, feeding `input` on standard input; returns standard output.
inline QString runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << error.toStdString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

/// Creates a Firebird database at `path` (embedded engine) holding the table MINE_PANELS with
/// three rows.
inline void createDatabase(const QString& path) {
    const QString script = QStringLiteral("create database '%1' user 'SYSDBA' page_size 4096;\n"
                                          "create table MINE_PANELS (ID integer not null primary key, CODE "
                                          "varchar(30), DEPTH double precision);\n"
                                          "insert into MINE_PANELS values (1, 'North longwall', 312.5);\n"
                                          "insert into MINE_PANELS values (2, 'South longwall', 298.25);\n"
                                          "insert into MINE_PANELS values (3, 'Room and pillar', 150);\n"
                                          "commit;\n")
                               .arg(QString(path).replace(QLatin1Char('\''), QStringLiteral("''")));
    runTool(QString::fromLatin1(kIsql), {QStringLiteral("-q")}, script.toUtf8());
}

/// The rows of MINE_PANELS and the page size of the database at `path`, as isql lists them.
inline QString databaseListing(const QString& path) {
    return runTool(QString::fromLatin1(kIsql),
                   {QStringLiteral("-q"), path, QStringLiteral("-user"), QStringLiteral("SYSDBA")},
                   "set list on;\n"
                   "select ID, CODE, DEPTH from MINE_PANELS order by ID;\n"
                   "select MON$PAGE_SIZE from MON$DATABASE;\n");
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// The program folder: FB25/ and FB50/ for the gbak scripts, data/ for the databases.
class ToolFolder {
public:
    ToolFolder() {
        QDir dir(mRoot.path());
        dir.mkpath(QStringLiteral("FB25"));
        dir.mkpath(QStringLiteral("FB50"));
        dir.mkpath(QStringLiteral("data dir"));
    }

    /// The folder with a trailing "/", as the program sees its own folder.
    QString appPath() const { return mRoot.path() + QLatin1Char('/'); }
    /// A path in the data folder (its name holds a blank, which gbak must receive intact).
    QString data(const QString& name) const { return appPath() + QStringLiteral("data dir/") + name; }
    QString gbak(const char* version) const {
        return appPath() + QLatin1String(version) + QStringLiteral("/gbak");
    }

    /// Writes the shell script `body` as `<version>/gbak`.
    void writeGbak(const char* version, const QString& body, bool executable = true) const {
        writeFile(gbak(version), QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        QFile::setPermissions(gbak(version), permissions);
    }

    /// Debian's gbak behind a recorder of its arguments and login (into `<version>.args` and
    /// `<version>.login` in the program folder).
    void installRecordingGbak(const char* version) const {
        const QString base = appPath() + QLatin1String(version);
        writeGbak(version, QStringLiteral("printf '%s\\n' \"$@\" > '%1.args'\n"
                                          "printf '%s\\n%s\\n%s\\n' \"$ISC_USER\" \"$ISC_PASSWORD\" "
                                          "\"$KORVAS_PASSWORD_25$KORVAS_PASSWORD_50\" > '%1.login'\n"
                                          "exec %2 \"$@\"")
                               .arg(base, QString::fromLatin1(kSystemGbak)));
    }

    void installRecordingGbaks() const {
        installRecordingGbak("FB25");
        installRecordingGbak("FB50");
    }

    /// A gbak that leaves a partial file at its last argument and fails with `exitCode`.
    void installFailingGbak(const char* version, int exitCode) const {
        const QString base = appPath() + QLatin1String(version);
        writeGbak(version, QStringLiteral("printf '%s\\n' \"$@\" > '%1.args'\n"
                                          "for last; do :; done\n"
                                          "echo 'gbak: I/O error during write' >&2\n"
                                          "echo partial > \"$last\"\n"
                                          "exit %2")
                               .arg(base)
                               .arg(exitCode));
    }

    /// The arguments a recording or failing gbak was run with, or empty when it never ran.
    QStringList recordedArguments(const char* version) const {
        const QString text =
            QString::fromUtf8(readFile(appPath() + QLatin1String(version) + QStringLiteral(".args")));
        return text.isEmpty() ? QStringList() : text.chopped(1).split(QLatin1Char('\n'));
    }

    /// The user, the password and the tool's own password variables gbak saw (the last should be empty).
    QStringList recordedLogin(const char* version) const {
        const QString text =
            QString::fromUtf8(readFile(appPath() + QLatin1String(version) + QStringLiteral(".login")));
        return text.isEmpty() ? QStringList() : text.chopped(1).split(QLatin1Char('\n'));
    }

    /// The files of the data folder.
    QStringList dataFiles() const {
        return QDir(appPath() + QStringLiteral("data dir")).entryList(QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir mRoot;
};

} // namespace korvas::test
