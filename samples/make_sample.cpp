// kelb_make_sample: writes the sample project file from the master database (run by the build).
#include <QCoreApplication>
#include <cstdio>

#include "platform/error.h"
#include "samples/longwall_sample.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MASTER_DATABASE OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    try {
        kelb::samples::writeLongwallSample(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
