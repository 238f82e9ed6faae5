// The texts a written workbook keeps for its number cells, as a spreadsheet program reads them.
#pragma once

#include "tests/support/debian_python.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelb::test {

/// The text of every number cell of worksheet \p sheetNumber (1 = the first) of the .xlsx file at
/// \p path, by its reference ("B46"), read from the sheet's XML part with Python's own zip and XML
/// modules (not our reader, which would turn the text into a double first). Cells of other kinds
/// (shared or inline strings, booleans, errors) are left out; a date cell is a number cell.
inline QMap<QString, QString> workbookNumberTexts(const QString& path, int sheetNumber = 1) {
    QProcess p;
    p.start(debianPython(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile, xml.etree.ElementTree as ET\n"
                            "ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
                            "part = 'xl/worksheets/sheet%s.xml' % sys.argv[2]\n"
                            "root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read(part))\n"
                            "for c in root.iter(ns + 'c'):\n"
                            "    v = c.find(ns + 'v')\n"
                            "    if c.get('t', 'n') == 'n' and v is not None:\n"
                            "        print(c.get('r') + '=' + v.text)\n"),
             path, QString::number(sheetNumber)});
    p.waitForFinished(30000);
    QMap<QString, QString> texts;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf('=');
        texts.insert(line.left(eq), line.mid(eq + 1));
    }
    return texts;
}

} // namespace kelb::test
