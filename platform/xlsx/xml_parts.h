// XML parts of workbooks parsed with pugixml a piece at a time, refusing what a workbook never holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "platform/error.h"
#include "platform/xlsx/sheet_formats.h"

namespace plat::xlsx::detail {

/// Parses an XML part a piece at a time, so that neither its text nor its document tree is ever
/// held whole. Each piece is parsed as a document of its own: the start tags of the elements open
/// where it begins (as the part writes them), its own text, and end tags for the elements still
/// open where it ends. A piece is cut only where at most `cutDepth` elements are open (the root
/// is the first), so an element below that depth always lies whole in one piece, while one open
/// across a cut appears in each piece it reaches, with the same offsetOf().
/// Only the five predefined entities and character references are decoded; a document type
/// declaration, which could declare others, is refused, as are XML errors, NUL bytes and an
/// element longer than `limits.maxElementBytes`. Text in UTF-16, UTF-32 or ISO-8859-1 is taken
/// as pugixml takes it and converted to UTF-8 as it comes.
class XmlPieces {
public:
    /// `part` names the part in messages (empty: the whole file).
    XmlPieces(PartStream& stream, const QString& part, int cutDepth, const ReadContext& context);
    XmlPieces(const XmlPieces&) = delete;
    XmlPieces& operator=(const XmlPieces&) = delete;

    /// Parses the next piece; false once the part has been read to its end.
    /// \throws plat::FormatError naming the file and the part for what the class refuses.
    bool next();
    /// The part's root element in the last piece, or an empty node when the piece lies after it.
    pugi::xml_node root() const;
    /// Where `element` (of the last piece) begins in the part: the same in every piece it lies in.
    qint64 offsetOf(pugi::xml_node element) const;
    /// The first child element of `parent` whose name without prefix is `local`, the same element
    /// from piece to piece: `offset` remembers it (-1 before it is met). Empty when the piece holds
    /// no such child, or only children after it.
    pugi::xml_node firstChild(pugi::xml_node parent, const char* local, qint64& offset) const;

private:
    struct Open {
        QByteArray tag;
        QByteArray name;
        qint64 offset;
    };
    enum class Encoding { Utf8, Latin1, Wide };

    bool fill();
    void detectEncoding();
    qsizetype tokenEnd(qsizetype at) const;
    qsizetype lex();
    void parse(qsizetype cut, bool closeOpen);
    void checkElement(qint64 end) const;
    [[noreturn]] void tooLong() const;
    [[noreturn]] void notWellFormed(const QString& description, qint64 offset) const;

    PartStream& mStream;
    qint64 mReadBytes = 0; // of the stream so far
    QString mWhere;
    int mCutDepth;
    const ReadContext& mContext;
    Encoding mEncoding = Encoding::Utf8;
    std::optional<QStringDecoder> mDecoder;
    bool mDetected = false;
    bool mEnded = false;
    bool mDone = false;
    bool mSawElement = false;
    /// The raw bytes read before their encoding is known.
    QByteArray mRaw;
    /// The part's text in UTF-8 from the start of the next piece; lexed up to mScan.
    QByteArray mText;
    qsizetype mScan = 0;
    /// Where mText begins in the part.
    qint64 mBase = 0;
    /// The elements open at mScan that a cut may leave open, and how many more are open below them.
    std::vector<Open> mOpen;
    int mDeeper = 0;
    /// Where the outermost of those below them begins in the part.
    qint64 mElementStart = 0;
    /// The elements open where mText begins.
    std::vector<Open> mOpenAtStart;
    /// The last piece: its text (which its document is parsed in), where its own text begins in
    /// the part, and where each start tag of the open elements before it lies in its text.
    pugi::xml_document mDocument;
    QByteArray mPiece;
    qint64 mPieceOffset = 0;
    std::vector<Open> mPrefix;
    std::vector<qsizetype> mPrefixAt;
    qsizetype mPrefixLength = 0;
    qint64 mRootOffset = -1;
};

/// Reads `stream`, the XML part `part`, a piece at a time (see XmlPieces), calling visit(pieces)
/// for each piece. A fault visit() finds in what the part holds is reported once the rest of the
/// part has been parsed, so that damaged XML is named as such wherever it lies, as when a part is
/// parsed whole.
template <typename Visit>
void readPieces(PartStream& stream, const QString& part, int cutDepth, const ReadContext& context,
                Visit&& visit) {
    XmlPieces pieces(stream, part, cutDepth, context);
    std::optional<FormatError> fault;
    while (pieces.next()) {
        if (fault)
            continue;
        try {
            visit(pieces);
        } catch (const FormatError& e) {
            fault = e;
        }
    }
    if (fault)
        throw *fault;
}

/// Whether the element's name, without its namespace prefix, is `local`.
bool hasLocalName(pugi::xml_node node, const char* local);
/// The first child element whose name without prefix is `local` (an empty node when none is).
pugi::xml_node childNamed(pugi::xml_node node, const char* local);
/// The first attribute whose name without prefix is `local` (an empty attribute when none is).
pugi::xml_attribute attributeNamed(pugi::xml_node node, const char* local);

} // namespace plat::xlsx::detail
