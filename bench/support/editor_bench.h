// What the benchmarks that open forms share: a dialog service that asks nobody, and a watch for a
// widget's first paint.
#pragma once

#include "platform/dialogs/dialog_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace kelb::bench {

/// Answers no question and shows nothing (messages go to the error output); file pickers answer
/// the paths queued in `paths`, in order.
class SilentDialogs : public plat::ui::DialogService {
public:
    QStringList paths;

    void showMessage(const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void showError(const QString& text) override { showMessage(text); }
    plat::ui::DialogButton messageDialog(const QString& text, plat::ui::MessageType, plat::ui::DialogButtons,
                                         const QStringList&, const QString&) override {
        showMessage(text);
        return plat::ui::DialogButton::No;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString selectFolder(const QString&, const QString&, const QString&) override { return next(); }
    QString openFileName(const QString&, const QString&, const QString&) override { return next(); }
    QString saveFileName(const QString&, const QString&, const QString&) override { return next(); }

private:
    QString next() { return paths.isEmpty() ? QString() : paths.takeFirst(); }
};

/// Notes the paints of one widget and its children, and when the first came.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* root) : mRoot(root) {
        qApp->installEventFilter(this);
        mClock.start();
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted() const { return mPainted; }
    /// Milliseconds from the watch's start (or reset) to the first paint (after forgetPaints()).
    double firstPaintMs() const { return mFirstPaintMs; }
    void reset() {
        mPainted = false;
        mClock.restart();
    }
    /// Counts no paint so far, keeping the clock (what was painted before does not count).
    void forgetPaints() { mPainted = false; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !mPainted)
            if (auto* w = qobject_cast<QWidget*>(watched); w && (w == mRoot || mRoot->isAncestorOf(w))) {
                mPainted = true;
                mFirstPaintMs = double(mClock.nsecsElapsed()) / 1e6;
            }
        return false;
    }

private:
    QWidget* mRoot;
    QElapsedTimer mClock;
    bool mPainted = false;
    double mFirstPaintMs = 0;
};

/// Lets events run until the watched widget has painted (at most 10 s).
inline void untilPainted(PaintWatch& watch) {
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted() && limit.elapsed() < 10000)
        QApplication::processEvents();
}

} // namespace kelb::bench
