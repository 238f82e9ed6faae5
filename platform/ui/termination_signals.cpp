// Lets a GUI program end in order when the system asks it to (logout, shutdown, kill).
#include "platform/ui/termination_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plat::ui {

namespace {

int gPipe[2] = {-1, -1};
std::function<void()>* gHandler = nullptr;
bool gRequested = false;

extern "C" void writeSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe calls here; the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
}

} // namespace

void onTerminationSignal(std::function<void()> handler) {
    if (!gHandler)
        gHandler = new std::function<void()>();
    *gHandler = std::move(handler);
    gRequested = false;
    if (gPipe[0] >= 0)
        return;
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char buffer[16];
        while (::read(gPipe[0], buffer, sizeof buffer) > 0) {
        }
        gRequested = true;
        if (gHandler && *gHandler)
            (*gHandler)();
    });
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

bool terminationRequested() {
    return gRequested;
}

} // namespace plat::ui
