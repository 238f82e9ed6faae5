// Test helper: a word-processor document converted to PDF by LibreOffice, read back as text with its page
// count.
#pragma once

#include <QString>

namespace kelb::test {

/// What a converted document shows.
struct PdfReadBack {
    QString text;     ///< pdftotext's text, pages separated by form feeds
    int pages = 0;    ///< pdfinfo's page count
    QString pageSize; ///< pdfinfo's "Page size" value ("612 x 792 pts (letter)")
    QString error;    ///< empty when the conversion and the read-back worked
};

/// True when LibreOffice (soffice) and poppler's pdftotext and pdfinfo are installed.
bool documentConversionAvailable();

/// Converts \p documentPath with LibreOffice headless into a PDF in \p workFolder (which also holds
/// LibreOffice's profile for the run) and reads the PDF back.
PdfReadBack convertToPdf(const QString& documentPath, const QString& workFolder);

} // namespace kelb::test
