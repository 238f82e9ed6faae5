// Schema object kind: a scheduled event, its schedules, texts and compare steps.
#include "src/common/objects/TEvtData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

// Builds the SQL text of scheduled events and queues the statements that bring the target's events
// in line with the master's. An event's text takes in the text of the schedules it owns, and the
// same text decides whether a paired event has changed. The steps share state kept on the objects:
// RefObj(), the partner on the other side, and ObjCreated(), which the create step sets and the
// drop step clears. Pairing has to be done beforehand, as the steps read RefObj() but do not set
// it.
QString TEvtSdlData::Def() const {
    const TDatabaseType type = mEvent ? mEvent->DatabaseType() : dbAbstract;
    auto quoted = [type](const QString& s) { return QuoteStrByServer(s, type); };
    QString r = QStringLiteral("SCHEDULE");
    if (!ObjName.isEmpty())
        r += QLatin1Char(' ') + (mEvent ? mEvent->QuoteIdent(ObjName) : ObjName);
    // An end time counts only beside a start time: 08:00 and 18:00 give a BETWEEN window, 08:00
    // alone gives START TIME, and an end time alone adds nothing.
    if (!StartTime.isEmpty()) {
        if (!EndTime.isEmpty())
            r += QStringLiteral(" BETWEEN ") + quoted(StartTime) + QStringLiteral(" AND ") + quoted(EndTime);
        else
            r += QStringLiteral(" START TIME ") + quoted(StartTime);
    }
    // At most one unit is written, the first non-zero one from hours down to seconds. With all
    // three at 0 the schedule has no EVERY clause.
    if (EveryHours != 0)
        r += QStringLiteral(" EVERY ") + QString::number(EveryHours) + QStringLiteral(" HOURS");
    else if (EveryMinutes != 0)
        r += QStringLiteral(" EVERY ") + QString::number(EveryMinutes) + QStringLiteral(" MINUTES");
    else if (EverySeconds != 0)
        r += QStringLiteral(" EVERY ") + QString::number(EverySeconds) + QStringLiteral(" SECONDS");
    if (DaysOfMonth != 0) {
        QStringList days;
        // Day 0 is the last day of the month.
        if (DaysOfMonth & 0x80000000u)
            days << QStringLiteral("0");
        // Stops at bit 30, which is day 31, because bit 31 is already handled above. A mask of
        // 0x80000005 gives ON(0, 1, 3).
        for (int k = 0; k < 31; ++k)
            if (DaysOfMonth & (1u << k))
                days << QString::number(k + 1);
        r += QStringLiteral(" ON(") + days.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!StartDate.isEmpty())
        r += QStringLiteral(" START DATE ") + quoted(StartDate);
    return r;
}

TEvtData::TEvtData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboEvent);
}

TEvtData::~TEvtData() {
    // Frees the schedules while the event still exists, as each keeps a plain pointer back to it.
    Schedules.clear();
}

QString TEvtData::Def() const {
    QString r = QStringLiteral("CREATE EVENT ") + QuoteIdent(ObjName());
    if (!EventType.isEmpty())
        r += kCRLF + QStringLiteral(" TYPE ") + EventType;
    if (!WhereCondition.isEmpty())
        r += kCRLF + QStringLiteral(" WHERE ") + WhereCondition;
    // The first schedule starts on a new line without a comma; each later one puts the comma at
    // the end of the line before it.
    for (int i = 0; i < Schedules.count(); ++i)
        r += (i == 0 ? kCRLF + QLatin1Char(' ') : QLatin1Char(',') + kCRLF + QLatin1Char(' ')) +
             Schedules.object(i)->Def();
    // The state is written even for the default, so two events that differ only in Enabled have
    // different texts and AlterEvents sees it.
    r += kCRLF + QLatin1Char(' ') + (Enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"));
    if (!EnableAt.isEmpty())
        r += QStringLiteral(" AT ") + EnableAt;
    if (!Body().isEmpty())
        r += kCRLF + QStringLiteral("HANDLER") + kCRLF + Body();
    return r;
}

QString TEvtData::DropDef() const {
    return QStringLiteral("DROP EVENT ") + QuoteIdent(ObjName());
}

// =============================================================================================
// Compare steps

void CreateEvents(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    StepGroup group(exec, QStringLiteral("/* Create event... */"));
    for (TEvtData* m : mObjs->Evt) {
        // Being paired is not enough to skip an event: one with a partner but a cleared created
        // flag is written as well.
        if (m->RefObj() && m->ObjCreated())
            continue;
        group.open();
        exec->Add(m->CreateDef(), stStatement, m->ObjName(), dboEvent, odbCreate);
        m->setObjCreated(true);
        if (!m->Description().isEmpty())
            addStepDescription(exec, compareObjects, m);
    }
    group.close();
}

void AlterEvents(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    StepGroup group(exec, QStringLiteral("/* Alter event... */"));
    for (TEvtData* m : mObjs->Evt) {
        TDbObj* t = m->RefObj();
        if (!t)
            continue;
        // Compares the full texts, so a change in one schedule or in the handler replaces the
        // whole event. The drop is queued first to free the name for the create.
        if (m->Def() != t->Def()) {
            group.open();
            exec->Add(t->DropDef(), stStatement, t->ObjName(), dboEvent, odbDrop);
            exec->Add(m->CreateDef(), stStatement, m->ObjName(), dboEvent, odbCreate);
        }
        // Def() does not contain the description, so it is compared separately, whether or not the
        // event was replaced.
        if (m->Description() != t->Description())
            addStepDescription(exec, compareObjects, m);
    }
    group.close();
}

void DropEvents(TCustomDBComparer& aComparer) {
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    StepGroup group(exec, QStringLiteral("/* Drop event... */"));
    for (TEvtData* t : tObjs->Evt) {
        // Leaves out events that have a partner and those already marked as dropped; clearing the
        // flag below keeps a repeated run from queuing the same drop again.
        if (t->RefObj() || !t->ObjCreated())
            continue;
        group.open();
        exec->Add(t->DropDef(), stStatement, t->ObjName(), dboEvent, odbDrop);
        t->setObjCreated(false);
    }
    group.close();
}

QString TEvtData::exportFileKind() const {
    return QStringLiteral("event");
}

std::pair<QString, TDbObject> TEvtData::maskedNameAndKind() const {
    return {ObjName(), dboEvent};
}

KindListBase* TEvtData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Evt;
}

} // namespace dravik
