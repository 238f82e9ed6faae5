// Tests of the .docx writer: documents converted to PDF by LibreOffice show their text, pages, fields and
// page size.
#include "platform/docx/docx_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/document_conversion.h"
#include "tests/support/test_files.h"

namespace {

using plat::docx::Alignment;
using plat::docx::Document;
using plat::docx::Paragraph;
using plat::docx::Run;

Paragraph text(const QString& text) {
    Paragraph p;
    p.runs = {Run::plain(text)};
    return p;
}

Paragraph line(const QString& text) {
    Paragraph p;
    p.runs = {Run::plain(text)};
    p.format.fontFamily = QStringLiteral("Courier New");
    p.format.fontSizePt = 8;
    p.format.compactSpacing = true;
    return p;
}

/// A letter page with 36 pt margins, a two-line header and a "Page n of m" footer.
Document pagedDocument(int bodyLines) {
    Document d;
    d.page.topPt = d.page.bottomPt = d.page.leftPt = d.page.rightPt = 36;
    d.page.headerPt = d.page.footerPt = 36;
    d.header = {text("Project: <Alpha & \"Beta\">"), text("Basic Scenario: S1")};
    Paragraph footer;
    footer.alignment = Alignment::Center;
    footer.runs = {Run::plain("Page "), Run::field("PAGE  \\* Arabic "), Run::plain(" of "),
                   Run::field("NUMPAGES  \\* Arabic ")};
    d.footer = {Paragraph{}, footer};
    for (int i = 1; i <= bodyLines; ++i)
        d.body.push_back(line(QStringLiteral("   Line %1").arg(i, 3, 10, QLatin1Char('0'))));
    return d;
}

} // namespace

TEST(DocxWriter, ConvertedDocumentShowsTextFieldsPagesAndLetterSize) {
    if (!kelb::test::documentConversionAvailable())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("paged.docx");
    Document d = pagedDocument(120);
    // A character XML cannot hold (typed into a description) and a line break inside a run.
    d.body.push_back(line(QStringLiteral("Tail\x01 first\nsecond")));
    plat::docx::writeDocument(path, d);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"paged.docx"}));

    const kelb::test::PdfReadBack pdf = kelb::test::convertToPdf(path, dir.filePath("pdf"));
    ASSERT_TRUE(pdf.error.isEmpty()) << pdf.error.toStdString();
    // 8 pt lines with no spacing: about seventy lines a page, so 121 paragraphs take two.
    EXPECT_EQ(pdf.pages, 2);
    EXPECT_TRUE(pdf.pageSize.startsWith("612 x 792 pts")) << pdf.pageSize.toStdString();
    const QStringList pages = pdf.text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Page 1 of 2")) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains("Page 2 of 2")) << pages[1].toStdString();
    for (const QString& page : pages.mid(0, 2)) {
        EXPECT_TRUE(page.contains("Project: <Alpha & \"Beta\">"));
        EXPECT_TRUE(page.contains("Basic Scenario: S1"));
    }
    // The lines keep their order across the page break, and leading blanks indent them.
    EXPECT_TRUE(pages[0].contains("Line 001"));
    auto column = [&](const QString& page, const QString& what) {
        const qsizetype at = page.indexOf(what);
        return at - page.lastIndexOf(QLatin1Char('\n'), at) - 1;
    };
    EXPECT_GT(column(pages[1], "Line 120"), column(pages[1], "Tail"));
    EXPECT_LT(pdf.text.indexOf("Line 060"), pdf.text.indexOf("Line 120"));
    EXPECT_TRUE(pages[1].contains("Line 120"));
    EXPECT_TRUE(pages[1].contains("Tail first"));
    EXPECT_TRUE(pages[1].contains("second"));
}

TEST(DocxWriter, AFailedWriteLeavesNoPartialFileAndASuccessfulOneReplacesTheOld) {
    QTemporaryDir dir;
    // A folder in the way cannot be replaced by the document.
    ASSERT_TRUE(QDir(dir.path()).mkpath("busy.docx/inside"));
    EXPECT_THROW(plat::docx::writeDocument(dir.filePath("busy.docx"), pagedDocument(1)), plat::IoError);
    EXPECT_TRUE(QFileInfo(dir.filePath("busy.docx/inside")).isDir());
    EXPECT_THROW(plat::docx::writeDocument(dir.filePath("missing/report.docx"), pagedDocument(1)),
                 plat::IoError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString path = dir.filePath("report.docx");
    kelb::test::writeFile(path, "old");
    plat::docx::writeDocument(path, pagedDocument(1));
    EXPECT_TRUE(kelb::test::readFile(path).startsWith("PK"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"report.docx"}));
}
