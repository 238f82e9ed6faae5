// Windows-style INI files read and written without losing what the reader does not know.
#include "platform/ini/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include "platform/error.h"
#include "platform/format/file_text.h"

namespace plat::ini {

namespace {

// Holds an INI file as a list of lines, each with its raw bytes and, for a header or a key, the
// parsed name and value. Loading checks the bytes and hands them to the parser; lookups and edits
// find a section's range of lines first and compare names without regard to case, as here. Saving
// joins the raw bytes again, so lines that were not edited keep their spelling, spacing and
// comments. An edit therefore has to renew the raw bytes together with the parsed fields.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A name or value that would read back as something else (other lines, another key, a comment)
// is refused rather than written: the file must read back as what was written.
void checkWritable(const QString& section, const QString& key, const QString& value) {
    // Tested as trimmed because that is how the name is stored and read back. A key "a=b" with
    // value "c" would come back as key "a" with value "b=c".
    const QString name = key.trimmed();
    const bool badKey = name.isEmpty() || name.contains(QLatin1Char('=')) ||
                        name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';')) ||
                        name.startsWith(QLatin1Char('#'));
    if (hasLineBreak(section) || section.contains(QLatin1Char(']')) || hasLineBreak(key) || badKey ||
        hasLineBreak(value))
        throw Error(QStringLiteral("INI key [%1] %2 cannot be written: names and values are single lines, "
                                   "and a key name holds no '=' and starts with no '[', ';' or '#'")
                        .arg(section, key));
}

} // namespace

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    // A missing file is no error: the caller gets an object without lines, and its reads give the
    // defaults.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("INI file %1 could not be read: %2").arg(path, file.errorString()));
    const auto refused = [&](const QString& why) {
        return IoError(
            QStringLiteral("INI file %1 could not be read: %2. The file is left as it is.").arg(path, why));
    };
    // Checked before reading, so an oversized file is refused without being loaded into memory.
    if (file.size() > kMaxFileBytes)
        throw refused(
            QStringLiteral("it is larger than %1 KB, which no settings file is").arg(kMaxFileBytes >> 10));
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // read() returns a plain byte array even when it fails, so only the error state tells a failed
    // read from a short or empty file.
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("INI file %1 could not be read: %2").arg(path, file.errorString()));
    // Such a file would read as one without any key: every setting would silently take its default.
    if (const char* encoding = plat::format::utf16Encoding(bytes))
        throw refused(plat::format::utf16Refusal(QStringLiteral("it"), encoding,
                                                 QStringLiteral("settings files are read as UTF-8 text")));
    // Comes after the UTF-16 test, since such a text usually holds zero bytes too and would get
    // this less helpful message.
    if (bytes.contains('\0'))
        throw refused(QStringLiteral("it holds binary content (zero bytes), not the text of settings"));
    return parse(bytes);
}

IniFile IniFile::parse(const QByteArray& text) {
    IniFile ini;
    // One "\r\n" anywhere sets the line end for the whole file when it is written again.
    if (text.contains("\r\n"))
        ini.mLineEnd = "\r\n";
    QList<QByteArray> rows = text.split('\n');
    // A final line end leaves one empty piece that is not a line of its own.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    for (QByteArray raw : rows) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line;
        // Kept as bytes, not as the decoded text, so a line that is not valid UTF-8 is still
        // written back unchanged.
        line.raw = raw;
        const QString trimmed = QString::fromUtf8(raw).trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            line.kind = Kind::Section;
            line.name = trimmed.mid(1, trimmed.size() - 2).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
            const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
            // A line that starts with "=" has no name, so it does not become a key; its raw bytes
            // stay. The first "=" splits the line: "a=b=c" is key "a" with value "b=c".
            if (eq > 0) {
                line.kind = Kind::Key;
                line.name = trimmed.left(eq).trimmed();
                line.value = trimmed.mid(eq + 1).trimmed();
            }
        }
        ini.mLines.push_back(std::move(line));
    }
    return ini;
}

// Gives the lines below the section's header as a half-open range, the header itself excluded;
// both ends are equal when nothing follows it. With headers at 0 and 4, the first section is 1 to
// 4. The first header of that name wins, so lines under a repeated header are not reached through
// it. Inserting or erasing lines makes a range stale.
std::optional<std::pair<int, int>> IniFile::sectionRange(const QString& section) const {
    const int n = static_cast<int>(mLines.size());
    for (int i = 0; i < n; ++i) {
        if (mLines[i].kind == Kind::Section && sameName(mLines[i].name, section)) {
            int end = i + 1;
            while (end < n && mLines[end].kind != Kind::Section)
                ++end;
            return std::make_pair(i + 1, end);
        }
    }
    return std::nullopt;
}

bool IniFile::hasSection(const QString& section) const {
    return sectionRange(section).has_value();
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return value(section, key).has_value();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const auto range = sectionRange(section);
    if (!range)
        return std::nullopt;
    // The first of several equal keys counts, and writeString() replaces that same one.
    for (int i = range->first; i < range->second; ++i)
        if (mLines[i].kind == Kind::Key && sameName(mLines[i].name, key))
            return mLines[i].value;
    return std::nullopt;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    // The default stands in only for a missing key. A key written as "name=" is present and gives
    // an empty text.
    return value(section, key).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Runs before any line is touched, so a refused write leaves the object as it was.
    checkWritable(section, key, value);
    Line line;
    line.kind = Kind::Key;
    line.name = key.trimmed();
    line.value = value.trimmed();
    line.raw = (line.name + QLatin1Char('=') + line.value).toUtf8();

    auto range = sectionRange(section);
    if (!range) {
        Line header;
        header.kind = Kind::Section;
        header.name = section;
        header.raw = (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8();
        mLines.push_back(std::move(header));
        mLines.push_back(std::move(line));
        return;
    }
    // Starts at the header, so a section without keys gets its first one directly below it.
    // Otherwise the new key follows the last one, ahead of trailing blank lines and comments: with
    // keys at 5 and 6 and a blank line at 7, it is inserted at 7.
    int lastKey = range->first - 1;
    for (int i = range->first; i < range->second; ++i) {
        if (mLines[i].kind != Kind::Key)
            continue;
        if (sameName(mLines[i].name, key)) {
            // Keep the key's own spelling so a rewrite changes only the value.
            line.name = mLines[i].name;
            line.raw = (line.name + QLatin1Char('=') + line.value).toUtf8();
            mLines[i] = std::move(line);
            return;
        }
        lastKey = i;
    }
    mLines.insert(mLines.begin() + lastKey + 1, std::move(line));
}

void IniFile::removeKey(const QString& section, const QString& key) {
    auto range = sectionRange(section);
    if (!range)
        return;
    // Goes backwards because erasing shifts the later lines down, while the indexes still to visit
    // stay right. It does not stop at the first match: a remaining duplicate would become the
    // key's value.
    for (int i = range->second - 1; i >= range->first; --i)
        if (mLines[i].kind == Kind::Key && sameName(mLines[i].name, key))
            mLines.erase(mLines.begin() + i);
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Line& line : mLines)
        if (line.kind == Kind::Section && !out.contains(line.name, Qt::CaseInsensitive))
            out << line.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    const auto range = sectionRange(section);
    if (!range)
        return out;
    for (int i = range->first; i < range->second; ++i)
        if (mLines[i].kind == Kind::Key && !out.contains(mLines[i].name, Qt::CaseInsensitive))
            out << mLines[i].name;
    return out;
}

// Puts a line end after each line, the last one included, which restores the final one that
// parse() dropped.
QByteArray IniFile::toBytes() const {
    QByteArray out;
    for (const Line& line : mLines) {
        out += line.raw;
        out += mLineEnd;
    }
    return out;
}

namespace {

// Narrows the process's file-creation mask while a file is created, so a file meant for its owner
// only (a settings file holding secrets) never exists, even empty, with wider rights: another user
// could open it in that moment and read what is written later through the open handle.
class CreationMask {
public:
    // umask() tells the old mask only by setting a new one, hence the 0 here and the real mask
    // right after. A negative value means no permissions were asked for, and the mask is left
    // alone.
    explicit CreationMask(int permissions) : mActive(permissions >= 0), mOld(mActive ? ::umask(0) : 0) {
        if (mActive)
            ::umask(mOld | (~static_cast<mode_t>(permissions) & 0777));
    }
    ~CreationMask() {
        if (mActive)
            ::umask(mOld);
    }
    // A copy would restore the mask a second time, perhaps over one set since.
    CreationMask(const CreationMask&) = delete;
    CreationMask& operator=(const CreationMask&) = delete;

private:
    // Must stay declared before mOld, whose initializer reads it.
    bool mActive;
    mode_t mOld;
};

} // namespace

// Writes to a temporary file that replaces the target only on commit(), so an exception on the way
// leaves the existing file as it was.
void IniFile::save(const QString& path, int permissions) const {
    QSaveFile file(path);
    bool opened = false;
    {
        // The inner block ends right after open(), so the mask, which applies to the whole
        // process, is narrowed only while the file is created.
        const CreationMask mask(permissions);
        opened = file.open(QIODevice::WriteOnly);
    }
    if (!opened)
        throw IoError(QStringLiteral("INI file %1 could not be written: %2").arg(path, file.errorString()));
    // The mask can only take rights away, so the requested ones are set here, before any content
    // is written. Only read and write bits are carried over: 0600 gives reading and writing to the
    // owner and nothing to the others.
    if (permissions >= 0) {
        QFileDevice::Permissions p;
        if (permissions & 0400)
            p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
        if (permissions & 0200)
            p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
        if (permissions & 0040)
            p |= QFileDevice::ReadGroup;
        if (permissions & 0020)
            p |= QFileDevice::WriteGroup;
        if (permissions & 0004)
            p |= QFileDevice::ReadOther;
        if (permissions & 0002)
            p |= QFileDevice::WriteOther;
        file.setPermissions(p);
    }
    const QByteArray bytes = toBytes();
    // A short write skips commit(), so an incomplete file does not replace the old one.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(QStringLiteral("INI file %1 could not be written: %2").arg(path, file.errorString()));
}

} // namespace plat::ini
