// Test fixture of the object kinds' compare steps: hand-built master and target schemas paired as
// a comparison pairs them, the steps run in the driver's order, and the update script run on a
// real dialect-1 Firebird database whose objects are then read back with plain SQL.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "src/common/dbcCompObj.h"
#include "tests/src/common/compared_schemas.h"
#include "tests/support/test_database.h"

namespace dravik::test {

/// One parameter, result or column of a hand-built object.
struct Item {
    const char* name;
    TDBFieldType type = iftInteger;
    int length = 0;
    const char* defValue = nullptr;
};

/// Adds a parameter, result or column to a list, owned by aOwner.
TFldData* addItem(NamedList<TFldData>& aList, TDbObj* aOwner, const Item& aItem);
/// A routine with its parameters, results and body, filed into aObjs.
TPrcData* addRoutine(TObjs& aObjs, const QString& aName, std::initializer_list<Item> aParams,
                     std::initializer_list<Item> aReturns, const QString& aBody, bool aFunc = false);
/// A trigger of aOwner (a table or view name, or "DATABASE") with its type code and body.
TTrgData* addTrigger(TObjs& aObjs, const QString& aName, const QString& aOwner, qint64 aTyp, int aPosition,
                     const QString& aBody);
/// A view with its column names and select text.
TViwData* addView(TObjs& aObjs, const QString& aName, std::initializer_list<const char*> aColumns,
                  const QString& aBody);
/// A table with its columns.
TTblData* addTable(TObjs& aObjs, const QString& aName, std::initializer_list<Item> aColumns);

/// Master and target schemas (Firebird 3.0, dialect 1) held by structures and a comparer, writing
/// to one recording store, and a fresh target database.
struct SchemaUpdate : ComparedSchemas {
    kelb::test::TestDatabase db;

    SchemaUpdate() : ComparedSchemas(st_Firebird_30, 1) {}

    /// What the comparison does before its steps: objects of the same kind and key become each
    /// other's counterparts (table and view columns too), definitions are recorded, master
    /// objects count as created exactly when the target has them, and master objects render for
    /// the target.
    void pair();
    /// The steps of the routine, trigger, view and small object kinds in the driver's order;
    /// aTableSteps stands in for the table and column steps (between DropFunctions and
    /// CreateProcedures).
    void runSteps(const std::function<void()>& aTableSteps = {});
    /// Runs every statement of the script that changes the database, each in its own
    /// transaction; returns the failures ("text" + newline + "error"), empty on success.
    QStringList execute();

    /// Runs a select on the target database and returns the first column of every row, trimmed.
    QStringList column(const QString& aSelect);
    /// The stored source of a procedure, function, trigger or view ("" when it is missing),
    /// with CR LF line breaks and without surrounding blanks.
    QString procedureSource(const QString& aName);
    QString functionSource(const QString& aName);
    QString triggerSource(const QString& aName);
    QString viewSource(const QString& aName);
    /// The texts the steps gave the store, comments included, one entry each.
    QStringList scriptTexts() const;
};

/// The source text as the extraction keeps it: CR LF line breaks, no surrounding blanks.
QString normalisedSource(const QString& aText);

} // namespace dravik::test
