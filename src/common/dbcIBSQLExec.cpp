// The update-script executor for InterBase/Firebird.
#include "src/common/dbcIBSQLExec.h"

#include "platform/error.h"
#include "src/common/dbcIBParser.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// One word or literal of a CONNECT statement.
struct ConnectToken {
    QString text;
    // Set for quoted tokens, so that ParseConnect never takes a quoted value such as 'USER' for a
    // clause keyword.
    bool literal = false;
};

// Splits on white space, semicolons and quotes, and drops the quotes: CONNECT 'a.fdb' USER 'BOB';
// gives CONNECT, a.fdb, USER, BOB, the second and fourth marked literal. Text without words or
// literals gives an empty list.
std::vector<ConnectToken> connectTokens(const QString& aText) {
    std::vector<ConnectToken> tokens;
    const qsizetype n = aText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = aText.at(i);
        if (c.isSpace() || c == u';') {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote inside the literal stands for one, as the statement was written.
            ConnectToken t;
            t.literal = true;
            ++i;
            // Only the quote character that opened the literal can close it, so "it's" stays whole
            // and 'it''s' becomes it's. A literal that is never closed runs to the end of the text
            // and is still kept.
            while (i < n) {
                if (aText.at(i) == c) {
                    if (i + 1 < n && aText.at(i + 1) == c) {
                        t.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += aText.at(i++);
            }
            // An empty literal is pushed too; PASSWORD '' must yield a value token, or the next
            // keyword would be read as the password.
            tokens.push_back(t);
        } else {
            ConnectToken t;
            // A quote ends a word even without a space before it, so USER'BOB' still gives two
            // tokens.
            while (i < n && !aText.at(i).isSpace() && aText.at(i) != u';' && aText.at(i) != u'\'' &&
                   aText.at(i) != u'"')
                t.text += aText.at(i++);
            tokens.push_back(t);
        }
    }
    return tokens;
}

// One row per object kind for UpdateDescription: the pieces of the update that sets
// rdb$description. A null where or and_ leaves that line out.
struct DescriptionTarget {
    TDbObject kind;
    const char* table;
    const char* where;
    const char* and_;
};

} // namespace

TIBSQLExec::TIBSQLExec(QObject* aOwner) : TSQLExec(aOwner) {
    fDatabaseType = dbInterBase;
    // The script parser of the executor's server version; what it cannot read goes to the
    // executor's messages.
    ScriptSplitter = [this](const QStringList& aScript) {
        // The version is read at each call through the captured executor, so a change made after
        // construction applies to the next script loaded.
        return IBScriptStatements(aScript, fIBServerOptions.SQLServerVersion, &fMsgMngr);
    };
}

void TIBSQLExec::ConnectToDatabase() {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(notAssignedText());
        return;
    }
    // The old connection is closed before the new options are handed over; if that fails, the
    // connection keeps the options it had.
    if (!disconnectTarget())
        return;
    conn->setConnectionOptions(fConnectionOptions);
    conn->setIBServerOptions(fIBServerOptions);
    if (connectTarget())
        DoLogNextLine(QStringLiteral("Connect: \"") + conn->ConnectionOptions().DatabaseName + u'"');
}

// Fills the connection options from a CONNECT statement. All four fields are cleared first, so a
// clause the statement lacks ends up empty instead of keeping an earlier value.
void TIBSQLExec::ParseConnect(const QString& aText) {
    fConnectionOptions.DatabaseName.clear();
    fConnectionOptions.UserName.clear();
    fConnectionOptions.Password.clear();
    fConnectionOptions.RoleName.clear();
    const std::vector<ConnectToken> tokens = connectTokens(aText);
    size_t i = 0;
    if (i < tokens.size() && !tokens[i].literal &&
        tokens[i].text.compare(QLatin1String("CONNECT"), Qt::CaseInsensitive) == 0)
        ++i;
    if (i < tokens.size())
        fConnectionOptions.DatabaseName = tokens[i++].text;
    // The clauses by their keywords: a statement without USER still has its password after
    // PASSWORD.
    for (; i + 1 < tokens.size(); ++i) {
        // The loop stops one token early because a keyword needs a value after it; a trailing
        // PASSWORD with nothing behind it is ignored. With CONNECT, a.fdb, USER, BOB the loop
        // starts at index 2, takes index 3 as the user name and ends.
        if (tokens[i].literal)
            continue;
        const QString key = tokens[i].text.toUpper();
        QString* target = key == QLatin1String("USER")       ? &fConnectionOptions.UserName
                          : key == QLatin1String("PASSWORD") ? &fConnectionOptions.Password
                          : key == QLatin1String("ROLE")     ? &fConnectionOptions.RoleName
                                                             : nullptr;
        if (target)
            *target = tokens[++i].text;
    }
}

// Replaces the loaded statements and also derives the connection settings from them. Only the
// first CONNECT is read, while for the dialect and the character set the last statement wins.
void TIBSQLExec::LoadScript(const QStringList& aScript) {
    TCustomSQLExec::Clear();
    fMsgMngr.Clear();
    DoLogNextLine(QStringLiteral("Loading script..."));
    const std::vector<SplitStatement> statements =
        ScriptSplitter ? ScriptSplitter(aScript) : SplitUpdateScript(aScript);
    // Back to the defaults, so that settings of a previously loaded script don't carry over to one
    // that names none.
    fIBServerOptions.SQLDialect = 1;
    fIBServerOptions.setDBCharSet({});
    bool connectRead = false;
    for (const SplitStatement& s : statements) {
        TStatement* st =
            Add(s.Text, s.Typ, s.ObjName, s.ObjType, s.Typ == stComment ? odbComment : odbUnknown);
        if (st)
            st->Line = s.Line;
        if (s.Typ == stConnect && !connectRead) {
            ParseConnect(s.Text);
            connectRead = true;
        } else if (s.Typ == stSqlDialect) {
            int dialect = 0;
            // The number is the part after the last space: SET SQL DIALECT 3 gives 3. If it
            // doesn't parse, the dialect stays as it was.
            if (TryParseInt(s.Text.section(QLatin1Char(' '), -1).trimmed(), dialect))
                fIBServerOptions.SQLDialect = dialect;
        } else if (s.Typ == stSetNames) {
            fIBServerOptions.setDBCharSet(s.ObjName);
        }
    }
    DoLogNextLine(QStringLiteral("Script loaded."));
}

// SET NAMES is not sent to the server. It changes the options that ConnectToDatabase hands to the
// connection, so a script that connects several times gets the character set in force at each
// point.
bool TIBSQLExec::ExecStatement(TStatement* st) {
    fStatement = st;
    if (st->Typ == stSetNames) {
        logExecLine(st);
        fIBServerOptions.setDBCharSet(st->ObjName);
        return true;
    }
    return TSQLExec::ExecStatement(st);
}

// Either version is enough: the one set for the executor or, when there is a connection, the one
// in its own options.
bool TIBSQLExec::refusesSystemTableWrites() const {
    const TDBCCustomConnection* conn = fConnection.data();
    return isFirebird30OrLater(fIBServerOptions.SQLServerVersion) ||
           (conn && isFirebird30OrLater(conn->IBServerOptions().SQLServerVersion));
}

// Stores one object's description in a transaction of its own and returns false after reporting an
// error. The connection and fQuery must already exist.
bool TIBSQLExec::UpdateDescription(TStatement* st) {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn->Connected()) {
        DoErrorMessage(QStringLiteral("Disconnected from database..."));
        return false;
    }
    static const DescriptionTarget kTargets[] = {
        {dboTable, "update rdb$relations", "where Rdb$relation_name = :TBLNAME", nullptr},
        {dboView, "update rdb$relations", "where Rdb$relation_name = :TBLNAME", nullptr},
        {dboProcedure, "update rdb$procedures", "where Rdb$procedure_name = :OBJNAME", nullptr},
        {dboTrigger, "update rdb$triggers", "where Rdb$trigger_name = :OBJNAME", nullptr},
        {dboFunction, "update rdb$functions", "where Rdb$function_name = :OBJNAME", nullptr},
        {dboException, "update rdb$exceptions", "where Rdb$exception_name = :OBJNAME", nullptr},
        {dboIndex, "update rdb$indices", "where Rdb$index_name = :OBJNAME", nullptr},
        {dboDomain, "update rdb$fields", "where Rdb$field_name = :OBJNAME", nullptr},
        {dboGenerator, "update Rdb$Generators", "where Rdb$Generator_name = :OBJNAME", nullptr},
        {dboField, "update rdb$relation_fields", "where Rdb$relation_name = :TBLNAME",
         "and Rdb$field_name = :FLDNAME"},
        {dboParam, "update rdb$procedure_parameters", "where Rdb$procedure_name = :OBJNAME",
         "and Rdb$parameter_name = :FLDNAME"},
        {dboDatabase, "update rdb$database", nullptr, nullptr},
        {dboRole, "update rdb$Roles", "where Rdb$Role_name = :OBJNAME", nullptr},
    };
    bool ok = true;
    try {
        commitPending();
        startTransaction();
        // Has to be on before the SQL is set, or the :NAME markers would not become parameters.
        // ExecuteStatement switches it off on this same query.
        fQuery->setParamCheck(true);
        fQuery->clearSQL();
        if (fIBServerOptions.IBCompareOptions.UpdateDescriptionMode == udComment ||
            refusesSystemTableWrites()) {
            // COMMENT ON is the only way on servers that refuse system-table writes.
            fQuery->setSQL(st->Text);
        } else {
            QStringList lines;
            for (const DescriptionTarget& t : kTargets) {
                if (t.kind != st->ObjType)
                    continue;
                lines << QLatin1String(t.table) << QStringLiteral("set rdb$description = :DESCRIPTION");
                if (t.where)
                    lines << QLatin1String(t.where);
                if (t.and_)
                    lines << QLatin1String(t.and_);
                break;
            }
            fQuery->setSQL(lines);
            TParams* params = fQuery->Params();
            // Parameters are filled by name, since their set depends on the object kind. For
            // column PRICE of table ITEMS, OwnName ITEMS goes to TBLNAME and ObjName PRICE to
            // FLDNAME; for the table itself, ObjName goes to TBLNAME. Binding the description
            // means quotes in it need no doubling.
            for (int i = 0; i < params->Count(); ++i) {
                TParam* p = params->Items(i);
                if (p->Name == QLatin1String("DESCRIPTION"))
                    p->setAsString(st->Description);
                else if (p->Name == QLatin1String("TBLNAME"))
                    p->setAsString(st->ObjType == dboField ? st->OwnName : st->ObjName);
                else if (p->Name == QLatin1String("OBJNAME"))
                    p->setAsString(st->ObjType == dboParam ? st->OwnName : st->ObjName);
                else if (p->Name == QLatin1String("FLDNAME"))
                    p->setAsString(st->ObjName);
            }
        }
        fQuery->ExecSQL();
        noteUncommitted();
        commitOpen();
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
        rollbackQuietly();
        ok = false;
    }
    // Runs after success and failure alike, so the shared query holds no leftover text for its
    // next user.
    fQuery->clearSQL();
    fQuery->setParamCheck(true);
    return ok;
}

// Runs a single statement outside a full script run, and opens the connection and creates the
// query only if they are missing. What it opened or created is released at the end.
void TIBSQLExec::ExecuteStatement(TStatement* st) {
    if (!st)
        return;
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(notAssignedText());
        return;
    }
    // Other statement kinds are skipped silently, before a connection is opened for them.
    if (!ChangesDatabase(st->Typ))
        return;
    const bool wasConnected = conn->Connected();
    if (!wasConnected && !connectTarget())
        return;
    const bool ownQuery = !fQuery;
    if (ownQuery)
        fQuery = conn->CreateQuery();
    fStatement = st;
    if (fQuery) {
        fQuery->Close();
        logExecLine(st);
        try {
            // Earlier work is committed first, so that a failure here rolls back this statement
            // alone.
            commitPending();
            conn->StartTransaction();
            // Procedure and trigger bodies use :NAME for their own variables, which must reach the
            // server unchanged.
            fQuery->setParamCheck(false);
            fQuery->setSQL(st->Text);
            fQuery->ExecSQL();
            st->Disabled = true;
            conn->Commit();
        } catch (const plat::Error& e) {
            // Also undoes the mark when the commit itself fails, as it is set before the commit.
            st->Disabled = false;
            DoErrorMessage(e.message());
            rollbackQuietly();
        }
        // A connection that was open before gets a running transaction again, after a commit as
        // well as a rollback.
        if (wasConnected) {
            try {
                if (!conn->InTransaction())
                    conn->StartTransaction();
            } catch (const plat::Error& e) {
                DoErrorMessage(e.message());
            }
        }
    } else {
        DoErrorMessage(ClassName() + u'(' + Name() + QStringLiteral("): the connection ") +
                       conn->ClassName() + QStringLiteral(" cannot run statements."));
    }
    fStatement = nullptr;
    // The temporary query goes before the disconnect below, while its connection is still open.
    if (ownQuery)
        fQuery.reset();
    if (!wasConnected)
        disconnectTarget();
}

} // namespace dravik
