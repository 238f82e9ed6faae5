// Peak memory of the readers of outside files against the file's size: each reader reads a file
// of two sizes in a process of its own, whose peak resident size the kernel reports when it ends.
// Prints the peak above an empty run, the file's size, their ratio and whether the peak stays
// within 3 x the file's size + 100 MB (or the reader refused the file, as it may above its limit);
// for the .xls reader also the peak of the small program it starts for the workbook.
//
//   kelb_outside_files_memory_bench [scale [reader]]   scale multiplies the file sizes (default 1);
//                                                     reader: only that one, or those whose names
//                                                     begin with it and "-" ("dxf", "sheet-form":
//                                                     the import form on each file, "map-page")
//
// The DXF rows read a drawing of lines, one of points and one of a single polyline of many
// vertices, each also as large as the reader takes: a file whose drawing, written again as an
// export writes it, is just under the DXF cap (between 99.5 % and 100 % of it), whatever the scale.
// The map-page rows load those three drawings with the scenario editor's "Load Map from File"
// (read, shown and stored in a project database). The sheet-form rows run a worksheet import
// form on the .xlsx, .xls and CSV files of the sheet reader's rows and on two files with one
// overlong cell (a CSV of 5,000,000 characters in the cell, an .xlsx of 4,000,000): the sheet read
// and its grid filled ("Select and Load Excel File"), then its rows read as an import of scattered
// points reads them ("Import Data", nothing written). Both run in a program of their own (this
// one, started again), measured above the same form or page without a file; the form's rows also
// give the longest the window waited for its events in each step.
#include <QApplication>
#include <QByteArray>
#include <QtEndian>
#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/datamod.h"
#include "app/datamod_core.h"
#include "app/kelb_context.h"
#include "app/kelb_globals.h"
#include "app/kelb_utils.h"
#include "app/sheet_import_form.h"
#include "bench/support/bench_common.h"
#include "bench/support/editor_bench.h"
#include "bench/support/xlsx_package.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/db/database.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/xlsx/sheet_reader.h"
#include "platform/xlsx/workbook_writer.h"
#include "scenarios/cad/base_map.h"
#include "scenarios/imports/import_grid_points_tolvane_core.h"
#include "scenarios/imports/import_surface_pts_core.h"
#include "scenarios/scenarios.h"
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

// A kind of DXF drawing the rows read: its head, one piece of its entities for each i = 0, 1, ...
// until the file's size is reached, and its tail.
struct DxfKind {
    QByteArray head;
    std::function<QByteArray(qint64)> piece;
    QByteArray tail = "0\nENDSEC\n0\nEOF\n";

    void make(const QString& path, qint64 bytes) const { writeFile(path, bytes, head, piece, tail); }
};

const DxfKind kDxfLines{"0\nSECTION\n2\nENTITIES\n", [](qint64 i) {
                            return QByteArray("0\nLINE\n8\nPLAN\n10\n") +
                                   QByteArray::number(double(i) * 1.5, 'f', 3) + "\n20\n" +
                                   QByteArray::number(double(i % 977) * 2.25, 'f', 3) + "\n11\n" +
                                   QByteArray::number(double(i) * 1.5 + 10, 'f', 3) + "\n21\n" +
                                   QByteArray::number(double(i % 977) * 2.25 + 5, 'f', 3) + "\n";
                        }};
const DxfKind kDxfPoints{"0\nSECTION\n2\nENTITIES\n", [](qint64 i) {
                             return QByteArray("0\nPOINT\n8\nPLAN\n10\n") +
                                    QByteArray::number(double(i) * 1.5, 'f', 3) + "\n20\n" +
                                    QByteArray::number(double(i % 977) * 2.25, 'f', 3) + "\n30\n" +
                                    QByteArray::number(double(i % 31), 'f', 2) + "\n";
                         }};
// One outline of many vertices, as a surveyed boundary or a contour exported as one polyline.
const DxfKind kDxfPolyline{"0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nPLAN\n70\n0\n", [](qint64 i) {
                               return QByteArray("10\n") + QByteArray::number(double(i) * 1.5, 'f', 3) +
                                      "\n20\n" + QByteArray::number(double(i % 977) * 2.25, 'f', 3) + "\n";
                           }};

// The files a reader's rows read.
enum class Sizes {
    Scaled,           ///< `small` and `large` megabytes, times the scale
    ScaledAndNearCap, ///< those, and a drawing just under the DXF reader's cap (see nearCapFile)
    NearCap,          ///< only the drawing just under the cap
    Fixed,            ///< one file, the same at every scale (`make` ignores the size it is given)
};

// The rows that run a part of the program in a program of their own (this one, started again with
// a switch), measured above the same part without a file.
enum class Program { None, SheetForm, MapPage };

struct Reader {
    const char* name;
    std::function<void(const QString& path, qint64 bytes)> make;
    /// Reads the file in the child; empty for the rows that run a program of their own.
    std::function<void(const QString& path)> read;
    /// The two file sizes, in megabytes (below the reader's own limit).
    double small = 8, large = 40;
    Sizes sizes = Sizes::Scaled;
    /// The drawing made for the row near the DXF cap.
    const DxfKind* dxf = nullptr;
    Program program = Program::None;
};

// The import form's select step runs in this program started again with this switch and the
// file's path (none: the form alone, whose peak the form's rows are measured above).
constexpr char kSheetFormSwitch[] = "--sheet-form";
// The scenario editor's Map page: this switch, the project database, a folder of its own and the
// drawing's path (none: the page alone).
constexpr char kMapPageSwitch[] = "--map-page";

// The dialogs of a part's program, counting the errors it shows (a refused file is one).
class CountingDialogs : public kelb::bench::SilentDialogs {
public:
    int errors = 0;
    void showMessage(const QString& text) override {
        if (text.startsWith(QLatin1String("Error")))
            ++errors;
        SilentDialogs::showMessage(text);
    }
};

// The family's form, importing into nothing: its import step reads the grid's rows as the import
// of scattered points does, and writes none of them.
class BenchSheetForm : public SheetImportForm {
public:
    explicit BenchSheetForm(kelb::AppContext& context) : SheetImportForm(context, QStringLiteral("Import")) {}

protected:
    QString readContext() override { return {}; }
    int requiredColumns() const override { return 1; }
    QString requiredColumnsText() const override { return {}; }
    QString importKind() const override { return QStringLiteral("Rows"); }
    QString importRows(int startRow, plat::Feedback& feedback) override {
        kelb::import_surface_pts::readPointRows(gridRows(), startRow, {}, &feedback);
        return {};
    }
};

// How long a window waits at most for its events while `step` runs: the longest gap between the
// ticks of a timer that asks for one every 10 ms.
qint64 longestWait(const std::function<void()>& step) {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    tick.start();
    step();
    longest = std::max(longest, clock.elapsed() - last);
    tick.stop();
    return longest;
}

// The form shown, the file chosen with "Select and Load Excel File" and the grid filled, then
// "Import Data"; exit code 3 when the form refused the file. The longest waits of the window in
// both steps go to the file's path + ".wait".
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
        dialogs.paths << path;
        const qint64 select = longestWait([&] { form.btnSelectFile->click(); });
        QApplication::processEvents();
        const qint64 import = dialogs.errors == 0 ? longestWait([&] { form.btnImport->click(); }) : -1;
        QFile wait(path + QStringLiteral(".wait"));
        if (wait.open(QIODevice::WriteOnly))
            wait.write(QByteArray::number(select) + ' ' + QByteArray::number(import));
        QApplication::processEvents();
    }
    return dialogs.errors > 0 ? 3 : 0;
}

// The scenario editor open on the Map page at 1366 x 728, then "Load Map from File" on the
// drawing; exit code 3 when the page refused it, 5 when it neither refused nor showed it.
int runMapPage(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString db = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]) + QLatin1Char('/');
    const QString path = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    CountingDialogs dialogs;
    bool shown = false;
    {
        kelb::AppContext context(dialogs);
        kelb::FillUnitCaptions(context.globals);
        context.globals.CurrentProjectID = 1;
        context.globals.LogsDir = context.globals.TempDir = context.globals.UserDir = folder;
        context.DMMain = std::make_unique<kelb::TDMMain>(context);
        context.DMMain->RIDEVI.setDatabaseName(db);
        context.DMMain->RIDEVI.setParams(kelb::bench::kEmbeddedParams);
        context.DMMain->RIDEVI.connect();
        TfrmScenarios form(context);
        form.resize(1366, 728);
        form.show();
        form.PageControl1->setCurrentWidget(form.tsMap);
        QApplication::processEvents();
        if (!path.isEmpty()) {
            kelb::BaseMapPage* page = kelb::BaseMapPage::of(form);
            dialogs.paths << path;
            page->btnLoadMapFromFile->click();
            QApplication::processEvents();
            shown = page->CADImageInputMap() != nullptr;
        }
    }
    if (dialogs.errors > 0)
        return 3;
    return path.isEmpty() || shown ? 0 : 5;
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

// A text of `characters` characters that does not pack to nothing: words of varying letters.
QByteArray longText(qint64 characters) {
    QByteArray text;
    text.reserve(characters);
    for (qint64 i = 0; text.size() < characters; ++i)
        text += QByteArray("survey") + QByteArray::number(i * 7919 % 100003) + ' ';
    text.truncate(characters);
    return text;
}

// A point list whose third cell of its first point holds a text of 5,000,000 characters.
void makeLongCellCsv(const QString& p, qint64) {
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write("ID,X,Y,Z\nP1,100.5," + longText(5'000'000) + ",12.5\nP2,101.5,200.5,13.5\n") < 0)
        std::exit(2);
}

// The same in an .xlsx workbook, the cell a text of 4,000,000 characters among its shared strings.
// A workbook writer refuses such a cell, as spreadsheet programs do: the package is written here.
void makeLongCellXlsx(const QString& p, qint64) {
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ID</t></is></c><c r=\"B1\" "
        "t=\"inlineStr\"><is><t>X</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>Y</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>P1</t></is></c><c r=\"B2\"><v>100.5</v></c>"
        "<c r=\"C2\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
    const QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "count=\"1\" uniqueCount=\"1\"><si><t>" +
                               longText(4'000'000) + "</t></si></sst>";
    kelb::bench::writeXlsxPackage(p, sheet, strings);
}

const Reader kReaders[] = {
    {"none", [](const QString& p, qint64) { writeFile(p, 0, {}, [](qint64) { return QByteArray(); }); },
     [](const QString&) {}},
    {"dxf", [](const QString& p, qint64 bytes) { kDxfLines.make(p, bytes); },
     [](const QString& p) { plat::cad::readDxfFile(p); }, 8, 40, Sizes::ScaledAndNearCap, &kDxfLines},
    {"dxf-points", [](const QString& p, qint64 bytes) { kDxfPoints.make(p, bytes); },
     [](const QString& p) { plat::cad::readDxfFile(p); }, 8, 40, Sizes::ScaledAndNearCap, &kDxfPoints},
    {"dxf-polyline", [](const QString& p, qint64 bytes) { kDxfPolyline.make(p, bytes); },
     [](const QString& p) { plat::cad::readDxfFile(p); }, 8, 40, Sizes::ScaledAndNearCap, &kDxfPolyline},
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
    {"sheet-form-xlsx", makeXlsx, {}, 3, 12, Sizes::Scaled, nullptr, Program::SheetForm},
    {"sheet-form-xls", makeXls, {}, 8, 40, Sizes::Scaled, nullptr, Program::SheetForm},
    {"sheet-form-csv", makeCsv, {}, 2, 10, Sizes::Scaled, nullptr, Program::SheetForm},
    {"sheet-form-long-cell-csv", makeLongCellCsv, {}, 0, 0, Sizes::Fixed, nullptr, Program::SheetForm},
    {"sheet-form-long-cell-xlsx", makeLongCellXlsx, {}, 0, 0, Sizes::Fixed, nullptr, Program::SheetForm},
    {"map-page", {}, {}, 0, 0, Sizes::NearCap, &kDxfLines, Program::MapPage},
    {"map-page-points", {}, {}, 0, 0, Sizes::NearCap, &kDxfPoints, Program::MapPage},
    {"map-page-polyline", {}, {}, 0, 0, Sizes::NearCap, &kDxfPolyline, Program::MapPage},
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
         // The extractor says why it read nothing in an event of its own, which the row counts.
         extract.setOnErrorMessage([](QObject*, const QString&) {});
         if (!extract.ExtractDatabase())
             throw plat::Error(QStringLiteral("refused"));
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

// The peak resident size, in megabytes, of this program started again with `arguments` (a switch
// and what it takes); whether the part refused the file goes to `refused`.
double programPeak(const QList<QByteArray>& arguments, bool& refused) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The part's program says what the offscreen platform lacks; the table is what counts here.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        std::vector<char*> argv{const_cast<char*>(self.constData())};
        for (const QByteArray& a : arguments)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);
        ::execv(self.constData(), argv.data());
        ::_exit(4);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    refused = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
        std::printf("  (the program of %s ended abnormally)\n", arguments.value(0).constData());
    // The kernel gives the larger of its own peak and that of the program it started for an .xls
    // file (which runs beside it); the two are not told apart here.
    return double(usage.ru_maxrss) / 1024.0;
}

// The import form's program on `path` (none: the form alone); the longest its window waited for
// its events in the select and the import step, in milliseconds, go to `waits`.
double formPeak(const QString& path, bool& refused, QByteArray& waits) {
    const double peak = programPeak({kSheetFormSwitch, QFile::encodeName(path)}, refused);
    QFile waited(path + QStringLiteral(".wait"));
    waits = waited.open(QIODevice::ReadOnly) ? waited.readAll() : QByteArray();
    waited.remove();
    return peak;
}

// A project database with one project and one scenario without a map, made in a process of its
// own so that the engine never runs in this one (whose children would inherit it).
void makeProjectDatabase(const QString& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path))
            ::_exit(2);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        plat::db::Database db(path, kelb::bench::kEmbeddedParams);
        db.connect();
        kelb::bench::exec(
            db,
            QStringLiteral(
                "insert into PROJECTS (PR_ID, PR_CODE, PR_UNITS, PR_ACTIVE_OPT) values (1, 'BENCH', 1, 1)"));
        kelb::bench::exec(db,
                          QStringLiteral("insert into SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_MINE_PLAN_OPT, "
                                         "SC_PRED_POINTS_OPT, SC_UNITS) values (1, 1, 'S1', 0, 1, 1)"));
        db.disconnect();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(2);
}

// The Map page's program on `path` (none: the page alone), on a copy of the project database
// `pristine` in a folder of its own, both removed afterwards.
double mapPagePeak(const QString& path, const QString& pristine, bool& refused) {
    QTemporaryDir run;
    const QString db = run.filePath(QStringLiteral("RUN.FDB"));
    QFile::copy(pristine, db);
    QList<QByteArray> arguments{kMapPageSwitch, QFile::encodeName(db), QFile::encodeName(run.path())};
    if (!path.isEmpty())
        arguments << QFile::encodeName(path);
    return programPeak(arguments, refused);
}

// The share of the DXF cap that a drawing of the rows near the cap takes written again, at least.
constexpr double kNearCap = 0.995;

// The size a drawing takes written again as DXF, read without the reader's limits.
qint64 writtenAgain(const QString& path) {
    plat::cad::DxfReadLimits unlimited;
    unlimited.maxFileBytes = unlimited.heldBaseBytes = qint64(1) << 40;
    return plat::cad::writtenDxfSize(plat::cad::readDxfFile(path, unlimited).drawing);
}

// Makes the file of `kind` just under the DXF reader's cap: the larger of its size and the size of
// its drawing written again as DXF (as an export writes it) is between kNearCap of the cap and the
// cap itself. The file's size is found from a small file's shares and checked on the file itself.
// Runs in a process of its own; the size written again goes to the file's path + ".written".
void makeNearCapFile(const DxfKind& kind, const QString& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        const double cap = double(plat::cad::kMaxDxfBytes);
        const double target = cap * (1 + kNearCap) / 2;
        kind.make(path, qint64(4) << 20);
        const auto larger = [&](qint64 written) {
            return std::max(double(QFileInfo(path).size()), double(written));
        };
        double bytes = double(QFileInfo(path).size()) * target / larger(writtenAgain(path));
        for (int attempt = 0; attempt < 6; ++attempt) {
            kind.make(path, qint64(bytes));
            const qint64 written = writtenAgain(path);
            if (larger(written) <= cap && larger(written) >= cap * kNearCap) {
                QFile note(path + QStringLiteral(".written"));
                if (note.open(QIODevice::WriteOnly))
                    note.write(QByteArray::number(written));
                note.close();
                ::_exit(0);
            }
            bytes *= target / larger(written);
        }
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(2);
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

// The file name ending the reader takes: a drawing's ".dxf", a workbook format's own (the last
// part of the reader's name), else ".txt".
QString extension(const Reader& reader) {
    if (reader.dxf)
        return QStringLiteral("dxf");
    const QByteArray last = QByteArray(reader.name).split('-').last();
    for (const char* format : {"csv", "xlsx", "xml", "xls"})
        if (last == format)
            return QString::fromLatin1(format);
    return QStringLiteral("txt");
}

// Whether the reader is one asked for: a reader's name, or the first parts of names ("sheet-form"
// asks for the form on every file, "map-page" for the page on every drawing).
bool chosen(const QByteArray& only, const QByteArray& reader) {
    return only.isEmpty() || only == reader || reader.startsWith(only + '-');
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], kSheetFormSwitch) == 0)
        return runSheetForm(argc, argv);
    if (argc > 3 && qstrcmp(argv[1], kMapPageSwitch) == 0)
        return runMapPage(argc, argv);
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTemporaryDir dir;
    bool refused = false;
    double helper = 0;
    const double base = childPeak(kReaders[0], dir.filePath("none"), refused, helper);
    std::printf("empty run: %.1f MB resident at its peak\n", base);
    const auto asked = [&](Program program) {
        return std::any_of(std::begin(kReaders), std::end(kReaders),
                           [&](const Reader& r) { return r.program == program && chosen(only, r.name); });
    };
    double formBase = 0, pageBase = 0;
    QByteArray waits;
    if (asked(Program::SheetForm)) {
        formBase = formPeak(QString(), refused, waits);
        std::printf("import form without a file: %.1f MB resident at its peak\n", formBase);
    }
    const QString pristine = dir.filePath(QStringLiteral("PRISTINE.FDB"));
    if (asked(Program::MapPage)) {
        makeProjectDatabase(pristine);
        pageBase = mapPagePeak(QString(), pristine, refused);
        std::printf("scenario editor on its Map page without a drawing: %.1f MB resident at its peak\n",
                    pageBase);
    }
    std::printf("%-25s %9s %10s %7s %-26s %s\n", "reader", "file MB", "peak MB", "ratio",
                "within 3 x size + 100 MB", "its reader program's peak MB, the window's waits");
    // The drawings near the cap, made once for the reader's and the page's rows.
    std::map<const DxfKind*, QString> nearCap;
    for (const Reader& reader : kReaders) {
        if (QByteArray(reader.name) == "none" || !chosen(only, reader.name))
            continue;
        std::vector<double> sizes; // megabytes; 0 for the drawing near the cap
        if (reader.sizes == Sizes::Fixed)
            sizes = {-1};
        if (reader.sizes == Sizes::Scaled || reader.sizes == Sizes::ScaledAndNearCap)
            sizes = {reader.small * scale, reader.large * scale};
        if (reader.sizes == Sizes::ScaledAndNearCap || reader.sizes == Sizes::NearCap)
            sizes.push_back(0);
        for (const double megabytes : sizes) {
            QString path;
            if (megabytes == 0) {
                QString& made = nearCap[reader.dxf];
                if (made.isEmpty()) {
                    made = dir.filePath(QStringLiteral("near_cap_%1.dxf").arg(nearCap.size()));
                    makeNearCapFile(*reader.dxf, made);
                }
                path = made;
            } else {
                path = dir.filePath(QStringLiteral("%1_%2.%3")
                                        .arg(QLatin1String(reader.name))
                                        .arg(megabytes)
                                        .arg(extension(reader)));
                makeFile(reader, path, qint64(megabytes * kMegabyte));
            }
            const double size = double(QFile(path).size()) / kMegabyte;
            double peak = 0;
            if (reader.read)
                peak = childPeak(reader, path, refused, helper) - base;
            else if (reader.program == Program::SheetForm)
                peak = formPeak(path, refused, waits) - formBase;
            else
                peak = mapPagePeak(path, pristine, refused) - pageBase;
            const double bound = 3 * size + 100;
            std::printf("%-25s %9.1f %10.1f %7.2f %-26s", reader.name, size, peak, peak / size,
                        refused ? "refused" : (peak <= bound ? "yes" : "NO"));
            if (reader.read && helper > 0)
                std::printf(" %.1f (%s)", helper - base, helper - base <= bound ? "within" : "NOT within");
            if (megabytes == 0) {
                QFile written(path + QStringLiteral(".written"));
                if (written.open(QIODevice::ReadOnly))
                    std::printf(" written again %.1f MB", written.readAll().toDouble() / kMegabyte);
            }
            if (reader.program == Program::SheetForm) {
                const QList<QByteArray> both = waits.split(' ');
                std::printf(" window waited %s ms at most to select", both.value(0, "?").constData());
                if (both.size() > 1 && both[1].toLongLong() >= 0)
                    std::printf(", %s ms to import", both[1].constData());
            }
            std::printf("\n");
            std::fflush(stdout);
            if (megabytes != 0)
                QFile::remove(path);
        }
    }
    return 0;
}
