// The record of a schema update that has begun and not yet ended, kept beside the update's backup so
// that a later start can tell that an update was interrupted and where the database's old state is.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace plat::db {

/// An update of `target` that began at `started` and has not ended; `backup` holds the database
/// as it was before it.
struct UpdateRecord {
    QString target;
    QString backup;
    QDateTime started;
    /// The user chose to run the update again where a start told of the interruption (kelb7's), so
    /// the update that follows runs without asking once more.
    bool runAgainChosen = false;
    /// The record's own file.
    QString file;
};

/// Writes the record of an update of `target` beside `backup` (its file is `backup` + ".update"),
/// before the update's first statement runs. When an earlier update of `target` was interrupted,
/// its backup holds the database as it was before any of them changed it: the new record keeps
/// that backup and the earlier records are removed. Returns the record.
/// \throws plat::IoError when the record cannot be written (the update must not run then: a kill
/// during it would go unnoticed).
UpdateRecord beginUpdateRecord(const QString& target, const QString& backup, const QDateTime& started);

/// Removes the record once the update has ended, however it ended. Never throws.
void endUpdateRecord(const UpdateRecord& record);

/// Notes in the record that the user chose to run the interrupted update again (runAgainChosen).
/// The record of the run that follows is a new one, without the choice. Never throws: a record that
/// cannot be written keeps no choice, and the update asks again.
void chooseRunAgain(const UpdateRecord& record);

/// The record of an interrupted update of `target` among the records in `folder`, the latest
/// when there are several; nothing when there is none. Targets compare as the same file (a server
/// name "host:path" as written, without regard to case). Never throws: an unreadable record is
/// passed over.
std::optional<UpdateRecord> findInterruptedUpdate(const QString& folder, const QString& target);

/// "The last update of <target> was interrupted on <time>. The backup <file> holds the database as
/// it was before it."
QString interruptedUpdateMessage(const UpdateRecord& record);

} // namespace plat::db
