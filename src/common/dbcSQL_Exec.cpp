// The update-script executor over a connection of the connection layer.
#include "src/common/dbcSQL_Exec.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/db/text_codec.h"
#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcMsg.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// Rows of a statement run inside this savepoint, so a failing row statement undoes only itself
// and not the rows before it that the log already reported as done.
const QString kRowSavepoint = QStringLiteral("DRAVIK_STATEMENT");

// These kinds carry bodies with semicolons of their own. GetScript therefore switches the
// terminator around them for InterBase, and ExecDDL sends them to Oracle with a closing slash.
bool isBlockStatement(TStatType aTyp) {
    return aTyp == stProcedure || aTyp == stTrigger || aTyp == stPackage;
}

// "H" + 8 hexadecimal digits of the offset + "_" + 8 of the length: a slice of the blob file.
bool blobSlice(const QString& aName, qint64& aOffset, qint64& aLength) {
    // 18 is 1 + 8 + 1 + 8 characters. H0000001A_00000100 gives offset 26 and length 256. The two
    // results mean something only when the function returns true, as a name that fails to parse
    // may already have set one of them.
    if (aName.size() != 18 || aName.at(0).toUpper() != u'H' || aName.at(9) != u'_')
        return false;
    bool ok1 = false, ok2 = false;
    aOffset = aName.mid(1, 8).toLongLong(&ok1, 16);
    aLength = aName.mid(10, 8).toLongLong(&ok2, 16);
    return ok1 && ok2;
}

// A script file's text: UTF-8 or UTF-16 after a byte-order mark, UTF-8 when the bytes are valid
// UTF-8, otherwise the Windows code page the comparer's scripts were written in.
QString decodeScript(const QByteArray& aBytes) {
    if (aBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(aBytes.mid(3));
    if (aBytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(aBytes.mid(2));
    if (aBytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(aBytes.mid(2));
    // Stateless makes a multi-byte sequence cut off at the end of the bytes an error. Without it
    // the decoder would keep the tail for a next call and hasError() could miss it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy proxy, so the conversion runs when it becomes a QString. With auto
    // here, hasError() below would be asked before anything was decoded.
    const QString text = utf8.decode(aBytes);
    if (!utf8.hasError())
        return text;
    return plat::db::fromWin1252(aBytes);
}

// Collects what a connection reports through its error event while it lives, and gives the
// event back to its owner afterwards.
class ConnectionErrors {
public:
    explicit ConnectionErrors(TDBCCustomConnection* aConnection)
        : mConnection(aConnection), mSaved(aConnection->OnErrorMessage) {
        // The handler holds this object's address, so it has to be gone before the object is. The
        // destructor puts the saved handler back, and copying is disabled because a copy would
        // restore the event a second time.
        mConnection->OnErrorMessage = [this](QObject*, const QString& aText) { texts << aText; };
    }
    ~ConnectionErrors() { mConnection->OnErrorMessage = mSaved; }
    ConnectionErrors(const ConnectionErrors&) = delete;
    ConnectionErrors& operator=(const ConnectionErrors&) = delete;

    QStringList texts;

private:
    TDBCCustomConnection* mConnection;
    TErrorMessageEvent mSaved;
};

} // namespace

// Replaces the word or quoted text after PASSWORD with five stars, whatever its length, and keeps
// the quotes: PASSWORD 'abc' becomes PASSWORD '*****'. Text without a match comes back unchanged.
// GetScript and the log lines pass statement text through here.
QString maskPasswords(const QString& aText) {
    // Group 1 is the keyword with its blanks, group 2 the value. Doubled quotes stay inside a
    // quoted value, and the closing quote is optional, so an unterminated value is masked up to
    // the end of the text. An unquoted value ends at a blank or a semicolon.
    static const QRegularExpression re(
        QStringLiteral("(\\bPASSWORD\\s+)('(?:[^']|'')*'?|\"(?:[^\"]|\"\")*\"?|[^\\s;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(aText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(aText).mid(last, m.capturedStart(2) - last);
        const QString value = m.captured(2);
        // Each alternative of group 2 takes at least one character, so the value has a first one.
        const QChar q = value.front();
        if (q == u'\'' || q == u'"')
            out += q + QStringLiteral("*****") + q;
        else
            out += QStringLiteral("*****");
        last = m.capturedEnd(2);
    }
    out += QStringView(aText).mid(last);
    return out;
}

TSQLExec::TSQLExec(QObject* aOwner) : TCustomSQLExec(aOwner) {}

TSQLExec::~TSQLExec() {
    TCustomSQLExec::Clear();
    fQuery.reset();
    closeBlobFile();
}

QString TSQLExec::notAssignedText() const {
    return ClassName() + u'(' + Name() + QStringLiteral("): Connection property not assigned.");
}

// The text is also kept in the statement being run. fStatement is set by ExecStatement, and by
// commitGroup while it repeats statements; a second message for one statement replaces the first
// in ErrMsg.
void TSQLExec::DoErrorMessage(const QString& aText) {
    if (fStatement)
        fStatement->ErrMsg = aText;
    TCustomSQLExec::DoErrorMessage(aText);
}

// ---------------------------------------------------------------------------------------------
// Adding and rendering

TStatement* TSQLExec::AddComment(const QString& aText) {
    return Add(aText, stComment, QStringLiteral("/*  */"), dboUnknown, odbComment);
}

// Returns null, and adds nothing, for a server other than InterBase or when the options give no
// CONNECT text, so a caller has to check the result.
TStatement* TSQLExec::AddReConnect() {
    if (fDatabaseType != dbInterBase)
        return nullptr;
    if (fIBServerOptions.IBCompareOptions.UseRECONNECT)
        return Add(QStringLiteral("RECONNECT"), stReconnect);
    const QString text = fIBServerOptions.ConnectDatabaseDef(fConnectionOptions);
    return text.isEmpty() ? nullptr : Add(text, stConnect);
}

// This matters to the text GetScript writes. When the script is run here, ExecStatement passes
// this kind by without sending it, since the executor does its own commits.
TStatement* TSQLExec::Add_Commit() {
    if (fDatabaseType == dbSybaseASA)
        return Add(QStringLiteral("Commit Work") + kCRLF + QStringLiteral("go"), st_Commit,
                   QStringLiteral("Commit Work"), dboUnknown, odbCommit);
    return Add(QStringLiteral("COMMIT WORK;"), st_Commit, QStringLiteral("COMMIT WORK"), dboUnknown,
               odbCommit);
}

void TSQLExec::Clear() {
    TCustomSQLExec::Clear();
    fConnectionOptions.Clear();
    fIBServerOptions.Clear();
    fMSSQLServerOptions.Clear();
    fMySQLServerOptions.Clear();
    fASAServerOptions.Clear();
    fASEServerOptions.Clear();
    fOracleServerOptions.Clear();
    fPGSQLServerOptions.Clear();
    fDB2ServerOptions.Clear();
}

void TSQLExec::GetScript(QStringList& sList, bool LineReNumber) {
    // The script is appended to what sList already holds, so line numbers are zero-based positions
    // in the whole list and not in this script alone.
    Line = int(sList.size());
    const bool ib = fDatabaseType == dbInterBase;
    const QString defTerm = DefaultTermString(fDatabaseType);
    // Each text is split at CR LF, the piece after the last one included: a text ending in CR LF
    // leaves an empty line behind it.
    const auto append = [&sList](const QString& aText) { sList << aText.split(kCRLF); };
    bool inBlock = false;
    for (const auto& holder : StatSeq) {
        TStatement* st = holder.get();
        if (st->Disabled)
            continue;
        if (LineReNumber)
            st->Line = int(sList.size());
        const bool block = isBlockStatement(st->Typ);
        // inBlock tells which terminator is in force. Neighbouring blocks share one pair of SET
        // TERM lines and a comment between them does not end it: procedure, comment, trigger,
        // insert gives one switch before the procedure and one back before the insert.
        if (block && !inBlock) {
            if (ib) {
                append(QStringLiteral("SET TERM ^ ;") + kCRLF);
                // The SET TERM text ends in CR LF and so took two entries, itself and an empty
                // line. The number is taken again so that it points at the statement: 10 becomes
                // 12.
                if (LineReNumber)
                    st->Line = int(sList.size());
            }
            inBlock = true;
        } else if (!block && st->Typ != stComment && inBlock) {
            if (ib) {
                append(QStringLiteral("SET TERM ; ^") + kCRLF);
                if (LineReNumber)
                    st->Line = int(sList.size());
            }
            inBlock = false;
        }

        // Passwords are masked before the text is split into lines, so the rendered script does
        // not show them. full keeps its final CR LF, which puts a ^ or / on a line of its own;
        // trimmed lets the terminator follow the last character.
        const QString full = maskPasswords(st->Text.join(kCRLF) + kCRLF);
        const QString trimmed = trimText(full);
        if (block || (st->Typ == stStatement && st->ObjType == dboPackage && st->Operation == odbCreate)) {
            if (ib)
                append(full + QStringLiteral("^") + kCRLF);
            else if (fDatabaseType == dbOracle)
                append(full + QStringLiteral("/") + kCRLF);
            else
                append(trimmed + defTerm);
        } else if (st->Typ == stDescription) {
            append(trimmed + QStringLiteral(";") + kCRLF);
        } else if (st->ObjType == dboView) {
            // A view held as one line gets its terminator on that line; a longer one gets it on
            // the next.
            if (ib && st->Text.size() == 1) {
                append(trimmed + defTerm);
            } else {
                append(trimmed);
                append(defTerm);
            }
        } else {
            switch (st->Typ) {
            case stConnect:
            case stCreateDb:
            case stSet:
            case stStatement:
            case stSetNames:
            case stCharSet:
            case stSqlDialect:
                // These kinds end with the terminator stored in the statement itself, while the
                // group below takes the default of the database type.
                append(trimmed + st->Term);
                break;
            case stReconnect:
            case stSetBlobFile:
            case stInsert:
            case stUpdate:
            case stDelete:
                append(trimmed + defTerm);
                break;
            default:
                append(trimmed);
                break;
            }
        }
        // The commit line has to end in the terminator in force at that point, which is ^ as long
        // as a block section is open.
        if (ib && fIBServerOptions.IBCompareOptions.GenerateCOMMIT &&
            (st->Typ == stStatement || block || st->Typ == stDescription))
            sList << (inBlock ? QStringLiteral("COMMIT WORK ^") : QStringLiteral("COMMIT WORK;"));
    }
    // A script that ends inside a block section still has to hand the usual terminator back to
    // whatever is run after it.
    if (inBlock && ib)
        append(QStringLiteral("SET TERM ; ^") + kCRLF);
}

QString TSQLExec::QuoteIdentifier(const QString& aName) {
    return QuoteIdentByServer(aName, fDatabaseType, fIBServerOptions.SQLServerVersion, 3);
}

// ---------------------------------------------------------------------------------------------
// Loading

void TSQLExec::LoadFromFile(const QString& aFileName) {
    if (OnLoadScript) {
        // The handler supplies the lines in place of the disk. The name is still kept, because
        // ExecSetBlobFile looks for a blob file without a directory beside the script.
        fScriptFileName = aFileName;
        QStringList script;
        bool loaded = false;
        OnLoadScript(this, aFileName, script, loaded);
        LoadScript(script);
        return;
    }
    // The name is set again only once the file has passed the checks below. After a refusal there
    // is no script directory, and LoadScript is not reached.
    fScriptFileName.clear();
    QFile file(aFileName);
    if (!file.exists()) {
        DoErrorMessage(QStringLiteral("File not found: ") + aFileName);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        DoErrorMessage(file.errorString() + QStringLiteral(": ") + aFileName);
        return;
    }
    // The size is checked before LoadFromStream reads the whole file into memory.
    if (file.size() > kMaxScriptBytes) {
        DoErrorMessage(scriptTooLargeText(aFileName, file.size()));
        return;
    }
    // Without its byte-order mark a UTF-16 text is valid UTF-8, every other character a zero byte.
    if (const QString refusal = scriptUtf16Refusal(aFileName, file.peek(2), ScriptUtf16::EitherMark);
        !refusal.isEmpty()) {
        DoErrorMessage(refusal);
        return;
    }
    // peek() did not move the read position, so decodeScript still sees the byte-order mark it
    // goes by.
    fScriptFileName = aFileName;
    LoadFromStream(&file);
}

void TSQLExec::LoadFromStream(QIODevice* aStream) {
    // A null stream loads an empty script.
    QStringList script;
    if (aStream)
        script = splitTextLines(decodeScript(aStream->readAll()));
    LoadScript(script);
}

// ---------------------------------------------------------------------------------------------
// Connecting

bool TSQLExec::connectTarget() {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(notAssignedText());
        return false;
    }
    // The connection reports a failed attach through its own event and stays closed; the run
    // must see that text and count the failure as its own.
    QStringList reasons;
    {
        // The inner scope ends the capture before DoErrorMessage is called below, so the
        // connection has its own handler back by then. The texts are copied out first because they
        // go with the object.
        ConnectionErrors errors(conn);
        try {
            conn->setConnected(true);
        } catch (const plat::Error& e) {
            errors.texts << e.message();
        }
        reasons = errors.texts;
    }
    // The state of the connection decides, not the collected texts: one that reported something
    // and still attached counts as a success.
    if (conn->Connected())
        return true;
    DoErrorMessage(reasons.isEmpty() ? QStringLiteral("Cannot connect to database \"") +
                                           conn->ConnectionOptions().DatabaseName + u'"'
                                     : reasons.join(kCRLF));
    return false;
}

bool TSQLExec::disconnectTarget() {
    // A missing or already closed connection counts as disconnected, so callers can ask without
    // checking first.
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn || !conn->Connected())
        return true;
    try {
        conn->setConnected(false);
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
        return false;
    }
    return true;
}

void TSQLExec::ApplyConnectionOptions() {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn)
        return;
    // This overwrites the connection's options with the executor's. ConnectToDatabase,
    // ExecConnect, ExecReconnect and ExecCreateDatabase call it after the detach and before the
    // next attach, so the new attachment is made with them.
    conn->setConnectionOptions(fConnectionOptions);
    conn->setIBServerOptions(fIBServerOptions);
    conn->setMSSQLServerOptions(fMSSQLServerOptions);
    conn->setMySQLServerOptions(fMySQLServerOptions);
    conn->setASAServerOptions(fASAServerOptions);
    conn->setASEServerOptions(fASEServerOptions);
    conn->setOracleServerOptions(fOracleServerOptions);
    conn->setPGSQLServerOptions(fPGSQLServerOptions);
    conn->setDB2ServerOptions(fDB2ServerOptions);
}

void TSQLExec::ConnectToDatabase() {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(notAssignedText());
        return;
    }
    if (!disconnectTarget())
        return;
    ApplyConnectionOptions();
    if (connectTarget())
        DoLogNextLine(QStringLiteral("Connect: \"") + conn->ConnectionOptions().DatabaseName + u'"');
}

void TSQLExec::DisconnectFromDatabase() {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn || !conn->Connected())
        return;
    DoLogNextLine(QStringLiteral("Disconnect: \"") + conn->ConnectionOptions().DatabaseName + u'"');
    disconnectTarget();
}

// ---------------------------------------------------------------------------------------------
// Running

void TSQLExec::rollbackQuietly() {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn)
        return;
    try {
        if (conn->Connected() && conn->InTransaction())
            conn->Rollback();
        fUncommitted = 0;
    } catch (const plat::Error& e) {
        DoLogNextLine(QStringLiteral("Rollback failed: ") + e.message());
    }
}

// A failed commit is thrown to the caller; commitGroup and ExecDDL both call this inside a try.
void TSQLExec::commitPending() {
    TDBCCustomConnection* conn = fConnection.data();
    if (conn && conn->InTransaction())
        commitOpen();
}

void TSQLExec::startTransaction() {
    // fGroup lists the statements that ran in the open transaction, so a new transaction begins
    // with an empty list.
    fGroup.clear();
    fUncommitted = 0;
    fConnection->StartTransaction();
}

void TSQLExec::commitOpen() {
    // The counters move only after the commit has returned. With 4 committed and 3 open the result
    // is 7 and 0; when the commit throws they stay at 4 and 3.
    fConnection->Commit();
    fCommitted += fUncommitted;
    fUncommitted = 0;
}

// Commits the open transaction as a whole. When the server refuses, the transaction is rolled back
// and its statements are run again in their order without grouping, so the error is reported
// against the statement that causes it. Returns true when nothing is open or when the repeat
// succeeds.
bool TSQLExec::commitGroup() {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn || !conn->Connected() || !conn->InTransaction()) {
        fGroup.clear();
        return true;
    }
    try {
        commitOpen();
        fGroup.clear();
        return true;
    } catch (const plat::Error&) {
        rollbackQuietly();
    }
    // The list is moved out before the repeat, because startTransaction clears fGroup when the
    // statements open new transactions.
    const std::vector<TStatement*> group = std::move(fGroup);
    fGroup.clear();
    TStatement* const current = fStatement;
    // With grouping off, ExecDDL commits each statement by itself and neither adds to fGroup nor
    // calls back into commitGroup.
    fGroupStatements = false;
    bool ok = true;
    for (TStatement* st : group) {
        fStatement = st;
        const bool dml = st->Typ == stInsert || st->Typ == stUpdate || st->Typ == stDelete;
        // The first failure ends the repeat and the statements after it are not run. What
        // succeeded before it stays, and rows still open are committed below.
        if (!(dml ? ExecDML(st) : ExecDDL(st))) {
            ok = false;
            break;
        }
    }
    // The connection may be gone by now (a server that went away, an engine that shuts down): the
    // failure is the run's, reported as every other.
    try {
        commitPending();
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
        rollbackQuietly();
        ok = false;
    }
    // The callers come here only while grouping is on, so true is the value it had before.
    fGroupStatements = true;
    fStatement = current;
    return ok;
}

// Parameter checking is off so that a colon in the text is not read as a parameter. The call
// replaces the SQL held by fQuery, so a statement's own text has to be set after it.
void TSQLExec::execInternal(const QString& aSQL) {
    fQuery->setParamCheck(false);
    fQuery->setSQLText(aSQL);
    fQuery->ExecSQL();
}

void TSQLExec::closeBlobFile() {
    fBlobStream.reset();
    fMemStream.clear();
}

void TSQLExec::logExecLine(const TStatement* st) {
    if (ShowFullLog()) {
        DoLogNextLine(QStringLiteral("< Exec SQL >:"));
        DoLogNextLine(maskPasswords(trimText(statementText(st))));
    } else {
        DoLogNextLine(QStringLiteral("< Exec SQL >: ") + maskPasswords(st->Caption()));
    }
}

bool TSQLExec::ExecuteScript() {
    fErrors = 0;
    fStopped = false;
    fCommitted = 0;
    fUncommitted = 0;
    fStatement = nullptr;
    fGroup.clear();
    if (StatSeq.empty()) {
        DoLogNextLine(QStringLiteral("Update script is empty."));
        return true;
    }
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(notAssignedText());
        return false;
    }
    // Starts from the options the connection has now. A later RECONNECT in the script applies
    // fConnectionOptions again and so returns to the same database.
    fConnectionOptions.Assign(conn->ConnectionOptions());
    // A connection that was closed before the run is closed again at the end; one that was open is
    // left to its owner.
    const bool wasConnected = conn->Connected();
    fQuery = conn->CreateQuery();
    if (!fQuery) {
        DoErrorMessage(ClassName() + u'(' + Name() + QStringLiteral("): the connection ") +
                       conn->ClassName() + QStringLiteral(" cannot run statements."));
        return false;
    }
    DoLogNextLine(QStringLiteral("Updating target database..."));
    DoProgressUpdate(0, StatementsCount() - 1);

    bool result = true;
    bool stopped = false;
    // The list is read by index each time: a handler may change it while messages are processed.
    for (int i = 0; i < StatementsCount(); ++i) {
        // A stop comes first: a statement that failed because of it (an engine that shuts down on
        // the signal that asked for the stop) must not lead to a commit of what ran before it.
        if (AbortRequested(fFeedback)) {
            result = false;
            stopped = true;
            break;
        }
        // The check stands at the head of the next round, so the failed statement still gets its
        // progress step and its after-event.
        if (!result && fBreakOnError) {
            DoLogNextLine(QStringLiteral("< Break on Error! >"));
            break;
        }
        DoBeforeStatementExecute(i);
        // The before-event may have shortened the list, so the index is checked again before it is
        // used.
        if (i >= StatementsCount())
            break;
        TStatement* st = StatSeq[size_t(i)].get();
        if (!st->Disabled) {
            const bool ok = ExecStatement(st);
            // One failure keeps the result false, even when later statements succeed because the
            // run does not break on errors.
            result = ok && result;
        } else if (ShowFullLog()) {
            DoLogNextLine(QStringLiteral("< Skipping statement >:"));
            for (const QString& line : st->Text)
                DoLogNextLine(QStringLiteral("// ") + maskPasswords(line));
        } else {
            DoLogNextLine(QStringLiteral("< Skipping statement >: ") + maskPasswords(st->Caption()));
        }
        fStatement = nullptr;
        DoProgressUpdate(i, StatementsCount() - 1);
        DoAfterStatementExecute(i);
        ProcessDbcMessages(fFeedback);
    }
    fStatement = nullptr;
    // A stop asked for while the last statement ran holds too: the commit is still to come.
    if (!stopped && AbortRequested(fFeedback)) {
        result = false;
        stopped = true;
    }
    fStopped = stopped;

    closeBlobFile();
    if (fConnection) {
        if (stopped) {
            // What a stopped run had not committed goes back. When even the rollback fails (an
            // engine that shut down) it was never committed either, so it is not stored.
            fGroup.clear();
            rollbackQuietly();
        } else if (GroupStatements()) {
            // The commit itself may fail here and make the group's statements run again one by
            // one, so the run can still fail after its last statement.
            if (!commitGroup())
                result = false;
        } else {
            try {
                if (conn->Connected() && conn->InTransaction())
                    commitOpen();
            } catch (const plat::Error& e) {
                DoErrorMessage(e.message());
                result = false;
            }
        }
        // The detach comes after the commit or rollback above, so that no transaction is still
        // open when the connection goes.
        if (!wasConnected && !disconnectTarget())
            result = false;
    }
    fQuery.reset();

    if (stopped) {
        DoLogNextLine(
            fCommitted == 0
                ? QStringLiteral("< Nothing the script ran was committed. >")
                : QStringLiteral("< %1 statement(s) had been committed before the stop; nothing the "
                                 "script ran after them was committed. >")
                      .arg(fCommitted));
        DoLogNextLine(QStringLiteral("< Script execution stopped before its end! >"));
        return false;
    }
    if (fErrors > 0) {
        DoLogNextLine(QStringLiteral("< Script executed: ") + QString::number(fErrors) +
                      QStringLiteral(" errors... >"));
        return false;
    }
    DoLogNextLine(QStringLiteral("< Script executed succesfully! >"));
    return result;
}

bool TSQLExec::ExecStatement(TStatement* st) {
    // From here on an error text is stored in this statement. ExecuteScript and ExecuteStatement
    // set the pointer back to null afterwards.
    fStatement = st;
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(notAssignedText());
        return false;
    }
    // A closed connection is attached only when a statement is about to change the database.
    if (!conn->Connected() && ChangesDatabase(st->Typ) && !connectTarget())
        return false;
    logExecLine(st);
    // A new attachment must not lose what the open transaction holds.
    if ((st->Typ == stConnect || st->Typ == stReconnect || st->Typ == stCreateDb) && GroupStatements() &&
        !commitGroup())
        return false;
    switch (st->Typ) {
    case stConnect:
        return ExecConnect(st);
    case stReconnect:
        return ExecReconnect(st);
    case stCreateDb:
        return ExecCreateDatabase(st);
    case stSetBlobFile:
        return ExecSetBlobFile(st);
    case stStatement:
    case stProcedure:
    case stTrigger:
    case stPackage:
        return ExecDDL(st);
    case stDescription:
        return ExecDescription(st);
    case stInsert:
    case stUpdate:
    case stDelete:
        return ExecDML(st);
    // SET commands are sent to Oracle only. For other servers they count as done without reaching
    // the database.
    case stSet:
        return fDatabaseType == dbOracle ? ExecDDL(st) : true;
    default:
        return true;
    }
}

bool TSQLExec::ExecConnect(TStatement* st) {
    TDBCCustomConnection* conn = fConnection.data();
    try {
        if (conn->Connected())
            conn->setConnected(false);
        // The text is parsed before the options are applied, as the next attach uses what
        // ApplyConnectionOptions hands over. With any other statement type the options stay as
        // they are.
        if (st->Typ == stConnect)
            ParseConnect(statementText(st));
        ApplyConnectionOptions();
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
        return false;
    }
    if (!connectTarget())
        return false;
    DoLogNextLine(QStringLiteral("Connect: \"") + conn->ConnectionOptions().DatabaseName + u'"');
    if (fDatabaseType == dbInterBase) {
        const TIBServerOptions& o = conn->IBServerOptions();
        QString line = QStringLiteral("Dialect: ") + QString::number(o.SQLDialect) + u'.';
        if (!o.DBCharSet().isEmpty())
            line += QStringLiteral(" DBCharSet: ") + o.DBCharSet() + u'.';
        DoLogNextLine(line);
    }
    return true;
}

bool TSQLExec::ExecReconnect(TStatement* /*st*/) {
    DoLogNextLine(QStringLiteral("ReConnect..."));
    if (!disconnectTarget())
        return false;
    ApplyConnectionOptions();
    return connectTarget();
}

bool TSQLExec::ExecCreateDatabase(TStatement* /*st*/) {
    TDBCCustomConnection* conn = fConnection.data();
    if (!disconnectTarget())
        return false;
    ApplyConnectionOptions();
    QStringList reasons;
    bool created = false;
    {
        ConnectionErrors errors(conn);
        try {
            created = conn->CreateDatabase();
        } catch (const plat::Error& e) {
            errors.texts << e.message();
        }
        reasons = errors.texts;
    }
    if (!created) {
        // A database that was not made fails the statement: what follows would run elsewhere.
        QString text = QStringLiteral("Cann't create database.");
        if (!reasons.isEmpty())
            text += kCRLF + reasons.join(kCRLF);
        DoErrorMessage(text);
        return false;
    }
    // Creating a database may leave the connection closed, while the statements that follow need
    // it attached.
    return conn->Connected() || connectTarget();
}

bool TSQLExec::ExecSetBlobFile(TStatement* st) {
    // The previous file is closed first, so after a failure below no blob file is open and
    // parameters named like slices go to OnGetParamValue.
    closeBlobFile();
    QString name = st->ObjName;
    // A name without a directory is looked for beside the script: data.blb named in
    // /work/update.sql becomes /work/data.blb. That needs a script loaded under a file name.
    if (QFileInfo(name).fileName() == name) {
        if (fScriptFileName.isEmpty()) {
            fBlobFileName = name;
            DoErrorMessage(QStringLiteral("ScriptFileName not specified (for BlobFile)."));
            return false;
        }
        name = QFileInfo(fScriptFileName).absolutePath() + u'/' + name;
    }
    fBlobFileName = name;
    if (!QFileInfo::exists(name)) {
        DoErrorMessage(QStringLiteral("BlobFile not found: ") + name);
        return false;
    }
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::ReadOnly)) {
        DoErrorMessage(file->errorString() + QStringLiteral(": ") + name);
        return false;
    }
    fBlobStream = std::move(file);
    fMemStream.clear();
    return true;
}

// Runs a row statement in the open transaction and leaves it uncommitted. The rows are committed
// with the next statement that commits, before a new attachment when statements are grouped, or at
// the end of the run.
bool TSQLExec::ExecDML(TStatement* st) {
    TDBCCustomConnection* conn = fConnection.data();
    bool inSavepoint = false;
    try {
        if (!conn->InTransaction())
            startTransaction();
        execInternal(QStringLiteral("SAVEPOINT ") + kRowSavepoint);
        inSavepoint = true;
        // execInternal has just switched parameter checking off and replaced the SQL, so both are
        // set again before Params() is read.
        fQuery->setParamCheck(true);
        fQuery->setSQL(st->Text);
        if (fQuery->Params()->Count() > 0 && !AssignStatementParams(st)) {
            // The statement has not run yet. Going back to the savepoint leaves the rows of
            // earlier statements in the transaction.
            execInternal(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kRowSavepoint);
            return false;
        }
        fQuery->ExecSQL();
        // The name is used again by the next row statement. ONLY releases this savepoint and not
        // those set after it.
        execInternal(QStringLiteral("RELEASE SAVEPOINT ") + kRowSavepoint + QStringLiteral(" ONLY"));
        noteUncommitted();
        if (GroupStatements())
            fGroup.push_back(st);
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
        bool undone = false;
        if (inSavepoint) {
            try {
                execInternal(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kRowSavepoint);
                undone = true;
            } catch (const plat::Error&) {
                // The transaction itself is rolled back below.
            }
        }
        // When the savepoint was never set, or cannot be reached any more, the whole transaction
        // goes back, and the rows before this statement with it.
        if (!undone)
            rollbackQuietly();
        return false;
    }
    return true;
}

bool TSQLExec::ExecDDL(TStatement* st) {
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn->Connected()) {
        DoErrorMessage(QStringLiteral("Disconnected from database..."));
        return false;
    }
    // For these two servers no transaction is started here and grouping is passed over; the
    // statement goes straight to the ungrouped part below.
    const bool transactions = fDatabaseType != dbMSSQL && fDatabaseType != dbSybaseASE;
    if (transactions && GroupStatements()) {
        try {
            if (!conn->InTransaction())
                startTransaction();
            fQuery->setParamCheck(false);
            fQuery->setSQL(st->Text);
            fQuery->ExecSQL();
            noteUncommitted();
            // The statement joins the group only after it succeeded, so a failed one is not
            // repeated by commitGroup.
            fGroup.push_back(st);
            return true;
        } catch (const plat::Error& e) {
            // A failed statement undoes only itself. One that needs the changes before it
            // committed runs once more on its own after them, unless the run is to stop: the
            // failure may be the stop's own (an engine that shuts down on the signal), and a
            // stopped run commits nothing more.
            if (fGroup.empty()) {
                DoErrorMessage(e.message());
                rollbackQuietly();
                return false;
            }
            ProcessDbcMessages(fFeedback);
            if (AbortRequested(fFeedback)) {
                DoErrorMessage(e.message());
                return false;
            }
        }
        // Reached after a failure inside a group. The statements before this one are committed
        // first, and if that fails this one is not tried again; otherwise it runs below in a
        // transaction of its own.
        if (!commitGroup())
            return false;
    }
    try {
        if (transactions) {
            // Rows left open by ExecDML are committed before the new transaction starts, so a
            // failure of this statement does not roll them back.
            commitPending();
            startTransaction();
        }
        fQuery->setParamCheck(false);
        // Oracle gets a block as one text with plain line feeds and a slash on its last line.
        if (fDatabaseType == dbOracle && isBlockStatement(st->Typ))
            fQuery->setSQLText(statementText(st).replace(kCRLF, QStringLiteral("\n")) +
                               QStringLiteral("\n/"));
        else
            fQuery->setSQL(st->Text);
        fQuery->ExecSQL();
        noteUncommitted();
        if (conn->InTransaction())
            commitOpen();
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
        rollbackQuietly();
        return false;
    }
    return true;
}

bool TSQLExec::ExecDescription(TStatement* st) {
    if (ShowFullLog()) {
        DoLogNextLine(QStringLiteral("< Update Description >:"));
        DoLogNextLine(trimText(statementText(st)));
    } else {
        DoLogNextLine(QStringLiteral("<Update Description>"));
    }
    return UpdateDescription(st);
}

bool TSQLExec::UpdateDescription(TStatement* st) {
    return ExecDDL(st);
}

bool TSQLExec::AssignStatementParams(TStatement* /*st*/) {
    TParams* params = fQuery->Params();
    for (int i = 0; i < params->Count(); ++i) {
        TParam* p = params->Items(i);
        qint64 offset = 0, length = 0;
        if (fBlobStream && blobSlice(p->Name, offset, length)) {
            fMemStream.clear();
            // The slice has to lie inside the file. In a file of 300 bytes, offset 256 with length
            // 64 ends at 320 and is refused.
            bool ok = offset >= 0 && offset + length <= fBlobStream->size() && fBlobStream->seek(offset);
            // Copied in blocks, so a large slice never needs a second buffer of its size.
            constexpr qint64 kBlock = 1024 * 1024;
            for (qint64 done = 0; ok && done < length; done += kBlock) {
                const QByteArray block = fBlobStream->read(qMin(kBlock, length - done));
                // A short read fails the statement, so a truncated value is not stored. A slice of
                // 2621440 bytes is read as two blocks of 1048576 and one of 524288.
                ok = block.size() == qMin(kBlock, length - done);
                fMemStream += block;
            }
            if (!ok) {
                DoErrorMessage(QStringLiteral("Cannot read blob ") + p->Name + QStringLiteral(" from ") +
                               fBlobFileName);
                return false;
            }
            p->setAsBlob(fMemStream);
        } else {
            // A parameter whose name is not a slice, or any parameter while no blob file is open,
            // is left to the handler.
            DoGetParamValue(p);
        }
    }
    return true;
}

void TSQLExec::DoGetParamValue(TParam* Param) {
    // Cleared first, so that a parameter the handler does not set, or one without a handler, does
    // not keep an earlier value.
    Param->Clear();
    if (OnGetParamValue)
        OnGetParamValue(this, Param);
}

void TSQLExec::ExecuteStatement(TStatement* st) {
    if (!st)
        return;
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(notAssignedText());
        return;
    }
    // A call made while ExecuteScript is running, from one of its events for instance, shares the
    // run's query and must not release it. A call on its own creates a query and drops it at the
    // end.
    const bool ownQuery = !fQuery;
    if (ownQuery) {
        fQuery = conn->CreateQuery();
        if (!fQuery) {
            DoErrorMessage(ClassName() + u'(' + Name() + QStringLiteral("): the connection ") +
                           conn->ClassName() + QStringLiteral(" cannot run statements."));
            return;
        }
    }
    // An attachment made for this one statement is closed again afterwards. Failure shows only
    // through the error messages, as nothing is returned.
    const bool wasConnected = conn->Connected();
    if (wasConnected || connectTarget()) {
        ExecStatement(st);
        fStatement = nullptr;
        if (!wasConnected)
            disconnectTarget();
    }
    if (ownQuery)
        fQuery.reset();
}

} // namespace dravik
