// Schema object kind: a scheduled event of servers that have them, with its schedules, and the
// compare steps that create, alter and drop events. Firebird has no such events, so the readers
// never fill the kind list and the steps find nothing to do.
#pragma once

#include <memory>

#include "src/common/dbcClasses.h"

namespace dravik {

class TEvtData;

/// One schedule of an event.
class TEvtSdlData {
public:
    /// aEvent is the owning event (not owned).
    explicit TEvtSdlData(TEvtData* aEvent) : mEvent(aEvent) {}

    TEvtData* Event() const { return mEvent; }

    QString ObjName;
    QString StartTime;
    QString EndTime;
    QString StartDate;
    int EveryHours = 0;
    int EveryMinutes = 0;
    int EverySeconds = 0;
    /// Bit k for day k + 1 of the week and of the month; the top bit of DaysOfMonth stands for
    /// the last day of the month.
    quint32 DaysOfWeek = 0;
    quint32 DaysOfMonth = 0;

    /// "SCHEDULE" + name, the time window, the repetition, the days of the month and the start date.
    QString Def() const;

private:
    TEvtData* mEvent;
};

/// A scheduled event.
class TEvtData final : public TDbObj {
public:
    /// Sets the kind code dboEvent; a new event is enabled.
    explicit TEvtData(TCustomObjs* aObjs);
    ~TEvtData() override;
    QString ClassName() const override { return QStringLiteral("TEvtData"); }

    /// The schedules, in order, each under its name (owned).
    NamedList<TEvtSdlData> Schedules;
    QString EnableAt;
    bool Enabled = true;
    QString EventType;
    QString WhereCondition;

    // --- Overridden slots
    /// "CREATE EVENT " + name with its type, condition, schedules, state and handler.
    QString Def() const override;
    /// "DROP EVENT " + name.
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps (always run by the driver).

/// Creates the master events the target lacks.
void CreateEvents(TCustomDBComparer& aComparer);
/// Drops and creates again the events whose definition differs.
void AlterEvents(TCustomDBComparer& aComparer);
/// Drops the target events the master lacks.
void DropEvents(TCustomDBComparer& aComparer);

} // namespace dravik
