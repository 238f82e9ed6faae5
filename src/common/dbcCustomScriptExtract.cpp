// The extractor that takes a schema from SQL script files.
#include "src/common/dbcCustomScriptExtract.h"
#include "src/common/sql_text.h"

#include <QDir>
#include <QFileInfo>

#include "src/common/dbcCompObj.h"

namespace dravik {

namespace {

bool hasWildcard(const QString& aName) {
    // The '[' counts because Qt's name filters also accept character sets, as in "v[12].sql".
    return aName.contains(QLatin1Char('*')) || aName.contains(QLatin1Char('?')) ||
           aName.contains(QLatin1Char('['));
}

// The files a name stands for: itself when it exists, or the files its wildcard matches in its
// folder. Folders are never scripts, so a pattern leaves them out; the files come in the order of
// their names, as a listing shows them.
void expandName(const QString& aName, QStringList& aNames) {
    if (!hasWildcard(aName)) {
        if (QFileInfo::exists(aName))
            aNames << aName;
        return;
    }
    // Example: "sql/v*.sql" splits into "sql/" and "v*.sql". Without a slash the index is -1, so
    // the folder part is empty and the whole name is the pattern.
    const int slash = int(aName.lastIndexOf(QLatin1Char('/')));
    const QString folderPart = aName.left(slash + 1);
    const QString pattern = aName.mid(slash + 1);
    // Wildcards are expanded in the file part alone; a pattern in the folder part yields no files.
    if (hasWildcard(folderPart))
        return;
    const QDir folder(folderPart.isEmpty() ? QStringLiteral(".") : folderPart);
    // The listing gives bare names, so the folder part is put back in front as the user wrote it.
    // A relative pattern therefore gives relative names.
    for (const QString& entry :
         folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        aNames << folderPart + entry;
}

} // namespace

TCustomScriptExtract::TCustomScriptExtract(QObject* aOwner) : TCustomExtract(aOwner) {
    fProgressMaxValue = 20;
    fProgressValue = 0;
}

TCustomScriptExtract::~TCustomScriptExtract() {
    // The parser points into the structure's schema: it goes first.
    fParser.reset();
}

QString TCustomScriptExtract::ClassName() const {
    return QStringLiteral("TCustomScriptExtract");
}

void TCustomScriptExtract::setScriptFileName(const QString& Value) {
    fScriptFileName = Value;
    fScriptFileNames.clear();
    // A leading quote together with a blank selects the list form. A single quoted name with a
    // blank in it, such as "my file.sql", comes this way too and gives one entry.
    if (Value.startsWith(QLatin1Char('"')) && Value.contains(QLatin1Char(' '))) {
        qsizetype from = 0;
        while (true) {
            // For "a.sql" "b c.sql" the first pair of quotes is at 0 and 6, and the search goes on
            // from 7. Text between the pairs is ignored.
            const qsizetype open = Value.indexOf(QLatin1Char('"'), from);
            if (open < 0)
                break;
            const qsizetype close = Value.indexOf(QLatin1Char('"'), open + 1);
            // A quote without a partner ends the list; the names found before it stay.
            if (close < 0)
                break;
            const QString name = Value.mid(open + 1, close - open - 1);
            if (!name.isEmpty())
                expandName(name, fScriptFileNames);
            from = close + 1;
        }
        return;
    }
    if (Value.isEmpty())
        return;
    QString name = Value;
    // One quoted name without blanks, which the list form above does not take. The length test
    // keeps a lone quote from counting as both opening and closing one.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    expandName(name, fScriptFileNames);
}

void TCustomScriptExtract::setScriptFileNames(const QStringList& Value) {
    // Sets both members directly instead of going through setScriptFileName, which would search
    // the disk and drop names that do not exist.
    fScriptFileNames = Value;
    QStringList quoted;
    for (const QString& name : Value)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    fScriptFileName = quoted.join(QLatin1Char(' '));
}

void TCustomScriptExtract::setDBStructure(TCustomDBStructure* Value) {
    // Linking the same structure again keeps the parser, and with it the state it carries between
    // extractions.
    if (Value == DBStructure())
        return;
    // The old parser points into the old structure's schema, so it is dropped before the structure
    // is exchanged.
    fParser.reset();
    TCustomExtract::setDBStructure(Value);
    if (!DBStructure())
        return;
    // Needs the new structure to be linked already: CreateParser gives null without one.
    fParser = CreateParser();
    if (fParser) {
        // The new parser takes over the handlers set so far. The setters below pass later changes
        // on to it.
        fParser->OnErrorMessage = fOnErrorMessage;
        fParser->OnLogNextLine = fOnLogNextLine;
        fParser->OnDebugMessage = OnDebugMessage;
        fParser->OnProgressUpdate = fOnProgressUpdate;
    }
}

void TCustomScriptExtract::setOnErrorMessage(TErrorMessageEvent Value) {
    // The base gets a copy first and the parser the moved original. In the opposite order the base
    // would receive an emptied handler.
    TCustomExtract::setOnErrorMessage(Value);
    if (fParser)
        fParser->OnErrorMessage = std::move(Value);
}

void TCustomScriptExtract::setOnLogNextLine(TLogNextLineEvent Value) {
    TCustomExtract::setOnLogNextLine(Value);
    if (fParser)
        fParser->OnLogNextLine = std::move(Value);
}

void TCustomScriptExtract::setOnProgressUpdate(TProgressUpdateEvent Value) {
    TCustomExtract::setOnProgressUpdate(Value);
    if (fParser)
        fParser->OnProgressUpdate = std::move(Value);
}

TMsgManager& TCustomScriptExtract::MsgManager() {
    // The reference may point into the parser, so it must not be kept across a change of
    // structure.
    return fParser ? fParser->MsgManager() : fMsgMngr;
}

void TCustomScriptExtract::DoErrorMessage(const QString& aText) {
    TCustomExtract::DoErrorMessage(aText);
    // Whoever reads the extraction's messages sees why it failed, not only the parse's errors.
    if (fParser) {
        fParser->MsgManager().AddMsg(aText, mt_Err);
        // Counted so that parseFailed can subtract it: with 3 errors recorded and 1 of them the
        // extractor's own, 2 belong to the parse.
        ++mOwnErrors;
    }
}

std::unique_ptr<TCustomParser> TCustomScriptExtract::CreateParser() {
    if (!DBStructure())
        return nullptr;
    return std::make_unique<TCustomParser>(this);
}

void TCustomScriptExtract::PrepareParser() {
    TCustomDBStructure* structure = DBStructure();
    if (!structure || !structure->Objs())
        return;
    structure->Objs()->ConnectionOptions().Clear();
    LogDefinedSQLVersion();
}

TObjs* TCustomScriptExtract::BeginExtraction() {
    TCustomDBStructure* structure = DBStructure();
    if (!structure)
        return nullptr;
    // Clearing the structure also empties its name prefix, which must still judge the names read.
    const QString prefix = structure->db_prefix();
    structure->Clear();
    structure->setdb_prefix(prefix);
    auto* objs = dynamic_cast<TObjs*>(structure->Objs());
    if (!objs)
        return nullptr;
    // Marks the schema as read from scripts before any parsing begins.
    objs->ExtractFrom = efScript;
    fScript.clear();
    if (fParser)
        fParser->MsgManager().Clear();
    // Goes back to zero together with the parser's messages. If only one of the two were reset,
    // parseFailed would compare counts from different extractions.
    mOwnErrors = 0;
    structure->setDatabaseType(fDatabaseType);
    PrepareParser();
    return objs;
}

bool TCustomScriptExtract::parseFailed() const {
    // A missing parser counts as a failure, since nothing can have been read.
    return !fParser || fParser->MsgManager().ErrCount() > mOwnErrors;
}

void TCustomScriptExtract::FinishExtraction(TObjs* aObjs) {
    // Only an SQL parser can work out domain bodies; with another parser this step is skipped.
    // Callers have made sure that fParser is set.
    if (auto* sql = dynamic_cast<TCustomSQLParser*>(fParser.get())) {
        sql->Objs = aObjs;
        for (TDmnData* domain : aObjs->Dmn)
            sql->ParseObjBody(domain);
    }
    // Comes last, once all files are in the schema, because links may lead from one file's objects
    // to another's.
    fParser->Link_Depend();
}

bool TCustomScriptExtract::ExtractDatabase() {
    TCustomExtract::ExtractDatabase();
    const QString tail = QStringLiteral(") ") + objectName();
    TObjs* objs = BeginExtraction();
    if (!objs || !fParser) {
        DoErrorMessage(QStringLiteral("DBStructure not assigned. (") + ClassName() + tail);
        return false;
    }
    if (fScriptFileNames.isEmpty()) {
        DoErrorMessage(QStringLiteral("ScriptFileName(s) is empty. (") + ClassName() + tail);
        return false;
    }
    // The size limit covers all files together and applies only without a load handler. A missing
    // file adds 0 to the sum and is reported in the loop.
    if (!OnLoadScript) {
        qint64 total = 0;
        for (const QString& name : fScriptFileNames)
            total += QFileInfo(name).size();
        if (total > kMaxScriptBytes) {
            DoErrorMessage(scriptTooLargeText(fScriptFileNames.join(QStringLiteral(", ")), total));
            return false;
        }
    }
    // Once false it stays false, but the loop goes on, so one run collects the errors of all
    // files.
    bool result = true;
    // A copy, so a handler that changes the file names during the run cannot disturb the loop.
    const QStringList names = fScriptFileNames;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        bool loaded = false;
        if (OnLoadScript) {
            OnLoadScript(this, name, fScript, loaded);
        } else if (!QFileInfo::exists(name)) {
            DoErrorMessage(QStringLiteral("File not found: ") + name);
            result = false;
            continue;
        } else {
            loaded = true;
        }
        if (loaded) {
            fParser->setScriptFileName(name);
            fParser->ParseFile(name, objs);
        } else {
            DoErrorMessage(QStringLiteral("Script not load: ") + name);
        }
        if (parseFailed())
            result = false;
        DoProgressUpdate(i + 1, int(names.size()));
    }
    if (result)
        FinishExtraction(objs);
    // Finishing the schema can record errors of its own, so the parser's messages are asked once
    // more.
    return result && !parseFailed();
}

bool TCustomScriptExtract::ExtractDatabase(const QStringList& aScript) {
    // Unlike the file version, this one reports nothing when the structure or parser is missing;
    // it only returns false.
    TObjs* objs = BeginExtraction();
    if (!objs || !fParser)
        return false;
    fParser->setScriptFileName(fScriptFileName);
    fParser->ParseScript(aScript, objs);
    if (parseFailed())
        return false;
    FinishExtraction(objs);
    return !parseFailed();
}

} // namespace dravik
