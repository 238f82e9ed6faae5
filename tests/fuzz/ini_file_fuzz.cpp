// Fuzz target: INI text that a user or another program edited must parse, answer lookups and
// write back without a crash; what is written back must read as the same sections, keys and
// values, before and after a key is changed.
#include "platform/error.h"
#include "platform/ini/ini_file.h"

#include <QByteArray>
#include <QStringList>
#include <cstdlib>

namespace {

// Every section's keys with their values, in file order: what the program can read from a file.
QStringList contents(const plat::ini::IniFile& ini) {
    QStringList out;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            out << section + QLatin1Char('/') + key + QLatin1Char('=') + ini.readString(section, key);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    plat::ini::IniFile ini = plat::ini::IniFile::parse(text);
    if (contents(plat::ini::IniFile::parse(ini.toBytes())) != contents(ini))
        std::abort();
    try {
        ini.writeString(QStringLiteral("general"), QStringLiteral("Debug"), QStringLiteral("YES"));
    } catch (const plat::Error&) {
        return 0;
    }
    const plat::ini::IniFile again = plat::ini::IniFile::parse(ini.toBytes());
    if (contents(again) != contents(ini) ||
        again.readString(QStringLiteral("general"), QStringLiteral("Debug")) != QStringLiteral("YES"))
        std::abort();
    return 0;
}
