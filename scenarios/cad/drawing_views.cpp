// The editor's drawing views: the navigator, drawing work off the GUI thread, the CAD export.
#include "scenarios/cad/drawing_views.h"

#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/cad/cad_file.h"
#include "platform/cad/dxf_writer.h"
#include "platform/feedback/feedback.h"
#include "platform/ui/run_host.h"
#include "platform/ui/cad_view.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/cad/scenario_drawing_core.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kelb {

namespace dr = kelb::scenario_drawing;

namespace {

// The feedback of work on the worker thread: its progress and its lines cross to the GUI thread,
// which takes them while it waits; it is cancelled with the window's run (and when the waiting
// ends early).
class WorkerFeedback : public plat::Feedback {
public:
    explicit WorkerFeedback(const plat::Feedback& run) { mShared = &run; }
    int percent() const { return mPercent.load(std::memory_order_relaxed); }
    /// Hands the lines reported since the last call to \p run, in order (GUI thread).
    void passLinesTo(plat::Feedback& run) {
        std::vector<std::pair<bool, QString>> lines;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            lines.swap(mLines);
        }
        for (const auto& [debug, line] : lines)
            debug ? run.pushDebug(line) : run.pushInfo(line);
    }

protected:
    void onProgress(double percent) override { mPercent.store(int(percent), std::memory_order_relaxed); }
    void onInfo(const QString& line) override { keep(false, line); }
    // Built only when the window's run reads them (the wish is shared with it).
    void onDebug(const QString& line) override { keep(true, line); }

private:
    void keep(bool debug, const QString& line) {
        const std::lock_guard<std::mutex> lock(mMutex);
        mLines.emplace_back(debug, line);
    }

    std::atomic<int> mPercent{0};
    std::mutex mMutex;
    std::vector<std::pair<bool, QString>> mLines; // (debug, text)
};

// How often the waiting GUI thread repaints and updates the progress text.
constexpr auto kPollInterval = std::chrono::milliseconds(15);

} // namespace

plat::ui::CadView* createDrawingView(QWidget* host, const QString& name, const QString& statusBarName,
                                     QStatusBar*& statusBar) {
    auto* layout = qobject_cast<QVBoxLayout*>(host->layout());
    if (!layout)
        layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* view = new plat::ui::CadView(host);
    view->setObjectName(name);
    view->setAutoFocus(true);
    view->setRectZooming(true);
    view->setMinimumSize(200, 150);
    layout->addWidget(view, 1);
    statusBar = new QStatusBar(host);
    statusBar->setObjectName(statusBarName);
    statusBar->setSizeGripEnabled(false);
    statusBar->setMinimumWidth(300);
    layout->addWidget(statusBar);
    return view;
}

void runOffGuiThread(QWidget* form, QStatusBar* statusBar, const QString& what,
                     const std::function<void(plat::Feedback&)>& work, const std::function<void()>& onPoll,
                     QPlainTextEdit* memo) {
    // The window is kept alive, and the work's lines reach the memo, on this thread only.
    plat::ui::RunHost::of(form).run(
        {.memo = memo, .keepEnabled = {statusBar}, .waitCursor = true}, [&](plat::ui::GuiFeedback& view) {
            QPointer<QStatusBar> bar(statusBar);
            const auto show = [&](int percent) {
                if (bar)
                    bar->showMessage(QStringLiteral("%1: %2 %").arg(what).arg(percent));
            };
            show(0);
            // The form shows itself busy before the work begins.
            view.pumpNow();

            WorkerFeedback feedback(view);
            const auto takeLines = [&] { feedback.passLinesTo(view); };
            std::mutex mutex;
            std::condition_variable finished;
            bool done = false;
            std::exception_ptr failure;
            std::thread worker([&] {
                try {
                    work(feedback);
                } catch (...) {
                    // Whatever it is, it is carried to the GUI thread with its own type, so the
                    // caller tells the kinds apart and its handler boundary shows it: nothing
                    // thrown here may end the program.
                    failure = std::current_exception();
                }
                const std::lock_guard<std::mutex> lock(mutex);
                done = true;
                finished.notify_one();
            });
            // However the waiting ends, the worker is joined first: its work refers to this frame.
            // A wait that ends early (the form's poll failed) asks the work to stop before that.
            struct Join {
                std::thread& thread;
                WorkerFeedback& feedback;
                ~Join() {
                    if (thread.joinable()) {
                        feedback.cancel();
                        thread.join();
                    }
                }
            } join{worker, feedback};
            int shown = 0;
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    if (finished.wait_for(lock, kPollInterval, [&] { return done; }))
                        break;
                }
                if (feedback.percent() != shown) {
                    shown = feedback.percent();
                    show(shown);
                }
                takeLines();
                if (onPoll)
                    onPoll();
                view.keepAlive();
            }
            worker.join();
            takeLines();
            if (onPoll)
                onPoll();
            if (bar)
                bar->clearMessage();
            if (failure)
                std::rethrow_exception(failure);
        });
}

void exportDrawing(AppContext& context, QWidget* form, QStatusBar* statusBar,
                   const std::shared_ptr<const plat::cad::Drawing>& drawing) {
    if (!drawing) {
        context.dialogs.showMessage(QString::fromLatin1(dr::kMsgNoImage));
        return;
    }
    const QString chosen =
        context.dialogs.saveFileName(QString::fromLatin1(dr::kExportTitle), context.globals.UserDir,
                                     QString::fromLatin1(dr::kCadFileFilter));
    if (chosen.isEmpty())
        return;
    const QString target = dr::exportFileName(chosen);
    if (dr::exportFormat(target) == plat::cad::CadFormat::Dwg) {
        context.dialogs.showMessage(plat::cad::dwgWriteNotSupportedMessage());
        return;
    }
    // The file dialog asked about the name as typed; the name with its extension is asked about here.
    if (target != chosen && QFile::exists(target) &&
        !AskYesNo(context.dialogs,
                  QStringLiteral("The file %1 already exists and will be replaced.\r\nContinue?")
                      .arg(QFileInfo(target).fileName())))
        return;
    runOffGuiThread(form, statusBar, QStringLiteral("Writing %1").arg(QFileInfo(target).fileName()),
                    [&](plat::Feedback& feedback) { plat::cad::writeDxfFile(*drawing, target, &feedback); });
}

} // namespace kelb
