// vendrel: prints which Firebird server versions stand behind the default server instance.
#include "vendrel_core.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString line;
    try {
        line = vendrel::VendrelMain(vendrel::ServiceQuerySettings::fromEnvironment());
    } catch (...) {
        line = QStringLiteral("Error: unexpected failure");
    }
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    // Installers read the line, not the exit code: it is 0 in every case.
    return 0;
}
