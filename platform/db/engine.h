// Sets up the process so that the embedded Firebird engine can share database files.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace plat::db {

/// Prepares the embedded engine for this process: a private Firebird configuration folder
/// (ServerMode = SuperClassic, links to Debian's messages, character sets and plugins) and one
/// lock folder shared by every program of the suite run by this user (both in the fixed folder
/// /tmp/kelb7-firebird-<uid>, so every session of the user agrees on them), published through the
/// FIREBIRD and FIREBIRD_LOCK environment variables. Without it Debian's default engine mode opens a file
/// exclusively and a second process (another program, gbak) cannot open it.
/// Database calls this before the first client call; calling it again does nothing.
/// A process started with FIREBIRD/FIREBIRD_LOCK already naming a folder made by this function
/// (a child of one of our programs) keeps those folders.
/// \note thread safe. Throws plat::IoError when the folders cannot be made.
void prepareEngine();

/// The private Firebird configuration folder in use (prepares the engine if needed).
QString engineConfigDir();

/// The shared lock folder in use (prepares the engine if needed).
QString engineLockDir();

/// The one folder external tables may use (ExternalFileAccess = Restrict), inside the private
/// configuration folder (prepares the engine if needed).
QString engineExternalFileDir();

/// The environment a child process (gbak, isql-fb, another of our programs) needs to join the same
/// embedded engine set-up: \p base with FIREBIRD and FIREBIRD_LOCK set. Holds no secret.
QProcessEnvironment
childProcessEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

} // namespace plat::db
