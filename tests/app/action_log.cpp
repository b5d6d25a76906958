#include "action_log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define CADENZO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CADENZO_UNDER_ASAN 1
#endif
#endif

#ifdef CADENZO_UNDER_ASAN
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace ActionLog {

namespace {

constexpr size_t kept = 60;
constexpr size_t lineBytes = 240;

// Plain bytes, so a dying process can write them without allocating.
struct Lines {
    std::array<std::array<char, lineBytes>, kept> lines{};
    std::array<char, lineBytes> header{};
    size_t next = 0;
    size_t count = 0;
    volatile std::sig_atomic_t active = 0;
};
Lines runLines;

void copy(std::array<char, lineBytes>& into, const QString& text) {
    const QByteArray bytes = text.toUtf8().left(int(lineBytes) - 2);
    std::memcpy(into.data(), bytes.constData(), size_t(bytes.size()));
    into[size_t(bytes.size())] = '\n';
    into[size_t(bytes.size()) + 1] = '\0';
}

void writeOut(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void lastWords() {
    if (!runLines.active) return;
    runLines.active = 0;
    writeOut("\n--- the random run died; its last actions ---\n");
    writeOut(runLines.header.data());
    for (size_t i = 0; i < runLines.count; ++i)
        writeOut(runLines.lines[(runLines.next + kept - runLines.count + i) % kept].data());
}

#ifndef CADENZO_UNDER_ASAN
void onSignal(int signal) {
    lastWords();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

// An action that never ends (a loop that waits for itself, a job that hangs) would otherwise
// be ended by the test driver's time limit without a word.
void onAlarm(int) {
    if (runLines.active) writeOut("\n--- the random run hung: one action ran past its time ---\n");
    lastWords();
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void installPrinters() {
    static bool installed = false;
    if (installed) return;
    installed = true;
#ifdef CADENZO_UNDER_ASAN
    // The sanitizer's own handlers report the fault first, then call this. GCC links the
    // undefined-behaviour sanitizer as a library of its own, with its own copy of the
    // callback: it is told too.
    __sanitizer_set_death_callback(lastWords);
    if (void* ubsan = ::dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD))
        if (void* setter = ::dlsym(ubsan, "__sanitizer_set_death_callback"))
            reinterpret_cast<void (*)(void (*)(void))>(setter)(lastWords);
#else
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, onSignal);
#endif
    std::signal(SIGALRM, onAlarm);
}

}  // namespace

void begin(const QString& header) {
    installPrinters();
    copy(runLines.header, header);
    runLines.next = 0;
    runLines.count = 0;
    runLines.active = 1;
}

void note(const QString& line) {
    copy(runLines.lines[runLines.next], line);
    // Every line as it is kept, for following a run as it goes.
    static const bool traced = qEnvironmentVariableIsSet("CADENZO_RANDOM_TRACE");
    if (traced) writeOut(runLines.lines[runLines.next].data());
    runLines.next = (runLines.next + 1) % kept;
    runLines.count = std::min(runLines.count + 1, kept);
}

QString recent() {
    QString text = QString::fromUtf8(runLines.header.data());
    for (size_t i = 0; i < runLines.count; ++i)
        text += QString::fromUtf8(runLines.lines[(runLines.next + kept - runLines.count + i) % kept].data());
    return text;
}

void allow(unsigned seconds) { ::alarm(seconds); }

void end() {
    ::alarm(0);
    runLines.active = 0;
}

}  // namespace ActionLog
