// An .xlsx package written part by part, for workbooks that a workbook writer refuses to make (a
// cell longer than spreadsheet programs allow): a zip archive of stored, uncompressed parts.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kelb::bench {

namespace detail {

// Table-driven CRC-32 with the reflected polynomial, the checksum a zip archive stores for each
// part. The register starts with every bit set and is inverted at the end, so empty input gives 0
// and the text "123456789" gives 0xCBF43926.
inline quint32 crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            // Eight single-bit steps, lowest bit first: n = 128 is shifted down to 1 by seven of
            // them, and the eighth turns it into 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The width of T is the width of the field in the file, so callers cast every number:
// le(quint16(20)) gives the two bytes 14 00, while a plain int would give four and shift all the
// fields after it.
template <typename T> QByteArray le(T value) {
    value = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace detail

/// Writes a zip archive of `parts` (name, bytes), each stored as it is; exits the program when the
/// file cannot be written.
inline void writeStoredZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& parts) {
    using detail::le;
    QByteArray out, directory;
    for (const auto& [name, bytes] : parts) {
        const quint32 crc = detail::crc32(bytes);
        // The 26 bytes that a local header and its directory entry have in common. Method 0 means
        // stored, hence the same size twice; 0x21 is the DOS date 1 January 1980 (month 1 shifted
        // left by 5, plus day 1), so equal parts give equal archives.
        const QByteArray common = le(quint16(20)) + le(quint16(0)) + le(quint16(0)) + le(quint16(0)) +
                                  le(quint16(0x21)) + le(crc) + le(quint32(bytes.size())) +
                                  le(quint32(bytes.size())) + le(quint16(name.size())) + le(quint16(0));
        // The directory entry must be built before the part is appended, because out.size() is
        // then the offset of the part's local header. After a first part with a 1-byte name and 5
        // bytes of data, the second one's offset is 30 + 1 + 5 = 36.
        directory += le(quint32(0x02014b50)) + le(quint16(20)) + common + le(quint16(0)) + le(quint16(0)) +
                     le(quint16(0)) + le(quint32(0)) + le(quint32(out.size())) + name;
        out += le(quint32(0x04034b50)) + common + name + bytes;
    }
    // Taken before the directory is appended, so it is where the directory begins. Offsets and
    // sizes are 32-bit fields and the part count a 16-bit one, so the archive must stay below 4
    // GiB and 65,535 parts.
    const quint32 at = quint32(out.size());
    out += directory + le(quint32(0x06054b50)) + le(quint16(0)) + le(quint16(0)) + le(quint16(parts.size())) +
           le(quint16(parts.size())) + le(quint32(directory.size())) + le(at) + le(quint16(0));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
        std::exit(2);
}

/// An .xlsx workbook of one sheet "Data": its worksheet part and its shared strings part as given.
inline void writeXlsxPackage(const QString& path, const QByteArray& sheet, const QByteArray& sharedStrings) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // A reader follows the parts by their names and ids: the root relationships lead to the
    // workbook, whose r:id "rId1" must match the Id in its own relationships to reach the sheet.
    // Renaming a part means changing its relationship target and its content type override too.
    writeStoredZip(
        path,
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
          "Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
          "Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"" +
              type + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
              type + "worksheet+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + type +
              "sharedStrings+xml\"/></Types>"},
         {"_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"" +
              rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"" +
              rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", sheet},
         {"xl/sharedStrings.xml", sharedStrings}});
}

} // namespace kelb::bench
