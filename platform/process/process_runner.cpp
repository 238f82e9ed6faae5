// Runs a helper program (gbak and the other Firebird tools) and reports its lines and outcome.
#include "platform/process/process_runner.h"

#include <QElapsedTimer>
#include <QProcess>

#include "platform/feedback/feedback.h"

namespace plat::process {

namespace {

// How long one wait for the program lasts before lines are handed on and the callbacks run.
constexpr int kPollMs = 20;
const QString kMask = QStringLiteral("********");

// Splits one channel's bytes into lines as they arrive; keeps a last line without its end.
class LineSplitter {
public:
    LineSplitter(Channel channel, const LineSink& sink, const QString& secret)
        : mChannel(channel), mSink(sink), mSecret(secret) {}

    void add(const QByteArray& bytes) {
        mPending += bytes;
        qsizetype start = 0;
        for (qsizetype end = mPending.indexOf('\n'); end >= 0; end = mPending.indexOf('\n', start)) {
            emitLine(mPending.mid(start, end - start));
            start = end + 1;
        }
        mPending.remove(0, start);
    }

    void finish() {
        if (!mPending.isEmpty())
            emitLine(mPending);
        mPending.clear();
    }

private:
    void emitLine(QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (mSink)
            mSink(maskSecret(QString::fromLocal8Bit(line), mSecret), mChannel);
    }

    Channel mChannel;
    const LineSink& mSink;
    const QString& mSecret;
    QByteArray mPending;
};

// Ends a program still running when the run is left early (a callback threw).
struct KillOnExit {
    QProcess& process;
    ~KillOnExit() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
};

bool wordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Whether the secret's letters at [at, end) belong to a longer name: a word or a file name that
// holds them ("abc_backup.fbk", "abc.fbk", "my-abc", "backup.abc"), or a folder ("abc/x.fdb").
bool insideName(const QString& text, qsizetype at, qsizetype end) {
    const auto charAt = [&](qsizetype i) { return i >= 0 && i < text.size() ? text[i] : QChar(); };
    const QChar before = charAt(at - 1);
    const QChar after = charAt(end);
    if (wordCharacter(before) || wordCharacter(after) || after == u'/' || after == u'\\')
        return true;
    if ((before == u'.' || before == u'-') && wordCharacter(charAt(at - 2)))
        return true;
    return (after == u'.' || after == u'-') && wordCharacter(charAt(end + 1));
}

} // namespace

QString maskSecret(QString text, const QString& secret) {
    if (secret.isEmpty())
        return text;
    QString out;
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
        if (at < done || insideName(text, at, at + secret.size()))
            continue;
        out += QStringView(text).mid(done, at - done);
        out += kMask;
        done = at + secret.size();
    }
    if (done == 0)
        return text;
    out += QStringView(text).mid(done);
    return out;
}

ProcessResult runProcess(const ProcessRequest& request, const LineSink& onLine, plat::Feedback* feedback) {
    const QString secret = request.credentials ? request.credentials->password : QString();
    ProcessResult result;

    QProcessEnvironment environment = request.environment;
    for (const QString& name : request.removedVariables)
        environment.remove(name);
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    if (request.credentials) {
        environment.insert(QStringLiteral("ISC_USER"), request.credentials->user);
        environment.insert(QStringLiteral("ISC_PASSWORD"), request.credentials->password);
    }

    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    process.setProcessEnvironment(environment);
    if (!request.workingDirectory.isEmpty())
        process.setWorkingDirectory(request.workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        result.errorText = maskSecret(
            QStringLiteral("Failed to start process: %1: %2").arg(request.program, process.errorString()),
            secret);
        return result;
    }
    KillOnExit killOnExit{process};

    LineSplitter out(Channel::StandardOutput, onLine, secret);
    LineSplitter err(Channel::StandardError, onLine, secret);
    auto drain = [&] {
        out.add(process.readAllStandardOutput());
        err.add(process.readAllStandardError());
    };

    QElapsedTimer running;
    running.start();
    QElapsedTimer terminating;
    std::optional<Outcome> ended; // set when the run, not the program, decided the end
    while (process.state() != QProcess::NotRunning) {
        // Returns as soon as the program ends; reads its output into the buffers meanwhile.
        process.waitForFinished(kPollMs);
        drain();
        if (process.state() == QProcess::NotRunning)
            break;
        if (feedback)
            feedback->keepAlive();
        if (!ended && request.timeoutMs > 0 && running.elapsed() > request.timeoutMs) {
            ended = Outcome::TimedOut;
            process.kill();
        } else if (!ended && feedback && feedback->isCanceled()) {
            ended = Outcome::Canceled;
            process.terminate();
            terminating.start();
        } else if (ended == Outcome::Canceled && terminating.elapsed() > request.terminateGraceMs) {
            process.kill();
        }
    }
    drain();
    out.finish();
    err.finish();

    if (ended == Outcome::TimedOut) {
        result.outcome = Outcome::TimedOut;
        result.errorText = QStringLiteral("Process %1 did not end within %2 ms and was stopped")
                               .arg(request.program)
                               .arg(request.timeoutMs);
    } else if (ended == Outcome::Canceled) {
        result.outcome = Outcome::Canceled;
        result.errorText = QStringLiteral("Process %1 was cancelled").arg(request.program);
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.outcome = Outcome::Crashed;
        result.errorText = QStringLiteral("Process %1 crashed").arg(request.program);
    } else {
        result.outcome = Outcome::Finished;
        result.exitCode = process.exitCode();
    }
    result.errorText = maskSecret(result.errorText, secret);
    return result;
}

} // namespace plat::process
