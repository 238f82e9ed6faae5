// The update-script executor for InterBase/Firebird: CONNECT statements, SET NAMES, descriptions
// and the loading of script files.
#pragma once

#include "src/common/dbcSQL_Exec.h"
#include "src/common/script_splitter.h"

namespace dravik {

/// The Firebird executor. Descriptions are written with their COMMENT ON text: on Firebird 3.0
/// and later (the server the connection reports) no statement writes a system table; only older
/// servers in the system-table mode get the system-table updates. A loaded script is split into
/// statements by ScriptSplitter.
class TIBSQLExec : public TSQLExec {
public:
    explicit TIBSQLExec(QObject* aOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TIBSQLExec"); }

    /// Turns a loaded script into statements: the script parser of the executor's server version
    /// (IBScriptStatements, its errors in MsgManager) unless another splitter is set.
    TScriptSplitter ScriptSplitter;

    /// Copies the connection options and the IB server options into the connection and
    /// connects.
    void ConnectToDatabase() override;
    /// Replaces the statements with those of the script; a CONNECT, SET SQL DIALECT and SET NAMES
    /// in it set the connection options, the dialect (1 without it) and the character set.
    void LoadScript(const QStringList& aScript) override;
    /// Reads a CONNECT statement into ConnectionOptions: the database, then the values after
    /// USER, PASSWORD and ROLE (quoted, with doubled quotes read as one, or bare).
    void ParseConnect(const QString& aText) override;
    bool UpdateDescription(TStatement* st) override;
    /// SET NAMES sets the character set of the IB server options; the rest as TSQLExec.
    bool ExecStatement(TStatement* st) override;
    /// Runs one statement that changes the database outside a run: on success it is Disabled
    /// (a later run skips it) and committed; a failure is reported and rolled back.
    void ExecuteStatement(TStatement* st) override;

private:
    /// Whether the server is one that refuses writes to its system tables.
    bool refusesSystemTableWrites() const;
};

} // namespace dravik
