// The extractor that takes a schema from SQL script files instead of a live database: it holds
// the file names, drives a parser over each file into the structure's schema and finishes the
// schema's links.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "src/common/dbcClasses.h"
#include "src/common/dbcParser.h"

namespace dravik {

// =============================================================================================
/// Reads the schema of one side of a comparison from script files. The parser is made when a
/// structure is linked and files its objects through this extractor, so the name masks and accept
/// events apply to script objects as to database objects. It lives until the structure changes
/// and carries its terminator and the schema's dialect from one file, and one extraction, to the
/// next.
///
/// UI thread only.
class TCustomScriptExtract : public TCustomExtract {
public:
    explicit TCustomScriptExtract(QObject* aOwner = nullptr);
    ~TCustomScriptExtract() override;
    virtual QString ClassName() const;

    /// The file names as the user wrote them: one name (wildcards allowed in its file part), or
    /// several names each in double quotes separated by blanks.
    QString ScriptFileName() const { return fScriptFileName; }
    /// Stores the text and rebuilds ScriptFileNames from it; a name without wildcards that does
    /// not exist gives no entry.
    void setScriptFileName(const QString& Value);
    /// The files an extraction reads, in order.
    const QStringList& ScriptFileNames() const { return fScriptFileNames; }
    /// Takes the list as it is (no file search); ScriptFileName becomes the names in double quotes.
    void setScriptFileNames(const QStringList& Value);
    /// The buffer handed to OnLoadScript; cleared at the start of each extraction.
    const QStringList& Script() const { return fScript; }
    /// The parser (owned), or null without a structure.
    TCustomParser* Parser() const { return fParser.get(); }

    /// Replaces the check that a file exists; the file is still read from its name.
    TLoadScriptEvent OnLoadScript;

    void setDBStructure(TCustomDBStructure* Value) override;
    void setOnErrorMessage(TErrorMessageEvent Value) override;
    void setOnLogNextLine(TLogNextLineEvent Value) override;
    void setOnProgressUpdate(TProgressUpdateEvent Value) override;
    /// The parser's messages: every error of the parse, and the extractor's own errors as well.
    TMsgManager& MsgManager() override;
    /// Also recorded with the parse's messages.
    void DoErrorMessage(const QString& aText) override;
    /// Reads every script file into the structure's schema; true when each was read without an
    /// error. The domains' expressions and the links that need the whole schema follow only then.
    bool ExtractDatabase() override;
    /// Reads one script given as its lines (starting in SQL dialect 1).
    bool ExtractDatabase(const QStringList& aScript);

protected:
    /// The parser of this extractor's dialect; a TCustomParser here.
    virtual std::unique_ptr<TCustomParser> CreateParser();
    /// Empties the schema's connection data and logs its user-defined server version.
    virtual void PrepareParser();

private:
    /// Clears the structure (its name prefix kept) and the messages for a new extraction; the
    /// schema, or null when there is no structure.
    TObjs* BeginExtraction();
    /// The domains' expressions and Link_Depend.
    void FinishExtraction(TObjs* aObjs);
    /// The parse recorded an error (the extractor's own errors recorded with it aside).
    bool parseFailed() const;

    QStringList fScript;
    QString fScriptFileName;
    QStringList fScriptFileNames;
    std::unique_ptr<TCustomParser> fParser;
    int mOwnErrors = 0;
};

} // namespace dravik
