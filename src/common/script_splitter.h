// Splits an update script's text into its statements, as the executor loads a script file.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "src/common/dbcTypes.h"

namespace dravik {

/// One statement of a script text: its text without terminator, its type for the executor, and
/// where it starts.
struct SplitStatement {
    QString Text;
    TStatType Typ = stStatement;
    /// dboView for a view definition (the script writes its terminator on a line of its own),
    /// otherwise dboUnknown.
    TDbObject ObjType = dboUnknown;
    /// The character set of SET NAMES, the file of SET BLOBFILE; otherwise empty.
    QString ObjName;
    /// 0-based line of its first character.
    int Line = 0;
};

/// Turns a script's lines into statements for the executor.
using TScriptSplitter = std::function<std::vector<SplitStatement>(const QStringList& aScript)>;

/// The splitter of the scripts the comparer writes: statements end at the current terminator
/// (";" until a SET TERM changes it) outside string literals ('...' and "...") and comments;
/// "SET TERM" itself is no statement; a comment between statements is a statement of its own
/// (stComment). Types follow the leading words: CONNECT, RECONNECT, CREATE DATABASE, SET NAMES,
/// SET SQL DIALECT, SET BLOBFILE, the isql settings (SET AUTODDL and the like: stSet), COMMIT,
/// routines, triggers and EXECUTE BLOCK (stProcedure, stTrigger), packages, COMMENT ON
/// (stDescription), INSERT, UPDATE, DELETE, SELECT; everything else is stStatement. A text after
/// the last terminator is a statement as well. \note thread safe
std::vector<SplitStatement> SplitUpdateScript(const QStringList& aScript);

} // namespace dravik
