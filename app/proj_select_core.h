// The project chooser's statement, without widgets.
#pragma once

#include <QString>

namespace kelb {

/// The chooser's select: PR_ID, PR_CODE, PR_DESCR, PR_ACTIVE_OPT and SC_COUNT (the project's
/// scenarios) of the active projects, of all with \p all, ordered by PR_CODE.
QString projectSelectSql(bool all);

} // namespace kelb
