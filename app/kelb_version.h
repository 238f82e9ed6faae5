// The program version compiled into kelb7, as the database's version table records it.
#pragma once

#include <QString>

namespace kelb {

/// The running program's version, "major.minor.release" as the build set it.
QString programVersion();

} // namespace kelb
