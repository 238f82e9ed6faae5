// The end of a program started detached, seen from the program that started it.
#include "platform/process/process_end_watch.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ProcessEndWatch, TellsOnceWhenADetachedProgramEndsAndAtOnceWhenItIsGone) {
    struct Case {
        const char* seconds; // how long the program runs; null: a process that is gone already
        int atLeastMs;
    } cases[] = {{"1", 800}, {"0", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds ? c.seconds : "gone");
        // Started before the program: the program cannot end sooner than it runs, however long
        // this test waits between starting it and watching it.
        QElapsedTimer clock;
        clock.start();
        qint64 pid = 0;
        if (c.seconds) {
            ASSERT_TRUE(QProcess::startDetached("/bin/sleep", {c.seconds}, QString(), &pid));
        } else {
            QProcess done;
            done.start("/bin/true");
            ASSERT_TRUE(done.waitForStarted());
            pid = done.processId();
            ASSERT_TRUE(done.waitForFinished());
        }
        plat::process::ProcessEndWatch watch(pid);
        QSignalSpy ended(&watch, &plat::process::ProcessEndWatch::ended);
        EXPECT_FALSE(watch.hasEnded()); // told from the event loop, never from the constructor
        ASSERT_TRUE(ended.wait(30000));
        EXPECT_GE(clock.elapsed(), c.atLeastMs);
        EXPECT_TRUE(watch.hasEnded());
        QTest::qWait(100);
        EXPECT_EQ(ended.count(), 1);
    }
}

} // namespace
