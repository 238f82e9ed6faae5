// The program version compiled into kelb7.
#include "app/kelb_version.h"

namespace kelb {

QString programVersion() {
    return QStringLiteral(KELB_PROGRAM_VERSION);
}

} // namespace kelb
