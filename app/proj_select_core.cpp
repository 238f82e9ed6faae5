// The project chooser's statement, without widgets.
#include "app/proj_select_core.h"

#include "app/db_names.h"

namespace kelb {

QString projectSelectSql(bool all) {
    namespace PR = schema::PROJECTS;
    namespace SC = schema::SCENARIOS;
    auto n = [](const char* name) { return QLatin1String(name); };
    // %1 appears twice: as the selected id and as the link to the outer row in the subquery.
    // Counting there keeps projects without scenarios in the list, with SC_COUNT 0.
    QString sql =
        QStringLiteral("select p.%1, p.%2, p.%3, p.%4, (select count(*) from %5 s where s.%6 = p.%1) as "
                       "SC_COUNT from %7 p")
            .arg(n(PR::PR_ID), n(PR::PR_CODE), n(PR::PR_DESCR), n(PR::PR_ACTIVE_OPT), n(SC::kTable),
                 n(SC::SC_PR_ID), n(PR::kTable));
    // Each appended clause starts with a space, as the text before it ends without one.
    if (!all)
        sql += QStringLiteral(" where p.%1 = 1").arg(n(PR::PR_ACTIVE_OPT));
    sql += QStringLiteral(" order by p.%1").arg(n(PR::PR_CODE));
    return sql;
}

} // namespace kelb
