// Windows-style INI files read and written without losing what the reader does not know.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace plat::ini {

/// An INI file held as its lines. Section and key names compare without regard to case, values
/// are raw text (no quotes, no escapes; blanks around keys and values are trimmed). Lines the
/// reader does not understand (comments, blank lines, damaged lines) and keys nobody asks for are
/// kept byte for byte and written back unchanged; a changed key is updated in place, a new key is
/// appended at the end of its section, a new section at the end of the file.
/// \note Not thread safe; one object per thread.
class IniFile {
public:
    IniFile() = default;

    /// The largest settings file read: far more than any settings file of the programs holds.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 20;

    /// Reads the file at `path`. A missing file gives an empty object (every key missing).
    /// \throws plat::IoError when the file exists but cannot be read, and, before it is read,
    /// when it is larger than kMaxFileBytes, a UTF-16 text or holds zero bytes (binary content),
    /// which would otherwise read as a file without keys; the message names the file and says
    /// why, and the file is left as it is.
    static IniFile load(const QString& path);
    /// Parses INI text (UTF-8; LF or CR LF line ends).
    static IniFile parse(const QByteArray& text);

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    /// The raw value of the first such key in the first such section, or nothing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    /// The value, or `defaultValue` when the key is missing.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    /// Sets a key; keeps the section's spelling when the section exists.
    /// \throws plat::Error when a name or the value holds a line break, the section name a "]",
    /// or the key name is empty, holds "=" or starts with "[", ";" or "#": such a file would not
    /// read back as written. Nothing is changed then.
    void writeString(const QString& section, const QString& key, const QString& value);
    /// Removes every occurrence of the key in the section (no-op when missing).
    void removeKey(const QString& section, const QString& key);

    /// Section names in file order (first spelling of each).
    QStringList sections() const;
    /// Key names of a section in file order.
    QStringList keys(const QString& section) const;

    /// The file's text: unchanged lines as read, with the line end the file used (LF for new files).
    QByteArray toBytes() const;
    /// Writes the file through a temporary file in the same folder that replaces the target only
    /// once fully written, so a failure never leaves a truncated file. `permissions` (e.g. 0600)
    /// are applied to the new file when not negative.
    /// \throws plat::IoError when the file cannot be written.
    void save(const QString& path, int permissions = -1) const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        Kind kind = Kind::Other;
        QByteArray raw; // the line as read (without its line end)
        QString name;   // section or key name, trimmed
        QString value;  // key value, trimmed
    };

    /// Index range [begin, end) of the lines of the first section named `section`, or nothing.
    std::optional<std::pair<int, int>> sectionRange(const QString& section) const;

    std::vector<Line> mLines;
    QByteArray mLineEnd = "\n";
};

} // namespace plat::ini
