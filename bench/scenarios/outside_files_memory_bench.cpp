// Peak memory of the readers of outside files against the file's size: each reader reads a file
// of two sizes in a process of its own, whose peak resident size the kernel reports when it ends.
// Prints the peak above an empty run, the file's size, their ratio and whether the peak stays
// within 3 x the file's size + 100 MB (or the reader refused the file, as it may above its limit);
// for the .xls reader also the peak of the small program it starts for the workbook.
//
//   kelb_outside_files_memory_bench [scale [reader]]   scale multiplies the file sizes (default 1);
//                                                     reader: only that one ("dxf", "csv", ...;
//                                                     "sheet-form": the import form on each format)
//
// The DXF rows read a drawing of lines, one of points and one of a single polyline of many
// vertices. The sheet-form rows run a worksheet import form's select step on the .xlsx, .xls and
// CSV files of the sheet reader's rows: the sheet read and its grid filled, in a program of its
// own (this one, started again), measured above the same form without a file; they also give the
// longest the window waited for its events meanwhile.
#include <QApplication>
#include <QByteArray>
#include <QtEndian>
#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/kelb_context.h"
#include "app/kelb_globals.h"
#include "app/kelb_utils.h"
#include "app/sheet_import_form.h"
#include "bench/support/editor_bench.h"
#include "platform/cad/dxf_reader.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/xlsx/sheet_reader.h"
#include "platform/xlsx/workbook_writer.h"
#include "scenarios/imports/import_grid_points_tolvane_core.h"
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

// Appends a record of an Excel 97-2003 workbook stream: its type, its length, its data.
void appendRecord(QByteArray& stream, quint16 type, const QByteArray& data) {
    const quint16 head[2] = {qToLittleEndian(type), qToLittleEndian(quint16(data.size()))};
    stream.append(reinterpret_cast<const char*>(head), 4).append(data);
}

template <typename T> QByteArray littleEndian(T value) {
    value = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// The workbook stream of an Excel 97-2003 workbook with one sheet "Data" of about `bytes` bytes of
// number cells, 65,536 rows (the format's most) of as many columns as that takes.
QByteArray biffWorkbook(qint64 bytes) {
    const qint64 cells = std::max<qint64>(bytes / 18, 1);
    const int columns = int(std::min<qint64>((cells + 65535) / 65536, 256));
    const int rows = int(std::min<qint64>((cells + columns - 1) / columns, 65536));
    const QByteArray bof = littleEndian(quint16(0x0600)) + littleEndian(quint16(0x0005)) +
                           littleEndian(quint16(0x0DBB)) + littleEndian(quint16(0x07CC)) +
                           littleEndian(quint32(0)) + littleEndian(quint32(0x0006));
    QByteArray globals;
    appendRecord(globals, 0x0809, bof);
    // Fifteen style formats and one cell format, all "General".
    for (int i = 0; i < 16; ++i)
        appendRecord(globals, 0x00E0,
                     littleEndian(quint16(0)) + littleEndian(quint16(0)) +
                         littleEndian(quint16(i < 15 ? 0xFFF5 : 0x0001)) + QByteArray(14, '\0'));
    const QByteArray name = "Data";
    const qsizetype sheetAt = globals.size() + 4 + 4 + 2 + 2 + name.size() + 4;
    appendRecord(globals, 0x0085,
                 littleEndian(quint32(sheetAt)) + littleEndian(quint16(0)) + char(name.size()) + '\0' + name);
    appendRecord(globals, 0x000A, {});
    QByteArray sheet = globals;
    QByteArray sheetBof = bof;
    sheetBof[2] = 0x10;
    appendRecord(sheet, 0x0809, sheetBof);
    appendRecord(sheet, 0x0200,
                 littleEndian(quint32(0)) + littleEndian(quint32(rows)) + littleEndian(quint16(0)) +
                     littleEndian(quint16(columns)) + littleEndian(quint16(0)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            appendRecord(sheet, 0x0203,
                         littleEndian(quint16(r)) + littleEndian(quint16(c)) + littleEndian(quint16(15)) +
                             littleEndian(double(r) * 0.5 + c));
    appendRecord(sheet, 0x000A, {});
    return sheet;
}

// A compound document (the container of an .xls file) holding `stream` as its "Workbook": the
// stream's sectors, one directory sector, the allocation table and the table of its sectors.
QByteArray compoundDocument(QByteArray stream) {
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD, kDifSector = 0xFFFFFFFC;
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 data = quint32(stream.size() / 512);
    quint32 fat = 1, dif = 0;
    for (;;) {
        const quint32 total = data + 1 + fat + dif;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDif == dif)
            break;
        fat = needFat;
        dif = needDif;
    }
    const quint32 directory = data, firstFat = data + 1, firstDif = data + 1 + fat;
    std::vector<quint32> table(std::size_t(fat) * 128, kFree);
    for (quint32 s = 0; s < data; ++s)
        table[s] = s + 1 < data ? s + 1 : kEnd;
    table[directory] = kEnd;
    for (quint32 f = 0; f < fat; ++f)
        table[firstFat + f] = kFatSector;
    for (quint32 d = 0; d < dif; ++d)
        table[firstDif + d] = kDifSector;
    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0') + littleEndian(quint16(0x3E)) + littleEndian(quint16(3)) +
              littleEndian(quint16(0xFFFE)) + littleEndian(quint16(9)) + littleEndian(quint16(6)) +
              QByteArray(6, '\0') + littleEndian(quint32(0)) + littleEndian(fat) + littleEndian(directory) +
              littleEndian(quint32(0)) + littleEndian(quint32(4096)) + littleEndian(kEnd) +
              littleEndian(quint32(0)) + littleEndian(dif ? firstDif : kEnd) + littleEndian(dif);
    for (quint32 f = 0; f < 109; ++f)
        header += littleEndian(f < fat ? firstFat + f : kFree);
    auto entry = [](const QString& name, quint8 kind, quint32 child, quint32 start, quint32 size) {
        QByteArray e(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        if (!name.isEmpty())
            e += QByteArray(2, '\0');
        const quint16 length = quint16(e.size());
        e = e.leftJustified(64, '\0');
        e += littleEndian(length) + char(kind) + char(1) + littleEndian(kFree) + littleEndian(kFree) +
             littleEndian(child) + QByteArray(36, '\0') + littleEndian(start) + littleEndian(quint64(size));
        return e;
    };
    QByteArray out = header + stream;
    out += entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) +
           entry(QStringLiteral("Workbook"), 2, kFree, 0, quint32(stream.size())) +
           entry(QString(), 0, kFree, 0, 0) + entry(QString(), 0, kFree, 0, 0);
    out.append(reinterpret_cast<const char*>(table.data()), qsizetype(table.size() * 4));
    for (quint32 d = 0; d < dif; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 f = 109 + d * 127 + k;
            out += littleEndian(f < fat ? firstFat + f : kFree);
        }
        out += littleEndian(d + 1 < dif ? firstDif + d + 1 : kEnd);
    }
    return out;
}

struct Reader {
    const char* name;
    std::function<void(const QString& path, qint64 bytes)> make;
    /// Reads the file in the child; empty for the import form, which runs as a program of its own.
    std::function<void(const QString& path)> read;
    /// The two file sizes, in megabytes (below the reader's own limit).
    double small = 8, large = 40;
};

// The import form's select step runs in this program started again with this switch and the
// file's path (none: the form alone, whose peak the form's rows are measured above).
constexpr char kSheetFormSwitch[] = "--sheet-form";

// The dialogs of the form's program, counting the errors it shows (a refused file is one).
class CountingDialogs : public kelb::bench::SilentDialogs {
public:
    int errors = 0;
    void showMessage(const QString& text) override {
        if (text.startsWith(QLatin1String("Error: ")))
            ++errors;
        SilentDialogs::showMessage(text);
    }
};

// The family's form with nothing of its own to import into.
class BenchSheetForm : public SheetImportForm {
public:
    explicit BenchSheetForm(kelb::AppContext& context) : SheetImportForm(context, QStringLiteral("Import")) {}

protected:
    QString readContext() override { return {}; }
    int requiredColumns() const override { return 1; }
    QString requiredColumnsText() const override { return {}; }
    QString importKind() const override { return QStringLiteral("Rows"); }
    QString importRows(int, plat::Feedback&) override { return {}; }
};

// The form shown, the file chosen with "Select and Load Excel File" and the grid filled; exit code
// 3 when the form refused the file.
int runSheetForm(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir home;
    CountingDialogs dialogs;
    kelb::AppContext context(dialogs);
    context.globals.LogsDir = context.globals.TempDir = context.globals.UserDir =
        home.path() + QLatin1Char('/');
    BenchSheetForm form(context);
    form.resize(900, 620);
    form.show();
    QApplication::processEvents();
    if (!path.isEmpty()) {
        // How long the window waits at most for its events while the sheet is read: the longest
        // gap between the ticks of a timer that asks for one every 10 ms.
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        dialogs.paths << path;
        clock.start();
        tick.start();
        form.btnSelectFile->click();
        longest = std::max(longest, clock.elapsed() - last);
        tick.stop();
        QFile wait(path + QStringLiteral(".wait"));
        if (wait.open(QIODevice::WriteOnly))
            wait.write(QByteArray::number(longest));
        QApplication::processEvents();
    }
    return dialogs.errors > 0 ? 3 : 0;
}

void makeXlsx(const QString& p, qint64 bytes) {
    plat::xlsx::Sheet sheet;
    sheet.header = {QStringLiteral("X"),  QStringLiteral("Y"),  QStringLiteral("Z"),
                    QStringLiteral("SU"), QStringLiteral("VX"), QStringLiteral("VY")};
    // About 30 bytes of the packed file per row of six numbers, up to a worksheet's last row.
    for (qint64 i = 0; i < std::min<qint64>(bytes / 30, 1048575); ++i)
        sheet.rows.push_back({double(i) * 0.5, double(i % 991), double(i % 13) + 100.25, double(i % 7) * 0.1,
                              double(i % 101) * 0.01, -double(i % 37)});
    plat::xlsx::writeWorkbook(p, {sheet});
}

void makeXls(const QString& p, qint64 bytes);

void makeCsv(const QString& p, qint64 bytes) {
    writeFile(p, bytes, "X,Y,Z\n", [](qint64 i) {
        return QByteArray::number(double(i) * 0.5, 'f', 2) + "," +
               QByteArray::number(double(i % 991), 'f', 2) + "," +
               QByteArray::number(double(i % 13) + 100.25, 'f', 2) + "\n";
    });
}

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
    // One outline of many vertices, as a surveyed boundary or a contour exported as one polyline.
    {"dxf-polyline",
     [](const QString& p, qint64 bytes) {
         writeFile(
             p, bytes, "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nPLAN\n70\n0\n",
             [](qint64 i) {
                 return QByteArray("10\n") + QByteArray::number(double(i) * 1.5, 'f', 3) + "\n20\n" +
                        QByteArray::number(double(i % 977) * 2.25, 'f', 3) + "\n";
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
    {"csv", makeCsv, [](const QString& p) { plat::xlsx::readSheet(p, 1); }, 2, 10},
    {"xlsx", makeXlsx, [](const QString& p) { plat::xlsx::readSheet(p, 1); }, 3, 12},
    {"xml",
     [](const QString& p, qint64 bytes) {
         writeFile(
             p, bytes,
             "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
             "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet "
             "ss:Name=\"Data\"><Table>\n",
             [](qint64 i) {
                 return "<Row><Cell><Data ss:Type=\"Number\">" + QByteArray::number(double(i) * 0.5, 'f', 2) +
                        "</Data></Cell><Cell><Data ss:Type=\"Number\">" +
                        QByteArray::number(double(i % 991), 'f', 2) +
                        "</Data></Cell><Cell><Data ss:Type=\"String\">P" + QByteArray::number(i) +
                        "</Data></Cell></Row>\n";
             },
             "</Table></Worksheet>\n</Workbook>\n");
     },
     [](const QString& p) { plat::xlsx::readSheet(p, 1); }, 8, 40},
    {"xls", makeXls, [](const QString& p) { plat::xlsx::readSheet(p, 1); }, 8, 40},
    {"sheet-form-xlsx", makeXlsx, {}, 3, 12},
    {"sheet-form-xls", makeXls, {}, 8, 40},
    {"sheet-form-csv", makeCsv, {}, 2, 10},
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

void makeXls(const QString& p, qint64 bytes) {
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(compoundDocument(biffWorkbook(bytes))) < 0)
        std::exit(2);
}

// The peak resident size of the import form's program on `path` (none: the form alone), in
// megabytes; whether it refused the file goes to `refused`, the longest its window waited for its
// events, in milliseconds, to `wait`.
double formPeak(const QString& path, bool& refused, double& wait) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The form's program says what the offscreen platform lacks; the table is what counts here.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray file = QFile::encodeName(path);
        ::execl(self.constData(), self.constData(), kSheetFormSwitch, file.constData(),
                static_cast<char*>(nullptr));
        ::_exit(4);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    refused = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
        std::printf("  (the import form ended abnormally)\n");
    // The kernel gives the larger of its own peak and that of the program it started for an .xls
    // file (which runs beside it); the two are not told apart here.
    QFile waited(path + QStringLiteral(".wait"));
    wait = waited.open(QIODevice::ReadOnly) ? waited.readAll().toDouble() : 0;
    waited.remove();
    return double(usage.ru_maxrss) / 1024.0;
}

// The peak resident size of a child that reads `path` with `reader`, in megabytes, and that of
// the largest program the child started for it (the .xls reader's), or 0; whether the reader
// refused the file (by an error) goes to `refused`.
double childPeak(const Reader& reader, const QString& path, bool& refused, double& helper) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        std::exit(2);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        int code = 0;
        try {
            reader.read(path);
        } catch (const plat::Error&) {
            code = 3;
        } catch (const std::exception&) {
            code = 4;
        }
        rusage self{}, children{};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        const long peaks[2] = {self.ru_maxrss, children.ru_maxrss};
        if (::write(pipe[1], peaks, sizeof peaks) != sizeof peaks)
            code = 4;
        ::_exit(code);
    }
    ::close(pipe[1]);
    long peaks[2] = {0, 0};
    if (::read(pipe[0], peaks, sizeof peaks) != sizeof peaks)
        peaks[0] = peaks[1] = 0;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    refused = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 4)
        std::printf("  (the reader of %s ended abnormally)\n", reader.name);
    helper = double(peaks[1]) / 1024.0;
    return double(peaks[0]) / 1024.0;
}

// Makes the file in a process of its own: what making it took would otherwise stay resident here
// and be counted again in every child that reads.
void makeFile(const Reader& reader, const QString& path, qint64 bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        reader.make(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(2);
}

// The file name ending the reader takes: a workbook format's own, else ".txt".
QString extension(const char* reader) {
    const QByteArray name = QByteArray(reader).replace("sheet-form-", "");
    for (const char* format : {"csv", "xlsx", "xml", "xls"})
        if (name == format)
            return QString::fromLatin1(format);
    return QStringLiteral("txt");
}

// Whether the reader is the one asked for: "sheet-form" asks for the form on every format.
bool chosen(const QByteArray& only, const QByteArray& reader) {
    return only.isEmpty() || only == reader || (only == "sheet-form" && reader.startsWith("sheet-form-"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], kSheetFormSwitch) == 0)
        return runSheetForm(argc, argv);
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTemporaryDir dir;
    bool refused = false;
    double helper = 0;
    const double base = childPeak(kReaders[0], dir.filePath("none"), refused, helper);
    std::printf("empty run: %.1f MB resident at its peak\n", base);
    double formBase = 0;
    // The import form's rows are the readers that run as a program of their own.
    if (std::any_of(std::begin(kReaders), std::end(kReaders),
                    [&](const Reader& r) { return !r.read && chosen(only, r.name); })) {
        formBase = formPeak(QString(), refused, helper);
        std::printf("import form without a file: %.1f MB resident at its peak\n", formBase);
    }
    std::printf("%-15s %9s %10s %7s %-26s %s\n", "reader", "file MB", "peak MB", "ratio",
                "within 3 x size + 100 MB", "its reader program's peak MB");
    for (const Reader& reader : kReaders) {
        if (QByteArray(reader.name) == "none" || !chosen(only, reader.name))
            continue;
        for (const double megabytes : {reader.small * scale, reader.large * scale}) {
            const QString path = dir.filePath(QStringLiteral("%1_%2.%3")
                                                  .arg(QLatin1String(reader.name))
                                                  .arg(megabytes)
                                                  .arg(extension(reader.name)));
            makeFile(reader, path, qint64(megabytes * kMegabyte));
            const double size = double(QFile(path).size()) / kMegabyte;
            double wait = -1;
            const double peak = reader.read ? childPeak(reader, path, refused, helper) - base
                                            : formPeak(path, refused, wait) - formBase;
            const double bound = 3 * size + 100;
            std::printf("%-15s %9.1f %10.1f %7.2f %-26s", reader.name, size, peak, peak / size,
                        refused ? "refused" : (peak <= bound ? "yes" : "NO"));
            if (reader.read && helper > 0)
                std::printf(" %.1f (%s)", helper - base, helper - base <= bound ? "within" : "NOT within");
            if (wait >= 0)
                std::printf(" window waited %.0f ms at most", wait);
            std::printf("\n");
            QFile::remove(path);
        }
    }
    return 0;
}
