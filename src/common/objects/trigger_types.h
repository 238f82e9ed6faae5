// The timing and event kinds of triggers as other servers describe them; rules use the events too.
#pragma once

#include "src/common/dbcTypes.h"

namespace dravik {

/// Timing of a trigger as other servers describe it.
enum TBefAftType : int { baUnknown = 0, baBefore, baAfter, baResolve, baFor, baInsteadOf };
/// Events of a trigger (or a rule) as other servers describe them.
enum TInsUpdDelType : int { iudUnknown = 0, iudInsert, iudUpdate, iudDelete, iudInsUpd, iudSelect };
using TInsUpdDelSet = EnumSet<TInsUpdDelType>;

} // namespace dravik
