// Build-time tool: writes the users manual "KELB7.pdf" from the help pages that ship with kelb7.
//
//   QT_HASH_SEED=0 kelb_make_manual <help folder> <output.pdf> <program version>
//
// The manual holds a title page with the list of its chapters, then every page the help's contents
// page links to, in that order, each on new pages. The same pages and version give the same bytes:
// the manual's creation date is that of its newest page (or SOURCE_DATE_EPOCH when the build sets
// it), not the time of the build.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QStringList>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kManualTitle = QStringLiteral("KELB7 Users Manual");
const QString kContentsPage = QStringLiteral("contents.html");

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "kelb_make_manual: %s\n", qPrintable(message));
    std::exit(1);
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The pages the contents page links to, each once, in the order of its links.
QStringList chapterPages(const QString& folder) {
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+\\.html)(#[^\"]*)?\""));
    QStringList pages;
    const QString contents = readText(QDir(folder).filePath(kContentsPage));
    for (auto it = link.globalMatch(contents); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (page != kContentsPage && !pages.contains(page))
            pages << page;
    }
    if (pages.isEmpty())
        fail(QStringLiteral("%1 links to no page").arg(kContentsPage));
    return pages;
}

struct Chapter {
    QString title;
    QString body; // the page's body as the manual shows it
};

// A help page as a chapter: its title, and its body without the navigation line; links become
// plain text, since a printed page cannot follow them, and the anchors they aim at go too.
Chapter chapterOf(const QString& folder, const QString& page) {
    const QString html = readText(QDir(folder).filePath(page));
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nav(QStringLiteral("<p class=\"nav\">.*?</p>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression anchor(QStringLiteral("</?a\\b[^>]*>"));
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    Chapter chapter;
    chapter.title = title.match(html).captured(1).trimmed();
    if (chapter.title.isEmpty())
        fail(QStringLiteral("%1 has no title").arg(page));
    chapter.body = body.match(html).captured(1);
    chapter.body.remove(nav);
    chapter.body.remove(comment);
    chapter.body.remove(anchor);
    // Each chapter starts on a new page.
    chapter.body.replace(QStringLiteral("<h1>"), QStringLiteral("<h1 style=\"page-break-before: always\">"));
    return chapter;
}

// The date the manual carries: SOURCE_DATE_EPOCH when set, else the newest page's last change.
QDateTime manualDate(const QString& folder, const QStringList& pages) {
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok)
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    QDateTime newest = QFileInfo(QDir(folder).filePath(kContentsPage)).lastModified();
    for (const QString& page : pages)
        newest = std::max(newest, QFileInfo(QDir(folder).filePath(page)).lastModified());
    return newest.toUTC();
}

// The PDF writer stamps the time it runs; the stamp is replaced by `date` in place (same length,
// so the file's cross-reference offsets stay right).
QByteArray withCreationDate(QByteArray pdf, const QDateTime& date) {
    static const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    const QByteArray stamp = date.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    if (at < 0 || pdf.mid(at + key.size() + stamp.size(), 2) != "Z)")
        fail(QStringLiteral("the PDF writer wrote no creation date in the expected form"));
    pdf.replace(at + key.size(), stamp.size(), stamp);
    return pdf;
}

QString manualHtml(const QList<Chapter>& chapters, const QString& version) {
    QString html = QStringLiteral("<html><body><h1>%1</h1><p>Version %2</p><p>The pages of the program's "
                                  "help, as F1 shows them in its windows.</p><h2>Chapters</h2><ol>")
                       .arg(escaped(kManualTitle), escaped(version));
    for (const Chapter& chapter : chapters)
        html += QStringLiteral("<li>%1</li>").arg(escaped(chapter.title));
    html += QStringLiteral("</ol>");
    for (const Chapter& chapter : chapters)
        html += chapter.body;
    return html + QStringLiteral("</body></html>");
}

} // namespace

int main(int argc, char* argv[]) {
    // A build step shows no window, whatever display the build runs under. (The build also runs
    // it with QT_HASH_SEED=0: the PDF writer orders the fonts by a hash, whose seed must be fixed
    // before the program starts for the same bytes to come out every time.)
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        fail(QStringLiteral("usage: kelb_make_manual <help folder> <output.pdf> <program version>"));
    const QString folder = args[1];
    const QString output = args[2];
    const QString version = args[3];

    const QStringList pages = chapterPages(folder);
    QList<Chapter> chapters;
    for (const QString& page : pages)
        chapters << chapterOf(folder, page);

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    document.setDefaultStyleSheet(readText(QDir(folder).filePath(QStringLiteral("help.css"))));
    document.setHtml(manualHtml(chapters, version));

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(kManualTitle);
        writer.setCreator(QStringLiteral("KELB7 ") + version);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        writer.setResolution(300);
        document.print(&writer);
    }
    const QByteArray bytes = withCreationDate(pdf.data(), manualDate(folder, pages));

    // Written beside the target and renamed: a failed build never leaves half a manual.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    return 0;
}
