// Test helper: a word-processor document converted to PDF by LibreOffice, read back as text with its page
// count.
#include "tests/support/document_conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace kelb::test {

namespace {

// Runs one program to its end and returns what it printed. A failure is told only through \p
// error, which a good run leaves as it was, so several runs can share one error text and the last
// failure stands. A program that exits with a code other than zero still returns its output.
QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env, int ms,
            QString* error) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // This is false for a program that could not start as well as for one still running after the
    // limit. kill() returns at once, so the second wait lets the process end before its QProcess
    // is destroyed.
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        *error = program + QStringLiteral(" did not finish");
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

bool documentConversionAvailable() {
    for (const char* tool : {"soffice", "pdftotext", "pdfinfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

PdfReadBack convertToPdf(const QString& documentPath, const QString& workFolder) {
    PdfReadBack out;
    QDir().mkpath(workFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A profile of its own, so a desktop session's LibreOffice neither blocks nor is touched.
    env.insert(QStringLiteral("HOME"), workFolder);
    const QString profile =
        QUrl::fromLocalFile(QDir(workFolder).filePath(QStringLiteral("profile"))).toString();
    run(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
         QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
         QStringLiteral("--outdir"), workFolder, documentPath},
        env, 180000, &out.error);
    // LibreOffice swaps only the last suffix: "report.v2.docx" becomes "report.v2.pdf", which is
    // why completeBaseName() and not baseName() is used.
    const QString pdf =
        QDir(workFolder).filePath(QFileInfo(documentPath).completeBaseName() + QStringLiteral(".pdf"));
    // The file itself decides whether the conversion worked. An error that the run already gave is
    // kept, since it says more than the general message.
    if (!QFileInfo::exists(pdf)) {
        if (out.error.isEmpty())
            out.error = QStringLiteral("LibreOffice wrote no PDF");
        return out;
    }
    out.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, env,
                   60000, &out.error);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, env, 60000, &out.error);
    // Each "^" must match at a line start within pdfinfo's many lines, hence the multiline option.
    // "Pages:   3" gives 3; without such a line the count is 0.
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    out.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^Page size:\\s+(.+)$"), QRegularExpression::MultilineOption)
            .match(info);
    out.pageSize = size.hasMatch() ? size.captured(1).trimmed() : QString();
    return out;
}

} // namespace kelb::test
