// korvas: migrates one project database from the Firebird 2.5 to the Firebird 5.0 format.
#include "korvas_core.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto writeLine = [](const QString& line) {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        // Installers read the lines as they come, and gbak's lines reach the same terminal in
        // between: each line goes out at once.
        std::fflush(stdout);
    };
    korvas::Korvas korvas(QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                          QProcessEnvironment::systemEnvironment(), writeLine);
    return korvas.run(QCoreApplication::arguments().mid(1));
}
