// XML parts of workbooks parsed with pugixml a piece at a time, refusing what a workbook never holds.
#include "platform/xlsx/xml_parts.h"

#include <algorithm>
#include <cstring>

namespace plat::xlsx::detail {

namespace {

// What is read from the part at a time.
constexpr qsizetype kReadBytes = 64 * 1024;

const char* withoutPrefix(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool startsWith(const QByteArray& bytes, const char* head, qsizetype size) {
    return bytes.size() >= size && std::memcmp(bytes.constData(), head, std::size_t(size)) == 0;
}

// The encoding the XML declaration at the very start names, lower case (empty when it names none).
QByteArray declaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xm"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    const QByteArray declaration = bytes.left(end < 0 ? bytes.size() : end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype quote = at;
    while (quote < declaration.size() && declaration[quote] != '"' && declaration[quote] != '\'')
        ++quote;
    if (quote >= declaration.size())
        return {};
    return declaration.mid(quote + 1).split(declaration[quote]).value(0).toLower();
}

// Just past the ">" that ends markup at or after `from`, outside quoted values and, for a
// declaration (`subset`), outside its internal subset in brackets; -1 when `text` ends first.
qsizetype closingBracket(const QByteArray& text, qsizetype from, bool subset) {
    const char* d = text.constData();
    char quote = 0;
    int brackets = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = d[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (subset && c == '[')
            ++brackets;
        else if (subset && c == ']')
            brackets = std::max(brackets - 1, 0);
        else if (c == '>' && brackets == 0)
            return i + 1;
    }
    return -1;
}

} // namespace

XmlPieces::XmlPieces(PartStream& stream, const QString& part, int cutDepth, const ReadContext& context)
    : mStream(stream),
      mWhere(part.isEmpty() ? QStringLiteral("the file") : QStringLiteral("the workbook's part ") + part),
      mCutDepth(cutDepth), mContext(context) {}

// The encoding as pugixml guesses it: by a byte-order mark, by how "<?" is written, else by the
// declaration, which pugixml heeds for ISO-8859-1 alone.
void XmlPieces::detectEncoding() {
    const QByteArray& b = mRaw;
    using E = QStringConverter::Encoding;
    std::optional<E> wide;
    if (startsWith(b, "\x00\x00\xFE\xFF", 4) || startsWith(b, "\x00\x00\x00\x3C", 4))
        wide = E::Utf32BE;
    else if (startsWith(b, "\xFF\xFE\x00\x00", 4) || startsWith(b, "\x3C\x00\x00\x00", 4))
        wide = E::Utf32LE;
    else if (startsWith(b, "\xFE\xFF", 2) || startsWith(b, "\x00\x3C", 2))
        wide = E::Utf16BE;
    else if (startsWith(b, "\xFF\xFE", 2) || startsWith(b, "\x3C\x00", 2))
        wide = E::Utf16LE;
    if (wide) {
        mEncoding = Encoding::Wide;
        mDecoder.emplace(*wide);
    } else if (!startsWith(b, "\xEF\xBB\xBF", 3)) {
        const QByteArray declared = declaredEncoding(b);
        if (declared == "iso-8859-1" || declared == "latin1")
            mEncoding = Encoding::Latin1;
    }
    mDetected = true;
}

// Reads more of the part into mText, in UTF-8; false at its end.
bool XmlPieces::fill() {
    if (mEnded)
        return false;
    QByteArray raw;
    const qsizetype got = mStream.read(raw, kReadBytes);
    if (got == 0)
        mEnded = true;
    mReadBytes += got;
    mContext.progress(mReadBytes, mStream.size());
    if (!mDetected) {
        mRaw += raw;
        // The encoding shows in the first four bytes, or in the declaration they begin.
        if (!mEnded &&
            (mRaw.size() < 4 || (mRaw.startsWith("<?xm") && !mRaw.contains("?>") && mRaw.size() < 1024)))
            return true;
        detectEncoding();
        raw = std::move(mRaw);
        mRaw.clear();
    }
    QByteArray text;
    switch (mEncoding) {
    case Encoding::Utf8:
        text = std::move(raw);
        break;
    case Encoding::Latin1:
        text = QString::fromLatin1(raw).toUtf8();
        break;
    case Encoding::Wide:
        text = QString((*mDecoder)(raw)).toUtf8();
        break;
    }
    // pugixml takes a NUL byte for the end of the text and would drop what follows without a
    // word; XML holds no NUL characters, so a part with one is damaged.
    if (text.contains('\0'))
        mContext.fail(
            QStringLiteral("%1 holds a NUL byte, which XML never does; the file is damaged").arg(mWhere));
    mText += text;
    return !mEnded || !text.isEmpty();
}

// The end of the markup that begins with the "<" at `at` (just past its ">"), or -1 when mText
// does not hold all of it yet.
qsizetype XmlPieces::tokenEnd(qsizetype at) const {
    const char* d = mText.constData();
    const qsizetype n = mText.size();
    if (n - at < 2)
        return -1;
    auto past = [&](const char* end, qsizetype from) {
        const qsizetype i = mText.indexOf(end, from);
        return i < 0 ? qsizetype(-1) : i + qsizetype(std::strlen(end));
    };
    if (d[at + 1] == '?')
        return past("?>", at + 2);
    if (d[at + 1] == '!') {
        static const char kCdata[] = "<![CDATA[";
        const qsizetype have = std::min<qsizetype>(n - at, 9);
        if (n - at >= 4 && d[at + 2] == '-' && d[at + 3] == '-')
            return past("-->", at + 4);
        if (std::memcmp(d + at, kCdata, std::size_t(have)) == 0)
            return have < 9 ? -1 : past("]]>", at + 9);
        if (n - at < 4 && std::memcmp(d + at, "<!--", std::size_t(n - at)) == 0)
            return -1;
        // A declaration (a document type): to its ">" outside quotes and its internal subset.
        return closingBracket(mText, at + 2, true);
    }
    // A start or end tag: to its ">" outside quoted attribute values.
    return closingBracket(mText, at + 1, false);
}

// Lexes mText from mScan, keeping track of the open elements; returns where to cut the next piece
// (a point with no element open below the cut depth, once the piece is large enough), or -1 when
// the text read so far holds none.
qsizetype XmlPieces::lex() {
    const qsizetype enough = std::max<qsizetype>(mContext.pieceBytes, 1);
    while (mScan < mText.size()) {
        const char* d = mText.constData();
        if (d[mScan] != '<') {
            // Text: a cut may fall anywhere in text outside the elements that are parsed whole,
            // which nothing reads.
            const qsizetype lt = mText.indexOf('<', mScan);
            mScan = lt < 0 ? mText.size() : lt;
            if (mDeeper == 0 && mScan >= enough)
                return mScan;
            continue;
        }
        const qsizetype end = tokenEnd(mScan);
        if (end < 0)
            return -1;
        const char second = d[mScan + 1];
        if (second == '/') {
            if (mDeeper > 0) {
                if (--mDeeper == 0)
                    checkElement(mBase + end);
            } else if (!mOpen.empty()) {
                mOpen.pop_back();
            }
        } else if (second != '!' && second != '?' && d[end - 2] != '/') {
            if (mDeeper == 0 && int(mOpen.size()) < mCutDepth) {
                const QByteArray tag = mText.mid(mScan, end - mScan);
                qsizetype nameEnd = 1;
                while (nameEnd < tag.size() && !std::strchr(" \t\r\n/>", tag[nameEnd]))
                    ++nameEnd;
                mOpen.push_back({tag, tag.mid(1, nameEnd - 1), mBase + mScan});
            } else if (mDeeper++ == 0) {
                mElementStart = mBase + mScan;
            }
        }
        mScan = end;
        if (mDeeper == 0 && mScan >= enough)
            return mScan;
    }
    return -1;
}

// Refuses an element parsed in one piece that reaches from its start to `end` past the limit.
void XmlPieces::checkElement(qint64 end) const {
    if (end - mElementStart > mContext.limits.maxElementBytes)
        tooLong();
}

void XmlPieces::tooLong() const {
    mContext.fail(QStringLiteral("%1 holds an element of more than %2 MB, more than a sheet import reads")
                      .arg(mWhere)
                      .arg(mContext.limits.maxElementBytes >> 20));
}

void XmlPieces::notWellFormed(const QString& description, qint64 offset) const {
    mContext.fail(
        QStringLiteral("%1 is not well-formed XML (%2 at byte %3); the file is damaged or no workbook")
            .arg(mWhere, description)
            .arg(offset));
}

// Parses mText up to `cut` as the next piece, with the open elements before it and, when
// `closeOpen`, end tags for those still open at the cut.
void XmlPieces::parse(qsizetype cut, bool closeOpen) {
    mPrefix = mOpenAtStart;
    mPrefixAt.clear();
    QByteArray piece;
    for (const Open& open : mPrefix) {
        mPrefixAt.push_back(piece.size());
        piece += open.tag;
    }
    mPrefixLength = piece.size();
    mPieceOffset = mBase;
    piece.append(mText.constData(), cut);
    if (closeOpen)
        for (auto open = mOpen.rbegin(); open != mOpen.rend(); ++open)
            piece += "</" + open->name + '>';
    mDocument.reset();
    mPiece = std::move(piece);
    // Whitespace-only text is kept where it is an element's only content (a cell holding " "),
    // and text is stored in its element, which saves a node per cell of a large sheet. A piece
    // may hold no element, or follow the root: it is parsed as a fragment.
    const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single |
                             pugi::parse_embed_pcdata | pugi::parse_fragment;
    const pugi::xml_parse_result result = mDocument.load_buffer_inplace(
        mPiece.data(), std::size_t(mPiece.size()), options, pugi::encoding_utf8);
    if (!result) {
        const qint64 at = std::clamp<qint64>(qint64(result.offset) - mPrefixLength, 0, cut);
        notWellFormed(QString::fromLatin1(result.description()), mPieceOffset + at);
    }
    for (pugi::xml_node node : mDocument.children()) {
        if (node.type() == pugi::node_doctype)
            mContext.fail(
                QStringLiteral("%1 holds a document type declaration, which a workbook never has; the "
                               "file is not read")
                    .arg(mWhere));
        if (node.type() == pugi::node_element) {
            if (mRootOffset < 0)
                mRootOffset = offsetOf(node);
            mSawElement = true;
        }
    }
    mText.remove(0, cut);
    mBase += cut;
    mScan -= cut;
    mOpenAtStart = mOpen;
}

bool XmlPieces::next() {
    if (mDone)
        return false;
    for (;;) {
        const qsizetype cut = lex();
        if (cut >= 0) {
            parse(cut, true);
            return true;
        }
        // An element below the cut depth, or a tag, comment or declaration, that goes on and on.
        if (mDeeper > 0)
            checkElement(mBase + mText.size());
        else if (mText.size() - mScan > mContext.limits.maxElementBytes)
            tooLong();
        if (!fill())
            break;
    }
    mDone = true;
    if (!mText.isEmpty() || !mOpenAtStart.empty()) {
        // The rest, with no end tags added: an element the part leaves open is an error here.
        parse(mText.size(), false);
        if (!mSawElement)
            notWellFormed(QStringLiteral("No document element found"), mBase);
        return true;
    }
    if (!mSawElement)
        notWellFormed(QStringLiteral("No document element found"), mBase);
    return false;
}

pugi::xml_node XmlPieces::root() const {
    for (pugi::xml_node node : mDocument.children())
        if (node.type() == pugi::node_element)
            return offsetOf(node) == mRootOffset ? node : pugi::xml_node();
    return {};
}

qint64 XmlPieces::offsetOf(pugi::xml_node element) const {
    // pugixml tells where the element's name lies in the piece; its "<" is just before it.
    const qsizetype at = qsizetype(element.offset_debug()) - 1;
    if (at >= mPrefixLength)
        return mPieceOffset + (at - mPrefixLength);
    const auto it = std::find(mPrefixAt.begin(), mPrefixAt.end(), at);
    return it == mPrefixAt.end() ? -1 : mPrefix[std::size_t(it - mPrefixAt.begin())].offset;
}

pugi::xml_node XmlPieces::firstChild(pugi::xml_node parent, const char* local, qint64& offset) const {
    for (pugi::xml_node child : parent.children()) {
        if (!hasLocalName(child, local))
            continue;
        const qint64 at = offsetOf(child);
        if (offset < 0)
            offset = at;
        return at == offset ? child : pugi::xml_node();
    }
    return {};
}

bool hasLocalName(pugi::xml_node node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(withoutPrefix(node.name()), local) == 0;
}

pugi::xml_node childNamed(pugi::xml_node node, const char* local) {
    for (pugi::xml_node child : node.children())
        if (hasLocalName(child, local))
            return child;
    return {};
}

pugi::xml_attribute attributeNamed(pugi::xml_node node, const char* local) {
    for (pugi::xml_attribute a : node.attributes())
        if (std::strcmp(withoutPrefix(a.name()), local) == 0)
            return a;
    return {};
}

} // namespace plat::xlsx::detail
