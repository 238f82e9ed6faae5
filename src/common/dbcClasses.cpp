// The schema comparer's object model: statements, the object base with its cascade, the statement
// store, the container, and the bases of the structure component and of the extractors.
#include "src/common/dbcClasses.h"

#include <QRegularExpression>

#include "src/common/dbcMsg.h"
#include "src/common/objects/object_kinds.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// True when a statement text holds nothing but blanks and comments ("/* */" blocks and "--" lines).
bool holdsOnlyComments(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Every character up to the space counts as a blank, which takes in tabs, carriage returns
        // and line feeds.
        if (text.at(i).unicode() <= ' ') {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return true;
            i = end + 2;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            // A "--" comment ends at the line feed; on the last line there may be none, and then
            // nothing but the comment is left.
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                return true;
            i = end + 1;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// =============================================================================================
// TStatement

QString TStatement::Caption() const {
    // A column shows as "ORDERS (QTY): alter" whatever the operation is, since even dropping it is
    // an ALTER TABLE of its owner (see DropDef).
    if (ObjType == dboField)
        return OwnName + QStringLiteral(" (") + ObjName + QStringLiteral("): alter");
    QString suffix;
    switch (Operation) {
    case odbCreate:
        suffix = QStringLiteral(": create");
        break;
    case odbAlter:
        suffix = QStringLiteral(": alter");
        break;
    case odbDrop:
        suffix = QStringLiteral(": drop");
        break;
    case odbEmpty:
        suffix = QStringLiteral(": empty body");
        break;
    case odbRestore:
        suffix = QStringLiteral(": restore body");
        break;
    case odbEmptyCreate:
        suffix = QStringLiteral(": create empty");
        break;
    case odbEmptyDrop:
        suffix = QStringLiteral(": empty before drop");
        break;
    case odbDescription:
        suffix = QStringLiteral(": description");
        break;
    case odbInsert:
        suffix = QStringLiteral(": insert");
        break;
    case odbUpdate:
        suffix = QStringLiteral(": update");
        break;
    case odbDelete:
        suffix = QStringLiteral(": delete");
        break;
    // These operations add no suffix, so the caption is the bare object name. They are listed
    // instead of caught by a default, which lets the compiler warn when a new operation is added.
    case odbUnknown:
    case odbSet:
    case odbCommit:
    case odbComment:
        break;
    }
    const QString caption = ObjName + suffix;
    // Reached with an empty caption only when there is neither a name nor a suffix; the first line
    // of the text then stands in, if there is one.
    if (caption.isEmpty() && !Text.isEmpty())
        return Text.first();
    return caption;
}

// =============================================================================================
// TDbObj

TDbObj::CascadeGuard::CascadeGuard(TDbObj* aObj, Kind aKind) : mObj(aObj), mKind(aKind) {
    // The flag lives in the object, so every guard on the same object and direction sees it. Only
    // the guard that found it clear counts as entered; a cascade that comes back round to the
    // object finds it set and stops.
    bool& flag = aKind == Create ? mObj->mInCreateCascade : mObj->mInDropCascade;
    mEntered = !flag;
    flag = true;
}

TDbObj::CascadeGuard::~CascadeGuard() {
    // A nested guard leaves the flag alone. If it cleared it, the outer cascade would still be
    // running while the object looked free, and a cycle could enter it again.
    if (mEntered)
        (mKind == Create ? mObj->mInCreateCascade : mObj->mInDropCascade) = false;
}

TDbObj::TDbObj(TCustomObjs* aObjs) : fObjs(aObjs) {}

TDbObj::~TDbObj() {
    // Partners are told while this object's lists still exist; afterwards no partner keeps an
    // entry that points here.
    detachLinks();
    // The counterpart's pointer is cleared only if it points back here, because it may have been
    // paired with another object since.
    if (fRefObj && fRefObj->fRefObj == this)
        fRefObj->fRefObj = nullptr;
}

void TDbObj::detachLinks() {
    // With an empty set no partner is skipped, so each linked object is cleaned of its entries
    // about this one.
    detachLinksExcept({});
}

// Objects in `leaving` are not touched at all, so their entries may point at this object for a
// while. The caller must make sure that they drop those entries too before anyone follows them.
void TDbObj::detachLinksExcept(const QSet<const TDbObj*>& leaving) {
    // Links are symmetric: the object at the other end holds an entry about this one in its
    // opposite list. Removing those keeps no entry pointing at a destroyed object; an object that
    // is destroyed together with this one drops its entries itself.
    auto removeEntriesTo = [this](TDependList& list) {
        // Runs backwards because taking an entry moves the later ones down by one. It goes on
        // after a hit, so duplicate entries about this object all go.
        for (int i = list.count() - 1; i >= 0; --i)
            if (list.object(i)->Obj == this)
                list.take(i);
    };
    // A link of the object to itself is skipped here: both its ends are in the two lists that are
    // cleared below.
    for (int i = 0; i < fUseOf.count(); ++i)
        if (TDbObj* other = fUseOf.object(i)->Obj; other && other != this && !leaving.contains(other))
            removeEntriesTo(other->fUseIn);
    for (int i = 0; i < fUseIn.count(); ++i)
        if (TDbObj* other = fUseIn.object(i)->Obj; other && other != this && !leaving.contains(other))
            removeEntriesTo(other->fUseOf);
    fUseOf.clear();
    fUseIn.clear();
}

QString TDbObj::ClassName() const {
    return QStringLiteral("TDbObj");
}

void TDbObj::setObjName(const QString& Value) {
    // Where SQL Server identifiers ignore case, the name is stored in upper case, so "Orders" and
    // "ORDERS" give the same key and compare equal with plain string tests. The folding happens on
    // assignment, so the server options must be set before the names.
    if (DatabaseType() == dbMSSQL && fObjs &&
        !fObjs->MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers)
        fObjName = Value.toUpper();
    else
        fObjName = Value;
}

void TDbObj::setSchema(const QString& Value) {
    // Folded by the same rule as the name, because ReadObjKeyDef joins the two into one lookup
    // key.
    if (DatabaseType() == dbMSSQL && fObjs &&
        !fObjs->MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers)
        fSchema = Value.toUpper();
    else
        fSchema = Value;
}

QString TDbObj::ShortObjName() const {
    // With prefix "APP_" the name "APP_ORDERS" becomes "ORDERS". A name equal to the prefix
    // becomes empty, for which GetCaption has its fallbacks.
    const QString prefix = db_prefix();
    if (!prefix.isEmpty() && fObjName.startsWith(prefix, Qt::CaseSensitive))
        return fObjName.mid(prefix.size());
    return fObjName;
}

QString TDbObj::RefObjName() const {
    // Exchanges this side's prefix for the linked side's: with "A_" here and "B_" there, "A_ITEMS"
    // becomes "B_ITEMS". Without a linked container the short name is returned.
    QString r = ShortObjName();
    if (fObjs && fObjs->LinkedObjs())
        r = fObjs->LinkedObjs()->db_prefix() + r;
    return r;
}

QString TDbObj::ObjFullName() const {
    const TDatabaseType type = DatabaseType();
    // On SQL Anywhere only tables, procedures and views are qualified, by their owning user, or by
    // DBA when none is known. Other kinds fall through to the plain quoted name.
    if (type == dbSybaseASA && (dynamic_cast<const TTblData*>(this) || dynamic_cast<const TPrcData*>(this) ||
                                dynamic_cast<const TViwData*>(this))) {
        if (!OwnUser.isEmpty())
            return QuoteIdent(OwnUser) + QLatin1Char('.') + QuoteIdent(fObjName);
        return QStringLiteral("DBA.") + QuoteIdent(fObjName);
    }
    // A column is left unqualified even if it has a schema, since a schema qualifies its table and
    // not the column itself.
    if ((type == dbOracle || type == dbMSSQL || type == dbPostgreSQL || type == dbDB2) &&
        !fSchema.isEmpty() && fObjType != dboField)
        return QuoteIdent(fSchema) + QLatin1Char('.') + QuoteIdent(fObjName);
    return QuoteIdent(fObjName);
}

void TDbObj::setBody(const QString& Value) {
    fBody = trimText(adjustLineBreaks(Value));
}

void TDbObj::setDescription(const QString& Value) {
    fDescription = trimText(adjustLineBreaks(Value));
}

TCustomSQLExec* TDbObj::SQLExec() const {
    return fObjs ? fObjs->SQLExec() : nullptr;
}

TDatabaseType TDbObj::DatabaseType() const {
    // An object without a container belongs to no server, and dbAbstract keeps it out of every
    // server-specific branch.
    if (!fObjs)
        return dbAbstract;
    // While definitions are generated for the target, the object takes on the linked side's server
    // type, so quoting, keys and captions follow that server too.
    if (fObjs->GenTargetDef() && fObjs->LinkedObjs())
        return fObjs->LinkedObjs()->DatabaseType();
    return fObjs->DatabaseType();
}

const TIBServerOptions* TDbObj::IBserverOptions() const {
    if (!fObjs)
        return nullptr;
    // Switches sides under the same condition as DatabaseType(), so that type and options describe
    // the same server. The result points into a container and is null only when this object has
    // none.
    if (fObjs->GenTargetDef() && fObjs->LinkedObjs())
        return &fObjs->LinkedObjs()->IBServerOptions();
    return &fObjs->IBServerOptions();
}

TCmpObjSetType TDbObj::CompareObjects() const {
    return fObjs ? fObjs->CompareObjects() : kAllCmpObjTypes;
}

TUpdateDescriptionType TDbObj::UpdateDescriptionMode() const {
    // The order sets the precedence: only InterBase has a choice, the server version overrules the
    // configured mode, and the configured mode comes last.
    if (DatabaseType() != dbInterBase)
        return udDescribe;
    const TIBServerOptions* options = IBserverOptions();
    if (!options)
        return udDescribe;
    // Firebird 3.0 refuses "UPDATE RDB$..." on system tables and never knew DESCRIBE.
    if (isFirebird30OrLater(options->SQLServerVersion))
        return udComment;
    return options->IBCompareOptions.UpdateDescriptionMode;
}

QString TDbObj::db_prefix() const {
    return fObjs ? fObjs->db_prefix() : QString();
}

bool TDbObj::GetObjCreated() const {
    return fObjCreated;
}

void TDbObj::WriteObjCreated(bool Value) {
    // Both halves of a matched pair carry the same state, so a cascade that reaches the object
    // from either side sees it as created or dropped. The counterpart's field is written directly,
    // as going through its own writer would come straight back here when the two point at each
    // other.
    fObjCreated = Value;
    if (fRefObj)
        fRefObj->fObjCreated = Value;
}

QString TDbObj::GetCaption() const {
    // The first non-empty one wins: the name without prefix, then SysName, then the whole
    // definition for an object that has neither.
    const QString shortName = ShortObjName();
    if (!shortName.isEmpty()) {
        switch (DatabaseType()) {
        case dbSybaseASA:
            return OwnUser.isEmpty() ? shortName : OwnUser + QLatin1Char('.') + shortName;
        case dbMSSQL:
        case dbPostgreSQL:
        case dbDB2:
            return fObjType == dboField ? fObjName : ObjFullName();
        default:
            return shortName;
        }
    }
    if (!SysName.isEmpty())
        return SysName;
    return Def();
}

int TDbObj::ReadImageIndex() const {
    return fImageIndex;
}

QString TDbObj::ReadObjKeyDef() const {
    switch (DatabaseType()) {
    case dbMSSQL:
    case dbPostgreSQL: {
        // An index key carries its table, as index names may repeat between tables: index IX1 on
        // ORDERS in schema S gives "S.ORDERS.IX1". Lookups in the other container use this key, so
        // both sides have to build it alike.
        QString key = fObjName;
        if (auto* idx = dynamic_cast<const TIdxData*>(this))
            key = idx->TblName + QLatin1Char('.') + key;
        if (!fSchema.isEmpty())
            key = fSchema + QLatin1Char('.') + key;
        return key;
    }
    case dbSybaseASA:
    case dbOracle:
    case dbDB2:
        return fSchema.isEmpty() ? fObjName : fSchema + QLatin1Char('.') + fObjName;
    default:
        break;
    }
    // With prefix "APP_" the name "APP_ORDERS" gives the key "_ORDERS", because the cut is at
    // position 3 and not 4. A name without the prefix is its own key.
    const QString prefix = db_prefix();
    if (!prefix.isEmpty() && fObjName.startsWith(prefix, Qt::CaseSensitive))
        // Keeps the prefix's last character (one more than ShortObjName).
        return fObjName.mid(prefix.size() - 1);
    return fObjName;
}

QString TDbObj::Def() const {
    return {};
}

QString TDbObj::CompareDef() const {
    // Runs of line breaks and spaces in a PostgreSQL view count as one space, so "SELECT a\r\n
    // FROM t" equals "SELECT a FROM t". This serves comparison only; scripts take Def() with its
    // layout intact.
    if (DatabaseType() == dbPostgreSQL && fObjType == dboView) {
        static const QRegularExpression blanks(QStringLiteral("[\\r\\n ]+"));
        QString s = Def();
        return s.replace(blanks, QStringLiteral(" "));
    }
    return Def();
}

void TDbObj::addStatement(const QString& aText, TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                          TDbOperation aOperation, const QString& aOwnName) {
    // Without a statement store the text is dropped silently, yet the cascades still update the
    // created flags.
    if (TCustomSQLExec* exec = SQLExec())
        exec->Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName);
}

void TDbObj::CreateDependDef() {
    // Stops a dependency cycle from entering this object twice: the second call returns at once
    // and the first one finishes the work.
    const CascadeGuard guard(this, CascadeGuard::Create);
    if (!guard.entered())
        return;
    // Objects this one uses have to come earlier in the script, so they are handled before its own
    // statement is added.
    DoBeforeCreate();
    // Set after the cascade, since creating another object on the way may have left that object's
    // schema current.
    if (DatabaseType() == dbPostgreSQL && SQLExec())
        SQLExec()->setCurrentSchema(fSchema);
    // Asked only now because the cascade above can lead to this object being created already; a
    // second CREATE would fail on the server.
    if (!ObjCreated()) {
        addCreateStatement();
        // Descriptions follow the create statement, as they refer to an object that must exist by
        // then.
        if (CompareObjects().contains(coDescription))
            if (TCustomSQLExec* exec = SQLExec())
                addCreateDescriptions(*exec);
        setObjCreated(true);
    }
    DoAfterCreate();
}

void TDbObj::addCreateStatement() {
    // An excluded object yields an empty text, which the store refuses. It is marked as created
    // all the same, so its users do not wait for it.
    addStatement(CreateDef(), stStatement, ObjFullName(), fObjType, odbCreate, statementOwnName());
    setObjCreated(true);
}

void TDbObj::addCreateDescriptions(TCustomSQLExec& /*aExec*/) const {}

void TDbObj::DoBeforeCreate() {
    for (int i = 0; i < fUseOf.count(); ++i) {
        TDependObj* e = fUseOf.object(i);
        // Each entry is switched off before the cascade follows it, so a cycle of dependencies
        // meets switched-off entries and ends.
        if (e->Active && e->Obj)
            e->Obj->createBeforeUser(this, e);
    }
}

// By default a used object does nothing for its user. A kind that overrides this has to switch the
// entry off before it follows it, which is what ends a cycle in DoBeforeCreate.
void TDbObj::createBeforeUser(TDbObj* /*aUser*/, TDependObj* /*aEntry*/) {}

void TDbObj::DoAfterCreate() {
    setObjCreated(true);
}

void TDbObj::DropDependDef() {
    const CascadeGuard guard(this, CascadeGuard::Drop);
    if (!guard.entered())
        return;
    if (!ObjCreated())
        return;
    // A table or generator the master also has is never dropped by a cascade: that would lose
    // its rows or reset its counter.
    if (fObjType == dboTable || fObjType == dboGenerator) {
        // Returning here, before DoBeforeDrop, also leaves everything that depends on the table or
        // generator in place. Without a master container there is nothing to compare with and the
        // drop goes on.
        if (TCustomObjs* master = fObjs ? fObjs->ObjsMaster() : nullptr) {
            const QString key = ObjKeyDef();
            if ((fObjType == dboTable && master->Tbl.find(key)) ||
                (fObjType == dboGenerator && master->Gnr.find(key)))
                return;
        }
    }
    // Users of the object go first, because a server generally refuses to drop something that is
    // still referenced.
    DoBeforeDrop();
    // Checked again because dropping the users can already have taken this object with it.
    if (ObjCreated()) {
        markPartsDropped();
        // A drop text of comments alone (an object that cannot be dropped by a statement) would
        // reach the server as an empty command, which it refuses: it is a comment of the script.
        const QString text = DropDef();
        addStatement(text, !text.isEmpty() && holdsOnlyComments(text) ? stComment : stStatement, dropName(),
                     fObjType, odbDrop, statementOwnName());
        setObjCreated(false);
    }
    DoAfterDrop();
}

QString TDbObj::dropName() const {
    return fObjName;
}

void TDbObj::markPartsDropped() {}

void TDbObj::DoBeforeDrop() {
    // Mirrors DoBeforeCreate but follows the users instead of the used objects, and settles each
    // entry's Active afresh from the present state, since an earlier create pass may have switched
    // it off.
    for (int i = 0; i < fUseIn.count(); ++i) {
        TDependObj* e = fUseIn.object(i);
        TDbObj* o = e->Obj;
        if (!o)
            continue;
        // An existing user that does not ask for reopening keeps its entry as it was; one that is
        // already gone is switched off, so it is not dropped twice.
        if (o->reopensDropLinks() && o->ObjCreated())
            e->Active = true;
        else if (!o->ObjCreated())
            e->Active = false;
        // A column never drops its own table or view (checked after the view rule, which would
        // otherwise switch the entry on again for a view's own column).
        if (isOwnerEntry(e))
            e->Active = false;
        if (e->Active)
            o->dropBeforeUsed(this, e);
    }
}

bool TDbObj::reopensDropLinks() const {
    return false;
}

bool TDbObj::isOwnerEntry(const TDependObj* /*aEntry*/) const {
    return false;
}

// The counterpart of createBeforeUser: a kind that has to go before the object it uses overrides
// this.
void TDbObj::dropBeforeUsed(TDbObj* /*aUsed*/, TDependObj* /*aEntry*/) {}

void TDbObj::DoAfterDrop() {
    setObjCreated(false);
}

QString TDbObj::CreateDef() const {
    // Building the text also tells the store which schema it belongs to, so the call has an effect
    // outside this object although it is const.
    if (TCustomSQLExec* exec = SQLExec())
        exec->setCurrentSchema(fSchema);
    // Empty is the signal for "write nothing": Add() turns an empty statement away.
    return CompExclude ? QString() : Def();
}

QString TDbObj::DropDef() const {
    // The comment line is always there; the statement follows only for the kinds listed below. The
    // rest return the comment alone, which holdsOnlyComments() recognises in DropDependDef.
    QString r = QStringLiteral("/* Drop: ") + fObjName + QStringLiteral(" (") + ClassName() +
                QStringLiteral(") */") + kCRLF;
    const QString n = QuoteIdent(fObjName);
    switch (fObjType) {
    case dboFunction:
        // InterBase syntax for a user-defined function declared from an external library.
        r += QStringLiteral("DROP EXTERNAL FUNCTION ") + n;
        break;
    case dboException:
        r += QStringLiteral("DROP EXCEPTION ") + n;
        break;
    case dboIndex:
        r += QStringLiteral("DROP INDEX ") + n;
        break;
    case dboDomain:
        r += QStringLiteral("DROP DOMAIN ") + n;
        break;
    case dboField:
        // A column is dropped by altering its table, so this needs a statementOwnName() that
        // returns the table; the base returns an empty name.
        r += QStringLiteral("ALTER TABLE ") + QuoteIdent(statementOwnName()) + QStringLiteral(" DROP ") + n;
        break;
    case dboCollation:
        r += QStringLiteral("DROP COLLATION ") + n;
        break;
    case dboRule:
        r += QStringLiteral("DROP RULE ") + n;
        break;
    case dboDefault:
        r += QStringLiteral("DROP DEFAULT ") + n;
        break;
    default:
        break;
    }
    return r;
}

QString TDbObj::AlterDef() const {
    return QStringLiteral("/* Alter <...> */");
}

QString TDbObj::SourceDef() {
    // The stored source text has priority; a definition is generated only when there is none.
    return fSourceDefinition.isEmpty() ? Def() : fSourceDefinition;
}

QString TDbObj::GenComment(const QString& aComment) const {
    if (DatabaseType() == dbSybaseASA)
        return QStringLiteral("% ") + aComment;
    return QStringLiteral("/* ") + aComment + QStringLiteral(" */");
}

QString TDbObj::QuoteIdent(const QString& Ident) const {
    if (!fObjs)
        return Ident;
    // A generic OLE DB source does not reveal its quoting rules through the server type, so the
    // container's setting decides. Any unlisted setting leaves the name bare.
    if (DatabaseType() == dbCustomOLEDB) {
        switch (fObjs->IdentQuote()) {
        case iqSingleQuote:
            return QLatin1Char('\'') + Ident + QLatin1Char('\'');
        case iqDoubleQuote:
            return QLatin1Char('"') + Ident + QLatin1Char('"');
        case iqBrackQuote:
            return QLatin1Char('[') + Ident + QLatin1Char(']');
        default:
            return Ident;
        }
    }
    // Not null at this point: IBserverOptions() returns null only for an object without a
    // container, which was handled at the top.
    const TIBServerOptions* options = IBserverOptions();
    return QuoteIdentByServer(Ident, DatabaseType(), options->SQLServerVersion, options->SQLDialect);
}

QString TDbObj::DescriptionDef() const {
    // An empty result makes AddDescription add no statement, so callers need not test these
    // conditions themselves.
    if (CompExclude || !CompareObjects().contains(coDescription))
        return {};
    // The other servers' description statements are not needed by this system.
    if (DatabaseType() != dbInterBase)
        return {};
    // The name is needed in two forms: quoted as an identifier for the DESCRIBE, COMMENT ON and
    // ALTER DESCRIPTION statements, and as a string literal for the WHERE clause on a system
    // table.
    const DescriptionParts parts{QuoteIdent(fObjName), QuoteStrByServer(fDescription, dbInterBase),
                                 QuoteStrByServer(fObjName, dbInterBase)};
    // InterBase 2020 writes ALTER DESCRIPTION for the kinds that have it, whatever the mode says.
    const TIBServerOptions* options = IBserverOptions();
    // A kind with no ALTER DESCRIPTION form returns an empty text here and goes on to the
    // configured mode below.
    if (options && options->SQLServerVersion == st_InterBase_2020)
        if (QString text = descriptionStatement(DescriptionForm::AlterDescription, parts); !text.isEmpty())
            return text;
    switch (UpdateDescriptionMode()) {
    case udSysTables:
        return descriptionStatement(DescriptionForm::SystemTables, parts);
    case udDescribe:
        return descriptionStatement(DescriptionForm::Describe, parts);
    case udComment:
        return descriptionStatement(DescriptionForm::CommentOn, parts);
    }
    return {};
}

QString TDbObj::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    // Without words for its kind an object has no description statement: the system table form
    // gives a plain comment holding the description and the other forms give nothing.
    return standardDescription(aForm, aParts, {});
}

QString TDbObj::standardDescription(DescriptionForm aForm, const DescriptionParts& aParts,
                                    const DescriptionWords& aWords) const {
    switch (aForm) {
    case DescriptionForm::SystemTables:
        // A null word means that the kind lacks this form. Only this form answers with a comment,
        // so the description still shows in the script.
        if (!aWords.systemTable)
            return GenComment(fDescription);
        // For a table the result reads UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = 'text' WHERE
        // RDB$RELATION_NAME = 'ORDERS', spread over three lines. A caller that gives systemTable
        // must give nameColumn as well.
        return QStringLiteral("UPDATE ") + QLatin1String(aWords.systemTable) +
               QStringLiteral(" SET RDB$DESCRIPTION = ") + kCRLF + aParts.text + kCRLF +
               QStringLiteral("WHERE ") + QLatin1String(aWords.nameColumn) + QStringLiteral(" = ") +
               aParts.nameLiteral;
    case DescriptionForm::Describe:
        if (!aWords.describeWord)
            return {};
        // The word and the name are joined without a blank, here and in the two forms below, so
        // the word has to bring its own trailing space, as in "TABLE ".
        return QStringLiteral("DESCRIBE ") + QLatin1String(aWords.describeWord) + aParts.name + kCRLF +
               aParts.text;
    case DescriptionForm::CommentOn:
        if (!aWords.commentWord)
            return {};
        return QStringLiteral("COMMENT ON ") + QLatin1String(aWords.commentWord) + aParts.name +
               QStringLiteral(" IS") + kCRLF + aParts.text;
    case DescriptionForm::AlterDescription:
        if (!aWords.alterWord)
            return {};
        return QStringLiteral("ALTER DESCRIPTION FOR ") + QLatin1String(aWords.alterWord) + aParts.name +
               QStringLiteral(" SET") + kCRLF + aParts.text;
    }
    return {};
}

QString TDbObj::statementOwnName() const {
    return {};
}

QString TDbObj::describedOwnerName() const {
    return {};
}

std::vector<const TDbObj*> TDbObj::describedMembers() const {
    return {};
}

QString TDbObj::exportFileKind() const {
    return {};
}

QString TDbObj::exportHeaderDef() const {
    return {};
}

std::pair<QString, TDbObject> TDbObj::maskedNameAndKind() const {
    // dboUnknown takes the object past the prefix test in AcceptObjName, leaving only the name
    // masks to judge it. Kinds that the prefix concerns, or that are judged by another object's
    // name, override this.
    return {fObjName, dboUnknown};
}

KindListBase* TDbObj::kindList(TCustomObjs& /*aObjs*/) const {
    return nullptr;
}

bool TDbObj::UseInActive() const {
    // True while some other existing object still uses this one through an active entry. A
    // reference to itself does not count, or a recursive procedure would block itself.
    for (const TDependObj* e : fUseIn)
        if (e->Active && e->Obj && e->Obj->ObjCreated() && e->Obj != this)
            return true;
    return false;
}

bool TDbObj::UseOfActive() const {
    // The opposite question for creation: true while something this object needs, other than
    // itself, does not exist yet.
    for (const TDependObj* e : fUseOf)
        if (e->Active && e->Obj && !e->Obj->ObjCreated() && e->Obj != this)
            return true;
    return false;
}

// =============================================================================================
// TDependObj

TDependObj::TDependObj(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboDepend);
}

QString TDependObj::GetCaption() const {
    // The most specific text wins: a field reference, then the computed mark, then the linked
    // object's own caption, then the bare name, which works without a linked object.
    if (!ObjField.isEmpty())
        return ObjName() + QStringLiteral(" (field: ") + ObjField + QLatin1Char(')');
    if (Computed)
        return QStringLiteral("(+/-) ") + ObjName();
    if (Obj)
        return Obj->Caption();
    return ObjName();
}

// =============================================================================================
// TCustomSQLExec

TCustomSQLExec::TCustomSQLExec(QObject* aOwner) : QObject(aOwner) {}

TCustomSQLExec::~TCustomSQLExec() {
    // Statements are destroyed here, while the store's other members still exist, as each one may
    // have been made with a pointer to the store.
    StatSeq.clear();
}

void TCustomSQLExec::SetStatement(int Index, std::unique_ptr<TStatement> Value) {
    // at() throws for an index outside the list; a negative one turns into a huge unsigned value
    // and throws too. The statement replaced is destroyed, so pointers to it die.
    StatSeq.at(size_t(Index)) = std::move(Value);
}

// Compares addresses and not contents: two statements with the same text are different ones.
int TCustomSQLExec::IndexOf(const TStatement* st) const {
    for (size_t i = 0; i < StatSeq.size(); ++i)
        if (StatSeq[i].get() == st)
            return int(i);
    return -1;
}

void TCustomSQLExec::SelectAll(bool aSelect) {
    for (auto& st : StatSeq)
        st->Select = aSelect;
}

void TCustomSQLExec::DoLogNextLine(const QString& aText) {
    if (OnLogNextLine)
        OnLogNextLine(this, aText);
}

void TCustomSQLExec::DoProgressUpdate(int Value, int MaxValue) {
    if (OnProgressUpdate)
        OnProgressUpdate(this, Value, MaxValue);
}

void TCustomSQLExec::DoErrorMessage(const QString& aText) {
    // An error handler replaces the message shown to the user. The error is counted in either
    // case.
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowDbcMessage(fFeedback, aText);
    ++fErrors;
}

void TCustomSQLExec::DoStatementAdd(TStatement* st, bool& Accept) {
    if (OnStatementAdd)
        OnStatementAdd(st, Accept);
}

void TCustomSQLExec::DoBeforeStatementExecute(int Index) {
    if (OnBeforeStatementExecute)
        OnBeforeStatementExecute(this, Index);
}

void TCustomSQLExec::DoAfterStatementExecute(int Index) {
    if (OnAfterStatementExecute)
        OnAfterStatementExecute(this, Index);
}

std::unique_ptr<TStatement> TCustomSQLExec::CreateStatement() {
    std::unique_ptr<TStatement> st;
    // A handler may supply a statement of a derived class. If there is no handler, or it leaves
    // the pointer empty, a plain one is made, so the result is never null.
    if (OnStatementCreate)
        OnStatementCreate(this, st);
    if (!st)
        st = std::make_unique<TStatement>(this);
    return st;
}

bool ChangesDatabase(TStatType aTyp) {
    // Decides both whether the script counts as an update and which lines UpdateLineCount() adds
    // up. A new statement type counts as changing nothing until it is listed here.
    switch (aTyp) {
    case stStatement:
    case stProcedure:
    case stTrigger:
    case stDescription:
    case stInsert:
    case stUpdate:
    case stDelete:
        return true;
    default:
        return false;
    }
}

TStatement* TCustomSQLExec::Add(const QString& aText, TStatType aTyp, const QString& aObjName,
                                TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName,
                                const QString& aTerm) {
    // Lets callers pass on an empty definition without testing it. Comments are exempt and may be
    // empty. Callers must expect null from here and from a refusal below.
    if (aText.isEmpty() && aTyp != stComment)
        return nullptr;
    std::unique_ptr<TStatement> st = CreateStatement();
    st->Text = splitTextLines(aText);
    st->Typ = aTyp;
    st->ObjName = aObjName;
    st->OwnName = aOwnName;
    st->ObjType = aObjType;
    st->Operation = aOperation;
    st->Len = int(st->Text.size());
    // A terminator given by the caller always wins; otherwise statements get the server's default
    // one and comments keep what the new statement came with.
    if (!aTerm.isEmpty())
        st->Term = aTerm;
    else if (aTyp != stComment)
        st->Term = DefaultTermString(fDatabaseType);
    // The handler sees the finished statement and may refuse it. It is then destroyed before any
    // counter has changed.
    bool accept = true;
    DoStatementAdd(st.get(), accept);
    if (!accept)
        return nullptr;
    // Each statement takes one line more than its text: from 0, texts of 3 and 5 lines move Line
    // to 4 and then to 10.
    Line += st->Len + 1;
    if (ChangesDatabase(aTyp))
        fIsUpdate = true;
    StatSeq.push_back(std::move(st));
    // The store keeps ownership. The pointer survives growth of the list, because only the owning
    // pointers move, but not the statement's own removal by Delete, Clear or SetStatement.
    return StatSeq.back().get();
}

int TCustomSQLExec::UpdateLineCount() const {
    // Counts text lines only, without the extra line that Add() allows for, and leaves out
    // disabled statements and those that change nothing.
    int lines = 0;
    for (const auto& st : StatSeq)
        if (!st->Disabled && ChangesDatabase(st->Typ))
            lines += int(st->Text.size());
    return lines;
}

void TCustomSQLExec::Clear() {
    // Resets what Add() builds up. The error and commit counters belong to a run and are reset by
    // ExecuteScript instead.
    StatSeq.clear();
    Line = 0;
    fIsUpdate = false;
}

void TCustomSQLExec::Delete(int Index) {
    // An index outside the list is ignored, unlike in SetStatement, which throws.
    if (Index >= 0 && Index < StatementsCount())
        StatSeq.erase(StatSeq.begin() + Index);
}

TStatement* TCustomSQLExec::AddDescription(const TDbObj* dbObj) {
    if (!dbObj)
        return nullptr;
    QString ownName;
    // Columns and parameters are not identified by their own name alone, so the statement also
    // records the table or routine they belong to.
    if (dbObj->ObjType() == dboField || dbObj->ObjType() == dboParam)
        ownName = dbObj->describedOwnerName();
    TStatement* st = Add(dbObj->DescriptionDef(), stDescription, dbObj->ObjName(), dbObj->ObjType(),
                         odbDescription, ownName);
    // Null when there is no description statement to write. Otherwise the plain text is kept
    // beside the SQL, where it appears only in quoted form.
    if (st)
        st->Description = dbObj->Description();
    return st;
}

bool TCustomSQLExec::ExecuteScript() {
    // The base executes nothing: it clears the counters of the previous run and reports success.
    fErrors = 0;
    fStopped = false;
    fCommitted = 0;
    return true;
}

void TCustomSQLExec::DoMsgErr(const QString& aText, const TDbObj* aObj) {
    // DoErrorMessage also raises the error count; a warning below goes to the log and the message
    // list without counting as an error.
    DoErrorMessage(aText);
    fMsgMngr.AddMsg(aText, mt_Err, aObj);
}

void TCustomSQLExec::DoMsgWrn(const QString& aText, const TDbObj* aObj) {
    DoLogNextLine(QStringLiteral("Warning: ") + aText);
    fMsgMngr.AddMsg(aText, mt_Wrn, aObj);
}

// =============================================================================================
// TCustomDBStructure

TCustomDBStructure::TCustomDBStructure(QObject* aOwner) : QObject(aOwner) {}

TCustomDBStructure::~TCustomDBStructure() {
    // The extractor forgets this structure and its acceptance hook is taken out of the container,
    // which still exists at this point. The pointer is null if the extractor was destroyed first.
    if (TCustomExtract* extractor = fExtractor.data())
        extractor->unbindStructure();
}

TDatabaseType TCustomDBStructure::DatabaseType() const {
    return fObjs ? fObjs->DatabaseType() : dbAbstract;
}

void TCustomDBStructure::setDatabaseType(TDatabaseType Value) {
    if (fObjs)
        fObjs->setDatabaseType(Value);
}

// Points into the container, so it is valid only as long as that is, and null without one. The
// accessors for the other servers below work the same way.
TIBServerOptions* TCustomDBStructure::IBServerOptions() const {
    return fObjs ? &fObjs->IBServerOptions() : nullptr;
}
void TCustomDBStructure::setIBServerOptions(const TIBServerOptions& Value) {
    // Without a container there is nowhere to keep the value and it is dropped; the other option
    // setters share this rule.
    if (fObjs)
        fObjs->IBServerOptions().Assign(Value);
}
TASAServerOptions* TCustomDBStructure::ASAServerOptions() const {
    return fObjs ? &fObjs->ASAServerOptions() : nullptr;
}
void TCustomDBStructure::setASAServerOptions(const TASAServerOptions& Value) {
    if (fObjs)
        fObjs->ASAServerOptions().Assign(Value);
}
TASEServerOptions* TCustomDBStructure::ASEServerOptions() const {
    return fObjs ? &fObjs->ASEServerOptions() : nullptr;
}
void TCustomDBStructure::setASEServerOptions(const TASEServerOptions& Value) {
    if (fObjs)
        fObjs->ASEServerOptions().Assign(Value);
}
TMySQLServerOptions* TCustomDBStructure::MySQLServerOptions() const {
    return fObjs ? &fObjs->MySQLServerOptions() : nullptr;
}
void TCustomDBStructure::setMySQLServerOptions(const TMySQLServerOptions& Value) {
    if (fObjs)
        fObjs->MySQLServerOptions().Assign(Value);
}
TMSSQLServerOptions* TCustomDBStructure::MSSQLServerOptions() const {
    return fObjs ? &fObjs->MSSQLServerOptions() : nullptr;
}
void TCustomDBStructure::setMSSQLServerOptions(const TMSSQLServerOptions& Value) {
    if (fObjs)
        fObjs->MSSQLServerOptions().Assign(Value);
}
TOracleServerOptions* TCustomDBStructure::OracleServerOptions() const {
    return fObjs ? &fObjs->OracleServerOptions() : nullptr;
}
void TCustomDBStructure::setOracleServerOptions(const TOracleServerOptions& Value) {
    if (fObjs)
        fObjs->OracleServerOptions().Assign(Value);
}
TDB2ServerOptions* TCustomDBStructure::DB2ServerOptions() const {
    return fObjs ? &fObjs->DB2ServerOptions() : nullptr;
}
void TCustomDBStructure::setDB2ServerOptions(const TDB2ServerOptions& Value) {
    if (fObjs)
        fObjs->DB2ServerOptions().Assign(Value);
}
TPGSQLServerOptions* TCustomDBStructure::PGSQLServerOptions() const {
    return fObjs ? &fObjs->PGSQLServerOptions() : nullptr;
}
void TCustomDBStructure::setPGSQLServerOptions(const TPGSQLServerOptions& Value) {
    if (fObjs)
        fObjs->PGSQLServerOptions().Assign(Value);
}

void TCustomDBStructure::Clear() {
    if (fObjs)
        fObjs->Clear();
    // The prefix is held by the structure and not by the container, so clearing the container does
    // not reach it.
    fdb_prefix.clear();
}

// =============================================================================================
// TCustomExtract

TCustomExtract::TCustomExtract(QObject* aOwner) : QObject(aOwner) {}

TCustomExtract::~TCustomExtract() {
    unbindStructure();
}

void TCustomExtract::unbindStructure() {
    TCustomDBStructure* structure = fStructure.data();
    // Another extractor may have taken over the structure since; its pointer and its hook must
    // then stay, and only this side's reference is cleared.
    if (structure && structure->fExtractor.data() == this) {
        structure->fExtractor = nullptr;
        if (structure->Objs())
            structure->Objs()->OnAccept_Obj = nullptr;
    }
    fStructure = nullptr;
}

namespace {

// The text of a mask list with the blanks around the whole list removed, read back as lines.
QStringList trimmedLines(const QStringList& lines) {
    // Only the outer ends are trimmed: the list "", " A%", " B% " becomes "A%", " B%". The blank
    // before B stays and is part of its mask.
    QString text = lines.join(QStringLiteral("\r\n"));
    if (!lines.isEmpty())
        text += QStringLiteral("\r\n");
    return splitTextLines(trimText(text));
}

} // namespace

void TCustomExtract::setIncludeObjsNames(const QStringList& Value) {
    fInclObjsNames = trimmedLines(Value);
}

void TCustomExtract::setExcludeObjsNames(const QStringList& Value) {
    fExclObjsNames = trimmedLines(Value);
}

void TCustomExtract::setDBStructure(TCustomDBStructure* Value) {
    // Setting the same structure again leaves the existing binding and hook alone.
    if (fStructure.data() == Value)
        return;
    // The old structure has to be released first, or its container would go on asking this
    // extractor about its objects.
    unbindStructure();
    fStructure = Value;
    if (!Value)
        return;
    Value->fExtractor = this;
    if (Value->Objs()) {
        // The hook is stored in the container, which can outlive the extractor. The guarded
        // pointer turns the hook into a call without effect once the extractor is gone.
        QPointer<TCustomExtract> self(this);
        Value->Objs()->OnAccept_Obj = [self](QObject* Sender, TDbObj* aObj, bool& Accept) {
            if (self)
                self->StructureAcceptObj(Sender, aObj, Accept);
        };
    }
}

void TCustomExtract::DoProgressUpdate(int Value, int MaxValue) {
    if (fOnProgressUpdate)
        fOnProgressUpdate(this, Value, MaxValue);
}

void TCustomExtract::DoProgressUpdateEx(bool Detailed, const QString& aText, int Value, int MaxValue) {
    if (OnProgressUpdateEx)
        OnProgressUpdateEx(this, Detailed, aText, Value, MaxValue);
}

void TCustomExtract::DoDebugMessage(const QString& aText) {
    if (OnDebugMessage)
        OnDebugMessage(this, aText);
}

void TCustomExtract::DoLogLine(const QString& aText) {
    if (fOnLogNextLine)
        fOnLogNextLine(this, aText);
}

void TCustomExtract::LogDefinedSQLVersion() {
    if (TCustomDBStructure* structure = fStructure.data(); structure && structure->Objs()) {
        const QString line = structure->Objs()->DefinedSQLVersion();
        if (!line.isEmpty())
            DoLogLine(line);
    }
}

void TCustomExtract::DoErrorMessage(const QString& aText) {
    if (fOnErrorMessage)
        fOnErrorMessage(this, aText);
    else
        ShowDbcMessage(fFeedback, aText);
    fMsgMngr.AddMsg(aText, mt_Err);
}

bool TCustomExtract::ExtractDatabase() {
    // The base only empties the message list for a new run and answers false, as nothing was
    // extracted.
    fMsgMngr.Clear();
    return false;
}

TDbObj* TCustomExtract::AddObj(std::unique_ptr<TDbObj> aObj) {
    if (!aObj)
        return nullptr;
    TCustomDBStructure* structure = fStructure.data();
    // An index or a constraint goes with its table, whatever its own name.
    const bool withTable = dynamic_cast<TIdxData*>(aObj.get()) || dynamic_cast<TCtrData*>(aObj.get());
    // Filtering comes before the container sees the object. A refused object is destroyed on
    // return, so callers must not keep a raw pointer to it and must expect null.
    if (!structure || !structure->Objs() ||
        !(withTable ? AcceptObjByKind(this, aObj.get()) : AcceptObjName(aObj->ObjName(), aObj->ObjType())))
        return nullptr;
    return structure->Objs()->AddObj(aObj, true);
}

bool TCustomExtract::AcceptObjName(const QString& aName, TDbObject aKind) {
    // Exclusion beats inclusion: with "ORD%" included and "%_TMP" excluded, "ORDERS_TMP" is
    // refused.
    bool accept = !IsExcluded(aName) && IsIncluded(aName);
    // The prefix is demanded only of the kinds listed here; for the others, such as columns, the
    // masks alone decide.
    if (accept && fStructure && !fStructure->db_prefix().isEmpty()) {
        switch (aKind) {
        case dboTable:
        case dboProcedure:
        case dboFunction:
        case dboException:
        case dboDomain:
        case dboView:
        case dboGenerator:
        case dboEvent:
            accept = aName.startsWith(fStructure->db_prefix(), Qt::CaseSensitive);
            break;
        default:
            break;
        }
    }
    // The handler is asked last and gets the verdict so far, which it can turn either way.
    if (OnAcceptObj)
        OnAcceptObj(this, aName, aKind, accept);
    return accept;
}

bool TCustomExtract::IsExcluded(const QString& aName) const {
    for (const QString& mask : fExclObjsNames)
        if (MatchObjMask(aName, mask))
            return true;
    return false;
}

bool TCustomExtract::IsIncluded(const QString& aName) const {
    // An empty include list lets every name in, whereas an empty exclude list keeps none out.
    if (fInclObjsNames.isEmpty())
        return true;
    for (const QString& mask : fInclObjsNames)
        if (MatchObjMask(aName, mask))
            return true;
    return false;
}

bool TCustomExtract::MatchObjMask(const QString& aName, const QString& aMask) {
    if (aMask.isEmpty())
        return false;
    // Both "*" and "%" are wildcards, and a mask needs exactly one, at its start or its end, plus
    // at least one other character. "ORD*" and "%_TMP" work; "ORDERS", "%", "A%B" and "%A%" match
    // nothing. The underscore is an ordinary character here, unlike in SQL's LIKE.
    QString mask = aMask;
    mask.replace(QLatin1Char('*'), QLatin1Char('%'));
    if (mask.count(QLatin1Char('%')) != 1 || mask.size() < 2)
        return false;
    if (mask.endsWith(QLatin1Char('%')))
        return aName.startsWith(mask.left(mask.size() - 1), Qt::CaseSensitive);
    if (mask.startsWith(QLatin1Char('%')))
        return aName.endsWith(mask.mid(1), Qt::CaseSensitive);
    return false;
}

void TCustomExtract::StructureAcceptObj(QObject* /*Sender*/, TDbObj* aObj, bool& Accept) {
    // Overwrites whatever value the container passed in; the extractor's filter alone decides.
    Accept = AcceptObjByKind(this, aObj);
}

bool AcceptObjByKind(TCustomExtract* aExtractor, TDbObj* aObj) {
    if (!aExtractor || !aObj)
        return false;
    bool accept = true;
    // A handler for whole objects replaces the masks and the prefix test completely. It starts
    // from true, so one that leaves the value alone accepts the object.
    if (aExtractor->OnAccept_Obj) {
        aExtractor->OnAccept_Obj(aExtractor, aObj, accept);
        return accept;
    }
    // The object names what it is to be judged by, which lets an index or constraint answer with
    // its table instead of itself.
    const auto [name, kind] = aObj->maskedNameAndKind();
    return aExtractor->AcceptObjName(name, kind);
}

// =============================================================================================
// TCustomDBComparer

TCustomDBComparer::TCustomDBComparer(QObject* aOwner) : QObject(aOwner) {}

TCustomDBComparer::~TCustomDBComparer() = default;

void TCustomDBComparer::setStructure(QPointer<TCustomDBStructure>& aSlot, TCustomDBStructure* Value,
                                     TCompareRoleType aRole) {
    // A structure that is being replaced must not keep a link to the other side. Setting the same
    // one again leaves its link in place.
    if (aSlot.data() != Value)
        if (TCustomDBStructure* old = aSlot.data(); old && old->Objs())
            old->Objs()->setLinkedObjs(nullptr);
    aSlot = Value;
    if (Value) {
        // Hands on the current log setting, so it does not matter whether setShowFullLog was
        // called before or after the structure was set.
        if (TCustomExtract* extractor = Value->Extractor())
            extractor->setShowFullLog(fShowFullLog);
        // The role is given even while the other side is absent; LinkStructures below does nothing
        // until both are there.
        if (Value->Objs())
            Value->Objs()->setCompareRole(aRole);
    }
    LinkStructures();
}

void TCustomDBComparer::setDBStructureMaster(TCustomDBStructure* Value) {
    setStructure(fDBMaster, Value, crMasterRole);
}

void TCustomDBComparer::setDBStructureTarget(TCustomDBStructure* Value) {
    setStructure(fDBTarget, Value, crTargetRole);
}

void TCustomDBComparer::LinkStructures() {
    // The links have to run both ways, as each side looks up the other's prefix, server type and
    // options through its own link.
    TCustomObjs* master = MObjs();
    TCustomObjs* target = TObjs();
    if (!master || !target)
        return;
    master->setCompareRole(crMasterRole);
    target->setCompareRole(crTargetRole);
    master->setLinkedObjs(target);
    target->setLinkedObjs(master);
}

TCustomSQLExec* TCustomDBComparer::SQLExec() const {
    // An outside store takes precedence. If it is destroyed, the guarded pointer becomes null and
    // the internal one takes over.
    if (TCustomSQLExec* exec = fSQLExec.data())
        return exec;
    return fInternalSQLExec.get();
}

void TCustomDBComparer::setShowFullLog(bool Value) {
    fShowFullLog = Value;
    // Covers the extractors that are attached now; later ones get the setting in setStructure.
    for (TCustomDBStructure* structure : {fDBMaster.data(), fDBTarget.data()})
        if (structure && structure->Extractor())
            structure->Extractor()->setShowFullLog(Value);
}

TCustomObjs* TCustomDBComparer::MObjs() const {
    return fDBMaster ? fDBMaster->Objs() : nullptr;
}

TCustomObjs* TCustomDBComparer::TObjs() const {
    return fDBTarget ? fDBTarget->Objs() : nullptr;
}

QString TCustomDBComparer::QuoteIdent(const QString& Ident) const {
    // Quotes by the target's rules because the generated script runs against the target. Without
    // one the name stays bare.
    const TCustomObjs* target = TObjs();
    if (!target)
        return Ident;
    const TIBServerOptions& options = target->IBServerOptions();
    return QuoteIdentByServer(Ident, target->DatabaseType(), options.SQLServerVersion, options.SQLDialect);
}

void TCustomDBComparer::DoLogNextLine(const QString& aText) {
    if (OnLogNextLine)
        OnLogNextLine(this, aText);
}

void TCustomDBComparer::DoErrorMessage(const QString& aText) {
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowDbcMessage(fFeedback, aText);
}

void TCustomDBComparer::addWarning(const QString& aText, TStatement* aStatement) {
    // Holds the statement without owning it. It may be null, and it becomes invalid when the store
    // removes the statement.
    fWrnScript.append({aText, aStatement});
}

TStatement* TCustomDBComparer::addSystemTableWarning(const QString& aWarning) {
    // Stays null without a statement store; the warning is still recorded, just with no place in
    // the script.
    TStatement* st = nullptr;
    if (TCustomSQLExec* exec = SQLExec()) {
        // A name may hold the comment's end marker; the comment must stay one comment.
        QString text = aWarning;
        text.replace(QLatin1String("*/"), QLatin1String("* /"));
        st = exec->AddComment(
            QStringLiteral("/* WARNING: ") + text +
            QStringLiteral(": not changed, the server refuses writes to its system tables */"));
    }
    addWarning(aWarning, st);
    return st;
}

void TCustomDBComparer::ExtractAndCompareDatabases() {
    // Comparison needs both databases read in full: after a failed extraction, objects that were
    // not read would look as if they did not exist.
    if (ExtractDatabases())
        CompareDatabases();
}

} // namespace dravik
