// The InterBase/Firebird body parser: reads the procedural language of routines, triggers,
// packages and EXECUTE BLOCK, the queries of views and the expressions of computed columns,
// expression indices, checks and defaults, and turns the names it finds into dependency links of
// the object that owns the text. No syntax tree is kept: the grammar is walked only to learn which
// name belongs to which query level.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBParser.h"

namespace dravik {

class TDbObj;

// =============================================================================================
/// The script parser that also reads bodies for their dependencies. Every parser the comparer's
/// flows create is one of these.
///
/// A body read from a script is first delimited by the structure reading of TIbParser, so the
/// statements of the script split the same whatever a body holds; the body's text alone is then
/// read by the grammar. An error inside a body is reported with the object's kind and name and
/// its line in the script, and touches nothing but that body: the next body gets the second pass
/// of its selects (which resolves column names) as if nothing had happened.
///
/// Names that the schema does not hold give no link and no message. Names written with a leading
/// ":" are variables or parameters and never resolve to columns.
///
/// Not thread safe: one caller at a time, on the calling thread.
class TIbExParser : public TIbParser {
public:
    explicit TIbExParser(TCustomExtract* aExtractor = nullptr);
    ~TIbExParser() override;
    QString ClassName() const override;

    /// The object whose text is being read (not owned); null between texts.
    TDbObj* ParsedObj = nullptr;

    /// Names the object being read in front of the message.
    void ErrMsg(const QString& aMsg) override;
    /// The dependency of aObj on a column named in its text, resolved against the open query
    /// levels; a bare name outside every query is a generator when the schema has one of that
    /// name and it is no local variable.
    void LinkField(TDbObj* aObj, const QString& aTable, const QString& aField) override;
    /// Reads the text stored in the object (a routine's, trigger's or view's body, an index's or
    /// column's expression, a check's condition, a domain's check and default) and links what it
    /// uses. The terminator is left as it was.
    void ParseObjBody(TDbObj* aObj) override;
    /// Reads the text from the current symbol by the object's kind.
    void ParseObjTxt(TDbObj* aObj) override;
    /// The body as TIbParser stores it, then its dependencies.
    void ReadObjBody(TDbObj* aObj, int aPos = -1) override;
    /// A parenthesised default is read as an expression of the object.
    void ParseDefault(TDbObj* aObj, QString& aText) override;
    /// Also reads the expressions of a table's computed columns and checks that were met before
    /// the table itself was filed (CREATE TABLE), now that their columns can be resolved.
    TDbObj* AddParsedObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded = true) override;
    void ParseText() override;

    // --- The expression grammar, used for every expression of a body
    void ParseExpression(TDbObj* aObj);
    void ParseSimpleExpression(TDbObj* aObj);
    void ParseFactor(TDbObj* aObj);

protected:
    std::unique_ptr<TIbParser> newChildParser() override;

private:
    struct SavedReader;
    class Level;

    /// Reads aText (a body as it stands in the script at aLine, column aColumn) as a text of its
    /// own, then puts the reader back where it was.
    void ParseNested(TDbObj* aObj, const QString& aText, int aLine, int aColumn);
    /// Line and 1-based column of the character at aIndex, which lies before the current symbol.
    void PositionOf(int aIndex, int& aLine, int& aColumn) const;
    bool VersionIn(TIBSQLServerVersionType aFirst, TIBSQLServerVersionType aLast) const;
    bool ParenFollows() const;
    bool IsPredicateWord() const;

    // Expressions
    void ParseCondition(TDbObj* aObj);
    void ParsePredicate(TDbObj* aObj);
    void ParseOperand(TDbObj* aObj);
    void ParseTerm(TDbObj* aObj);
    void ParsePrimary(TDbObj* aObj, bool aVariable);
    void ParseIdentFactor(TDbObj* aObj, bool aVariable);
    void ParseFunction(TDbObj* aObj, const QString& aName);
    /// "(" arguments ")", separated by "," or the words of the function's form; aSimple: simple
    /// expressions, where a predicate word (IN) is a word of the form.
    void ParseArguments(TDbObj* aObj, std::initializer_list<const char*> aWords, bool aSimple = false);
    void ParseSubscripts(TDbObj* aObj);
    void ParseWindow(TDbObj* aObj);
    void ParseCase(TDbObj* aObj);
    void LinkContextField(TDbObj* aObj, const QString& aField);
    void LinkExternalFunction(TDbObj* aObj, const QString& aName);

    // Queries
    void ParseExpressionList(TDbObj* aObj);
    void ParseTargetList(TDbObj* aObj);
    void ParseQuery(TDbObj* aObj);
    void ParseSelect(TDbObj* aObj);
    void ParseSelectClauses(TDbObj* aObj);
    void ParseFromList(TDbObj* aObj);
    void ParseTableReference(TDbObj* aObj);
    void ParseJoinedTable(TDbObj* aObj);
    void ParsePlan(TDbObj* aObj);
    void ParsePlanExpression(TDbObj* aObj);
    void ParseRowsClause(TDbObj* aObj);
    /// A table name: the object is linked to the table, else the view, of that name.
    void LinkTableOrView(TDbObj* aObj, const QString& aName);
    bool IsAliasSy() const;
    /// The table, else the view, of the name in Objs, or null.
    TDbObj* tableOrView(const QString& aName) const;
    /// The alias at the current symbol, moving past it; empty when none stands there.
    QString readAlias();
    /// A table reference in parentheses from its "(" on: a derived table (whose alias is reported
    /// as missing when aAliasRequired) or a nested reference.
    void parseParenthesisedTable(TDbObj* aObj, bool aAliasRequired);
    /// A table, view or procedure with its arguments and alias, added to the innermost query
    /// level while that level collects its tables.
    void parseNamedTable(TDbObj* aObj);

    // Bodies
    void ParseDeclarations(TDbObj* aObj);
    void ParseBlock(TDbObj* aObj);
    void ParsePackageBlock(TDbObj* aObj);
    void ParseRoutineHeaderAndBody(TDbObj* aObj, bool aFunc);
    void ParseStatement(TDbObj* aObj);
    void ParseExecute(TDbObj* aObj);
    void ParseExecuteStatement(TDbObj* aObj);
    void ParseFor(TDbObj* aObj);
    void ParseWhen(TDbObj* aObj);
    void ParseSetStatement(TDbObj* aObj);
    void ParseAssignment(TDbObj* aObj, const QString& aTarget);
    void ParseInsert(TDbObj* aObj);
    void ParseUpdate(TDbObj* aObj);
    void ParseDelete(TDbObj* aObj);
    void ParseMerge(TDbObj* aObj);
    void ParseReturning(TDbObj* aObj);
    void ParseDo(TDbObj* aObj);
    /// The table a data statement changes, linked to the object; empty (reported) without a name.
    QString readTargetTable(TDbObj* aObj);
    /// A column of an UPDATE's SET (qualified or not), linked to the object through the target.
    void linkSetColumn(TDbObj* aObj, TDbObj* aTarget);
    /// WHERE (CURRENT OF), PLAN, ORDER BY, ROWS and RETURNING of an UPDATE or DELETE.
    void parseSearchedTail(TDbObj* aObj);

    // Pieces of the grammar many constructs share
    /// Reports and passes over the rest of the statement when aDepth is past the nesting limit.
    bool nestedTooDeeply(int aDepth);
    /// "(" expressions ")".
    void parseListInParentheses(TDbObj* aObj);
    /// "(" a query or expressions ")".
    void parseQueryOrListInParentheses(TDbObj* aObj);
    /// The word before BY, BY and the expressions after it.
    void parseByList(TDbObj* aObj);

    /// A body whose table is not filed yet, read once it is.
    struct DeferredBody {
        TDbObj* Obj;
        QString Table;
        QString Text;
        int Line;
        int Column;
        /// Where the CREATE TABLE statement begins: entries of another statement are stale.
        int Statement;
    };
    std::vector<DeferredBody> mDeferred;
    /// Errors of the text being read; its selects get their second pass while there are none.
    int mBodyErrors = 0;
    int mNesting = 0;
};

/// The body parser the database extraction hands the schema's texts to: a TIbExParser over the
/// extractor's schema, with its error and log handlers and without progress reports of its own.
ExtractBodyParserFactory IBExBodyParserFactory();

} // namespace dravik
