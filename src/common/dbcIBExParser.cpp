// The InterBase/Firebird body parser: procedural language, queries and expressions read for the
// dependencies they name.
#include "src/common/dbcIBExParser.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "platform/format/file_text.h"
#include "src/common/dbcCompObj.h"

namespace dravik {

namespace {

// A keyword's code, always worked out by the compiler.
#define KW(word) (std::integral_constant<int, ibKeywordCode(word)>::value)

// Deeper nesting than this is no text a person wrote: the rest of the text is passed over, so a
// hostile text cannot exhaust the stack.
constexpr int kMaxNesting = 400;

} // namespace

// =============================================================================================
// The reader's whole state, kept while another text is read.

struct TIbExParser::SavedReader {
    // Takes the reader's state out of the parser for the lifetime of this object. The text, the
    // local variables and the query levels are moved, not copied, and the clear() calls then leave
    // the parser's own members empty. The inner text therefore sees no variable and no query level
    // of the text around it.
    explicit SavedReader(TIbExParser& aParser)
        : p(aParser), text(std::move(aParser.fStringBuffer)), ch(aParser.ch), line(aParser.Line),
          chPos(aParser.ChPos), ix(aParser.ix), sy(aParser.Sy), syResWord(aParser.SyResWord),
          syBegPos(aParser.SyBegPos), syBegLine(aParser.SyBegLine), syBegCol(aParser.SyBegCol),
          stBegPos(aParser.StBegPos), stBegLine(aParser.StBegLine), ident(aParser.Ident),
          intVal(aParser.IntVal), floatVal(aParser.FloatVal), strVal(aParser.StrVal),
          strQuoteCh(aParser.StrQuoteCh), term(aParser.fTermStr),
          terminatorsPassed(aParser.mTerminatorsPassed), firstTerminatorPos(aParser.mFirstTerminatorPos),
          linesCount(aParser.fLinesCount), updateProgress(aParser.fUpdateProgress), comment(aParser.Comment),
          localVariables(std::move(aParser.LocalVariables)), parsedObj(aParser.ParsedObj),
          bodyErrors(aParser.mBodyErrors), levels(std::move(aParser.ParseCtx)),
          levelCount(aParser.ParseCtxSize) {
        p.fStringBuffer.clear();
        p.LocalVariables.clear();
        p.ParseCtx.clear();
        p.ParseCtxSize = 0;
        // Counted from zero because ParseSelect skips its second pass as soon as there is an
        // error; an error in the outer text must not cost the inner text its column links. The
        // destructor adds the two counts: 1 outside and 2 inside become 3.
        p.mBodyErrors = 0;
        // ParseNested tests this counter before it builds a SavedReader, so texts nested in texts
        // come to an end.
        ++p.mNesting;
    }
    // Runs at the end of the scope, whichever way it is left. The current symbol, its value and
    // its position come back together with the text, so the caller goes on at the symbol it stood
    // on and need not read it again.
    ~SavedReader() {
        --p.mNesting;
        p.fStringBuffer = std::move(text);
        p.ch = ch;
        p.Line = line;
        p.ChPos = chPos;
        p.ix = ix;
        p.Sy = sy;
        p.SyResWord = syResWord;
        p.SyBegPos = syBegPos;
        p.SyBegLine = syBegLine;
        p.SyBegCol = syBegCol;
        p.StBegPos = stBegPos;
        p.StBegLine = stBegLine;
        p.Ident = ident;
        p.IntVal = intVal;
        p.FloatVal = floatVal;
        p.StrVal = strVal;
        p.StrQuoteCh = strQuoteCh;
        p.SetTermStr(term);
        p.mTerminatorsPassed = terminatorsPassed;
        p.mFirstTerminatorPos = firstTerminatorPos;
        p.fLinesCount = linesCount;
        p.fUpdateProgress = updateProgress;
        p.Comment = comment;
        p.LocalVariables = std::move(localVariables);
        p.ParsedObj = parsedObj;
        // The errors of the inner text are errors of the text around it.
        p.mBodyErrors += bodyErrors;
        p.ParseCtx = std::move(levels);
        p.ParseCtxSize = levelCount;
    }
    SavedReader(const SavedReader&) = delete;
    SavedReader& operator=(const SavedReader&) = delete;

    // A reference, so this object must not outlive the parser. It is used as a local variable of
    // the method that reads the inner text.
    TIbExParser& p;
    QString text;
    QChar ch;
    int line, chPos, ix, sy;
    QString syResWord;
    int syBegPos, syBegLine, syBegCol, stBegPos, stBegLine;
    QString ident;
    qint64 intVal;
    double floatVal;
    QString strVal;
    QChar strQuoteCh;
    QString term;
    qint64 terminatorsPassed;
    int firstTerminatorPos, linesCount;
    bool updateProgress;
    QString comment;
    QStringList localVariables;
    TDbObj* parsedObj;
    int bodyErrors;
    // Moving the vector leaves the contexts themselves where they are on the heap. A Level of the
    // outer text therefore still holds a valid pointer while its context is parked here, and finds
    // it back in ParseCtx before its own destructor runs.
    std::vector<std::unique_ptr<TParseContext>> levels;
    int levelCount;
};

// One open query level for the time of a construct.
class TIbExParser::Level {
public:
    // Opens a context at the current symbol, the place to which ParseSelect later goes back with
    // GotoContext. With aSecondPass false the tables are still being collected and LinkField links
    // nothing; with true, names are linked at once.
    Level(TIbExParser* aParser, bool aSecondPass) : mParser(aParser) {
        mParser->ParseCtx.push_back(std::make_unique<TParseContext>(mParser));
        ++mParser->ParseCtxSize;
        mContext = mParser->ParseCtx.back().get();
        mContext->SecondPass = aSecondPass;
    }
    // For a construct whose one table is known beforehand, such as an UPDATE or an index
    // expression. There is no FROM list to collect, so the level starts in its second pass and a
    // single reading is enough.
    Level(TIbExParser* aParser, const QString& aTable, const QString& aAlias) : Level(aParser, true) {
        add(aTable, aAlias);
    }
    // Removes the last context, whichever it is, so levels must close in the reverse order of
    // opening; local variables do this by themselves. ParseCtxSize has to follow the vector
    // because it counts towards the nesting limit.
    ~Level() {
        mParser->ParseCtx.pop_back();
        --mParser->ParseCtxSize;
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    TParseContext* operator->() const { return mContext; }
    // Both lists grow together, also when the alias is empty. LinkField finds an alias at index i
    // and takes the table from the same index, so a missing entry would shift all later tables.
    void add(const QString& aTable, const QString& aAlias) {
        mContext->SelectTables << aTable;
        mContext->SelectAliases << aAlias;
    }

private:
    TIbExParser* mParser;
    // Borrowed: ParseCtx owns the context. The context has its own heap block, so the pointer
    // stays good when inner levels make the vector grow.
    TParseContext* mContext;
};

// =============================================================================================

TIbExParser::TIbExParser(TCustomExtract* aExtractor) : TIbParser(aExtractor) {}

TIbExParser::~TIbExParser() = default;

QString TIbExParser::ClassName() const {
    return QStringLiteral("TIbExParser");
}

// The child is of this class too, so a text handed to it also has its bodies read for
// dependencies.
std::unique_ptr<TIbParser> TIbExParser::newChildParser() {
    return std::make_unique<TIbExParser>(Extractor());
}

// Both ends are included. The comparison uses the order of the enumerators, so a version placed
// between the two in the enum is accepted as well, and a new enumerator must be put where its
// features belong.
bool TIbExParser::VersionIn(TIBSQLServerVersionType aFirst, TIBSQLServerVersionType aLast) const {
    const int v = int(Version());
    return v >= int(aFirst) && v <= int(aLast);
}

// Looks ahead in the raw text without moving the reader, so the name is still the current symbol
// afterwards and the caller can take Ident. Text positions count from 1, hence the i - 1. At the
// end of the text the answer is false.
bool TIbExParser::ParenFollows() const {
    // Blanks only: a comment between a name and its "(" makes no call.
    for (int i = chIndex(); i <= TextLength(); ++i) {
        const QChar c = fStringBuffer.at(i - 1);
        if (c == QLatin1Char('('))
            return true;
        if (!isBlank(c))
            return false;
    }
    return false;
}

// --- Messages

void TIbExParser::ErrMsg(const QString& aMsg) {
    // Counted before the early returns, so messages that are not shown count too. ParseSelect
    // relies on this number to decide whether the text was read well enough for a second pass.
    ++mBodyErrors;
    if (!ParsedObj) {
        TIbParser::ErrMsg(aMsg);
        return;
    }
    // The first message sets mStatementErrors to 1; from then on errors are counted but not shown
    // until it is set back, so one mistake does not bring a row of follow-up messages. A negative
    // value would pass both tests and let each message through.
    if (mStatementErrors > 0)
        return;
    if (mStatementErrors == 0)
        ++mStatementErrors;
    QString prefix;
    const QString name = ParsedObj->ObjName();
    if (dynamic_cast<TPrcData*>(ParsedObj))
        prefix = QStringLiteral("Procedure ") + name + QStringLiteral(": ");
    else if (dynamic_cast<TTrgData*>(ParsedObj))
        prefix = QStringLiteral("Trigger ") + name + QStringLiteral(": ");
    else if (dynamic_cast<TViwData*>(ParsedObj))
        prefix = QStringLiteral("View ") + name + QStringLiteral(": ");
    else if (dynamic_cast<TIdxData*>(ParsedObj))
        prefix = QStringLiteral("Index ") + name + QStringLiteral(": ");
    else if (auto* ctr = dynamic_cast<TCtrData*>(ParsedObj); ctr && ctr->ctType() == ctCheck)
        prefix = QStringLiteral("Check-constraint ") + name + QStringLiteral(": ");
    else if (auto* fld = dynamic_cast<TFldData*>(ParsedObj); fld && !fld->Body().isEmpty())
        prefix = QStringLiteral("Field ") + fld->OwnName + QLatin1Char('/') + name + QStringLiteral(": ");
    else
        prefix = name + QStringLiteral(": ");
    // What the message quotes from the script shows its control characters as escapes.
    const QString message = plat::format::visibleText(prefix + aMsg);
    if (!fMsgMngr->IsErr())
        DoErrorMessage(message + GetScriptInfo());
    // With a script the message is filed under the script's name, otherwise under the object. Both
    // use the position of the current symbol, which ParseNested has moved to where the body stands
    // in the outer text.
    if (!fScriptFileName.isEmpty())
        fMsgMngr->AddScriptMsg(message, fScriptFileName, SyBegCol, SyBegLine, mt_Err);
    else
        fMsgMngr->AddObjMsg(message, ParsedObj, SyBegCol, SyBegLine, mt_Err);
}

// --- Links of column names

void TIbExParser::LinkField(TDbObj* aObj, const QString& aTable, const QString& aField) {
    // Turns a name met in an expression into a link, with aTable as its qualifier or empty. What
    // the name can mean depends on the open query levels, so ParseCtx must describe the place
    // where the name stands at the time of the call.
    if (!Objs || !aObj)
        return;
    TParseContext* inner = ParseCtx.empty() ? nullptr : ParseCtx.back().get();
    // With no query level, or one without tables, a bare name cannot be a column. It may still be
    // a generator, unless it is a declared variable of the body. A qualified name or "*" gives no
    // link here.
    if (!inner || (inner->SecondPass && inner->SelectTables.isEmpty())) {
        if (aTable.isEmpty() && !aField.isEmpty() && aField != QLatin1String("*") &&
            !LocalVariables.contains(aField, Qt::CaseInsensitive))
            LinkDepend(aObj, aField, {dboGenerator});
        return;
    }
    // In the first pass the FROM list behind the name has not been read, so its table is unknown.
    // ParseSelect reads the same text again with SecondPass set, and the name is linked then.
    if (!inner->SecondPass || aField.isEmpty())
        return;
    auto objectNamed = [this](const QString& aName) -> TDbObj* {
        if (TDbObj* t = Objs->GetTable(aName))
            return t;
        if (TDbObj* v = Objs->GetView(aName))
            return v;
        return Objs->GetProcedure(aName);
    };
    const bool star = aField == QLatin1String("*");
    if (!aTable.isEmpty()) {
        // The qualifier is looked for from the innermost level outwards, on each level first among
        // the aliases and then among the table names. For E.NAME with FROM EMP E, the alias E
        // gives the table EMP at the same index, and EMP is linked with column NAME. The first
        // match ends the search, also when the schema holds no object of that name.
        QString source;
        bool found = false;
        for (auto level = ParseCtx.rbegin(); level != ParseCtx.rend() && !found; ++level) {
            const TParseContext& l = **level;
            for (int i = 0; i < l.SelectAliases.size() && !found; ++i)
                if (!l.SelectAliases.at(i).isEmpty() &&
                    l.SelectAliases.at(i).compare(aTable, Qt::CaseInsensitive) == 0) {
                    source = l.SelectTables.at(i);
                    found = true;
                }
            for (int i = 0; i < l.SelectTables.size() && !found; ++i)
                if (l.SelectTables.at(i).compare(aTable, Qt::CaseInsensitive) == 0) {
                    source = l.SelectTables.at(i);
                    found = true;
                }
        }
        if (found)
            if (TDbObj* obj = objectNamed(source))
                LinkDependObj(aObj, obj, star ? QString() : aField);
        return;
    }
    if (star) {
        // A bare "*" means the columns of the innermost query, so outer levels are not searched.
        // The empty field name links the source as a whole.
        for (const QString& source : inner->SelectTables)
            if (TDbObj* obj = objectNamed(source))
                LinkDependObj(aObj, obj, QString());
        return;
    }
    // A bare column goes to the nearest source that has it: in a subquery on ITEMS within a query
    // on ORDERS, a name found in both is linked to ITEMS. For an unknown source obj is null, the
    // casts give null and the search goes on. A name found nowhere is passed over without a
    // message.
    for (auto level = ParseCtx.rbegin(); level != ParseCtx.rend(); ++level)
        for (const QString& source : (*level)->SelectTables) {
            TDbObj* obj = objectNamed(source);
            bool has = false;
            if (auto* tbl = dynamic_cast<TTblData*>(obj))
                has = tbl->Flds.find(aField) != nullptr;
            else if (auto* viw = dynamic_cast<TViwData*>(obj))
                has = viw->Flds.find(aField) != nullptr;
            else if (auto* prc = dynamic_cast<TPrcData*>(obj))
                has = prc->Returns.find(aField) != nullptr;
            if (has) {
                LinkDependObj(aObj, obj, aField);
                return;
            }
        }
}

// Resolves the column after NEW or OLD. In a trigger it belongs to the object the trigger is on,
// in a constraint to the constraint's table; query levels play no part. Callers pass an empty
// aField for NEW.*, which links the whole object.
void TIbExParser::LinkContextField(TDbObj* aObj, const QString& aField) {
    if (!Objs)
        return;
    if (auto* trg = dynamic_cast<TTrgData*>(aObj)) {
        if (trg->OwnObj())
            LinkDependObj(trg, trg->OwnObj(), aField);
    } else if (auto* ctr = dynamic_cast<TCtrData*>(aObj)) {
        if (TTblData* tbl = Objs->GetTable(ctr->TblName()))
            LinkDependObj(ctr, tbl, aField);
    }
}

// A name that is not a known external function is left without a link or a message, because
// ParseFunction sends each call here that it has no rule for.
void TIbExParser::LinkExternalFunction(TDbObj* aObj, const QString& aName) {
    if (!Objs)
        return;
    TUdfData* udf = Objs->GetFunction(aName);
    if (!udf)
        return;
    LinkDependObj(aObj, udf, QString());
    // A function used in a column is also a dependency of the column's table, so a second link is
    // filed for the table under the column's name. OwnObj is tried first; if it is not a table,
    // the table is looked up by name, and without one the second link is left out.
    if (auto* column = dynamic_cast<TFldData*>(aObj)) {
        TDbObj* table = dynamic_cast<TTblData*>(column->OwnObj);
        if (!table)
            table = Objs->GetTable(column->OwnName);
        if (table)
            Objs->LinkDepend(table, udf, column->ObjName(), PosX(), PosY());
    }
}

void TIbExParser::LinkTableOrView(TDbObj* aObj, const QString& aName) {
    if (!aName.isEmpty())
        LinkDependObj(aObj, tableOrView(aName), QString());
}

// A table is preferred to a view of the same name. The result is null when there is no schema or
// neither is known; ParseUpdate and ParseMerge look their target up here once and use it for all
// SET columns.
TDbObj* TIbExParser::tableOrView(const QString& aName) const {
    if (!Objs)
        return nullptr;
    if (TDbObj* table = Objs->GetTable(aName))
        return table;
    return Objs->GetView(aName);
}

// Guards the recursive methods, which call it before they raise mNesting. A depth of 400 still
// passes, 401 does not. One pair of parentheses in an expression costs two steps, one in
// ParseExpression and one in ParseFactor, so somewhat under 200 pairs fit.
bool TIbExParser::nestedTooDeeply(int aDepth) {
    if (aDepth <= kMaxNesting)
        return false;
    ErrMsg(QStringLiteral("Expression nested too deeply."));
    // Moving to the end of the text is what ends the recursion: each caller still open then meets
    // the end symbol, leaves its loop and returns.
    while (Sy != kEofSymbol && Sy != kTermSymbol)
        NextSy();
    return true;
}

// Gives an empty string and leaves the symbol alone when no alias stands here, so the result can
// go into SelectAliases as it is.
QString TIbExParser::readAlias() {
    if (!IsAliasSy())
        return {};
    const QString alias = Ident;
    NextSy();
    return alias;
}

void TIbExParser::parseListInParentheses(TDbObj* aObj) {
    CheckSyNext(kLParenSymbol);
    ParseExpressionList(aObj);
    CheckSyNext(kRParenSymbol);
}

// For what follows IN, ANY, EXISTS and the like: one query or a list of values. The query test
// comes first because the words SELECT and WITH decide the form.
void TIbExParser::parseQueryOrListInParentheses(TDbObj* aObj) {
    CheckSyNext(kLParenSymbol);
    if (Sy == KW("SELECT") || Sy == KW("WITH"))
        ParseQuery(aObj);
    else
        ParseExpressionList(aObj);
    CheckSyNext(kRParenSymbol);
}

// The current symbol is the word before BY (GROUP, ORDER or PARTITION), which is stepped over
// unchecked; the caller has already tested it.
void TIbExParser::parseByList(TDbObj* aObj) {
    NextSy();
    CheckSyNext(KW("BY"));
    ParseExpressionList(aObj);
}

// --- Entry points

void TIbExParser::PositionOf(int aIndex, int& aLine, int& aColumn) const {
    aLine = SyBegLine;
    const int to = std::min(SyBegPos, TextLength() + 1);
    for (int i = aIndex; i < to; ++i)
        if (fStringBuffer.at(i - 1) == QLatin1Char('\n'))
            --aLine;
    int lineStart = aIndex;
    while (lineStart > 1 && fStringBuffer.at(lineStart - 2) != QLatin1Char('\n'))
        --lineStart;
    aColumn = aIndex - lineStart + 1;
}

// Reads aText as a text of its own and then goes on with the outer one. The SavedReader must come
// before SetText, since it moves the outer text away; its destructor puts everything back after
// ParseObjTxt has returned.
void TIbExParser::ParseNested(TDbObj* aObj, const QString& aText, int aLine, int aColumn) {
    // At the limit the text is left unread without a message. mNesting also counts open
    // expressions and statements, so the limit is reached sooner when the call comes from within
    // one.
    if (mNesting >= 8)
        return;
    SavedReader saved(*this);
    // Statements in a body end with ";", so that character must not be the terminator here, or the
    // body would stop at its first statement.
    SetTermStr(QStringLiteral("^"));
    fUpdateProgress = false;
    SetText(aText);
    // Set after SetText and before the first NextSy, so that the positions of symbols, and with
    // them the messages, count from the place of the body in the outer text.
    Line = aLine;
    ChPos = aColumn + 1;
    NextSy();
    ParseObjTxt(aObj);
}

// The base class reads and stores the body; this override then finds out where the stored text
// stood and reads it a second time for its dependencies. The place must be worked out before
// anything else is read, since it is derived from the current symbol.
void TIbExParser::ReadObjBody(TDbObj* aObj, int aPos) {
    TIbParser::ReadObjBody(aObj, aPos);
    if (!aObj)
        return;
    auto* pkg = dynamic_cast<TPkgData*>(aObj);
    // A package has two texts. While ParseBody is false the header has just been read, otherwise
    // the body.
    const QString text = pkg && !pkg->ParseBody ? pkg->HeaderBody : aObj->Body();
    if (text.isEmpty())
        return;
    // The stored text ends at the last non-blank character before the current symbol.
    int end = std::min(SyBegPos, TextLength() + 1) - 1;
    while (end >= 1 && isBlank(fStringBuffer.at(end - 1)))
        --end;
    // The start follows from the end and the length: a text of 10 characters that ends at position
    // 50 starts at 41. The lower bound of 1 keeps the index inside the text if the stored form is
    // longer than what was read.
    const int start = std::max(1, end - int(text.size()) + 1);
    int line = 1;
    int column = 1;
    PositionOf(start, line, column);
    // The columns and checks of CREATE TABLE come before their table is filed.
    QString table;
    if (auto* fld = dynamic_cast<TFldData*>(aObj))
        table = fld->OwnName;
    else if (auto* ctr = dynamic_cast<TCtrData*>(aObj))
        table = ctr->TblName();
    // Read now, the names could not be linked, as LinkField looks the table up in Objs. The entry
    // keeps the text and its position, and StBegPos as the mark of its statement, until
    // AddParsedObj files the table.
    if (Objs && !table.isEmpty() && table == TableName && !Objs->GetTable(table)) {
        mDeferred.push_back({aObj, table, text, line, column, StBegPos});
        return;
    }
    ParseNested(aObj, text, line, column);
}

// Files the object and, when it is a table, reads the column and check bodies that ReadObjBody put
// aside for it.
TDbObj* TIbExParser::AddParsedObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded) {
    // What is known of the object before filing it, which may release it.
    TDbObj* const given = aObj.get();
    const bool table = dynamic_cast<TTblData*>(given) != nullptr;
    const QString name = given ? given->ObjName() : QString();
    TDbObj* const filed = TIbParser::AddParsedObj(aObj, FreeNotAdded);
    if (mDeferred.empty() || !given)
        return filed;
    // The entries are copied out and read after the loop, so mDeferred is not being walked while
    // ParseNested runs.
    std::vector<DeferredBody> ready;
    for (auto it = mDeferred.begin(); it != mDeferred.end();) {
        // Entries of an earlier statement belong to objects that may be gone; so does an object
        // that was not filed, and the columns of a table that was not.
        const bool stale = it->Statement != StBegPos;
        // A filed object that is not a table matches neither test, so entries that wait for the
        // table stay in the list while its columns and checks are handled.
        const bool gone = !filed && (it->Obj == given || (table && it->Table == name));
        const bool due = filed && table && it->Table == name;
        if (due && !stale)
            ready.push_back(*it);
        if (stale || gone || due)
            it = mDeferred.erase(it);
        else
            ++it;
    }
    // Only what the schema holds now is read: a duplicate column or check was released.
    auto held = [this, filed](const TDbObj* aObj) {
        // Only addresses are compared. aObj is not followed, because it may already have been
        // released. The static_cast rests on the fact that an entry gets into ready only when a
        // table was filed.
        for (const TFldData* f : static_cast<TTblData*>(filed)->Flds)
            if (f == aObj)
                return true;
        for (const TCtrData* c : Objs->Ctr)
            if (c == aObj)
                return true;
        return false;
    };
    for (const DeferredBody& b : ready)
        if (Objs && held(b.Obj))
            ParseNested(b.Obj, b.Text, b.Line, b.Column);
    return filed;
}

void TIbExParser::ParseText() {
    TIbParser::ParseText();
    // Bodies of a table that never came are not read.
    mDeferred.clear();
}

// The base class reads the default and stores its text; a default that began with "(" is then read
// again as an expression, so that generators and functions in it are linked. Start, line and
// column are noted first, because the base class moves the reader past them.
void TIbExParser::ParseDefault(TDbObj* aObj, QString& aText) {
    const bool parenthesised = Sy == kLParenSymbol;
    const int start = SyBegPos;
    const int line = SyBegLine;
    const int column = SyBegCol;
    TIbParser::ParseDefault(aObj, aText);
    if (parenthesised && !aText.isEmpty() && start >= 1) {
        TDbObj* const outer = ParsedObj;
        ParsedObj = aObj;
        {
            // No query level is open while the saved state is parked, so a bare name in the
            // default is looked up as a generator and not as a column.
            SavedReader saved(*this);
            SetTermStr(QStringLiteral("^"));
            fUpdateProgress = false;
            SetText(aText);
            Line = line;
            ChPos = column + 1;
            ParsedObj = aObj;
            NextSy();
            ParseExpression(aObj);
        }
        // Has to stand after the inner block. The destructor of saved puts back the ParsedObj it
        // found, which is aObj, and would undo this line if it ran later.
        ParsedObj = outer;
    }
}

void TIbExParser::ParseObjBody(TDbObj* aObj) {
    if (!aObj) {
        ErrMsg(QStringLiteral("Expression / body parsing not implemented."));
        return;
    }
    auto* ctr = dynamic_cast<TCtrData*>(aObj);
    auto* dmn = dynamic_cast<TDmnData*>(aObj);
    const bool known = dynamic_cast<TPrcData*>(aObj) || dynamic_cast<TTrgData*>(aObj) ||
                       dynamic_cast<TViwData*>(aObj) || dynamic_cast<TIdxData*>(aObj) ||
                       dynamic_cast<TFldData*>(aObj) || (ctr && ctr->ctType() == ctCheck) || dmn;
    if (!known) {
        ErrMsg(QStringLiteral("Body parsing for DB-Obj: (") + aObj->ClassName() +
               QStringLiteral(") not implemented."));
        return;
    }
    // A domain can have two texts, its check and its default. They are read one after the other as
    // separate expressions, each only if present.
    if (dmn) {
        if (!dmn->fData->CheckDef.isEmpty())
            ParseNested(dmn, dmn->fData->CheckDef, 1, 1);
        if (!dmn->fData->DefValue().isEmpty())
            ParseNested(dmn, dmn->fData->DefValue(), 1, 1);
        return;
    }
    if (!aObj->Body().isEmpty())
        ParseNested(aObj, aObj->Body(), 1, 1);
}

// Picks the grammar by the object's class, with the first symbol of the text already read.
// ParsedObj is set for the duration, which makes ErrMsg put the object's name before its messages,
// and is cleared at the end.
void TIbExParser::ParseObjTxt(TDbObj* aObj) {
    LocalVariables.clear();
    ParsedObj = aObj;
    // The count belongs to this one text, since ParseSelect compares it with zero.
    mBodyErrors = 0;
    if (dynamic_cast<TTrgData*>(aObj)) {
        if (Sy == KW("AS"))
            NextSy();
        ParseDeclarations(aObj);
        ParseBlock(aObj);
    } else if (dynamic_cast<TPrcData*>(aObj)) {
        ParseDeclarations(aObj);
        ParseBlock(aObj);
    } else if (dynamic_cast<TPkgData*>(aObj)) {
        if (Sy == KW("AS"))
            NextSy();
        ParsePackageBlock(aObj);
    } else if (dynamic_cast<TViwData*>(aObj)) {
        ParseQuery(aObj);
    } else if (auto* fld = dynamic_cast<TFldData*>(aObj)) {
        // The column's own table is the only source in this level, so bare names in a computed
        // column are linked to columns of that table at once. Indexes and checks below work the
        // same way; a domain has no table and gets no level.
        Level level(this, fld->OwnName, QString());
        ParseExpression(aObj);
    } else if (auto* idx = dynamic_cast<TIdxData*>(aObj)) {
        Level level(this, idx->TblName, QString());
        ParseExpression(aObj);
    } else if (auto* ctr = dynamic_cast<TCtrData*>(aObj)) {
        Level level(this, ctr->TblName(), QString());
        ParseExpression(aObj);
    } else if (dynamic_cast<TDmnData*>(aObj)) {
        ParseExpression(aObj);
    }
    ParsedObj = nullptr;
    LocalVariables.clear();
}

// =============================================================================================
// Expressions

bool TIbExParser::IsPredicateWord() const {
    // Four of the words are tested both by their keyword code and as plain identifiers, as the
    // reader may deliver them either way.
    switch (Sy) {
    case KW("BETWEEN"):
    case KW("CONTAINING"):
    case KW("EXISTS"):
    case KW("IN"):
    case KW("IS"):
    case KW("LIKE"):
    case KW("SIMILAR"):
    case KW("SINGULAR"):
    case KW("STARTING"):
    case KW("STARTS"):
        return true;
    default:
        return IsIdent(QStringLiteral("CONTAINING")) || IsIdent(QStringLiteral("SINGULAR")) ||
               IsIdent(QStringLiteral("STARTING")) || IsIdent(QStringLiteral("STARTS"));
    }
}

// Reads a whole condition. AND and OR are taken from left to right without precedence, which is
// enough because only the names in the text count and no value is worked out. The nesting counter
// must go down again on each path that raised it.
void TIbExParser::ParseExpression(TDbObj* aObj) {
    if (nestedTooDeeply(mNesting + ParseCtxSize))
        return;
    ++mNesting;
    if (Sy == KW("NOT"))
        NextSy();
    ParseCondition(aObj);
    while (Sy == KW("AND") || Sy == KW("OR")) {
        NextSy();
        ParseCondition(aObj);
    }
    --mNesting;
}

// Reads an operand and then whatever comparisons and predicates follow it, in a loop, so chains
// are accepted without a check of their meaning. The continue statements inside the switch go on
// with the loop; symbols without a case of their own leave the switch and must pass the predicate
// test.
void TIbExParser::ParseCondition(TDbObj* aObj) {
    ParseOperand(aObj);
    while (true) {
        switch (Sy) {
        case kEqualSymbol:
        case kLessSymbol:
        case kGreaterSymbol:
        case kLessEqualSymbol:
        case kGreaterEqualSymbol:
        case kNotEqualSymbol:
        case kDoubleEqualSymbol:
            NextSy();
            ParseOperand(aObj);
            continue;
        case KW("NOT"):
            NextSy();
            if (Sy == KW("EXISTS"))
                return;
            if (IsPredicateWord())
                ParsePredicate(aObj);
            else
                ParseOperand(aObj);
            continue;
        default:
            break;
        }
        if (!IsPredicateWord() || Sy == KW("EXISTS"))
            return;
        ParsePredicate(aObj);
    }
}

// Operands are read with ParseSimpleExpression, which stops at AND. In A BETWEEN 1 AND 5 AND B = 2
// the first AND is therefore taken here, and the second is left for the loop in ParseExpression.
void TIbExParser::ParsePredicate(TDbObj* aObj) {
    if (Sy == KW("BETWEEN")) {
        NextSy();
        ParseSimpleExpression(aObj);
        CheckSyNext(KW("AND"));
        ParseSimpleExpression(aObj);
    } else if (Sy == KW("IN")) {
        NextSy();
        parseQueryOrListInParentheses(aObj);
    } else if (Sy == KW("IS")) {
        NextSy();
        if (Sy == KW("NOT"))
            NextSy();
        if (Sy == KW("NULL") || IsIdent(QStringLiteral("TRUE")) || IsIdent(QStringLiteral("FALSE")) ||
            IsIdent(QStringLiteral("UNKNOWN"))) {
            NextSy();
        } else if (Sy == KW("DISTINCT")) {
            NextSy();
            CheckSyNext(KW("FROM"));
            ParseSimpleExpression(aObj);
        } else {
            // The symbol is not passed over; the caller's loop decides what to do with it.
            ErrMsg(QStringLiteral("Must be: NULL/DISTINCT FROM."));
        }
    } else if (Sy == KW("LIKE")) {
        NextSy();
        ParseSimpleExpression(aObj);
        if (Sy == KW("ESCAPE")) {
            NextSy();
            ParseSimpleExpression(aObj);
        }
    } else if (IsWord(ibWord("STARTING")) || IsWord(ibWord("STARTS"))) {
        NextSy();
        if (Sy == KW("WITH"))
            NextSy();
        ParseSimpleExpression(aObj);
    } else if (IsWord(ibWord("CONTAINING"))) {
        NextSy();
        ParseSimpleExpression(aObj);
    } else if (Sy == KW("SIMILAR")) {
        NextSy();
        CheckSyNext(KW("TO"));
        ParseSimpleExpression(aObj);
        if (Sy == KW("ESCAPE")) {
            NextSy();
            ParseSimpleExpression(aObj);
        }
    } else {
        // SINGULAR after an operand reads nothing more; it is passed over.
        NextSy();
    }
}

// Handles what may stand where a value is expected but is not one: the trigger flags, a leading
// NOT, and the quantifiers with their parenthesised query or list. Anything else is an ordinary
// simple expression.
void TIbExParser::ParseOperand(TDbObj* aObj) {
    if (IsIdent(QStringLiteral("INSERTING")) || IsIdent(QStringLiteral("UPDATING")) ||
        IsIdent(QStringLiteral("DELETING"))) {
        NextSy();
        return;
    }
    // NOT hands over to ParseExpression, which also takes the AND and OR parts that follow. For
    // collecting names the wider reach makes no difference.
    if (Sy == KW("NOT")) {
        NextSy();
        ParseExpression(aObj);
        return;
    }
    if (Sy == KW("ALL") || Sy == KW("ANY") || Sy == KW("SOME") || Sy == KW("EXISTS") || Sy == KW("IN") ||
        IsWord(ibWord("SINGULAR"))) {
        NextSy();
        parseQueryOrListInParentheses(aObj);
        return;
    }
    ParseSimpleExpression(aObj);
}

// Sums and concatenations, with one optional sign in front. It stops at comparisons and at words
// such as IN, FROM or AND, so callers use it where such a word belongs to their own syntax.
void TIbExParser::ParseSimpleExpression(TDbObj* aObj) {
    if (Sy == kPlusSymbol || Sy == kMinusSymbol)
        NextSy();
    ParseTerm(aObj);
    while (Sy == kPlusSymbol || Sy == kMinusSymbol || Sy == kConcatSymbol) {
        NextSy();
        ParseTerm(aObj);
    }
}

void TIbExParser::ParseTerm(TDbObj* aObj) {
    ParseFactor(aObj);
    while (Sy == kStarSymbol || Sy == kSlashSymbol) {
        NextSy();
        ParseFactor(aObj);
    }
}

// A leading colon marks a variable. The flag goes down to ParsePrimary so that the name after it
// is not linked as a column or generator. The name after COLLATE is read and dropped.
void TIbExParser::ParseFactor(TDbObj* aObj) {
    if (nestedTooDeeply(mNesting + ParseCtxSize))
        return;
    ++mNesting;
    bool variable = false;
    if (Sy == kColonSymbol) {
        variable = true;
        NextSy();
    }
    ParsePrimary(aObj, variable);
    if (Sy == KW("COLLATE")) {
        NextSy();
        ReadName();
    }
    --mNesting;
}

// Reads one value by its first symbol. Cases that return have read their value completely; those
// that break go on to the GEN_ID test and then to the error at the end.
void TIbExParser::ParsePrimary(TDbObj* aObj, bool aVariable) {
    switch (Sy) {
    case kIdentSymbol:
        ParseIdentFactor(aObj, aVariable);
        return;
    case kLParenSymbol:
        NextSy();
        ParseExpression(aObj);
        // A row of values: (A, B) IN (...).
        while (Sy == kCommaSymbol) {
            NextSy();
            ParseExpression(aObj);
        }
        CheckSyNext(kRParenSymbol);
        return;
    case KW("VALUE"):
        // VALUE stands for the checked value in a domain's condition and names nothing, so it
        // gives no link. For other objects it is not a valid factor.
        if (dynamic_cast<TDmnData*>(aObj)) {
            NextSy();
            return;
        }
        break;
    case KW("CAST"):
        NextSy();
        CheckSyNext(kLParenSymbol);
        ParseExpression(aObj);
        CheckSyNext(KW("AS"));
        // The type is read into TempVar, a scratch column, so that the type named in a CAST does
        // not change aObj.
        ParseDataType(TempVar.get());
        CheckSyNext(kRParenSymbol);
        return;
    case KW("GEN_ID"):
        break; // below, with its identifier form
    case KW("UPPER"):
        NextSy();
        CheckSyNext(kLParenSymbol);
        ParseExpression(aObj);
        CheckSyNext(kRParenSymbol);
        return;
    case KW("LEFT"):
    case KW("RIGHT"):
        NextSy();
        ParseArguments(aObj, {});
        return;
    case KW("POSITION"):
        NextSy();
        // The arguments are read as simple expressions. In POSITION('a' IN NAME) the reading of
        // 'a' stops at IN, the word is stepped over as part of the form, and NAME is read next. A
        // full expression would take IN as a predicate and demand a "(".
        ParseArguments(aObj, {"IN"}, true);
        return;
    case kPlusSymbol:
    case kMinusSymbol:
        ParseSimpleExpression(aObj);
        return;
    case KW("AVG"):
    case KW("COUNT"):
    case KW("MAX"):
    case KW("MIN"):
    case KW("SUM"):
        NextSy();
        CheckSyNext(kLParenSymbol);
        if (Sy == KW("DISTINCT") || Sy == KW("ALL"))
            NextSy();
        ParseExpression(aObj);
        CheckSyNext(kRParenSymbol);
        ParseWindow(aObj);
        return;
    case KW("SELECT"):
    case KW("WITH"):
        ParseQuery(aObj);
        return;
    case KW("CASE"):
        ParseCase(aObj);
        return;
    case kStarSymbol:
        NextSy();
        // Met in a select list and in COUNT(*). It links the sources of the innermost query as a
        // whole.
        LinkField(aObj, QString(), QStringLiteral("*"));
        return;
    case kCharsetIntroducerSymbol:
    case KW("DISTINCT"):
        NextSy();
        ParseExpression(aObj);
        return;
    case KW("CURRENT_TIME"):
    case KW("CURRENT_TIMESTAMP"):
        NextSy();
        if (Sy == kLParenSymbol) {
            NextSy();
            ParseExpression(aObj);
            CheckSyNext(kRParenSymbol);
        }
        return;
    case KW("DATE"):
    case KW("TIME"):
    case KW("TIMESTAMP"):
        NextSy();
        CheckSyNext(kStringSymbol);
        return;
    case KW("EXTRACT"):
        ParseFunction(aObj, QStringLiteral("EXTRACT"));
        return;
    case kFloatSymbol:
    case kStringSymbol:
    case kIntegerSymbol:
    case KW("CURRENT_DATE"):
    case KW("GDSCODE"):
    case KW("NULL"):
    case KW("RDB$DB_KEY"):
    case KW("SQLCODE"):
    case KW("USER"):
        NextSy();
        return;
    case KW("DEFAULT"):
        if (Version() == st_Firebird_40) {
            NextSy();
            return;
        }
        break;
    default:
        break;
    }
    if (IsWord(ibWord("GEN_ID"))) {
        NextSy();
        CheckSyNext(kLParenSymbol);
        if (Sy == kIdentSymbol) {
            // The first argument is the name of a generator, not a value, so it is linked
            // directly. Read as an expression inside a query, it would be looked up among the
            // columns.
            LinkDepend(aObj, Ident, {dboGenerator});
            NextSy();
        } else {
            CheckSy(kIdentSymbol);
        }
        if (Sy == kCommaSymbol) {
            NextSy();
            ParseExpression(aObj);
        }
        CheckSyNext(kRParenSymbol);
        return;
    }
    ErrMsg(QStringLiteral("Invalid factor in expression (") + SymbolWord(Sy) + QLatin1Char(')'));
    // Stepping over the bad symbol lets the loops of the callers move on. The terminator is left
    // in place, because they stop at it.
    if (Sy != kTermSymbol)
        NextSy();
}

// Array subscripts, with several dimensions or ranges as in A[1, 2:3]. They may hold expressions,
// so names in them are linked too. Without a "[" nothing is read, and callers need not test for
// it.
void TIbExParser::ParseSubscripts(TDbObj* aObj) {
    while (Sy == kLBracketSymbol) {
        NextSy();
        ParseExpression(aObj);
        while (Sy == kCommaSymbol || Sy == kColonSymbol) {
            NextSy();
            ParseExpression(aObj);
        }
        CheckSyNext(kRBracketSymbol);
    }
}

// Decides what an identifier means, and the order of the tests matters: a call, then NEW or OLD,
// then the context words, then a qualified name, then NEXT VALUE FOR, and last a bare name. The
// name is copied first because NextSy overwrites Ident.
void TIbExParser::ParseIdentFactor(TDbObj* aObj, bool aVariable) {
    const QString name = Ident;
    if (ParenFollows() && !aVariable) {
        NextSy();
        ParseFunction(aObj, name);
        return;
    }
    // Applies to triggers and constraints, where NEW and OLD are the row at hand. In other objects
    // they are ordinary names and fall through to the qualified form below. A colon before them
    // changes nothing here.
    if ((name == QLatin1String("NEW") || name == QLatin1String("OLD")) &&
        (dynamic_cast<TTrgData*>(aObj) || dynamic_cast<TCtrData*>(aObj))) {
        NextSy();
        if (Sy == kPointSymbol) {
            NextSy();
            if (Sy == kIdentSymbol) {
                LinkContextField(aObj, Ident);
                NextSy();
            } else if (Sy == kStarSymbol) {
                LinkContextField(aObj, QString());
                NextSy();
            } else if (Sy == KW("RDB$DB_KEY")) {
                NextSy();
            } else {
                CheckSyNext(kIdentSymbol);
            }
            ParseSubscripts(aObj);
        }
        return;
    }
    static const QStringList kContextWords = {QStringLiteral("CURRENT_USER"),
                                              QStringLiteral("TRANSACTION_ID"),
                                              QStringLiteral("CONNECTION_ID"),
                                              QStringLiteral("CURRENT_DATE"),
                                              QStringLiteral("CURRENT_ROLE"),
                                              QStringLiteral("ROWS_AFFECTED"),
                                              QStringLiteral("ROW_COUNT"),
                                              QStringLiteral("TRUE"),
                                              QStringLiteral("FALSE"),
                                              QStringLiteral("CURRENT_CONNECTION"),
                                              QStringLiteral("CURRENT_TRANSACTION")};
    // A quoted name is a real column even if it reads like a context word, hence the test of the
    // quote character. It belongs to the current symbol and must be made before NextSy.
    if (StrQuoteCh.isNull() && kContextWords.contains(name)) {
        NextSy();
        return;
    }
    NextSy();
    if (Sy == kPointSymbol) {
        NextSy();
        if (Sy == kIdentSymbol) {
            // The qualifier is resolved by LinkField through the open levels. After a colon the
            // name is a variable and stays without a link.
            if (!aVariable)
                LinkField(aObj, name, Ident);
            NextSy();
            ParseSubscripts(aObj);
        } else if (Sy == kStarSymbol) {
            LinkField(aObj, name, QStringLiteral("*"));
            NextSy();
        } else if (Sy == KW("RDB$DB_KEY")) {
            NextSy();
        } else {
            CheckSyNext(kIdentSymbol);
        }
        return;
    }
    // NEXT has been passed already, so Sy is the word behind it. A column that is merely called
    // NEXT fails this test and is linked below like any other name.
    if (name == QLatin1String("NEXT") && Sy == KW("VALUE")) {
        // NEXT VALUE FOR g: the generator is named directly, also inside a query.
        NextSy();
        CheckSyNext(KW("FOR"));
        if (Sy == kIdentSymbol) {
            LinkDepend(aObj, Ident, {dboGenerator});
            NextSy();
        } else {
            ParseExpression(aObj);
        }
        if (IsIdent(QStringLiteral("STEP"))) {
            NextSy();
            ParseExpression(aObj);
        }
        return;
    }
    if (!aVariable)
        LinkField(aObj, QString(), name);
    ParseSubscripts(aObj);
}

// A loose reader for the built-in functions: commas and the given words are stepped over in
// whatever order they come, and all else is read as an expression. SUBSTRING(NAME FROM 2 FOR 3)
// thus reads NAME, 2 and 3. Set aSimple when one of the words, such as IN or SIMILAR, could also
// continue a condition.
void TIbExParser::ParseArguments(TDbObj* aObj, std::initializer_list<const char*> aWords, bool aSimple) {
    // "(" arguments ")", the arguments separated by "," or by the words of the function's form.
    CheckSyNext(kLParenSymbol);
    auto isFormWord = [this, &aWords] {
        for (const char* w : aWords) {
            const QString word = QString::fromLatin1(w);
            // A form word may arrive as a keyword or as an identifier, so both are compared by
            // their text.
            if ((Sy >= kFirstKeywordSymbol && SymbolWord(Sy).compare(word, Qt::CaseInsensitive) == 0) ||
                IsIdent(word))
                return true;
        }
        return false;
    };
    while (Sy != kRParenSymbol && Sy != kEofSymbol && Sy != kTermSymbol && Sy != kSemicolonSymbol) {
        const int at = SyBegPos;
        if (Sy == kCommaSymbol || isFormWord())
            NextSy();
        else if (aSimple)
            ParseSimpleExpression(aObj);
        else
            ParseExpression(aObj);
        // If nothing was read the position has not changed, and one symbol is skipped; without
        // this the loop could stand still on a symbol that no rule accepts.
        if (SyBegPos == at)
            NextSy();
    }
    CheckSyNext(kRParenSymbol);
}

// An OVER clause after an aggregate or ranking function. Both of its parts are optional, so OVER
// () is accepted, and without OVER nothing is read.
void TIbExParser::ParseWindow(TDbObj* aObj) {
    if (!IsIdent(QStringLiteral("OVER")))
        return;
    NextSy();
    CheckSyNext(kLParenSymbol);
    if (IsIdent(QStringLiteral("PARTITION")))
        parseByList(aObj);
    if (Sy == KW("ORDER"))
        parseByList(aObj);
    CheckSyNext(kRParenSymbol);
}

// Both forms of CASE: with a value after CASE, which is read first, or with WHEN directly after
// it. A CASE without ELSE is complete.
void TIbExParser::ParseCase(TDbObj* aObj) {
    NextSy();
    if (Sy != KW("WHEN"))
        ParseExpression(aObj);
    while (Sy == KW("WHEN")) {
        NextSy();
        ParseExpression(aObj);
        CheckSyNext(KW("THEN"));
        ParseExpression(aObj);
    }
    if (Sy == KW("ELSE")) {
        NextSy();
        ParseExpression(aObj);
    }
    CheckSyNext(KW("END"));
}

// Called with the name already passed. Rules are tied to server versions: a name whose rule does
// not apply to the current version falls through to the end and is treated as an external
// function. LPAD, for instance, is built in from st_Firebird_21 on and looked up among the
// declared functions below that.
void TIbExParser::ParseFunction(TDbObj* aObj, const QString& aName) {
    // The current symbol is "(" (or EXTRACT when it is a keyword).
    if (aName == QLatin1String("EXTRACT") && Sy == KW("EXTRACT"))
        NextSy();
    const bool fb21to40 = VersionIn(st_Firebird_21, st_Firebird_40);
    const bool fb20to40 = VersionIn(st_Firebird_20, st_Firebird_40);
    const bool yaffilOrFb20to40 = Version() == st_Yaffil_1x || fb20to40;
    const bool fb40 = Version() == st_Firebird_40;
    if (aName == QLatin1String("COALESCE") || aName == QLatin1String("NULLIF") ||
        aName == QLatin1String("IIF") ||
        (fb21to40 &&
         (aName == QLatin1String("LPAD") || aName == QLatin1String("RPAD") || aName == QLatin1String("MOD") ||
          aName == QLatin1String("ROUND") || aName == QLatin1String("COT") || aName == QLatin1String("PI") ||
          aName == QLatin1String("RAND"))) ||
        (fb20to40 &&
         (aName == QLatin1String("RDB$GET_CONTEXT") || aName == QLatin1String("RDB$SET_CONTEXT")))) {
        ParseArguments(aObj, {});
        return;
    }
    if ((Version() == st_Firebird_30 || fb40 || Version() == st_InterBase_2020) &&
        (aName == QLatin1String("ROW_NUMBER") || aName == QLatin1String("RANK") ||
         aName == QLatin1String("DENSE_RANK"))) {
        ParseArguments(aObj, {});
        ParseWindow(aObj);
        return;
    }
    if (fb21to40 && aName == QLatin1String("LIST")) {
        ParseArguments(aObj, {"ALL", "DISTINCT"});
        return;
    }
    if (aName == QLatin1String("SUBSTRING")) {
        ParseArguments(aObj, {"FROM", "FOR", "SIMILAR", "ESCAPE"}, true);
        return;
    }
    if (fb40 && (aName == QLatin1String("FIRST_DAY") || aName == QLatin1String("LAST_DAY"))) {
        CheckSyNext(kLParenSymbol);
        CheckSyNext(KW("OF"));
        if (Sy != kRParenSymbol)
            NextSy(); // the unit
        CheckSyNext(KW("FROM"));
        ParseExpression(aObj);
        CheckSyNext(kRParenSymbol);
        return;
    }
    if (fb40 && aName == QLatin1String("HASH")) {
        ParseArguments(aObj, {"USING"});
        return;
    }
    if (fb40 && (aName == QLatin1String("ENCRYPT") || aName == QLatin1String("DECRYPT"))) {
        ParseArguments(aObj, {"USING", "MODE", "KEY", "IV", "CTR_BIG_ENDIAN", "CTR_LITTLE_ENDIAN",
                              "CTR_LENGTH", "COUNTER"});
        return;
    }
    if (fb40 && (aName == QLatin1String("RSA_ENCRYPT") || aName == QLatin1String("RSA_DECRYPT") ||
                 aName == QLatin1String("RSA_SIGN") || aName == QLatin1String("RSA_VERIFY"))) {
        ParseArguments(aObj, {"KEY", "LPARAM", "HASH", "SIGNATURE", "SALT_LENGTH"});
        return;
    }
    if (aName == QLatin1String("EXTRACT")) {
        CheckSyNext(kLParenSymbol);
        static const QStringList kParts = {QStringLiteral("SECOND"),  QStringLiteral("MINUTE"),
                                           QStringLiteral("HOUR"),    QStringLiteral("DAY"),
                                           QStringLiteral("MONTH"),   QStringLiteral("YEAR"),
                                           QStringLiteral("WEEKDAY"), QStringLiteral("YEARDAY")};
        const QString part = Sy == kIdentSymbol || Sy >= kFirstKeywordSymbol ? SymbolWord(Sy) : QString();
        const QString word = Sy == kIdentSymbol ? Ident : part.toUpper();
        const bool valid =
            (Sy == kIdentSymbol || Sy == KW("YEAR") || Sy == KW("YEARDAY")) &&
            (kParts.contains(word) ||
             (fb40 && (word == QLatin1String("TIMEZONE_HOUR") || word == QLatin1String("TIMEZONE_MINUTE"))) ||
             (fb21to40 && (word == QLatin1String("WEEK") || word == QLatin1String("MILLISECOND"))));
        if (!valid)
            ErrMsg(QStringLiteral("Invalid <part> in EXTRACT(part FROM value) function."));
        // An invalid part is stepped over so that the value after FROM is still read for its
        // names. FROM and ")" stay, as the checks that follow need them.
        if (Sy != KW("FROM") && Sy != kRParenSymbol && !AtStatementEnd())
            NextSy();
        CheckSyNext(KW("FROM"));
        ParseSimpleExpression(aObj);
        CheckSyNext(kRParenSymbol);
        return;
    }
    if (yaffilOrFb20to40 && aName == QLatin1String("TRIM")) {
        ParseArguments(aObj, {"LEADING", "TRAILING", "BOTH", "FROM"}, true);
        return;
    }
    if (yaffilOrFb20to40 && aName == QLatin1String("OVERLAY")) {
        ParseArguments(aObj, {"PLACING", "FROM", "FOR"}, true);
        return;
    }
    static const QStringList kDateUnits = {QStringLiteral("MILLISECOND"), QStringLiteral("SECOND"),
                                           QStringLiteral("MINUTE"),      QStringLiteral("HOUR"),
                                           QStringLiteral("DAY"),         QStringLiteral("MONTH"),
                                           QStringLiteral("YEAR"),        QStringLiteral("WEEK")};
    // YEAR is a keyword with a code of its own, while the other units come as identifiers. A
    // quoted name is not a unit. DATEDIFF also takes WEEKDAY, DATEADD does not.
    auto isUnit = [this](bool aWeekday) {
        if (Sy == KW("YEAR"))
            return true;
        return Sy == kIdentSymbol && StrQuoteCh.isNull() &&
               (kDateUnits.contains(Ident) || (aWeekday && Ident == QLatin1String("WEEKDAY")));
    };
    if (yaffilOrFb20to40 && aName == QLatin1String("DATEDIFF")) {
        CheckSyNext(kLParenSymbol);
        if (!isUnit(true)) {
            ErrMsg(QStringLiteral("Invalid timestamp part in DATEDIFF function."));
            // Nothing more of the call is read; the rest of it is passed over.
            int depth = 1;
            // Starts at depth 1 because the opening parenthesis is already passed. In
            // DATEDIFF(FOO, F(A), B) the depth goes to 2 and back at F(A), reaches 0 at the last
            // ")", and that symbol is still passed over. The end of the statement stops the loop
            // when the parenthesis is missing.
            while (depth > 0 && !AtStatementEnd() && Sy != kSemicolonSymbol) {
                if (Sy == kLParenSymbol)
                    ++depth;
                else if (Sy == kRParenSymbol)
                    --depth;
                NextSy();
            }
            return;
        }
        NextSy();
        // Two forms: DATEDIFF(DAY FROM A TO B) and DATEDIFF(DAY, A, B). The symbol after the unit
        // tells them apart.
        if (Sy == KW("FROM")) {
            NextSy();
            ParseSimpleExpression(aObj);
            CheckSyNext(KW("TO"));
            ParseSimpleExpression(aObj);
        } else {
            CheckSyNext(kCommaSymbol);
            ParseSimpleExpression(aObj);
            CheckSyNext(kCommaSymbol);
            ParseSimpleExpression(aObj);
        }
        CheckSyNext(kRParenSymbol);
        return;
    }
    if (yaffilOrFb20to40 && aName == QLatin1String("DATEADD")) {
        CheckSyNext(kLParenSymbol);
        // Here the form shows at the first symbol: a unit means DATEADD(DAY, 1, D), anything else
        // is the amount of DATEADD(1 DAY TO D).
        if (isUnit(false)) {
            NextSy();
            CheckSyNext(kCommaSymbol);
            ParseSimpleExpression(aObj);
            CheckSyNext(kCommaSymbol);
            ParseSimpleExpression(aObj);
        } else {
            ParseSimpleExpression(aObj);
            if (isUnit(false)) {
                NextSy();
                CheckSyNext(KW("TO"));
                ParseSimpleExpression(aObj);
            }
        }
        CheckSyNext(kRParenSymbol);
        return;
    }
    if (Version() == st_Yaffil_1x && aName == QLatin1String("PAD")) {
        ParseArguments(aObj, {"LEADING", "TRAILING", "BOTH", "FROM", "FOR"}, true);
        return;
    }
    if (aName == QLatin1String("CURRENT_TIME") || aName == QLatin1String("CURRENT_TIMESTAMP")) {
        ParseArguments(aObj, {});
        return;
    }
    // Any other name calls an external function.
    LinkExternalFunction(aObj, aName);
    ParseArguments(aObj, {});
}

// =============================================================================================
// Queries

bool TIbExParser::IsAliasSy() const {
    // Keywords with a code of their own cannot be aliases, and a quoted identifier can be one
    // whatever it spells. The word list covers clause words that reach the parser as plain
    // identifiers; a new clause of that kind has to be added, or its first word is swallowed as an
    // alias.
    if (Sy != kIdentSymbol)
        return false;
    if (!StrQuoteCh.isNull())
        return true;
    // Words that follow a table where an alias could stand.
    static const QStringList kNoAlias = {QStringLiteral("ROWS"),      QStringLiteral("USING"),
                                         QStringLiteral("RETURNING"), QStringLiteral("MATCHING"),
                                         QStringLiteral("NULLS"),     QStringLiteral("OFFSET"),
                                         QStringLiteral("FETCH"),     QStringLiteral("WINDOW")};
    return !kNoAlias.contains(Ident);
}

// Shared by select lists, GROUP BY, ORDER BY and plain argument lists, so it accepts an alias, a
// sort direction and NULLS FIRST or LAST after each item, without checking whether they fit the
// place.
void TIbExParser::ParseExpressionList(TDbObj* aObj) {
    while (true) {
        const int at = SyBegPos;
        ParseExpression(aObj);
        if (Sy == KW("AS"))
            NextSy();
        if (Sy == kIdentSymbol && !IsIdent(QStringLiteral("NULLS")) && IsAliasSy())
            NextSy();
        if (Sy == KW("ASC") || Sy == KW("DESC") || IsIdent(QStringLiteral("ASC")) ||
            IsIdent(QStringLiteral("ASCENDING")) || IsIdent(QStringLiteral("DESC")) ||
            IsIdent(QStringLiteral("DESCENDING")))
            NextSy();
        if (IsIdent(QStringLiteral("NULLS"))) {
            NextSy();
            if (IsIdent(QStringLiteral("FIRST")) || IsIdent(QStringLiteral("LAST")))
                NextSy();
            else
                ErrMsg(QStringLiteral("Must be: NULLS FIRST / NULLS LAST (order by clause)."));
        }
        if (Sy != kCommaSymbol) {
            // When not even one symbol was read, one is skipped so that loops further up make
            // progress. Symbols that end the list are left, and so is FROM, which ParseFromList
            // expects to find.
            if (SyBegPos == at && !AtStatementEnd() && Sy != kRParenSymbol && Sy != kSemicolonSymbol &&
                Sy != KW("FROM"))
                NextSy();
            return;
        }
        NextSy();
    }
}

void TIbExParser::ParseTargetList(TDbObj* aObj) {
    while (true) {
        ParseFactor(aObj);
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    if (Sy == KW("AS")) {
        // A bookmark, not a query level: it is not pushed onto ParseCtx. AS may belong to the
        // construct around the list, and if CURSOR does not follow, the reader goes back to the
        // AS.
        TParseContext saved(this);
        NextSy();
        if (Sy == KW("CURSOR")) {
            NextSy();
            ReadName();
        } else {
            saved.GotoContext();
        }
    }
}

// Reads a query with its optional WITH part. Each named query is read completely, with levels of
// its own, before the main one; its name is passed over. On return the reader stands behind the
// last clause, so INTO or ")" is left to the caller.
void TIbExParser::ParseQuery(TDbObj* aObj) {
    if (Sy == KW("WITH")) {
        NextSy();
        if (IsIdent(QStringLiteral("RECURSIVE")))
            NextSy();
        while (Sy == kIdentSymbol) {
            NextSy();
            if (Sy == kLParenSymbol)
                parseListInParentheses(aObj);
            CheckSyNext(KW("AS"));
            CheckSyNext(kLParenSymbol);
            ParseQuery(aObj);
            CheckSyNext(kRParenSymbol);
            if (Sy != kCommaSymbol)
                break;
            NextSy();
        }
    }
    if (Sy != KW("SELECT")) {
        CheckSy(KW("SELECT"));
        return;
    }
    NextSy();
    ParseSelect(aObj);
}

// Does nothing when there is no FROM. ParseSelect calls it twice at the same place, and only the
// first pass records the tables.
void TIbExParser::ParseFromList(TDbObj* aObj) {
    if (Sy != KW("FROM"))
        return;
    NextSy();
    while (true) {
        ParseTableReference(aObj);
        if (Sy != kCommaSymbol)
            return;
        NextSy();
    }
}

// Reads a query from behind the word SELECT, in two passes over the select list and the FROM list.
// Columns stand before the tables they belong to: for SELECT E.NAME FROM EMP E the first pass only
// records EMP with alias E, and the second links E.NAME to EMP.
void TIbExParser::ParseSelect(TDbObj* aObj) {
    if (Sy == KW("DISTINCT") || Sy == KW("ALL"))
        NextSy();
    if (int(Version()) >= int(st_FireBird_1x)) {
        // The row limits are read before the level is opened, so names in them belong to the
        // surrounding query or body and not to this query's tables.
        for (const char* word : {"FIRST", "SKIP"})
            if (IsIdent(QString::fromLatin1(word))) {
                NextSy();
                if (Sy == kLParenSymbol) {
                    NextSy();
                    ParseExpression(aObj);
                    CheckSyNext(kRParenSymbol);
                } else {
                    ParseFactor(aObj);
                }
            }
    }
    if (Sy == KW("DISTINCT") || Sy == KW("ALL"))
        NextSy();
    // Opened exactly here because its start is the point the second pass returns to. The level
    // also stays open for ParseSelectClauses, whose conditions name the same tables.
    Level level(this, false);
    ParseExpressionList(aObj);
    ParseFromList(aObj);
    // After an error the position and the table list cannot be relied on, so the second pass is
    // left out. SecondPass then stays false, and the clauses below are read without linking
    // columns.
    if (mBodyErrors == 0) {
        level->SecondPass = true;
        level->GotoContext();
        ParseExpressionList(aObj);
        // FROM is read again as well, because its ON conditions and procedure arguments name
        // columns. SecondPass keeps the tables from being recorded twice.
        ParseFromList(aObj);
    }
    ParseSelectClauses(aObj);
}

// Reads what follows the FROM list, each clause optional but in this fixed order. It runs while
// the level of ParseSelect is open, so bare columns find their tables.
void TIbExParser::ParseSelectClauses(TDbObj* aObj) {
    if (Sy == KW("WHERE")) {
        NextSy();
        ParseExpression(aObj);
    }
    if (Sy == KW("GROUP"))
        parseByList(aObj);
    if (Sy == KW("HAVING")) {
        NextSy();
        ParseExpression(aObj);
    }
    if (Sy == KW("PLAN"))
        ParsePlan(aObj);
    if (Sy == KW("UNION")) {
        NextSy();
        if (Sy == KW("DISTINCT") || Sy == KW("ALL"))
            NextSy();
        // The next select is a level of its own; the clauses after it belong to the whole query.
        ParseQuery(aObj);
        return;
    }
    if (Sy == KW("ORDER"))
        parseByList(aObj);
    ParseRowsClause(aObj);
    if (Sy == KW("FOR")) {
        // FOR UPDATE belongs to the query, but another FOR does not, and only the next word tells.
        // The bookmark lets the reader return to the FOR in that case.
        TParseContext saved(this);
        NextSy();
        if (Sy == KW("UPDATE")) {
            NextSy();
            if (Sy == KW("OF")) {
                NextSy();
                ParseExpressionList(aObj);
            }
        } else {
            saved.GotoContext(); // FOR of an enclosing statement
        }
    }
    if (Sy == KW("WITH")) {
        NextSy();
        if (IsIdent(QStringLiteral("LOCK"))) {
            NextSy();
        } else if (Sy == KW("CHECK")) {
            NextSy();
            NeedIdentWord(ibWord("OPTION"));
        } else {
            ErrMsg(QStringLiteral("Must be: WITH LOCK / WITH CHECK OPTION"));
            if (!AtStatementEnd())
                NextSy();
        }
    }
}

// ROWS with its bounds, and the percent, step and ties forms. It does nothing when ROWS is not the
// current word.
void TIbExParser::ParseRowsClause(TDbObj* aObj) {
    if (!IsWord(ibWord("ROWS")))
        return;
    NextSy();
    ParseExpression(aObj);
    if (Sy == KW("TO")) {
        NextSy();
        ParseExpression(aObj);
    }
    if (Sy == KW("BY")) {
        NextSy();
        ParseExpression(aObj);
    }
    if (IsWord(ibWord("PERCENT")))
        NextSy();
    if (Sy == KW("WITH")) {
        // WITH may also start WITH LOCK or WITH CHECK OPTION. If TIES does not follow, the reader
        // goes back to WITH, so that ParseSelectClauses can read those forms.
        TParseContext saved(this);
        NextSy();
        if (IsWord(ibWord("TIES")))
            NextSy();
        else
            saved.GotoContext();
    }
}

// One entry of the FROM list together with the joins that hang on it. It calls itself for a join
// in parentheses, hence the depth guard.
void TIbExParser::ParseTableReference(TDbObj* aObj) {
    if (nestedTooDeeply(mNesting + ParseCtxSize))
        return;
    ++mNesting;
    if (Sy == kLParenSymbol)
        parseParenthesisedTable(aObj, false);
    else
        parseNamedTable(aObj);
    ParseJoinedTable(aObj);
    --mNesting;
}

// Either a derived table or a join in parentheses. The alias of a derived table is not recorded as
// a source: for (SELECT NAME FROM EMP) X the column is linked to EMP by the inner query, while
// X.NAME outside finds no source and adds nothing.
void TIbExParser::parseParenthesisedTable(TDbObj* aObj, bool aAliasRequired) {
    NextSy();
    if (Sy == KW("SELECT") || Sy == KW("WITH")) {
        ParseQuery(aObj);
        CheckSyNext(kRParenSymbol);
        if (Sy == KW("AS"))
            NextSy();
        if (IsAliasSy())
            NextSy();
        else if (aAliasRequired)
            CheckSy(kIdentSymbol);
        if (Sy == kLParenSymbol)
            parseListInParentheses(aObj);
    } else {
        ParseTableReference(aObj);
        CheckSyNext(kRParenSymbol);
    }
}

// A table, view or selectable procedure, the last with arguments in parentheses. The name is
// linked whichever pass is running, because it does not depend on the query's levels.
void TIbExParser::parseNamedTable(TDbObj* aObj) {
    if (Sy != kIdentSymbol) {
        CheckSyNext(kIdentSymbol);
        return;
    }
    const QString name = Ident;
    NextSy();
    LinkDepend(aObj, name, {dboTable, dboProcedure, dboView});
    if (Sy == kLParenSymbol) {
        NextSy();
        if (Sy != kRParenSymbol)
            ParseExpressionList(aObj);
        CheckSyNext(kRParenSymbol);
    }
    if (Sy == KW("AS"))
        NextSy();
    const QString alias = readAlias();
    TParseContext* inner = ParseCtx.empty() ? nullptr : ParseCtx.back().get();
    // Recorded in the first pass only. The alias is added even when empty, so that both lists keep
    // the same length and LinkField can use one index for them.
    if (inner && !inner->SecondPass) {
        inner->SelectTables << name;
        inner->SelectAliases << alias;
    }
}

// Takes the joins after a table one by one, from left to right. The words before JOIN are all
// optional and are stepped over. If JOIN itself is missing, the loop condition decides whether
// another join word follows or the list is done.
void TIbExParser::ParseJoinedTable(TDbObj* aObj) {
    auto isJoinStart = [this] {
        return Sy == KW("NATURAL") || Sy == KW("FULL") || Sy == KW("LEFT") || Sy == KW("RIGHT") ||
               Sy == KW("INNER") || Sy == KW("CROSS") || Sy == KW("JOIN") || IsIdent(QStringLiteral("CROSS"));
    };
    while (isJoinStart()) {
        if (Sy == KW("NATURAL"))
            NextSy();
        if (Sy == KW("FULL") || Sy == KW("LEFT") || Sy == KW("RIGHT") || Sy == KW("INNER") ||
            Sy == KW("CROSS") || IsIdent(QStringLiteral("CROSS")))
            NextSy();
        if (Sy == KW("OUTER") || Sy == KW("INNER"))
            NextSy();
        if (Sy != KW("JOIN"))
            continue;
        NextSy();
        if (Sy == kLParenSymbol)
            parseParenthesisedTable(aObj, true);
        else
            parseNamedTable(aObj); // one table; its own joins follow in this loop
        if (Sy == KW("ON")) {
            NextSy();
            ParseExpression(aObj);
        } else if (IsWord(ibWord("USING"))) {
            NextSy();
            parseListInParentheses(aObj);
        }
    }
}

void TIbExParser::ParsePlan(TDbObj* aObj) {
    NextSy();
    ParsePlanExpression(aObj);
}

// Reads a plan for the indexes it names. Each item is a nested plan or a table, perhaps with an
// alias, followed by NATURAL, ORDER index, INDEX (list), or ORDER and INDEX together, as in (EMP
// ORDER IX1 INDEX (IX2, IX3)), where all three indexes are linked.
void TIbExParser::ParsePlanExpression(TDbObj* aObj) {
    if (nestedTooDeeply(mNesting))
        return;
    ++mNesting;
    if (Sy == KW("JOIN") || Sy == KW("MERGE")) {
        NextSy();
    } else if (IsWord(ibWord("SORT"))) {
        NextSy();
        if (Sy == KW("MERGE"))
            NextSy();
    }
    CheckSyNext(kLParenSymbol);
    while (!AtStatementEnd() && Sy != kSemicolonSymbol && Sy != kRParenSymbol) {
        const int at = SyBegPos;
        if (Sy == kLParenSymbol || Sy == KW("JOIN") || Sy == KW("MERGE") || IsWord(ibWord("SORT"))) {
            ParsePlanExpression(aObj);
        } else {
            ReadName();
            if (Sy == kIdentSymbol)
                NextSy(); // an alias
            if (Sy == KW("NATURAL")) {
                NextSy();
            } else if (Sy == KW("INDEX") || Sy == KW("ORDER")) {
                if (Sy == KW("ORDER")) {
                    NextSy();
                    if (Sy == kIdentSymbol) {
                        if (Objs)
                            LinkDependObj(aObj, Objs->GetIndex(Ident), QString());
                        NextSy();
                    }
                }
                if (Sy == KW("INDEX")) {
                    NextSy();
                    CheckSyNext(kLParenSymbol);
                    while (Sy == kIdentSymbol) {
                        if (Objs)
                            LinkDependObj(aObj, Objs->GetIndex(Ident), QString());
                        NextSy();
                        if (Sy != kCommaSymbol)
                            break;
                        NextSy();
                    }
                    CheckSyNext(kRParenSymbol);
                }
            } else {
                ErrMsg(QStringLiteral("Invalid symbol in PLAN-expression: ") + SymbolWord(Sy));
                NextSy();
            }
        }
        // A comma leads to the next item. Without one, a symbol is skipped only if the item read
        // nothing, which keeps the loop moving.
        if (Sy == kCommaSymbol)
            NextSy();
        else if (SyBegPos == at)
            NextSy();
    }
    CheckSyNext(kRParenSymbol);
    --mNesting;
}

// =============================================================================================
// Bodies

void TIbExParser::ParseDeclarations(TDbObj* aObj) {
    // Reads the DECLARE part before BEGIN: variables, cursors and sub-routines. None of them gets
    // a dependency of its own, but their types, initial values, queries and bodies are read for
    // names.
    while (Sy == KW("DECLARE")) {
        NextSy();
        if (Sy == KW("PROCEDURE") || Sy == KW("FUNCTION")) {
            const bool func = Sy == KW("FUNCTION");
            NextSy();
            if (VersionIn(st_Firebird_30, st_InterBase_2020))
                ParseRoutineHeaderAndBody(aObj, func);
            else
                ErrMsg(QStringLiteral("Unknown DECLARE-statement"));
        } else {
            if (Sy == KW("VARIABLE"))
                NextSy();
            if (const QString name = ReadName(); !name.isEmpty()) {
                // From here on the bare name is a variable for LinkField, which would otherwise
                // look for a generator of that name outside a query.
                LocalVariables << name;
                TempVar->setObjName(name);
            }
            if (IsIdent(QStringLiteral("SCROLL")) || Sy == KW("NO") || IsIdent(QStringLiteral("NO")))
                while (!AtStatementEnd() && Sy != KW("CURSOR") && Sy != kSemicolonSymbol)
                    NextSy();
            if (Sy == KW("CURSOR")) {
                NextSy();
                CheckSyNext(KW("FOR"));
                CheckSyNext(kLParenSymbol);
                ParseQuery(aObj);
                CheckSyNext(kRParenSymbol);
            } else {
                ParseDataType(TempVar.get());
                if (Sy == KW("NOT")) {
                    NextSy();
                    CheckSyNext(KW("NULL"));
                }
                if (Sy == kEqualSymbol || Sy == KW("DEFAULT")) {
                    NextSy();
                    ParseExpression(aObj);
                }
            }
        }
        // The semicolon may be missing where the next symbol is clear without it, as between the
        // END of a sub-routine and the next DECLARE or BEGIN.
        if (Sy == kSemicolonSymbol)
            NextSy();
        else if (Sy != KW("DECLARE") && Sy != KW("BEGIN"))
            CheckSyNext(kSemicolonSymbol);
    }
}

// Called with PROCEDURE or FUNCTION already passed. The parameters go into a scratch object that
// dies with this call, while the body is read for aObj, so links and messages belong to the real
// object.
void TIbExParser::ParseRoutineHeaderAndBody(TDbObj* aObj, bool aFunc) {
    // A sub-routine or a package member: what its body uses is used by the object that holds it.
    TPrcData scratch(Objs);
    scratch.Func = aFunc;
    scratch.setObjName(ReadName());
    // The body sees the variables of the text around it plus its own parameters and declarations.
    // The copy is put back at the end so that these names do not stay known in what follows.
    const QStringList outerVariables = LocalVariables;
    ParseParams(&scratch);
    for (NamedList<TFldData>* list : {&scratch.Params, &scratch.Returns})
        for (int i = 0; i < list->count(); ++i)
            LocalVariables << list->key(i);
    if (IsIdent(QStringLiteral("DETERMINISTIC")))
        NextSy();
    if (Sy == KW("AS")) {
        NextSy();
        ParseDeclarations(aObj);
        ParseBlock(aObj);
    } else if (Sy == KW("EXTERNAL") || IsIdent(QStringLiteral("SQL"))) {
        // No SQL body follows here, so the text is skipped up to the semicolon or the next member.
        // A header with neither form, as in a package header, simply ends.
        while (!AtStatementEnd() && Sy != kSemicolonSymbol && Sy != KW("END") && Sy != KW("FUNCTION") &&
               Sy != KW("PROCEDURE"))
            NextSy();
    }
    LocalVariables = outerVariables;
}

// Reads statements up to the matching END; inner blocks take their own END through ParseStatement.
// If a statement reads nothing, one symbol is skipped so that the loop comes to an end.
void TIbExParser::ParseBlock(TDbObj* aObj) {
    if (Sy != KW("BEGIN")) {
        CheckSy(KW("BEGIN"));
        return;
    }
    NextSy();
    while (Sy != KW("END") && !AtStatementEnd()) {
        const int at = SyBegPos;
        ParseStatement(aObj);
        if (SyBegPos == at)
            NextSy();
    }
    CheckSyNext(KW("END"));
}

// Members must start with FUNCTION or PROCEDURE; the first other symbol ends the list and has to
// be END.
void TIbExParser::ParsePackageBlock(TDbObj* aObj) {
    if (Sy != KW("BEGIN")) {
        CheckSy(KW("BEGIN"));
        return;
    }
    NextSy();
    while (Sy == KW("FUNCTION") || Sy == KW("PROCEDURE")) {
        const bool func = Sy == KW("FUNCTION");
        NextSy();
        ParseRoutineHeaderAndBody(aObj, func);
        if (Sy == kSemicolonSymbol)
            NextSy();
    }
    CheckSyNext(KW("END"));
}

void TIbExParser::ParseDo(TDbObj* aObj) {
    NeedIdentWord(ibWord("DO"));
    ParseStatement(aObj);
}

// Reads one statement and its closing semicolon. The branches are tried in order, and the one for
// identifiers must stay near the end: some statement words reach the parser as plain identifiers
// and would be taken for the target of an assignment.
void TIbExParser::ParseStatement(TDbObj* aObj) {
    if (nestedTooDeeply(mNesting + ParseCtxSize))
        return;
    ++mNesting;
    const bool fb30or40 = Version() == st_Firebird_30 || Version() == st_Firebird_40;
    if (Sy == KW("BEGIN")) {
        ParseBlock(aObj);
    } else if (IsWord(ibWord("EXCEPTION"))) {
        NextSy();
        if (Sy == kIdentSymbol) {
            LinkDepend(aObj, Ident, {dboException});
            NextSy();
        }
        if (Sy != kSemicolonSymbol && Sy != KW("END") && !AtStatementEnd())
            ParseExpression(aObj);
    } else if (Sy == KW("IF") || (fb30or40 && IsIdent(QStringLiteral("IF")))) {
        NextSy();
        CheckSyNext(kLParenSymbol);
        ParseExpression(aObj);
        CheckSyNext(kRParenSymbol);
        CheckSyNext(KW("THEN"));
        // The inner statement takes its own semicolon. In IF (A = 1) THEN B = 2; ELSE B = 3; the
        // reader therefore stands on ELSE after this call, and the test below finds it.
        ParseStatement(aObj);
        if (Sy == KW("ELSE")) {
            NextSy();
            ParseStatement(aObj);
        }
    } else if (Sy == KW("ALTER")) {
        NextSy();
        if (IsIdent(QStringLiteral("SEQUENCE"))) {
            NextSy();
            if (Sy == kIdentSymbol) {
                LinkDepend(aObj, Ident, {dboGenerator});
                NextSy();
            }
            NeedIdent(QStringLiteral("RESTART"));
            if (Sy == KW("WITH")) {
                NextSy();
                ParseExpression(aObj);
            }
        } else if (Version() == st_Firebird_40 && IsIdent(QStringLiteral("SESSION"))) {
            NextSy();
            NeedIdent(QStringLiteral("RESET"));
        } else {
            ErrMsg(QStringLiteral("Unknown ALTER-statement"));
            NextSy();
        }
    } else if (Sy == KW("DELETE")) {
        ParseDelete(aObj);
    } else if (Sy == KW("EXECUTE")) {
        ParseExecute(aObj);
    } else if (Sy == KW("FOR")) {
        ParseFor(aObj);
    } else if (Sy == KW("INSERT")) {
        ParseInsert(aObj);
    } else if (Sy == KW("MERGE")) {
        ParseMerge(aObj);
    } else if (Sy == KW("UPDATE")) {
        ParseUpdate(aObj);
    } else if (Sy == KW("POST_EVENT")) {
        NextSy();
        ParseExpression(aObj);
    } else if (Sy == KW("SELECT")) {
        NextSy();
        ParseSelect(aObj);
        // ParseSelect has closed its level by now, so a bare target such as NAME is seen as a
        // variable of the body and not as a column of the query's table.
        if (Sy == KW("INTO")) {
            NextSy();
            ParseTargetList(aObj);
        }
    } else if (Sy == KW("SET")) {
        ParseSetStatement(aObj);
    } else if (Sy == KW("WHEN")) {
        ParseWhen(aObj);
    } else if (Sy == KW("WHILE")) {
        NextSy();
        CheckSyNext(kLParenSymbol);
        ParseExpression(aObj);
        CheckSyNext(kRParenSymbol);
        ParseDo(aObj);
    } else if (Sy == KW("WITH")) {
        ParseQuery(aObj);
        if (Sy == KW("INTO")) {
            NextSy();
            ParseTargetList(aObj);
        }
    } else if (IsWord(ibWord("EXIT")) || IsWord(ibWord("SUSPEND")) || IsIdent(QStringLiteral("BREAK")) ||
               IsIdent(QStringLiteral("LEAVE")) || IsIdent(QStringLiteral("CONTINUE"))) {
        NextSy();
        if (Sy == kIdentSymbol)
            NextSy();
    } else if (Sy == KW("IN")) {
        NextSy();
        if (IsIdent(QStringLiteral("AUTONOMOUS"))) {
            NextSy();
            if (IsIdent(QStringLiteral("TRANSACTION"))) {
                NextSy();
                ParseDo(aObj);
            } else {
                ErrMsg(QStringLiteral("TRANSACTION expected, but ") +
                       (Sy == kIdentSymbol ? Ident : QString()).toUpper() + QStringLiteral(" found."));
            }
        } else {
            ErrMsg(QStringLiteral("AUTONOMOUS expected, but ") +
                   (Sy == kIdentSymbol ? Ident : QString()).toUpper() + QStringLiteral(" found."));
        }
    } else if (IsIdent(QStringLiteral("RETURN"))) {
        NextSy();
        ParseExpression(aObj);
    } else if (Sy == KW("OPEN") || Sy == KW("CLOSE") || IsIdent(QStringLiteral("OPEN")) ||
               IsIdent(QStringLiteral("CLOSE"))) {
        NextSy();
        ReadName();
    } else if (Sy == KW("FETCH") || IsIdent(QStringLiteral("FETCH"))) {
        NextSy();
        while (!AtStatementEnd() && Sy != kIdentSymbol && Sy != kSemicolonSymbol)
            NextSy(); // NEXT, PRIOR, ABSOLUTE n ... FROM
        ReadName();
        if (Sy == KW("INTO")) {
            NextSy();
            ParseTargetList(aObj);
        }
    } else if (Sy == kColonSymbol || Sy == kIdentSymbol) {
        if (Sy == kColonSymbol)
            NextSy();
        // The name is kept because the reader must move past it before the next symbol shows
        // whether this is a call, a label or an assignment.
        const QString target = Sy == kIdentSymbol ? Ident : QString();
        if (Sy == kIdentSymbol && ParenFollows()) {
            // A function called as a statement.
            NextSy();
            ParseFunction(aObj, target);
        } else {
            if (Sy == kIdentSymbol)
                NextSy();
            else
                CheckSy(kIdentSymbol);
            if (Sy == kColonSymbol) {
                NextSy(); // a label
                // This early return skips the end of the method, so it has to lower the counter
                // itself. The labelled statement is read by the next call.
                --mNesting;
                return;
            }
            ParseAssignment(aObj, target);
        }
    } else if (Sy == kSemicolonSymbol) {
        // An empty statement.
    } else {
        ErrMsg(QStringLiteral("Invalid statement (? assignment)"));
        if (!AtStatementEnd())
            NextSy();
    }
    if (Sy == kSemicolonSymbol)
        NextSy();
    --mNesting;
}

// Links the target where it is a column and then reads the value. NEW and OLD go to the trigger's
// table; a qualified name goes through the open levels.
void TIbExParser::ParseAssignment(TDbObj* aObj, const QString& aTarget) {
    // The target's name is read; "." and a column may follow.
    if ((aTarget == QLatin1String("NEW") || aTarget == QLatin1String("OLD")) && Sy == kPointSymbol) {
        NextSy();
        if (Sy == kIdentSymbol || (Version() == st_Firebird_40 && Sy == kStarSymbol)) {
            if (!dynamic_cast<TTrgData*>(aObj))
                ErrMsg(QStringLiteral("NEW./OLD. context variable is not into trigger body."));
            else
                LinkContextField(aObj, Sy == kIdentSymbol ? Ident : QString());
            NextSy();
        } else {
            CheckSyNext(kIdentSymbol);
        }
    } else if (Sy == kPointSymbol) {
        NextCheckSy(kIdentSymbol);
        if (Sy == kIdentSymbol) {
            LinkField(aObj, aTarget, Ident);
            NextSy();
        }
    } else if (!ParseCtx.empty() && !aTarget.isEmpty()) {
        LinkField(aObj, QString(), aTarget);
    }
    ParseSubscripts(aObj);
    if (Sy == kEqualSymbol || Sy == kAssignSymbol) {
        // The symbol is passed here so that the value starts a new expression; both "=" and ":="
        // are accepted.
        NextSy();
        ParseExpression(aObj);
    } else if (Sy == kColonSymbol) {
        NextSy();
    } else {
        ErrMsg(QStringLiteral("Invalid statement (? assignment)"));
    }
}

// The three forms of EXECUTE. A procedure is linked by name, and its arguments may stand with or
// without parentheses. In the second case the list is tried only if the statement does not already
// end or go on with RETURNING_VALUES.
void TIbExParser::ParseExecute(TDbObj* aObj) {
    NextSy();
    if (Sy == KW("PROCEDURE")) {
        NextSy();
        const QString name = ReadQualifiedName();
        if (Objs && !name.isEmpty())
            LinkDependObj(aObj, Objs->GetProcedure(name), QString());
        if (Sy == kLParenSymbol) {
            NextSy();
            if (Sy != kRParenSymbol)
                ParseExpressionList(aObj);
            CheckSyNext(kRParenSymbol);
        } else if (Sy != kSemicolonSymbol && Sy != KW("RETURNING_VALUES") && !AtStatementEnd() &&
                   Sy != KW("END")) {
            ParseExpressionList(aObj);
        }
        if (Sy == KW("RETURNING_VALUES")) {
            NextSy();
            if (Sy == kLParenSymbol) {
                NextSy();
                ParseTargetList(aObj);
                CheckSyNext(kRParenSymbol);
            } else {
                ParseTargetList(aObj);
            }
        }
    } else if (IsIdent(QStringLiteral("STATEMENT"))) {
        NextSy();
        ParseExecuteStatement(aObj);
        if (Sy == KW("INTO")) {
            NextSy();
            ParseTargetList(aObj);
        }
    } else if (IsIdent(QStringLiteral("BLOCK"))) {
        NextSy();
        // Takes the block's parameters, which belong to the block and not to aObj; what the
        // block's body uses is still linked to aObj.
        TPrcData scratch(Objs);
        ParseParams(&scratch);
        if (Sy == KW("AS")) {
            NextSy();
            ParseDeclarations(aObj);
            ParseBlock(aObj);
        } else {
            CheckSy(KW("AS"));
        }
    } else {
        ErrMsg(QStringLiteral("Must be: PROCEDURE / STATEMENT."));
    }
}

// The SQL to run is a value, often a string. Names inside a string are not looked at, so they
// create no dependencies; names in the expression that builds it do.
void TIbExParser::ParseExecuteStatement(TDbObj* aObj) {
    ParseExpression(aObj);
    if (Sy == kLParenSymbol) {
        NextSy();
        while (!AtStatementEnd() && Sy != kRParenSymbol && Sy != kSemicolonSymbol) {
            const int at = SyBegPos;
            ParseExpression(aObj);
            // A parameter is either a value or name := value. The name has already been read as an
            // expression when the ":=" shows up.
            if (Sy == kAssignSymbol) {
                NextSy();
                ParseExpression(aObj);
            }
            if (Sy == kCommaSymbol)
                NextSy();
            else if (SyBegPos == at)
                NextSy();
        }
        CheckSyNext(kRParenSymbol);
    }
    // The options may come in any order and number; the first symbol that starts none of them ends
    // the statement. INTO and the semicolon are left to the caller.
    while (true) {
        if (Sy == KW("ON")) {
            NextSy();
            CheckSyNext(KW("EXTERNAL"));
            if (IsIdent(QStringLiteral("DATA"))) {
                NextSy();
                NeedIdent(QStringLiteral("SOURCE"));
            }
            ParseExpression(aObj);
        } else if (Sy == KW("AS")) {
            NextSy();
            CheckSyNext(KW("USER"));
            ParseExpression(aObj);
        } else if (IsWord(ibWord("PASSWORD")) || IsWord(ibWord("ROLE"))) {
            NextSy();
            ParseExpression(aObj);
        } else if (Sy == KW("WITH")) {
            NextSy();
            // AUTONOMOUS / COMMON TRANSACTION, CALLER PRIVILEGES: two words, passed over.
            if (!AtStatementEnd() && Sy != kSemicolonSymbol)
                NextSy();
            if (!AtStatementEnd() && Sy != kSemicolonSymbol && Sy != KW("INTO"))
                NextSy();
        } else {
            return;
        }
    }
}

// The loop over a query or over a dynamic statement. INTO is required in each form here, unlike in
// a plain SELECT, where ParseStatement treats it as optional. After an error the reader still
// tries DO and the loop body, so their names are not lost.
void TIbExParser::ParseFor(TDbObj* aObj) {
    NextSy();
    if (Sy == KW("SELECT")) {
        NextSy();
        ParseSelect(aObj);
        CheckSyNext(KW("INTO"));
        ParseTargetList(aObj);
    } else if (Sy == KW("EXECUTE")) {
        NextSy();
        NeedIdent(QStringLiteral("STATEMENT"));
        ParseExecuteStatement(aObj);
        CheckSyNext(KW("INTO"));
        ParseTargetList(aObj);
    } else if (Sy == KW("WITH")) {
        ParseQuery(aObj);
        CheckSyNext(KW("INTO"));
        ParseTargetList(aObj);
    } else {
        ErrMsg(QStringLiteral("Must be: SELECT / EXECUTE / WITH"));
        NextSy();
    }
    ParseDo(aObj);
}

// Reads the conditions of an error handler and then its statement. ANY stands alone; the others
// form a list separated by commas, in which exceptions are linked.
void TIbExParser::ParseWhen(TDbObj* aObj) {
    NextSy();
    if (Sy == KW("ANY")) {
        NextSy();
    } else {
        bool any = false;
        while (true) {
            if (IsWord(ibWord("EXCEPTION"))) {
                NextSy();
                if (Sy == kIdentSymbol) {
                    LinkDepend(aObj, Ident, {dboException});
                    NextSy();
                }
            } else if (Sy == KW("SQLCODE") || Sy == KW("GDSCODE")) {
                NextSy();
                ParseSimpleExpression(aObj);
            } else if (IsIdent(QStringLiteral("SQLSTATE"))) {
                NextSy();
                ParseSimpleExpression(aObj);
            } else {
                // If not even one condition was read, the handler is given up. After at least one,
                // as with a stray comma, the reader goes on to DO.
                if (!any)
                    return;
                break;
            }
            any = true;
            if (Sy != kCommaSymbol)
                break;
            NextSy();
        }
    }
    ParseDo(aObj);
}

// SET GENERATOR and SET STATISTICS are read for all versions and give links. The session settings
// that follow are accepted for st_Firebird_40 alone; elsewhere they end in the error at the
// bottom.
void TIbExParser::ParseSetStatement(TDbObj* aObj) {
    NextSy();
    const bool fb40 = Version() == st_Firebird_40;
    if (IsWord(ibWord("GENERATOR"))) {
        NextSy();
        if (Sy == kIdentSymbol) {
            LinkDepend(aObj, Ident, {dboGenerator});
            NextSy();
        }
        CheckSyNext(KW("TO"));
        ParseExpression(aObj);
    } else if (IsWord(ibWord("STATISTICS"))) {
        NextSy();
        CheckSyNext(KW("INDEX"));
        if (Sy == kIdentSymbol) {
            LinkDepend(aObj, Ident, {dboIndex});
            NextSy();
        }
    } else if (fb40 && (IsIdent(QStringLiteral("DECFLOAT")) || IsIdent(QStringLiteral("INT128")) ||
                        Sy == kDecFloatSymbol)) {
        // Worked out before NextSy, while the type name is still the current symbol. BIND is
        // allowed for both types, ROUND and TRAPS for DECFLOAT only.
        const bool decfloat = !IsIdent(QStringLiteral("INT128"));
        NextSy();
        if (IsIdent(QStringLiteral("BIND"))) {
            NextSy();
            if (IsIdent(QStringLiteral("NATIVE"))) {
                NextSy();
            } else {
                TFldData scratch(Objs);
                ParseDataType(&scratch);
                if (Sy == kCommaSymbol) {
                    NextSy();
                    CheckSyNext(kIntegerSymbol);
                }
            }
        } else if (decfloat && IsIdent(QStringLiteral("ROUND"))) {
            NextSy();
            ReadName();
        } else if (decfloat && IsIdent(QStringLiteral("TRAPS"))) {
            NextSy();
            CheckSyNext(KW("TO"));
            while (Sy == kIdentSymbol) {
                NextSy();
                if (Sy != kCommaSymbol)
                    break;
                NextSy();
            }
        } else {
            ErrMsg(QStringLiteral("Unknown SET-statement for DECFLOAT"));
            NextSy();
        }
    } else if (fb40 && (IsIdent(QStringLiteral("SESSION")) || IsIdent(QStringLiteral("STATEMENT")))) {
        NextSy();
        if (IsIdent(QStringLiteral("IDLE")))
            NextSy();
        NeedIdent(QStringLiteral("TIMEOUT"));
        if (Sy == KW("TO"))
            NextSy();
        ParseExpression(aObj);
        if (IsIdent(QStringLiteral("HOUR")) || IsIdent(QStringLiteral("MINUTE")) ||
            IsIdent(QStringLiteral("SECOND")) || IsIdent(QStringLiteral("MILLISECOND")))
            NextSy();
    } else if (fb40 && (IsIdent(QStringLiteral("LOCAL_TIMEOUT")) || IsWord(ibWord("ROLE")))) {
        NextSy();
        ParseExpression(aObj);
    } else if (fb40 && IsIdent(QStringLiteral("TRUSTED"))) {
        NextSy();
        NeedIdentWord(ibWord("ROLE"));
    } else if (fb40 && Sy == KW("TIME")) {
        NextSy();
        NeedIdent(QStringLiteral("ZONE"));
        if (IsIdent(QStringLiteral("BIND"))) {
            NextSy();
            ReadName();
        } else {
            ParseExpression(aObj);
        }
    } else {
        ErrMsg(QStringLiteral("Unknown SET-statement"));
        NextSy();
    }
}

// INSERT, UPDATE and DELETE call it while their level is still open, so bare names in the list are
// found among the columns of the changed table. Without RETURNING nothing is read.
void TIbExParser::ParseReturning(TDbObj* aObj) {
    if (!IsIdent(QStringLiteral("RETURNING")))
        return;
    NextSy();
    ParseExpressionList(aObj);
    if (Sy == KW("INTO")) {
        NextSy();
        ParseTargetList(aObj);
    }
}

// Expects INSERT as the current symbol. ParseUpdate hands UPDATE OR INSERT over at that same
// point, so both statements share the code from INTO on.
void TIbExParser::ParseInsert(TDbObj* aObj) {
    NextSy();
    if (Sy == KW("OR")) {
        NextSy();
        CheckSyNext(KW("UPDATE"));
    }
    CheckSyNext(KW("INTO"));
    const QString table = readTargetTable(aObj);
    if (Sy == KW("AS"))
        NextSy();
    QString alias;
    // INSERT INTO T DEFAULT VALUES has no alias; the word is ruled out here in case it arrives as
    // an identifier, so that the branch below can see it.
    if (IsAliasSy() && !IsIdent(QStringLiteral("DEFAULT"))) {
        alias = Ident;
        NextSy();
    }
    // Opened before the column list, so that those names, the values and the MATCHING and
    // RETURNING lists are linked to columns of the target table.
    Level level(this, table, alias);
    if (Sy == kLParenSymbol)
        parseListInParentheses(aObj);
    if (Sy == KW("VALUES")) {
        NextSy();
        parseListInParentheses(aObj);
    } else if (Sy == KW("SELECT") || Sy == KW("WITH")) {
        ParseQuery(aObj);
    } else if (Sy == KW("DEFAULT")) {
        NextSy();
        CheckSyNext(KW("VALUES"));
    }
    if (IsIdent(QStringLiteral("MATCHING"))) {
        NextSy();
        parseListInParentheses(aObj);
    }
    ParseReturning(aObj);
}

// The table is linked first and becomes the one source of a level that stays open to the end of
// the statement, so bare names in the values and in WHERE are found there.
void TIbExParser::ParseUpdate(TDbObj* aObj) {
    NextSy();
    if (Sy == KW("OR")) {
        // UPDATE OR INSERT reads as INSERT from INTO on.
        NextSy();
        if (Sy != KW("INSERT")) {
            CheckSy(KW("INSERT"));
            return;
        }
        ParseInsert(aObj);
        return;
    }
    const QString table = readTargetTable(aObj);
    if (Sy == KW("AS"))
        NextSy();
    const QString alias = readAlias();
    Level level(this, table, alias);
    CheckSyNext(KW("SET"));
    TDbObj* const target = tableOrView(table);
    while (Sy == kIdentSymbol) {
        // The column is read apart from its value. Read as one expression, "A = B" would be a
        // comparison, and A would be searched for through the levels instead of going straight to
        // the target.
        linkSetColumn(aObj, target);
        if (Sy == kEqualSymbol) {
            NextSy();
            ParseExpression(aObj);
        } else {
            CheckSy(kEqualSymbol);
        }
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    parseSearchedTail(aObj);
}

void TIbExParser::ParseDelete(TDbObj* aObj) {
    NextSy();
    CheckSyNext(KW("FROM"));
    const QString table = readTargetTable(aObj);
    const QString alias = readAlias();
    Level level(this, table, alias);
    parseSearchedTail(aObj);
}

// Reads and links the table a statement changes. When no name stands here the error is reported
// and an empty string returned, which LinkTableOrView ignores.
QString TIbExParser::readTargetTable(TDbObj* aObj) {
    QString table;
    if (Sy == kIdentSymbol) {
        table = Ident;
        NextSy();
    } else {
        CheckSy(kIdentSymbol);
    }
    LinkTableOrView(aObj, table);
    return table;
}

// Starts on the first name with Ident still valid. For E.NAME the column is the part after the
// point and the qualifier is dropped, since SET can only change the target itself.
void TIbExParser::linkSetColumn(TDbObj* aObj, TDbObj* aTarget) {
    QString column = Ident;
    NextSy();
    if (Sy == kPointSymbol) {
        NextSy();
        if (Sy == kIdentSymbol) {
            column = Ident;
            NextSy();
        }
    }
    LinkDependObj(aObj, aTarget, column);
}

// The end that searched UPDATE and DELETE have in common, each part optional and in this order. It
// needs the caller's level open. CURRENT OF names a cursor, which is read without a link.
void TIbExParser::parseSearchedTail(TDbObj* aObj) {
    if (Sy == KW("WHERE")) {
        NextSy();
        if (Sy == KW("CURRENT")) {
            NextSy();
            CheckSyNext(KW("OF"));
            ReadName();
        } else {
            ParseExpression(aObj);
        }
    }
    if (Sy == KW("PLAN"))
        ParsePlan(aObj);
    if (Sy == KW("ORDER"))
        parseByList(aObj);
    ParseRowsClause(aObj);
    ParseReturning(aObj);
}

// Opens no level of its own. The target is linked as a whole and through the columns of its SET
// list, while a query after USING links its own tables and columns.
void TIbExParser::ParseMerge(TDbObj* aObj) {
    NextSy();
    CheckSyNext(KW("INTO"));
    const QString table = readTargetTable(aObj);
    TDbObj* const target = tableOrView(table);
    if (Sy == KW("AS"))
        NextSy();
    if (IsAliasSy())
        NextSy();
    NeedIdentWord(ibWord("USING"));
    if (Sy == kLParenSymbol) {
        NextSy();
        ParseQuery(aObj);
        CheckSyNext(kRParenSymbol);
    } else if (Sy == kIdentSymbol) {
        NextSy();
    }
    if (Sy == KW("AS"))
        NextSy();
    if (IsAliasSy())
        NextSy();
    CheckSyNext(KW("ON"));
    ParseExpression(aObj);
    if (Sy != KW("WHEN") && !AtStatementEnd() && Sy != kSemicolonSymbol)
        NextSy();
    const bool fb30or40 = Version() == st_Firebird_30 || Version() == st_Firebird_40;
    while (Sy == KW("WHEN")) {
        NextSy();
        // WHEN NOT MATCHED can only insert; WHEN MATCHED updates or, in the versions from
        // st_Firebird_30 to st_InterBase_2020, deletes. The flag is taken before NextSy, while NOT
        // is still the current symbol.
        const bool notMatched = Sy == KW("NOT");
        if (notMatched)
            NextSy();
        NeedIdent(QStringLiteral("MATCHED"));
        if (fb30or40 && Sy == KW("AND")) {
            NextSy();
            ParseExpression(aObj);
        }
        CheckSyNext(KW("THEN"));
        if (notMatched) {
            CheckSyNext(KW("INSERT"));
            if (Sy == kLParenSymbol)
                parseListInParentheses(aObj);
            if (Sy == KW("VALUES")) {
                NextSy();
                parseListInParentheses(aObj);
            }
        } else if (Sy == KW("UPDATE")) {
            NextSy();
            CheckSyNext(KW("SET"));
            while (Sy == kIdentSymbol) {
                linkSetColumn(aObj, target);
                CheckSyNext(kEqualSymbol);
                ParseExpression(aObj);
                if (Sy != kCommaSymbol)
                    break;
                NextSy();
            }
        } else if (Sy == KW("DELETE") && VersionIn(st_Firebird_30, st_InterBase_2020)) {
            NextSy();
        } else {
            ErrMsg(QStringLiteral("Must be: UPDATE"));
            NextSy();
        }
    }
    ParseReturning(aObj);
}

// =============================================================================================
// The extraction's body parser

namespace {

// Lets the extraction use the parser through the small ExtractBodyParser interface: it calls
// ParseObjBody for objects whose text it already holds, then Link_Depend, and reads the messages
// from MsgManager.
class IBExBodyParser final : public ExtractBodyParser {
public:
    // The handlers are taken over once, at construction, so the extractor's own must be set before
    // this object is made. Progress reports are switched off.
    explicit IBExBodyParser(TIBDBExtract& aExtractor) : mParser(&aExtractor) {
        mParser.setUpdateProgress(false);
        mParser.OnErrorMessage = aExtractor.OnErrorMessage();
        mParser.OnLogNextLine = aExtractor.OnLogNextLine();
    }
    void ParseObjBody(TDbObj* aObj) override { mParser.ParseObjBody(aObj); }
    void Link_Depend() override { mParser.Link_Depend(); }
    const TMsgManager& MsgManager() const override { return mParser.MsgManager(); }

private:
    TIbExParser mParser;
};

} // namespace

// The returned function holds no state. Each call builds a separate parser, and the caller owns
// it.
ExtractBodyParserFactory IBExBodyParserFactory() {
    return [](TIBDBExtract& aExtractor) -> std::unique_ptr<ExtractBodyParser> {
        return std::make_unique<IBExBodyParser>(aExtractor);
    };
}

} // namespace dravik
