// Times reading a 100,000-row sheet of scattered points with measured values (13 columns) from
// .xlsx, SpreadsheetML and CSV files, with the reader's peak memory, beside openpyxl's read-only
// reading of the same workbook when Python has it.
#include "platform/xlsx/sheet_reader.h"
#include "platform/xlsx/workbook_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

#include "bench/support/timing.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 13;

double value(int row, int column) {
    return column == 1   ? 500000.0 + row * 0.731
           : column == 2 ? 4100000.0 - row * 0.417
                         : (row % 997) * 0.013 - column;
}

// The peak resident memory since the last reset, in MB (Linux keeps it per process).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}
double currentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// Prints the best time of three reads and the peak memory of one; returns the time in seconds.
double time(const char* what, const QString& path) {
    long long cells = 0;
    const double seconds = kelb::bench::bestSeconds(
        [&] {
            const plat::xlsx::SheetContent sheet = plat::xlsx::readSheet(path, 1);
            cells = qint64(sheet.rowCount) * sheet.columnCount;
        },
        3);
    // Freed heap goes back to the system first, so the peak counts what this one read takes.
    malloc_trim(0);
    const double before = currentMegabytes();
    resetPeak();
    { const plat::xlsx::SheetContent sheet = plat::xlsx::readSheet(path, 1); }
    std::printf("%-34s %8.1f MB file  %8.0f ms  %10.0f cells/s  peak +%6.0f MB\n", what,
                QFileInfo(path).size() / 1048576.0, seconds * 1e3, cells / seconds, peakMegabytes() - before);
    return seconds;
}

} // namespace

int main() {
    QTemporaryDir dir;
    plat::xlsx::Sheet sheet;
    sheet.name = QStringLiteral("Points");
    sheet.header = {"Point ID", "X", "Y", "Z", "SU", "VX", "VY", "TX", "TY", "EX", "EY", "EM", "EG"};
    sheet.rows.reserve(kRows);
    QByteArray csv = sheet.header.join(u',').toUtf8() + "\n";
    QByteArray xml =
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet ss:Name=\"Points\"><Table>\n";
    for (int r = 0; r < kRows; ++r) {
        QVariantList row{QStringLiteral("P%1").arg(r + 1, 6, 10, QLatin1Char('0'))};
        xml += "<Row><Cell><Data ss:Type=\"String\">" + row[0].toString().toUtf8() + "</Data></Cell>";
        csv += row[0].toString().toUtf8();
        for (int c = 1; c < kColumns; ++c) {
            const double v = value(r, c);
            row << v;
            const QByteArray text = QByteArray::number(v, 'g', 17);
            csv += ',' + text;
            xml += "<Cell><Data ss:Type=\"Number\">" + text + "</Data></Cell>";
        }
        csv += '\n';
        xml += "</Row>\n";
        sheet.rows.push_back(std::move(row));
    }
    xml += "</Table></Worksheet>\n</Workbook>\n";
    const QString xlsxPath = dir.filePath("points.xlsx");
    plat::xlsx::writeWorkbook(xlsxPath, {sheet});
    sheet.rows.clear();
    sheet.rows.shrink_to_fit();
    for (const auto& [name, bytes] : {std::pair{"points.csv", &csv}, std::pair{"points.xml", &xml}}) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size())
            return 1;
    }
    csv.clear();
    xml.clear();

    std::printf("Reading one sheet of %d rows x %d columns (point ID, X, Y, Z and 9 measured values):\n",
                kRows + 1, kColumns);
    const double ours = time(".xlsx (shared strings)", xlsxPath);
    time("SpreadsheetML .xml", dir.filePath("points.xml"));
    time(".csv", dir.filePath("points.csv"));

    // openpyxl's read-only mode over the same workbook, for scale (interpreter start included).
    const QString python =
        QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(python, {"-c",
                     "import sys, openpyxl\n"
                     "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                     "n = sum(len(r) for r in ws.iter_rows(values_only=True))\n",
                     xlsxPath});
    if (p.waitForFinished(600000) && p.exitCode() == 0) {
        const double theirs = t.elapsed() / 1e3;
        std::printf("openpyxl read-only, same .xlsx     %8.0f ms   ours %.0f ms: %.1fx faster\n",
                    theirs * 1e3, ours * 1e3, theirs / ours);
    } else {
        std::printf("openpyxl not available: no comparison\n");
    }
    return 0;
}
