// In a build with ThreadSanitizer only: the programs the fixtures start (sox, lame, the
// helpers) get a memory of their own.
//
// QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): the child runs in the test's
// own memory until it replaces itself, and what it calls on the way (sigaction, execve, ...)
// goes through the sanitizer's wrappers, which take it for the thread that started it and
// change that thread's bookkeeping. From then on the sanitizer misses hand-overs our code
// does make (a pool thread's work, a lock's release) and reports races that are none, which
// hides the real ones. Without CLONE_VM the child works on a copy, as after fork(), and the
// test's bookkeeping stays whole; the parent still waits until the child has replaced itself.
//
// Linked into every test (see tests/CMakeLists.txt); other builds compile nothing here.
#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    // Only a child that starts another program: a thread shares the memory by design.
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) flags &= ~CLONE_VM;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}

#endif
