// The version probe's routines and main program.
#include "vendrel_core.h"

#include "platform/error.h"

#include <QRegularExpression>

#include <exception>

namespace vendrel {

namespace {

// Trims every code up to and including the blank (tabs, CRs and other control characters as well
// as blanks), so a value cut from a line of the service query's output keeps no line-end or
// separator left over.
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

struct VersionPattern {
    const char* folder; // pattern in the program path
    const char* unit;   // version as unit names spell it
    const char* tag;    // how the tag enters the output
    bool assigned;      // the first pattern assigns, the later ones append
};

constexpr VersionPattern kPatterns[] = {
    {"Firebird_2_5", "2.5", "Firebird25", true},
    {"Firebird_3_0", "3.0", " Firebird30", false},
    {"Firebird_4_0", "4.0", " Firebird40", false},
    {"Firebird_5_0", "5.0", " Firebird50", false},
};

// The version a unit name carries ("firebird3.0", "Firebird5.0-super"), or empty.
QString unitVersion(const QString& serviceName) {
    static const QRegularExpression re(QStringLiteral("firebird(\\d\\.\\d)(?!\\d)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = re.match(serviceName);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QStringList ConvertStringToList(const QString& Text) {
    QStringList lines;
    QString current;
    bool open = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines << current;
            current.clear();
            open = false;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines << current;
    return lines;
}

QString ExtractValue(const QStringList& Lines, const QString& Key) {
    for (const QString& line : Lines) {
        if (!line.contains(Key, Qt::CaseInsensitive))
            continue;
        QString rest = line;
        const qsizetype at = rest.indexOf(Key, 0, Qt::CaseSensitive);
        if (at >= 0)
            rest.remove(at, Key.size());
        return trimBlanks(rest);
    }
    return QString();
}

QString RunCommandAndCapture(const QStringList& Command, const ServiceQuerySettings& settings) {
    return runServiceQuery(Command, settings);
}

VersionProbe RecogniseVersions(const QString& BinaryPath, const QString& ServiceName) {
    const QString named = unitVersion(ServiceName);
    VersionProbe probe;
    for (const VersionPattern& pattern : kPatterns) {
        const bool found = BinaryPath.contains(QLatin1String(pattern.folder), Qt::CaseInsensitive) ||
                           named == QLatin1String(pattern.unit);
        if (!found)
            continue;
        if (pattern.assigned)
            probe.sOutput = QLatin1String(pattern.tag);
        else
            probe.sOutput += QLatin1String(pattern.tag);
        ++probe.inum;
    }
    return probe;
}

QString ProbeLine(const VersionProbe& probe) {
    if (!probe.sOutput.isEmpty())
        return QString::number(probe.inum) + QLatin1Char(' ') + trimBlanks(probe.sOutput);
    return QString::number(probe.inum);
}

QString VendrelMain(const ServiceQuerySettings& settings) {
    try {
        const QString CmdOutput =
            RunCommandAndCapture({QStringLiteral("qc"), QString::fromLatin1(kDefaultInstanceName)}, settings);
        const QStringList CmdOutputList = ConvertStringToList(CmdOutput);
        [[maybe_unused]] const QString StartType = ExtractValue(CmdOutputList, QStringLiteral("START_TYPE"));
        const QString ServiceName = ExtractValue(CmdOutputList, QStringLiteral("SERVICE_NAME"));
        const QString BinaryPath = ExtractValue(CmdOutputList, QStringLiteral("BINARY_PATH_NAME"));
        return ProbeLine(RecogniseVersions(BinaryPath, ServiceName));
    } catch (const plat::Error& e) {
        return QStringLiteral("Error: ") + e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what());
    }
}

} // namespace vendrel
