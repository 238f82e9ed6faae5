// The small program that reads a worksheet of an .xls workbook for the sheet reader, so that the
// workbook's reader runs in a process of its own (see plat::xlsx::readSheet).
#include <QString>
#include <QStringList>

#include "platform/xlsx/sheet_formats.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return plat::xlsx::detail::runBiffReader(arguments);
}
