// Peak memory of the readers of outside files against the file's size: each reader reads a file
// of two sizes in a process of its own, whose peak resident size the kernel reports when it ends.
// Prints the peak above an empty run, the file's size, their ratio and whether the peak stays
// within 3 x the file's size + 100 MB (or the reader refused the file, as it may above its limit).
//
//   kelb_outside_files_memory_bench [scale [reader]]   scale multiplies the file sizes (default 1);
//                                                     reader: only that one ("dxf", "csv", ...)
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/kelb_globals.h"
#include "app/kelb_utils.h"
#include "platform/cad/dxf_reader.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/xlsx/sheet_reader.h"
#include "platform/xlsx/workbook_writer.h"
#include "scenarios/import_grid_points_tolvane_core.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBScriptExtract.h"

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// Writes about `bytes` bytes: `head`, then `line(i)` for i = 0, 1, ... until the size is reached,
// then `tail`.
void writeFile(const QString& path, qint64 bytes, const QByteArray& head,
               const std::function<QByteArray(qint64)>& line, const QByteArray& tail = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(2);
    f.write(head);
    QByteArray chunk;
    for (qint64 i = 0, written = head.size(); written < bytes; ++i) {
        const QByteArray l = line(i);
        chunk += l;
        written += l.size();
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    f.write(tail);
}

struct Reader {
    const char* name;
    std::function<void(const QString& path, qint64 bytes)> make;
    std::function<void(const QString& path)> read;
    /// The two file sizes, in megabytes (below the reader's own limit).
    double small = 8, large = 40;
};

const Reader kReaders[] = {
    {"none", [](const QString& p, qint64) { writeFile(p, 0, {}, [](qint64) { return QByteArray(); }); },
     [](const QString&) {}},
    {"dxf",
     [](const QString& p, qint64 bytes) {
         writeFile(
             p, bytes, "0\nSECTION\n2\nENTITIES\n",
             [](qint64 i) {
                 return QByteArray("0\nLINE\n8\nPLAN\n10\n") + QByteArray::number(double(i) * 1.5, 'f', 3) +
                        "\n20\n" + QByteArray::number(double(i % 977) * 2.25, 'f', 3) + "\n11\n" +
                        QByteArray::number(double(i) * 1.5 + 10, 'f', 3) + "\n21\n" +
                        QByteArray::number(double(i % 977) * 2.25 + 5, 'f', 3) + "\n";
             },
             "0\nENDSEC\n0\nEOF\n");
     },
     [](const QString& p) { plat::cad::readDxfFile(p); }},
    {"dxf-points",
     [](const QString& p, qint64 bytes) {
         writeFile(
             p, bytes, "0\nSECTION\n2\nENTITIES\n",
             [](qint64 i) {
                 return QByteArray("0\nPOINT\n8\nPLAN\n10\n") + QByteArray::number(double(i) * 1.5, 'f', 3) +
                        "\n20\n" + QByteArray::number(double(i % 977) * 2.25, 'f', 3) + "\n30\n" +
                        QByteArray::number(double(i % 31), 'f', 2) + "\n";
             },
             "0\nENDSEC\n0\nEOF\n");
     },
     [](const QString& p) { plat::cad::readDxfFile(p); }},
    {"tolvane",
     [](const QString& p, qint64 bytes) {
         writeFile(p, bytes, "0.0000\r\n0.0000\r\n999.0000\r\n999.0000\r\n999\r\n999\r\n", [](qint64 i) {
             return QByteArray::number(100.0 + double(i % 1000) / 7.0, 'f', 4) + "\r\n";
         });
     },
     [](const QString& p) {
         kelb::tolvane_import::ReadTolvaneGrid(kelb::tolvane_import::LoadTolvaneFileLines(p));
     }},
    {"csv",
     [](const QString& p, qint64 bytes) {
         writeFile(p, bytes, "X,Y,Z\n", [](qint64 i) {
             return QByteArray::number(double(i) * 0.5, 'f', 2) + "," +
                    QByteArray::number(double(i % 991), 'f', 2) + "," +
                    QByteArray::number(double(i % 13) + 100.25, 'f', 2) + "\n";
         });
     },
     [](const QString& p) { plat::xlsx::readSheet(p, 1); }, 2, 10},
    {"xlsx",
     [](const QString& p, qint64 bytes) {
         plat::xlsx::Sheet sheet;
         sheet.header = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
         // About 20 bytes of the packed file per row of three numbers.
         for (qint64 i = 0; i < bytes / 20; ++i)
             sheet.rows.push_back({double(i) * 0.5, double(i % 991), double(i % 13) + 100.25});
         plat::xlsx::writeWorkbook(p, {sheet});
     },
     [](const QString& p) { plat::xlsx::readSheet(p, 1); }, 1, 4},
    {"script",
     [](const QString& p, qint64 bytes) {
         writeFile(p, bytes, "SET SQL DIALECT 1;\n", [](qint64 i) {
             return "CREATE TABLE T" + QByteArray::number(i) +
                    " (ID INTEGER NOT NULL, NAME VARCHAR(40), VAL DOUBLE PRECISION, PRIMARY KEY (ID));\n";
         });
     },
     [](const QString& p) {
         dravik::TDBStructure structure;
         structure.setDatabaseType(dravik::dbInterBase);
         dravik::TIBScriptExtract extract;
         extract.setDBStructure(&structure);
         extract.setScriptFileNames({p});
         extract.ExtractDatabase();
     },
     0.1, 0.45},
    {"settings",
     [](const QString& p, qint64 bytes) {
         writeFile(p, bytes, "[general]\nDatabase=/home/eng/KELB7.FDB\n", [](qint64 i) {
             return "Key" + QByteArray::number(i) + "=some value of a setting nobody reads\n";
         });
     },
     [](const QString& p) {
         kelb::KelbGlobals g;
         g.IniFileName = p;
         kelb::ReadIniSettings(g);
     },
     0.1, 0.9},
};

// The peak resident size of a child that reads `path` with `reader`, in megabytes; whether the
// reader refused the file (by an error) goes to `refused`.
double childPeak(const Reader& reader, const QString& path, bool& refused) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 0;
        try {
            reader.read(path);
        } catch (const plat::Error&) {
            code = 3;
        } catch (const std::exception&) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    refused = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 4)
        std::printf("  (the reader of %s ended abnormally)\n", reader.name);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTemporaryDir dir;
    bool refused = false;
    const double base = childPeak(kReaders[0], dir.filePath("none"), refused);
    std::printf("empty run: %.1f MB resident at its peak\n", base);
    std::printf("%-9s %9s %10s %7s %s\n", "reader", "file MB", "peak MB", "ratio",
                "within 3 x size + 100 MB");
    for (const Reader& reader : kReaders) {
        if (QByteArray(reader.name) == "none" || (!only.isEmpty() && only != reader.name))
            continue;
        for (const double megabytes : {reader.small * scale, reader.large * scale}) {
            const QString path = dir.filePath(QStringLiteral("%1_%2.%3")
                                                  .arg(QLatin1String(reader.name))
                                                  .arg(megabytes)
                                                  .arg(QByteArray(reader.name) == "csv"    ? "csv"
                                                       : QByteArray(reader.name) == "xlsx" ? "xlsx"
                                                                                           : "txt"));
            reader.make(path, qint64(megabytes * kMegabyte));
            const double size = double(QFile(path).size()) / kMegabyte;
            const double peak = childPeak(reader, path, refused) - base;
            std::printf("%-9s %9.1f %10.1f %7.2f %s\n", reader.name, size, peak, peak / size,
                        refused ? "refused" : (peak <= 3 * size + 100 ? "yes" : "NO"));
            QFile::remove(path);
        }
    }
    return 0;
}
