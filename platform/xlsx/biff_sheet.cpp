// Reads a worksheet of an Excel 97-2003 workbook (.xls) through freexl, in a program of its own.
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDate>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <freexl.h>
#include <fstream>
#include <limits>
#include <string>
#include <sys/resource.h>

#include "platform/error.h"
#include "platform/process/process_runner.h"
#include "platform/xlsx/sheet_formats.h"

namespace plat::xlsx::detail {

namespace {

// A freexl handle that is closed however the read ends (freexl wants a close after a failed
// open too).
class Handle {
public:
    Handle() = default;
    ~Handle() {
        if (mHandle)
            freexl_close(mHandle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void** out() { return &mHandle; }
    const void* get() const { return mHandle; }

private:
    const void* mHandle = nullptr;
};

// An encrypted .xlsx is a compound document like an .xls, holding the package as the stream
// "EncryptedPackage" (its directory names are UTF-16).
bool holdsEncryptedPackage(const QByteArray& bytes) {
    static const QByteArray name = [] {
        QByteArray n;
        for (const char c : QByteArrayLiteral("EncryptedPackage"))
            n.append(c).append('\0');
        return n;
    }();
    return bytes.contains(name);
}

// What is wrong with a workbook its reader refused, in the user's words.
QString damage(int code) {
    switch (code) {
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
        return QStringLiteral("the header of its compound document is broken");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("it ends before the data its header promises (is the file cut short?)");
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("the table that says where its parts lie is broken");
    case FREEXL_BIFF_INVALID_BOF:
        return QStringLiteral("a sheet of it does not begin as a sheet of an Excel 97-2003 workbook does");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("its table of texts is broken");
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("a text in it holds characters that its character set does not have");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("its texts are in a character set this program cannot read");
    case FREEXL_ILLEGAL_CELL_ROW_COL:
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("a cell of it is outside its sheet or holds a number that cannot be read");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("its structure is broken in a way no spreadsheet program writes");
    default:
        return QStringLiteral("its reader cannot make sense of it");
    }
}

[[noreturn]] void openFailed(int code, const QByteArray& bytes, const ReadContext& context) {
    if (code == FREEXL_BIFF_WORKBOOK_NOT_FOUND) {
        if (holdsEncryptedPackage(bytes))
            context.fail(QStringLiteral("the workbook is protected by a password; save it without one and "
                                        "choose it again"));
        context.fail(QStringLiteral("the file is not an Excel workbook: it is a compound document without a "
                                    "workbook (a Word or other Office file?)"));
    }
    if (code == FREEXL_INSUFFICIENT_MEMORY)
        context.fail(QStringLiteral("the workbook is too large to be read"));
    if (code == FREEXL_FILE_NOT_FOUND)
        context.fail(QStringLiteral("the workbook could not be opened"));
    context.fail(QStringLiteral("the workbook is damaged: ") + damage(code));
}

unsigned info(const Handle& handle, unsigned short what) {
    unsigned value = FREEXL_UNKNOWN;
    if (freexl_get_info(handle.get(), what, &value) != FREEXL_OK)
        return FREEXL_UNKNOWN;
    return value;
}

// freexl gives a date-formatted cell as "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "hh:mm:ss".
std::optional<double> freexlDate(const char* text) {
    const QString t = QString::fromLatin1(text);
    if (t.size() == 8) {
        const QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        return time.isValid() ? std::optional<double>(time.msecsSinceStartOfDay() / 86400000.0)
                              : std::nullopt;
    }
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (t.size() == 19)
        time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
    else if (t.size() != 10)
        return std::nullopt;
    if (!time.isValid())
        return std::nullopt;
    return serialFromDateTime(QDateTime(date, time));
}

// The value freexl gives for cell `r`, `c` of the active sheet.
Cell freexlCell(const Handle& handle, unsigned r, unsigned short c, const ReadContext& context) {
    Cell cell;
    FreeXL_CellValue value;
    if (freexl_get_cell_value(handle.get(), r, c, &value) != FREEXL_OK)
        context.fail(QStringLiteral("the workbook is damaged: sheet %1, cell %2 cannot be read")
                         .arg(context.sheetNumber)
                         .arg(cellName(int(r), c)),
                     int(r) + 1);
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = CellKind::Number;
        cell.number = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        if (!std::isfinite(value.value.double_value))
            context.fail(QStringLiteral("the workbook is damaged: sheet %1, cell %2 holds no valid number")
                             .arg(context.sheetNumber)
                             .arg(cellName(int(r), c)),
                         int(r) + 1);
        cell.kind = CellKind::Number;
        cell.number = value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
        cell.kind = cell.text.isEmpty() ? CellKind::Empty : CellKind::Text;
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const char* text = value.value.text_value ? value.value.text_value : "";
        if (const auto serial = freexlDate(text)) {
            cell.kind = CellKind::Number;
            cell.number = *serial;
            cell.date = true;
        } else {
            cell.kind = CellKind::Text;
            cell.text = QString::fromUtf8(text);
        }
        break;
    }
    default:
        break;
    }
    return cell;
}

// The result of a read in the helper process, as it crosses to the program that asked: the
// sheet's name and size, then its cells row by row.
void writeSheetHead(QDataStream& out, const QString& name, int sheetCount, int rows, int columns) {
    out << quint8(0) << name << qint32(sheetCount) << qint32(rows) << qint32(columns);
}

void writeCell(QDataStream& out, const Cell& cell) {
    out << quint8(cell.kind) << cell.date << cell.number;
    if (cell.kind == CellKind::Text)
        out << cell.text;
}

// Reads the sheet of the .xls file at `path` (its bytes `bytes`, released once they have served)
// and writes it to `out` as it goes, never holding its cells: those of freexl are all there is.
void readInProcess(const QString& path, QByteArray bytes, const ReadContext& context, QDataStream& out) {
    const QByteArray file = QFile::encodeName(path);

    // The quick look parses no cells: it tells the sizes before the full open allocates them.
    unsigned sheetCount = 0;
    {
        Handle probe;
        const int code = freexl_open_info(file.constData(), probe.out());
        if (code != FREEXL_OK)
            openFailed(code, bytes, context);
        if (info(probe, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
            context.fail(QStringLiteral("the workbook is protected by a password; save it without one and "
                                        "choose it again"));
        sheetCount = info(probe, FREEXL_BIFF_SHEET_COUNT);
        if (sheetCount == 0 || sheetCount == FREEXL_UNKNOWN)
            context.fail(QStringLiteral("the workbook holds no worksheet"));
        context.checkSheetNumber(int(std::min(sheetCount, 65535u)));
        qint64 cells = 0;
        for (unsigned s = 0; s < sheetCount && s < 65535u; ++s) {
            unsigned rows = 0;
            unsigned short columns = 0;
            if (freexl_select_active_worksheet(probe.get(), (unsigned short)s) != FREEXL_OK ||
                freexl_worksheet_dimensions(probe.get(), &rows, &columns) != FREEXL_OK)
                context.fail(
                    QStringLiteral("the workbook is damaged: its sheet %1 cannot be read").arg(s + 1));
            if (s + 1 == unsigned(context.sheetNumber))
                context.checkSize(rows, columns);
            // The reader holds every sheet's cells at once, so all of them count.
            cells += qint64(rows) * columns;
            if (cells > context.limits.maxCells)
                context.fail(
                    QStringLiteral("the workbook is too large: its sheets hold more than the %1 cells a "
                                   "sheet import reads")
                        .arg(context.limits.maxCells));
        }
    }

    Handle handle;
    const int code = freexl_open(file.constData(), handle.out());
    if (code != FREEXL_OK)
        openFailed(code, bytes, context);
    const unsigned short index = (unsigned short)(context.sheetNumber - 1);
    unsigned rows = 0;
    unsigned short columns = 0;
    const char* name = nullptr;
    if (freexl_select_active_worksheet(handle.get(), index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK ||
        freexl_get_worksheet_name(handle.get(), index, &name) != FREEXL_OK)
        context.fail(
            QStringLiteral("the workbook is damaged: its sheet %1 cannot be read").arg(context.sheetNumber));
    const QString sheetName = QString::fromUtf8(name ? name : "");
    // freexl skips formula results and truth values; they come from the sheet's own records, in
    // the order of their places.
    std::vector<PlacedCell> results = biffFormulaResults(bytes, sheetName, index);
    bytes = QByteArray();
    std::stable_sort(results.begin(), results.end(), [](const PlacedCell& a, const PlacedCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // freexl's dimensions are those the workbook records for the sheet, which take in the cells
    // that hold only a format, as a spreadsheet program's last cell does.
    if (rows == 0 || columns == 0)
        rows = columns = 0;
    context.checkSize(rows, columns);
    writeSheetHead(out, sheetName, int(sheetCount), int(rows), int(columns));
    auto result = results.cbegin();
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            Cell cell = freexlCell(handle, r, c, context);
            // The records for the place in file order, each filling a cell still empty.
            while (result != results.cend() &&
                   (result->row < int(r) || (result->row == int(r) && result->column <= int(c)))) {
                if (result->row == int(r) && result->column == int(c) && cell.isEmpty())
                    cell = result->cell;
                ++result;
            }
            writeCell(out, cell);
        }
    }
}

QByteArray serialized(const FormatError& error, const QString& fileName) {
    // The message without the "file: " or "file (line n): " the parent's error adds again.
    const QString prefix = error.line() > 0 ? QStringLiteral("%1 (line %2): ").arg(fileName).arg(error.line())
                                            : fileName + QStringLiteral(": ");
    QString what = error.message();
    if (what.startsWith(prefix))
        what = what.mid(prefix.size());
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << quint8(1) << what << qint32(error.line());
    return out;
}

// The sheet or the refusal the reader program wrote to `device`, read as it comes.
SheetContent deserialized(QIODevice& device, const ReadContext& context) {
    QDataStream stream(&device);
    quint8 status = 0xFF;
    stream >> status;
    if (status == 1) {
        QString what;
        qint32 row = 0;
        stream >> what >> row;
        if (stream.status() == QDataStream::Ok)
            context.fail(what, row);
    } else if (status == 0) {
        SheetContent sheet;
        qint32 sheetCount = 0, rows = 0, columns = 0;
        stream >> sheet.name >> sheetCount >> rows >> columns;
        if (stream.status() == QDataStream::Ok && sheetCount > 0) {
            sheet.sheetCount = sheetCount;
            context.allocate(sheet, rows, columns);
            context.progressSpan(50, 100);
            std::size_t done = 0;
            for (Cell& cell : sheet.cells) {
                if (++done % 65536 == 0)
                    context.progress(qint64(done), qint64(sheet.cells.size()));
                quint8 kind = 0;
                stream >> kind >> cell.date >> cell.number;
                cell.kind = CellKind(std::min<quint8>(kind, quint8(CellKind::Bool)));
                if (cell.kind == CellKind::Text) {
                    stream >> cell.text;
                    context.checkCellLength(cell.text.size(), int((done - 1) / std::size_t(columns)),
                                            int((done - 1) % std::size_t(columns)));
                    context.hold(ReadContext::textBytes(cell.text.size()));
                }
                if (stream.status() != QDataStream::Ok)
                    break;
            }
            if (stream.status() == QDataStream::Ok && stream.atEnd())
                return sheet;
        }
    }
    context.fail(QStringLiteral("the workbook is damaged: its reader stopped on it"));
}

// A crafted file can make freexl ask for gigabytes; the helper may grow by what the cells it can
// hold need (the cell limit) and a margin, and an allocation past that fails instead.
void capAddressSpace(const ReadLimits& limits) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) != 0)
            continue;
        const rlim_t now = rlim_t(std::stoull(line.substr(7))) * 1024;
        const rlim_t cap = now + (rlim_t(1) << 30) + rlim_t(limits.maxCells) * 100;
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        return;
    }
}

// The reader program beside this program, or the one the build made.
QString readerProgram() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kelb_xls_reader");
    if (QCoreApplication::instance() && QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(KELB_XLS_READER_PATH);
}

} // namespace

int runBiffReader(const QStringList& arguments) {
    if (arguments.size() != 5)
        return 2;
    bool sheetOk = false, cellsOk = false;
    ReadContext context;
    context.fileName = arguments[4];
    context.sheetNumber = arguments[2].toInt(&sheetOk);
    context.limits.maxCells = arguments[3].toLongLong(&cellsOk);
    // The program that asked took the memory a read may hold into the cell limit it gave.
    context.limits.heldBaseBytes = std::numeric_limits<qint64>::max() / 4;
    if (!sheetOk || !cellsOk)
        return 2;
    capAddressSpace(context.limits);
    QFile out(arguments[1]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 4;
    try {
        QFile file(arguments[0]);
        if (!file.open(QIODevice::ReadOnly))
            context.fail(QStringLiteral("the workbook could not be opened"));
        QByteArray bytes = file.readAll();
        file.close();
        QDataStream stream(&out);
        readInProcess(arguments[0], std::move(bytes), context, stream);
        if (stream.status() != QDataStream::Ok || !out.flush())
            return 4;
    } catch (const FormatError& e) {
        // What was written of the sheet gives way to the refusal.
        const QByteArray refusal = serialized(e, context.fileName);
        if (!out.resize(0) || !out.seek(0) || out.write(refusal) != refusal.size())
            return 4;
    } catch (...) {
        // Nothing written: the program that asked reports the workbook as damaged.
        out.resize(0);
        return 3;
    }
    return 0;
}

// freexl is not safe on crafted files (fuzzing finds it writing past its own buffers), so it runs
// in a small program of its own, started afresh (a fork of this multi-threaded program could
// inherit a lock another thread held): whatever freexl does to its memory ends with that program,
// and the workbook is then reported as damaged.
SheetContent readBiff(const QString& path, const QByteArray& bytes, const ReadContext& context) {
    const QTemporaryDir work;
    if (!work.isValid())
        context.fail(QStringLiteral("the workbook could not be handed to its reader: no temporary folder "
                                    "could be made"));
    QString input = path;
    if (input.isEmpty()) {
        input = work.filePath(QStringLiteral("workbook.xls"));
        QFile copy(input);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            context.fail(
                QStringLiteral("the workbook could not be handed to its reader: %1").arg(copy.errorString()));
    }
    const QString output = work.filePath(QStringLiteral("sheet.bin"));
    plat::process::ProcessRequest request;
    request.program = readerProgram();
    request.arguments = {input, output, QString::number(context.sheetNumber),
                         QString::number(context.cellLimit()), context.fileName};
    request.timeoutMs = 120000;
    // The reader program reports nothing while it works: the feedback's window is kept alive
    // meanwhile, and a cancel ends the program.
    const plat::process::ProcessResult run = plat::process::runProcess(request, {}, context.feedback);
    if (run.outcome == plat::process::Outcome::Canceled)
        throw Abort();
    if (run.outcome == plat::process::Outcome::TimedOut)
        context.fail(QStringLiteral("the workbook could not be read: its reader did not finish"));
    if (run.outcome == plat::process::Outcome::FailedToStart)
        context.fail(
            QStringLiteral("the workbook could not be handed to its reader: its program %1 cannot be "
                           "started")
                .arg(request.program));
    if (!run.succeeded())
        context.fail(QStringLiteral("the workbook is damaged: its reader stopped on it"));
    QFile result(output);
    if (!result.open(QIODevice::ReadOnly))
        context.fail(QStringLiteral("the workbook is damaged: its reader stopped on it"));
    return deserialized(result, context);
}

} // namespace plat::xlsx::detail
