// The record of a schema update that has begun and not yet ended, kept beside the update's backup so
// that a later start can tell that an update was interrupted and where the database's old state is.
#include "platform/db/update_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "platform/db/database.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ini/ini_file.h"

namespace plat::db {

namespace {

// Leaves a small INI file beside the backup while an update runs, so that a file still lying there
// later means the update never ended. beginUpdateRecord writes it after reading earlier records
// through recordsIn, and endUpdateRecord deletes it. A later start calls findInterruptedUpdate,
// which scans the folder the same way, and may mark the file through chooseRunAgain. The files are
// the only shared state.
const QString kSection = QStringLiteral("Update");
const QString kSuffix = QStringLiteral(".update");
const QString kRunAgainChosen = QStringLiteral("RunAgainChosen");

// Two spellings of one local file give the same key because links and relative parts are resolved.
// canonicalFilePath() is empty for a file that does not exist, hence the fallback to the absolute
// path.
QString databaseKey(const QString& database) {
    if (Database::isRemoteName(database))
        return database.trimmed().toLower();
    const QFileInfo info(database);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

std::vector<UpdateRecord> recordsIn(const QString& folder, const QString& target) {
    std::vector<UpdateRecord> records;
    // QDir takes an empty path as the current directory, which would be searched by mistake.
    if (folder.isEmpty())
        return records;
    const QDir dir(folder);
    const QString key = databaseKey(target);
    for (const QString& name : dir.entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name)) {
        // The try sits inside the loop, so an unreadable file costs only its own entry.
        try {
            const ini::IniFile ini = ini::IniFile::load(dir.filePath(name));
            UpdateRecord record;
            record.target = ini.readString(kSection, QStringLiteral("Target"));
            record.backup = ini.readString(kSection, QStringLiteral("Backup"));
            record.started =
                QDateTime::fromString(ini.readString(kSection, QStringLiteral("Started")), Qt::ISODate);
            record.runAgainChosen = ini.readString(kSection, kRunAgainChosen) == QLatin1String("1");
            record.file = dir.filePath(name);
            if (!record.target.isEmpty() && databaseKey(record.target) == key)
                records.push_back(record);
        } catch (const plat::Error&) {
            // Not a record this program can read.
        }
    }
    return records;
}

} // namespace

UpdateRecord beginUpdateRecord(const QString& target, const QString& backup, const QDateTime& started) {
    const QString folder = QFileInfo(backup).absolutePath();
    // Read before the new file is written, so the new record cannot turn up among the earlier
    // ones.
    const std::vector<UpdateRecord> earlier = recordsIn(folder, target);
    UpdateRecord record;
    record.target = target;
    record.backup = backup;
    record.started = started;
    record.file = backup + kSuffix;
    // The oldest record that names a backup wins: with interrupted runs at 10:00 (a.fbk) and 11:00
    // (b.fbk), a run at 12:00 records a.fbk.
    const UpdateRecord* first = nullptr;
    for (const UpdateRecord& e : earlier)
        if (!e.backup.isEmpty() && (!first || e.started < first->started))
            first = &e;
    if (first)
        record.backup = first->backup;
    ini::IniFile ini;
    ini.writeString(kSection, QStringLiteral("Target"), record.target);
    ini.writeString(kSection, QStringLiteral("Backup"), record.backup);
    ini.writeString(kSection, QStringLiteral("Started"), record.started.toString(Qt::ISODateWithMs));
    ini.save(record.file);
    // Removal follows the save, so a failed save or a kill in between still leaves the earlier
    // records.
    for (const UpdateRecord& e : earlier)
        if (e.file != record.file)
            QFile::remove(e.file);
    return record;
}

void endUpdateRecord(const UpdateRecord& record) {
    if (!record.file.isEmpty())
        QFile::remove(record.file);
}

void chooseRunAgain(const UpdateRecord& record) {
    // A record already removed stays removed.
    if (record.file.isEmpty() || !QFileInfo(record.file).isFile())
        return;
    try {
        // Loading first keeps the other values when the file is saved again.
        ini::IniFile ini = ini::IniFile::load(record.file);
        ini.writeString(kSection, kRunAgainChosen, QStringLiteral("1"));
        ini.save(record.file);
    } catch (const plat::Error&) {
        // The update asks again.
    }
}

std::optional<UpdateRecord> findInterruptedUpdate(const QString& folder, const QString& target) {
    std::optional<UpdateRecord> latest;
    // On equal times the first file name wins, as recordsIn sorts by name.
    for (const UpdateRecord& r : recordsIn(folder, target))
        if (!latest || r.started > latest->started)
            latest = r;
    return latest;
}

QString interruptedUpdateMessage(const UpdateRecord& record) {
    // The three-argument arg() replaces in one pass, so a "%2" inside a path stays as it is.
    return QStringLiteral(
               "The last update of %1 was interrupted on %2. The backup %3 holds the database as it "
               "was before it.")
        .arg(
            record.target,
            plat::format::formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), record.started.toLocalTime()),
            record.backup);
}

} // namespace plat::db
