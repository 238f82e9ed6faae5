// Runs gbak for a backup or a restore so that the target's name only ever holds a complete file.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/process/process_runner.h"

namespace plat {
class Feedback;
}

namespace plat::process {

/// What gbak does: back `source` (a database) up into `target`, or restore `source` (a backup
/// file) into the new database `target`.
enum class GbakMode { Backup, Restore };

/// What to run.
struct GbakRequest {
    GbakMode mode = GbakMode::Backup;
    /// gbak's path (a bare name is looked up on PATH).
    QString program;
    QString source;
    QString target;
    /// Switches placed after the mode switches and before the two paths ("-page_size", "16384").
    QStringList options;
    /// The login, passed through gbak's environment only.
    Credentials credentials;
    /// gbak's base environment; variables of `removedVariables` are taken out of it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList removedVariables;
    /// Whether the complete file replaces a file that already has the target's name; otherwise
    /// such a file stays and the run ends as NotRenamed.
    bool replaceTarget = false;
    /// A name filter (as QDir takes it, "KELB7_*.gbak.part-*") of the temporary files that earlier
    /// runs into the target's folder left when they were killed; those whose process no longer
    /// runs are removed before gbak starts. Empty: none is looked for.
    QString stalePartials;
};

/// How a run of runGbak ended.
enum class GbakEnd {
    Succeeded,     ///< exit code 0, and the target holds gbak's file
    FailedToStart, ///< gbak could not be started
    Failed,        ///< gbak ended with another exit code, crashed, timed out or was cancelled
    WroteNoFile,   ///< gbak ended with exit code 0 without writing its file
    NotRenamed     ///< gbak's complete file could not get the target's name; it is kept as partialFile
};

struct GbakResult {
    GbakEnd end = GbakEnd::FailedToStart;
    /// How the program itself ended (exit code, or why it did not finish).
    ProcessResult run;
    /// The lines gbak wrote to its error channel, the password masked.
    QStringList errorLines;
    /// The temporary file gbak wrote (removed unless the run ended as NotRenamed).
    QString partialFile;
    /// Why the rename failed (NotRenamed only).
    QString renameError;

    bool succeeded() const { return end == GbakEnd::Succeeded; }
};

/// Why a run of runGbak did not succeed, as the programs log and show it (empty when it did): how
/// gbak ended ("gbak ended with exit code 2", or why it could not start or finish), "gbak ended with
/// exit code 0 but wrote no file", or, when its complete file could not get the name `target`,
/// `unrenamed` (what the program calls that file) + " could not be renamed to " + `target` + "; it
/// is kept as " + the file. Never holds the password.
QString gbakFailure(const GbakResult& result, const QString& target, const QString& unrenamed);

/// The temporary name gbak writes to before the file gets `target`'s name: `target` +
/// ".part-" + this process's id.
QString gbakPartialFile(const QString& target);

/// Removes the temporary files in `folder` matching `filter` (as GbakRequest::stalePartials) that
/// runs killed while gbak wrote left behind: those named after a process that no longer runs, or
/// after this one. Those of a process that still runs stay. Never throws.
void removeStaleGbakPartials(const QString& folder, const QString& filter);

/// Runs gbak with the mode switch ("-b" or "-c"), "-v", the options and the two paths as separate
/// arguments (a path that begins with "-" is handed over as "./" + path, as gbak would take it
/// for a switch). gbak writes into gbakPartialFile(target); that file gets the target's name only
/// when gbak ended with exit code 0, and is removed otherwise, so a failed run leaves no half file
/// under the target's name. Every line gbak writes reaches `onLine` as it comes, the password
/// masked; `feedback` as for runProcess. Never throws for gbak's failures.
GbakResult runGbak(const GbakRequest& request, const LineSink& onLine = {},
                   plat::Feedback* feedback = nullptr);

} // namespace plat::process
