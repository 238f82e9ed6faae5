// The Python interpreter the tests run their checking scripts with.
#pragma once

#include <QFile>
#include <QString>

namespace kelb::test {

/// Debian's interpreter, which holds the python3-* packages the set-up installs (ezdxf, openpyxl);
/// a python3 earlier on PATH may not.
inline QString debianPython() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace kelb::test
