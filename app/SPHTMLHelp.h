// Help routing of kelb7: help requests open pages of the shipped help folder in the help window.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "app/form_dialog.h"

class QPushButton;
class QTextBrowser;

namespace kelb {

struct AppContext;

/// Name of the dynamic property that carries the help context number of a widget or an action.
inline constexpr char kHelpContextProperty[] = "helpContext";
/// The help folder's table of context numbers: one line per number, "<number> <page>[#anchor]",
/// lines starting with "#" are comments. Several numbers may share a page.
inline constexpr char kHelpContextsFile[] = "contexts.txt";
/// The help folder's table of contents, shown by the contents command and for unknown numbers.
inline constexpr char kHelpContentsPage[] = "contents.html";
/// Name of the help folder beside the program.
inline constexpr char kHelpFolderName[] = "help";

/// Gives \a target (a widget, a page of a tab widget, a form, or a menu action) the help context
/// number \a context; 0 removes it.
void setHelpContext(QObject* target, int context);

/// The help context number that \a target carries itself, 0 when none.
int helpContext(const QObject* target);

/// The help context that F1 on \a from asks for: the first number found on \a from (for a menu or
/// menu bar, first on its highlighted action; for the tabs of a tab widget, first on the page on
/// show), then on its parents up to and including its window (pop-ups such as menus and drop-down
/// lists pass on to the widget they belong to); 0 when none.
int resolveHelpContext(const QWidget* from);

/// The help window: a non-modal form with a browser over the help pages and the buttons
/// "Contents", "Back", "Forward" and "Close", whose handlers run inside the form's boundary. Made
/// and owned by the viewer (TSPHelpViewer) over the viewer's context; components are public for
/// tests. A showing resets nothing: the viewer sets the page before it shows the window.
class HelpWindow : public FormDialog {
public:
    explicit HelpWindow(AppContext& context, QWidget* parent = nullptr);

    QPushButton* btnContents = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnForward = nullptr;
    QPushButton* btnClose = nullptr;
    QTextBrowser* browser = nullptr;

    void FormShow() override {}
    void btnContentsClick();
    void btnBackClick();
    void btnForwardClick();
    void btnCloseClick();

    /// The contents page the "Contents" button returns to.
    void setContentsUrl(const QUrl& url);
    QUrl contentsUrl() const { return mContentsUrl; }

private:
    void createControls();
    void wireEvents();
    void updateCaption();

    QUrl mContentsUrl;
};

} // namespace kelb

/// The program's help viewer. Its help "file" is a folder of HTML pages with the context table
/// kelb::kHelpContextsFile and the contents page kelb::kHelpContentsPage. Every request resolves the
/// folder first (ResolveHelpFile); a request whose folder or page is missing shows nothing and no
/// message. One help window is made on the first request and reused; it lives until ShutDown or
/// the viewer's end. Use from the GUI thread only.
class TSPHelpViewer {
public:
    /// \p context is the context of the help window the viewer makes; it must outlive the viewer.
    explicit TSPHelpViewer(kelb::AppContext& context);
    ~TSPHelpViewer();
    TSPHelpViewer(const TSPHelpViewer&) = delete;
    TSPHelpViewer& operator=(const TSPHelpViewer&) = delete;

    /// "HtmlHelp".
    QString GetViewerName() const;
    /// 1 for every keyword: the viewer answers them all.
    int UnderstandsKeyword(const QString& keyword) const;
    /// One entry: the viewer name, ": " and the keyword.
    QStringList GetHelpStrings(const QString& keyword) const;
    bool CanShowTableOfContents() const { return true; }
    /// Shows the contents page. Returns whether a page is shown.
    bool ShowTableOfContents(const QString& helpFile = QString());
    /// Shows the first page whose keywords (meta "keywords") or title match \a keyword, the
    /// contents page when none does. Returns whether a page is shown.
    bool ShowHelp(const QString& keyword, const QString& helpFile = QString());
    /// Closes every help window; the window is kept for the next request.
    void SoftShutDown();
    /// Closes and destroys the help window.
    void ShutDown();
    bool UnderstandsTopic(const QString& topic) const;
    /// Shows the page \a topic ("page.html", "page.html#anchor"; a leading "/" is ignored) of the
    /// help folder. Pages outside the folder are refused. Returns whether a page is shown.
    bool DisplayTopic(const QString& topic, const QString& helpFile = QString());
    bool UnderstandsContext(int contextId, const QString& helpFile = QString()) const;
    /// Shows the page of the context number; a number the table does not list shows the contents
    /// page. Returns whether a page is shown.
    bool DisplayHelpByContext(int contextId, const QString& helpFile = QString());

    /// Help folder resolution: \a requested when given, else the folder set with setHelpFile, else
    /// the application's help folder; empty when the resolved folder does not exist.
    QString ResolveHelpFile(const QString& requested = QString()) const;

    /// Sets the viewer's own help folder (empty: the application's help folder is used).
    void setHelpFile(const QString& folder) { mHelpFile = folder; }
    QString helpFile() const { return mHelpFile; }
    /// The folder "help" beside the program.
    static QString applicationHelpFile();

    /// The page (with "#anchor" when the table gives one) listed for \a contextId in the table of
    /// \a folder; empty when the table or the number is missing.
    static QString pageForContext(const QString& folder, int contextId);

    /// The help window, or null before the first request and after ShutDown.
    kelb::HelpWindow* window() const { return mWindow.data(); }

private:
    bool showPage(const QString& folder, const QString& pageAndAnchor);
    kelb::HelpWindow* ensureWindow();

    kelb::AppContext& mContext;
    QString mHelpFile;
    QPointer<kelb::HelpWindow> mWindow;
};

namespace kelb {
/// The program's one help viewer, made on first use and owned by \p context (AppContext::helpViewer).
/// Tests may point it at their own folder with setHelpFile.
TSPHelpViewer& applicationHelpViewer(AppContext& context);
} // namespace kelb

/// A form's help hook: created in the form's constructor, it answers F1 (and the Help key) in the
/// form, and in windows that have no hook of their own while it is the newest hook, by showing the
/// page of the context that kelb::resolveHelpContext finds (the contents page when none is set).
/// It is a child of the form, so it ends with the form; its end closes every help window.
class THookHelpSystem : public QObject {
public:
    /// Hooks \a form to \a viewer (a form of the program: kelb::applicationHelpViewer() of its
    /// context); the viewer, never null, must outlive the hook.
    THookHelpSystem(QWidget* form, TSPHelpViewer* viewer);
    ~THookHelpSystem() override;

    QWidget* form() const { return mForm.data(); }
    TSPHelpViewer* viewer() const { return mViewer; }

    /// Shows the help that F1 on \a widget asks for. Returns whether a page is shown.
    bool helpRequested(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool answers(const QWidget* widget) const;

    QPointer<QWidget> mForm;
    TSPHelpViewer* mViewer;
    static QList<THookHelpSystem*> sHooks;
};
