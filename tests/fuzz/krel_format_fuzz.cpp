// Fuzz target: any bytes given to the exchange-file reader, as a scenario file and as a project file,
// are read to the end or refused with an ExchangeError, never a crash, whose message shows the file's
// control characters as escapes; and every value it accepts is written back by the writer's value
// texts as the same value.
#include "scenarios/exchange/krel_format.h"

#include "platform/db/text_codec.h"
#include "platform/format/file_text.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

namespace {

using namespace kelb::krel;

// A folder holding the map files the seed files name.
const QString& mapFolder() {
    static QTemporaryDir dir;
    static const bool filled = [] {
        for (const char* name : {"s_1.map", "p_1.map", "p_2.map"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            if (f.open(QIODevice::WriteOnly))
                f.write("map");
        }
        return true;
    }();
    (void)filled;
    static const QString path = dir.path();
    return path;
}

void read(const QByteArray& bytes, FileKind kind, ReadHandler& handler) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ExchangeReader(buffer, kind, mapFolder(), QStringLiteral("fuzz.kelb")).read(handler);
}

// The text as one scenario file's comment, read back.
QString readBackComment(const QString& text) {
    struct Comment : ReadHandler {
        QString text;
        bool found = false;
        void header(Block, int, int) override {}
        void record(const Record& r) override {
            for (const Value& v : r.values)
                if (v.kind == Value::Kind::Text) {
                    text = v.text;
                    found = true;
                }
        }
    } comment;
    const QByteArray file = "Table;Scenarios;1\r\nScenarios;1;Start\r\nWideString;SC_COMMENT;" +
                            plat::db::toWin1252(fieldText(text)) +
                            "\r\nScenarios;1;End\r\nTable;Scenario_Maps;0\r\nTable;Rect_Panels;0\r\n"
                            "Table;Poly_Panels;0\r\nTable;Scat_Points;0\r\nTable;Grid_Points;0\r\n";
    read(file, FileKind::Scenario, comment);
    if (!comment.found)
        std::abort();
    return comment.text;
}

// Checks what the reader hands over: values of their columns' kinds, and texts, numbers and dates
// that the writer's texts carry back unchanged.
class Checker : public ReadHandler {
public:
    void header(Block block, int count, int) override {
        if (block == Block::None || count < 0)
            std::abort();
    }
    void record(const Record& r) override {
        const BlockSpec& spec = blockSpec(r.block);
        for (const Value& v : r.values) {
            if (v.column < 0 || std::size_t(v.column) >= spec.table->columnCount)
                std::abort();
            const kelb::schema::Column& column = spec.table->columns[v.column];
            const ValueType type = valueTypeOf(column.type);
            switch (v.kind) {
            case Value::Kind::Null:
                break;
            case Value::Kind::Integer:
                if (type != ValueType::Integer && type != ValueType::SmallInt)
                    std::abort();
                break;
            case Value::Kind::Float: {
                if (type != ValueType::Float || !std::isfinite(v.number) ||
                    floatText(v.number).toDouble() != v.number)
                    std::abort();
                break;
            }
            case Value::Kind::DateTime: {
                if (type != ValueType::DateTime || !v.dateTime.isValid())
                    std::abort();
                const QByteArray text = dateTimeText(v.dateTime).toLatin1();
                const QDateTime back =
                    parseDateTime(std::string_view(text.constData(), std::size_t(text.size())));
                const QTime t = v.dateTime.time();
                if (back != QDateTime(v.dateTime.date(), QTime(t.hour(), t.minute(), t.second())))
                    std::abort();
                break;
            }
            case Value::Kind::Text: {
                if (type != ValueType::WideString || v.text.size() > textLength(column.type))
                    std::abort();
                QString expected = v.text;
                expected.replace(QLatin1Char(';'), QLatin1Char('-'));
                // Characters outside Windows-1252 cannot come from a Windows-1252 file.
                if (readBackComment(v.text) != expected)
                    std::abort();
                break;
            }
            case Value::Kind::SideFile:
                if (type != ValueType::Blob || !QFile::exists(v.text))
                    std::abort();
                break;
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (FileKind kind : {FileKind::Scenario, FileKind::Project}) {
        Checker checker;
        try {
            read(bytes, kind, checker);
        } catch (const ExchangeError& e) {
            if (e.line() < 0 || e.fault().isEmpty() || e.fault() != plat::format::visibleText(e.fault()))
                std::abort();
        }
    }
    return 0;
}
