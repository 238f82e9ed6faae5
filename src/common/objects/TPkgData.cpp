// Schema object kind: a package, its texts and the package compare steps.
#include "src/common/objects/TPkgData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

namespace {

// Firebird knows packages from 3.0 on and accepts only its own forms of the statements (not
// CREATE OR REPLACE); the header and body texts it stores begin after AS.
bool firebirdPackages(const TDbObj* pkg) {
    const TIBServerOptions* options = pkg->IBserverOptions();
    return pkg->DatabaseType() == dbInterBase && options && isFirebird30OrLater(options->SQLServerVersion);
}

} // namespace

TPkgData::TPkgData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboPackage);
}

QString TPkgData::HeaderDef() const {
    if (firebirdPackages(this))
        return QStringLiteral("CREATE OR ALTER PACKAGE ") + QuoteIdent(ObjName()) + kCRLF +
               QStringLiteral("    AS") + kCRLF + HeaderBody;
    return QStringLiteral("CREATE OR REPLACE PACKAGE ") + QuoteIdent(ObjName()) + kCRLF + HeaderBody;
}

QString TPkgData::BodyDef() const {
    if (firebirdPackages(this))
        return QStringLiteral("RECREATE PACKAGE BODY ") + QuoteIdent(ObjName()) + kCRLF +
               QStringLiteral("    AS") + kCRLF + Body();
    return QStringLiteral("CREATE OR REPLACE PACKAGE BODY ") + QuoteIdent(ObjName()) + kCRLF + Body();
}

QString TPkgData::Def() const {
    QString r = HeaderDef();
    if (!Body().isEmpty())
        r += kCRLF + (DatabaseType() == dbInterBase ? QStringLiteral("^") : QStringLiteral("/")) + kCRLF +
             kCRLF + BodyDef();
    return r;
}

QString TPkgData::DropDef() const {
    return QStringLiteral("DROP PACKAGE ") + QuoteIdent(ObjName());
}

// =============================================================================================
// Compare steps

void DropPackages(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    StepGroup group(exec, QStringLiteral("/* Drop package... */"));
    for (TPkgData* t : tObjs->Pkg) {
        if (mObjs->Pkg.find(t->ObjName()) || !t->ObjCreated())
            continue;
        group.open();
        t->DropDependDef();
    }
    group.close();
}

void AlterPackages(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    // Replacing a package's header fails while routines use what it removes, and nothing here
    // knows those uses; a package that differs is therefore left alone, but not silently.
    for (TPkgData* m : mObjs->Pkg) {
        const TPkgData* t = tObjs->Pkg.find(m->ObjName());
        if (t && (m->HeaderBody != t->HeaderBody || m->Body() != t->Body()))
            addStepComment(exec, QStringLiteral("Warning: package ") + m->ObjName() +
                                     QStringLiteral(" differs from the master and is not updated"));
    }
}

void CreatePackages(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    StepGroup group(exec, QStringLiteral("/* Create package... */"));
    for (TPkgData* m : mObjs->Pkg) {
        if (tObjs->Pkg.find(m->ObjName()))
            continue;
        group.open();
        exec->Add(m->HeaderDef(), stPackage, m->ObjName(), dboPackage, odbCreate);
        if (!m->Body().isEmpty())
            exec->Add(m->BodyDef(), stPackage, m->ObjName(), dboPackage, odbCreate);
        m->setObjCreated(true);
    }
    group.close();
}

std::pair<QString, TDbObject> TPkgData::maskedNameAndKind() const {
    return {ObjName(), dboPackage};
}

KindListBase* TPkgData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Pkg;
}

} // namespace dravik
