// Writes word-processor documents (.docx): paragraphs of text and page-number fields, a header and a footer.
#pragma once

#include <QString>
#include <vector>

namespace plat::docx {

/// A run of a paragraph: literal text, or a field whose result the word processor computes when it
/// lays the document out (a page number, the number of pages).
struct Run {
    enum class Kind { Text, Field };
    Kind kind = Kind::Text;
    /// The text of a Text run (characters XML cannot hold are left out; a line feed breaks the
    /// line), or the instruction of a Field run ("PAGE  \\* Arabic ").
    QString text;

    static Run plain(const QString& text) { return {Kind::Text, text}; }
    static Run field(const QString& instruction) { return {Kind::Field, instruction}; }
};

enum class Alignment { Left, Center, Right };

/// Character and paragraph format; an empty font family or a size of 0 keeps the document default.
struct Format {
    QString fontFamily;
    double fontSizePt = 0;
    /// Space before and after the paragraph and single line spacing, when set; otherwise the
    /// document default's spacing applies.
    bool compactSpacing = false;
};

struct Paragraph {
    std::vector<Run> runs;
    Alignment alignment = Alignment::Left;
    Format format;
};

/// Page size, margins and the distances of header and footer from the page edge, in points.
struct PageSetup {
    double widthPt = 612;
    double heightPt = 792;
    double topPt = 72, bottomPt = 72, leftPt = 72, rightPt = 72;
    double gutterPt = 0;
    double headerPt = 36, footerPt = 36;
};

/// A document of one section: its body, and the header and footer of every page.
struct Document {
    PageSetup page;
    /// The font of text that sets none (the document default).
    QString defaultFontFamily = QStringLiteral("Calibri");
    double defaultFontSizePt = 11;
    std::vector<Paragraph> header;
    std::vector<Paragraph> footer;
    std::vector<Paragraph> body;
};

/// Writes \p document as a new .docx file at \p path. The file is written under a temporary name in
/// the target folder and renamed over \p path only once complete, so an existing file survives a
/// failure and no partial file is left behind.
/// \throws plat::IoError with the reason.
void writeDocument(const QString& path, const Document& document);

} // namespace plat::docx
