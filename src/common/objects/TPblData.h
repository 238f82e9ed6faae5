// Schema object kind: a publication of other servers with its articles; never made on the
// Firebird paths.
#pragma once

#include <QMap>

#include "src/common/dbcClasses.h"

namespace dravik {

/// One table of a publication.
class TPblArtData {
public:
    QString TblName;
    QString OwnUser;
    QString WhereClause;
    QString SubscribeBy;
    /// The published columns; all of the table's when empty.
    QStringList Flds;
};

/// A publication of other servers; never made on the Firebird paths.
class TPblData final : public TDbObj {
public:
    /// Sets the kind code dboPublication.
    explicit TPblData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TPblData"); }

    /// The articles, sorted by table name.
    QMap<QString, TPblArtData> Articles;

    /// "CREATE PUBLICATION <owner>.<name> (" + one "    TABLE <owner>.<table>[(<columns>)]" per article +
    /// ")".
    QString Def() const override;
    /// Also creates every table and column the publication uses that does not exist yet.
    void DoBeforeCreate() override;
    /// "DROP PUBLICATION <owner>.<name>".
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps of publications; a Firebird schema holds none, so on Firebird they write
// nothing.

/// Drops the target publications the master lacks.
void DropPublications(TCustomDBComparer& aComparer);
/// Drops and creates again every paired publication whose definition differs.
void AlterPublications(TCustomDBComparer& aComparer);
/// Creates the master publications the target lacks or that the script has dropped.
void CreatePublications(TCustomDBComparer& aComparer);

} // namespace dravik
