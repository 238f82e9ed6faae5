// The multi-scenario export without widgets: the list's statement and the names of the files it writes.
#include "scenarios/exchange/export_mult_scenarios_core.h"

#include <QSet>

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "scenarios/exchange/krel_exchange_core.h"

namespace kelb {

namespace SC = schema::SCENARIOS;

// Builds the statement behind the scenario list and turns the selected codes into distinct file
// names. The filtered statement carries a second parameter, :SEARCH, which bindScenarioSearch must
// bind before the list is opened; the unfiltered one has no such parameter. exportFileBases
// answers one name for each code in the same order, so the two lists can be paired by index.
QString exportMultScenariosListSql(bool filtered) {
    QString sql =
        QStringLiteral("select %1, %2, %3 from %4 where %5 = :PR_ID")
            .arg(QLatin1String(SC::SC_ID), QLatin1String(SC::SC_CODE), QLatin1String(SC::SC_ACTIVE_OPT),
                 QLatin1String(SC::kTable), QLatin1String(SC::SC_PR_ID));
    // POSITION compares the text as it is, so "%" and "_" in a search are no wildcards.
    if (filtered)
        sql += QStringLiteral(" and position(:SEARCH in upper(%1)) > 0").arg(QLatin1String(SC::SC_CODE));
    return sql + QStringLiteral(" order by %1").arg(QLatin1String(SC::SC_CODE));
}

void bindScenarioSearch(plat::db::Query& list, const QString& text) {
    list.param(QStringLiteral("SEARCH")).setString(text.toUpper());
}

QStringList exportFileBases(const QStringList& codes, ExportNaming naming) {
    QStringList out;
    QSet<QString> taken;
    const int digits = DigitCount(codes.size());
    for (int i = 0; i < codes.size(); ++i) {
        QString base;
        if (naming == ExportNaming::ScenarioCode) {
            base = codes[i].trimmed();
            base.replace(QLatin1Char('.'), QLatin1Char('_'));
            base = krel::safeFileBase(base);
        } else {
            base = QStringLiteral("Scenario") + ZeroPad(i + 1, digits);
        }
        QString name = base;
        // Names are compared in lower case, since some file systems take "A_1" and "a_1" for one
        // file. Codes "A.1", "a.1" and "A_1" become "A_1", "a_1_2" and "A_1_3".
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        taken.insert(name.toLower());
        out << name;
    }
    return out;
}

QString scenariosSavedMessage(int count) {
    return QStringLiteral("A total of %1 KELB Scenario file have been saved to an ASCII File").arg(count);
}

} // namespace kelb
