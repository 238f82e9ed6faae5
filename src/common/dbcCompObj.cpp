// The schema container of the comparer: lookups, source definitions and the DDL script export.
#include "src/common/dbcCompObj.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

#include "src/common/dbcMsg.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// Switches a udSysTables description mode for the length of an export, as the export writes
// statements a script can run: COMMENT ON for Firebird 2.x, DESCRIBE for the rest (Firebird 3.0
// and later always write COMMENT ON, see TDbObj::UpdateDescriptionMode).
class DescriptionModeSwitch {
public:
    // Holds a reference to the container's live options, so everything that reads the mode during
    // the export sees the switched value. The old mode is saved first. For other databases or
    // other modes nothing changes.
    explicit DescriptionModeSwitch(TCustomObjs& objs) : mOptions(objs.IBServerOptions().IBCompareOptions) {
        mSaved = mOptions.UpdateDescriptionMode;
        if (objs.DatabaseType() == dbInterBase && mSaved == udSysTables) {
            const TIBSQLServerVersionType v = objs.IBServerOptions().SQLServerVersion;
            // For example, udSysTables on st_Firebird_25 becomes udComment, while on any version
            // outside these three it becomes udDescribe.
            mOptions.UpdateDescriptionMode =
                (v == st_Firebird_20 || v == st_Firebird_21 || v == st_Firebird_25) ? udComment : udDescribe;
        }
    }
    // Runs on every way out of the scope, including the early return of ExtractTable for an
    // unknown table, so the user's mode is back afterwards.
    ~DescriptionModeSwitch() { mOptions.UpdateDescriptionMode = mSaved; }
    // A copy would restore the mode when it dies, possibly while the export is still running, so
    // copying is ruled out.
    DescriptionModeSwitch(const DescriptionModeSwitch&) = delete;
    DescriptionModeSwitch& operator=(const DescriptionModeSwitch&) = delete;

private:
    // The container must outlive this object, because the destructor writes through this
    // reference.
    TIBCompareOptions& mOptions;
    TUpdateDescriptionType mSaved;
};

// A name from the schema as part of a file name: a dialect-3 name may hold "/" or "..", which
// must not reach outside the export folder.
QString safeFilePart(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    s.replace(QLatin1Char('\0'), QLatin1Char('_'));
    // Runs after the separators are replaced: "a/../b" first becomes "a_.._b" and then "a____b". A
    // single dot is kept.
    while (s.contains(QLatin1String("..")))
        s.replace(QLatin1String(".."), QLatin1String("__"));
    return s;
}

// QSaveFile collects the data in a temporary file and puts it in place on commit, so a failed
// write leaves an existing file as it was. The error text is set on failure alone, and the pointer
// must not be null.
bool writeUtf16File(const QString& path, const QString& text, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QStringEncoder encoder(QStringConverter::Utf16LE);
    const QByteArray bytes = encoder.encode(text);
    // A short write skips commit through the short circuit, and the destructor of the uncommitted
    // QSaveFile then discards the temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

TObjs::TObjs() = default;

TObjs::~TObjs() {
    // The qualified call spells out what a virtual call in a destructor does anyway: it stops at
    // this class, whatever a derived class overrides.
    TObjs::Clear();
}

void TObjs::Clear() {
    // This class's own fields, such as the script options and MetadataSaveDir, are not reset here.
    TCustomObjs::Clear();
}

void TObjs::SetSourceDefinition() {
    for (TViwData* o : Viw) {
        o->setSourceDefinition(o->Def());
        o->setCurrentDefinition(o->Def());
    }
    for (TPrcData* o : Prc) {
        o->setSourceDefinition(o->Def());
        o->setCurrentDefinition(o->Def());
    }
    for (TTrgData* o : Trg) {
        o->setSourceDefinition(o->Def());
        o->setCurrentDefinition(o->Def());
    }
}

TFldData* TObjs::GetTableField(const QString& aTable, const QString& aField) const {
    const TTblData* tbl = GetTable(aTable);
    // An unknown table gives null just like an unknown column, so callers cannot tell the two
    // cases apart.
    return tbl ? tbl->Flds.find(aField) : nullptr;
}

TFldData* TObjs::GetViewField(const QString& aView, const QString& aField) const {
    const TViwData* viw = GetView(aView);
    return viw ? viw->Flds.find(aField) : nullptr;
}

TFldData* TObjs::GetProcParam(const QString& aProc, const QString& aParam) const {
    const TPrcData* prc = GetProcedure(aProc);
    if (!prc)
        return nullptr;
    // Inputs are searched first, so a name present in both lists yields the input parameter.
    if (TFldData* p = prc->Params.find(aParam))
        return p;
    return prc->Returns.find(aParam);
}

// Rol mixes roles, logins and users in one list, so the name alone is not enough and the type must
// match too. The scan is linear and the name comparison is case-sensitive.
TRolData* TObjs::findRol(const QString& aName, TUserType aType) const {
    for (TRolData* r : Rol)
        if (r->ObjName() == aName && r->UserType == aType)
            return r;
    return nullptr;
}

TRolData* TObjs::GetRole(const QString& aName) const {
    return findRol(aName, usrRol);
}

TRolData* TObjs::GetLogin(const QString& aName) const {
    return findRol(aName, usrLgn);
}

TRolData* TObjs::GetUser(const QString& aName) const {
    return findRol(aName, usrUsr);
}

// ---------------------------------------------------------------------------------------------
// Script export

void TObjs::ExtractScriptHeader(QStringList& aScript) {
    // Only the InterBase/Firebird header is written; the other kinds' headers are not needed here.
    if (DatabaseType() != dbInterBase)
        return;
    // The terminator comes from the container's current state, which is why ExtractMetadata sets
    // it before asking for the header.
    const QString t = TermString();
    const TIBServerOptions& server = IBServerOptions();
    const TConnectionOptions& conn = ConnectionOptions();
    if (fScriptOptions.DBCharSet && !server.DBCharSetDef().isEmpty())
        aScript << server.DBCharSetDef() + t + kCRLF;
    // Dialects 2 and 3 both give "SET SQL DIALECT 3"; any other value writes no dialect line.
    if (fScriptOptions.SQLDialect && (server.SQLDialect == 2 || server.SQLDialect == 3))
        aScript << QStringLiteral("SET SQL DIALECT 3") + t + kCRLF;
    if (fScriptOptions.Connect && !conn.DatabaseName.isEmpty()) {
        // The whole statement is gathered in one string with inner line breaks and becomes a
        // single script entry, with the terminator after the last clause.
        QString s = QStringLiteral("CREATE DATABASE ") + QuoteStrByServer(conn.DatabaseName, dbInterBase);
        if (!conn.UserName.isEmpty() || !conn.Password.isEmpty()) {
            s += kCRLF;
            if (!conn.UserName.isEmpty())
                s += QStringLiteral(" USER ") + QuoteStrByServer(conn.UserName, dbInterBase);
            if (!conn.Password.isEmpty())
                s += QStringLiteral(" PASSWORD '*****'");
        }
        // A page size of 0 counts as unknown and leaves the clause out.
        if (server.IBDatabaseOptions.PageSize != 0)
            s += kCRLF + QStringLiteral("PAGE_SIZE ") + QString::number(server.IBDatabaseOptions.PageSize);
        if (!server.DBCharSet().isEmpty())
            s += QStringLiteral("  DEFAULT CHARACTER SET ") + server.DBCharSet();
        aScript << s + t + kCRLF;
    }
    // The server facts depend on no script option, just on a known ODS version. They form an SQL
    // comment, so no terminator follows.
    const TIBDatabaseOptions& facts = server.IBDatabaseOptions;
    if (facts.ODSMajorVersion != 0)
        aScript << QStringLiteral("/* Server Version: ") + facts.ServerVersion +
                       QStringLiteral(".  ODS Version: ") + QString::number(facts.ODSMajorVersion) +
                       QLatin1Char('.') + QString::number(facts.ODSMinorVersion) + QStringLiteral(". */") +
                       kCRLF;
}

void TObjs::addDescriptionLines(QStringList& aScript, const TDbObj* aObj, const QString& aTerm) {
    // The text of DescriptionDef depends on the description mode, so both exports hold a
    // DescriptionModeSwitch while they call this.
    if (!aObj->Description().isEmpty()) {
        aScript << aObj->DescriptionDef() + aTerm;
        aScript << QString();
    }
    // Members are visited even when the object itself has no description. The recursion gives each
    // described member the same terminator and blank line.
    for (const TDbObj* member : aObj->describedMembers())
        if (!member->Description().isEmpty())
            addDescriptionLines(aScript, member, aTerm);
}

void TObjs::saveObjectFiles(TDbObj* aObj) {
    if (MetadataSaveDir.isEmpty())
        return;
    // An object without a name is filed under its key instead, so the file name still identifies
    // it.
    const QString name = safeFilePart(aObj->ObjName().isEmpty() ? aObj->ObjKeyDef() : aObj->ObjName());
    // With kind "K" and name "A/B" the files become "K_A_B_body.sql" and "K_A_B_header.sql" in the
    // export folder.
    const QString base = MetadataSaveDir + QLatin1Char('/') + aObj->exportFileKind() + QLatin1Char('_') +
                         name + QLatin1Char('_');
    QString error;
    const QString body = aObj->Def();
    // An empty text produces no file. A failure is traced and the header file is still tried.
    if (!body.isEmpty() && !writeUtf16File(base + QStringLiteral("body.sql"), body, &error))
        DebugTrace(feedback(), error);
    const QString header = aObj->exportHeaderDef();
    if (!header.isEmpty() && !writeUtf16File(base + QStringLiteral("header.sql"), header, &error))
        DebugTrace(feedback(), error);
}

void TObjs::ExtractMetadata() {
    const DescriptionModeSwitch modeSwitch(*this);
    MetaData.clear();
    const TDatabaseType type = DatabaseType();
    // The terminator is appended directly to each statement, so the leading line break is what
    // puts "go" on a line of its own.
    setTermString((type == dbSybaseASA || type == dbMSSQL || type == dbSybaseASE) ? QStringLiteral("\r\ngo")
                                                                                  : QStringLiteral(";"));
    QStringList& m = MetaData;

    // One object: its files, its text and terminator, a blank line for most kinds, its descriptions.
    auto writeObject = [&](TDbObj* obj, const QString& text, bool blankAfter) {
        saveObjectFiles(obj);
        // TermString() is read at each call, not captured once, so the change made by emitBlock
        // reaches both the statement and its descriptions.
        m << text + TermString();
        if (blankAfter)
            m << QString();
        addDescriptionLines(m, obj, TermString());
    };
    auto emitDefs = [&](const KindListBase& list, bool blankAfter) {
        for (int i = 0; i < list.count(); ++i)
            writeObject(list.objectAt(i), list.objectAt(i)->Def(), blankAfter);
    };
    // Differs from emitDefs in the script text alone: the per-object files still hold Def(),
    // because saveObjectFiles builds them itself.
    auto emitCreateDefs = [&](const KindListBase& list, bool blankAfter) {
        for (int i = 0; i < list.count(); ++i)
            writeObject(list.objectAt(i), list.objectAt(i)->CreateDef(), blankAfter);
    };

    ExtractScriptHeader(m);
    m << QString();
    if (type != dbInterBase)
        emitDefs(Sch, true);
    m << QString();
    emitDefs(Udf, true);
    m << QString();
    emitCreateDefs(Clt, false);
    m << QString();
    // Domains precede tables because column definitions can refer to them, and indices follow
    // because they need their table.
    emitDefs(Dmn, true);
    emitDefs(Tbl, true);
    emitDefs(Idx, false);
    if (type == dbOracle)
        emitDefs(Pkg, true);

    // The group order matters: a foreign key needs the primary or unique key it refers to. If Ctr
    // holds a foreign key before a primary key, the primary key is still written first.
    std::vector<TConstraintType> groups = {ctPKey, ctUnique, ctFKey, ctCheck};
    if (type == dbMSSQL)
        groups.insert(groups.begin(), ctDefault);
    // The list is scanned once per group, which keeps the container's order within a group. A
    // constraint whose type is in no group is not written.
    for (TConstraintType group : groups)
        for (TCtrData* c : Ctr) {
            if (c->ctType() != group)
                continue;
            saveObjectFiles(c);
            if (!c->ObjName().isEmpty())
                m << QStringLiteral("/* ") + c->ObjName() + QStringLiteral(" */");
            if (!c->SysName.isEmpty())
                m << QStringLiteral("/* ") + c->SysName + QStringLiteral(" */");
            m << c->Def() + TermString();
            m << QString();
        }

    emitDefs(Exc, true);
    m << QString();
    emitDefs(Gnr, false);
    m << QString();
    emitDefs(Viw, true);

    // Procedures and triggers end in "^" inside a SET TERM block, as their bodies hold ";".
    auto emitBlock = [&](const KindListBase& list) {
        // An empty list gets no SET TERM lines, and databases other than InterBase keep their
        // normal terminator.
        const bool framed = type == dbInterBase && !list.isEmpty();
        if (framed) {
            m << QStringLiteral("SET TERM ^ ;\r\n");
            setTermString(QStringLiteral("\r\n^"));
        }
        emitDefs(list, true);
        if (framed) {
            // This line itself ends in "^", since that is still the active terminator when a
            // script reader reaches it.
            m << QStringLiteral("SET TERM ; ^\r\n");
            // Without this reset the events, roles and grants below would end in "^" after the
            // script has gone back to ";".
            setTermString(QStringLiteral(";"));
        }
    };
    emitBlock(Prc);
    emitBlock(Trg);

    m << QString();
    emitCreateDefs(Evt, true);
    emitCreateDefs(Rol, true);
    m << QString();
    // Grants come last, as they name objects and roles that must already exist when the script
    // runs.
    emitCreateDefs(Gnt, true);
    m << QString();

    // Switched off again so that the next export does not start with the state this one left
    // behind.
    MsQuotedIdent = false;
    MsAnsiNulls = false;
}

void TObjs::ExtractMetadata(QStringList& Script) {
    MetaData.clear();
    ExtractMetadata();
    // Lines already in Script are kept; the new ones are appended behind them.
    Script << MetaData;
    MetaData.clear();
}

void TObjs::ExtractTable(QStringList& aScript, const QString& aTableName, TCmpObjSetType aTableObjs,
                         bool aScriptHeader) {
    const DescriptionModeSwitch modeSwitch(*this);
    // A local terminator is used for the table's statements, so the container's own terminator is
    // left unchanged.
    const QString term = DefaultTermString(DatabaseType());
    TTblData* tbl = GetTable(aTableName);
    // Unquoted names are stored in upper case by InterBase and Firebird, so "emp" is tried again
    // as "EMP" when the exact name is missing.
    if (!tbl)
        tbl = GetTable(aTableName.toUpper());
    // A missing table leaves one SQL comment in the script and no header, because the header is
    // written after this check.
    if (!tbl) {
        aScript << QStringLiteral("/* Table \"") + aTableName + QStringLiteral("\" not found */");
        return;
    }
    if (aScriptHeader)
        ExtractScriptHeader(aScript);
    aScript << tbl->Def() + term;
    if (aTableObjs.contains(coDescription))
        addDescriptionLines(aScript, tbl, term);

    const std::pair<TCmpObjType, TConstraintType> constraintKinds[] = {
        {coPrimaryKey, ctPKey}, {coUnique, ctUnique}, {coForeignKey, ctFKey}, {coCheck, ctCheck}};
    // The array order is the output order, so keys precede foreign keys and checks, whatever order
    // Ctr has.
    for (const auto& [selector, kind] : constraintKinds) {
        if (!aTableObjs.contains(selector))
            continue;
        bool first = true;
        for (TCtrData* c : Ctr) {
            if (c->ctType() != kind || c->TblName() != aTableName)
                continue;
            // The blank line goes before the first match, so a kind without constraints adds
            // nothing.
            if (first)
                aScript << QString();
            first = false;
            aScript << c->Def() + term;
        }
    }
    if (aTableObjs.contains(coIndex)) {
        bool first = true;
        for (TIdxData* idx : Idx) {
            if (idx->TblName != aTableName)
                continue;
            if (first)
                aScript << QString();
            first = false;
            aScript << idx->Def() + term;
            if (aTableObjs.contains(coDescription))
                addDescriptionLines(aScript, idx, term);
        }
    }
    if (aTableObjs.contains(coTrigger)) {
        for (TTrgData* trg : Trg) {
            if (trg->OwnName() != aTableName)
                continue;
            if (DatabaseType() == dbInterBase) {
                // Each trigger gets its own SET TERM frame, since its body holds ";". The "^" is a
                // separate entry and thus stands on its own line.
                aScript << QString() << QStringLiteral("SET TERM ^ ;") << QString() << trg->Def()
                        << QStringLiteral("^") << QString() << QStringLiteral("SET TERM ; ^");
            } else {
                aScript << QString() << trg->Def() + term;
            }
            // The frame is already closed here, so the descriptions end in the normal terminator,
            // unlike in ExtractMetadata, where they fall inside the block.
            if (aTableObjs.contains(coDescription))
                addDescriptionLines(aScript, trg, term);
        }
    }
}

} // namespace dravik
