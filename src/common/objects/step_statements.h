// How the compare steps of the routine, trigger, view and small object kinds write to the update
// script: comment statements, the group a step's statements form, and descriptions.
#pragma once

#include <QString>

#include "src/common/dbcClasses.h"

namespace dravik {

/// Adds the comment statement "/* " + aText + " */" (nothing without a store).
void addStepComment(TCustomSQLExec* aSQLExec, const QString& aText);

/// Adds the object's description statement when aCompareObjects contains coDescription.
void addStepDescription(TCustomSQLExec* aSQLExec, TCmpObjSetType aCompareObjects, const TDbObj* aObj);

/// True when aBody is the empty body aEmptyBody, the blanks at its ends not counted.
bool isEmptyBody(const QString& aBody, const QString& aEmptyBody);

/// The statements one compare step writes as a group: a header comment before the first of them
/// and, when the group was opened, a statement holding CR LF alone (an empty line in the script)
/// after the last.
class StepGroup {
public:
    /// aHeader is the full text of the header comment ("/* Create generator... */").
    StepGroup(TCustomSQLExec* aSQLExec, QString aHeader);
    StepGroup(const StepGroup&) = delete;
    StepGroup& operator=(const StepGroup&) = delete;

    /// Writes the header comment unless it was written already.
    void open();
    bool opened() const { return mOpened; }
    /// Writes the closing empty line when the group was opened (once).
    void close();

private:
    TCustomSQLExec* mSQLExec;
    QString mHeader;
    bool mOpened = false;
    bool mClosed = false;
};

/// The steps of kinds that are only created, re-created or dropped: master objects whose name
/// the target lacks are created, those whose Def differs are dropped and created again, target
/// objects whose name the master lacks are dropped; each under its header comment.
template <class T>
void createMissingObjects(const KindList<T>& aMaster, const KindList<T>& aTarget, TCustomSQLExec* aSQLExec,
                          const QString& aHeader) {
    StepGroup group(aSQLExec, aHeader);
    for (T* m : aMaster)
        if (!aTarget.find(m->ObjName())) {
            group.open();
            m->CreateDependDef();
        }
    group.close();
}

template <class T>
void recreateChangedObjects(const KindList<T>& aMaster, const KindList<T>& aTarget, TCustomSQLExec* aSQLExec,
                            const QString& aHeader) {
    StepGroup group(aSQLExec, aHeader);
    for (T* m : aMaster)
        if (T* t = aTarget.find(m->ObjName()); t && m->Def() != t->Def()) {
            group.open();
            t->DropDependDef();
            m->CreateDependDef();
        }
    group.close();
}

template <class T>
void dropExtraObjects(const KindList<T>& aMaster, const KindList<T>& aTarget, TCustomSQLExec* aSQLExec,
                      const QString& aHeader) {
    StepGroup group(aSQLExec, aHeader);
    for (T* t : aTarget)
        if (!aMaster.find(t->ObjName())) {
            group.open();
            t->DropDependDef();
        }
    group.close();
}

} // namespace dravik
