// The schema container of the comparer: lookups by kind and name, the source definitions recorded
// before a comparison, and the export of a schema or one table as a DDL script.
#pragma once

#include <QString>
#include <QStringList>

#include "src/common/dbcClasses.h"
#include "src/common/objects/object_kinds.h"

namespace dravik {

/// The concrete schema container.
class TObjs : public TCustomObjs {
public:
    TObjs();
    ~TObjs() override;

    /// The QUOTED_IDENTIFIER and ANSI_NULLS state of an MSSQL export in progress.
    bool MsQuotedIdent = false;
    bool MsAnsiNulls = false;
    TScriptOptions& ScriptOptions() { return fScriptOptions; }
    const TScriptOptions& ScriptOptions() const { return fScriptOptions; }
    /// When not empty, the export also writes one file per object into this folder; a file that
    /// cannot be written is traced (DebugTrace to the container's feedback()) and the export goes on.
    QString MetadataSaveDir;

    void Clear() override;
    /// For every view, then every procedure, then every trigger: SourceDefinition and
    /// CurrentDefinition := Def.
    void SetSourceDefinition() override;
    /// The whole schema as a DDL script into MetaData.
    void ExtractMetadata() override;
    /// The whole schema as a DDL script appended to Script (MetaData is left empty).
    void ExtractMetadata(QStringList& Script) override;
    /// The script header (character set, dialect, CREATE DATABASE, server facts) appended to
    /// aScript. The password of CREATE DATABASE is written as "*****": a script file never holds it.
    void ExtractScriptHeader(QStringList& aScript);
    /// One table and the parts aTableObjs selects (descriptions, keys, checks, indices, triggers)
    /// appended to aScript.
    void ExtractTable(QStringList& aScript, const QString& aTableName, TCmpObjSetType aTableObjs,
                      bool aScriptHeader);

    // --- Lookups by exact key; null when absent.
    TDmnData* GetDomain(const QString& aName) const { return Dmn.find(aName); }
    TTblData* GetTable(const QString& aName) const { return Tbl.find(aName); }
    TViwData* GetView(const QString& aName) const { return Viw.find(aName); }
    TPrcData* GetProcedure(const QString& aName) const { return Prc.find(aName); }
    TTrgData* GetTrigger(const QString& aName) const { return Trg.find(aName); }
    TGnrData* GetGenerator(const QString& aName) const { return Gnr.find(aName); }
    TExcData* GetException(const QString& aName) const { return Exc.find(aName); }
    TIdxData* GetIndex(const QString& aName) const { return Idx.find(aName); }
    TUdfData* GetFunction(const QString& aName) const { return Udf.find(aName); }
    TPkgData* GetPackage(const QString& aName) const { return Pkg.find(aName); }
    TPblData* GetPublication(const QString& aName) const { return Pbl.find(aName); }
    TSchData* GetSchema(const QString& aName) const { return Sch.find(aName); }
    TOprData* GetOperator(const QString& aName) const { return Opr.find(aName); }
    TEvtData* GetEvent(const QString& aName) const { return Evt.find(aName); }
    TCtrData* GetConstraint(const QString& aName) const { return Ctr.find(aName); }
    TCltData* GetCollation(const QString& aName) const { return Clt.find(aName); }
    /// The column of a table, or null.
    TFldData* GetTableField(const QString& aTable, const QString& aField) const;
    /// The column of a view, or null.
    TFldData* GetViewField(const QString& aView, const QString& aField) const;
    /// An input parameter of a procedure, else an output parameter, or null.
    TFldData* GetProcParam(const QString& aProc, const QString& aParam) const;
    /// The first role, login or user of exactly that name in Rol, or null.
    TRolData* GetRole(const QString& aName) const;
    TRolData* GetLogin(const QString& aName) const;
    TRolData* GetUser(const QString& aName) const;

private:
    TRolData* findRol(const QString& aName, TUserType aType) const;
    /// The description lines of an object (and of its columns or parameters) for the export.
    void addDescriptionLines(QStringList& aScript, const TDbObj* aObj, const QString& aTerm);
    /// Writes the object's files into MetadataSaveDir.
    void saveObjectFiles(TDbObj* aObj);

    TScriptOptions fScriptOptions;
};

} // namespace dravik
