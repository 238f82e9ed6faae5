// How the compare steps write comment statements, statement groups and descriptions.
#include "src/common/objects/step_statements.h"

#include "src/common/sql_text.h"

namespace dravik {

void addStepComment(TCustomSQLExec* aSQLExec, const QString& aText) {
    if (aSQLExec)
        aSQLExec->AddComment(QStringLiteral("/* ") + aText + QStringLiteral(" */"));
}

// A null store or a null object makes this a no-op, as does a compare set without coDescription.
void addStepDescription(TCustomSQLExec* aSQLExec, TCmpObjSetType aCompareObjects, const TDbObj* aObj) {
    if (aSQLExec && aObj && aCompareObjects.contains(coDescription))
        aSQLExec->AddDescription(aObj);
}

bool isEmptyBody(const QString& aBody, const QString& aEmptyBody) {
    return aBody == trimText(aEmptyBody);
}

// Nothing is written here, so a group that is never opened leaves no header in the script.
StepGroup::StepGroup(TCustomSQLExec* aSQLExec, QString aHeader)
    : mSQLExec(aSQLExec), mHeader(std::move(aHeader)) {}

void StepGroup::open() {
    if (mOpened)
        return;
    // Set even without a store, so opened() still reports that the step found something to do.
    mOpened = true;
    if (mSQLExec)
        mSQLExec->AddComment(mHeader);
}

void StepGroup::close() {
    // A group that was never opened gets no empty line, and a second call adds no second one.
    if (!mOpened || mClosed)
        return;
    mClosed = true;
    if (mSQLExec)
        mSQLExec->AddComment(kCRLF);
}

} // namespace dravik
