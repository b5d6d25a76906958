/*
 * Resolves every FFmpeg function listed in `CADENZO_FFMPEG_FUNCTIONS` at run time, with dlopen and
 * dlsym, from sonames fixed by the major versions in the headers. The outcome is either a filled
 * function table or an error sentence, and it is cached in a function-local static. A failure is
 * therefore remembered and never retried. `ffmpeg()` is the throwing entry point the media layer
 * calls; `load` reports failure through a null return instead.
 */
#include "platform/media/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/media/media_error.h"

namespace {

#define CADENZO_TEXT(x) #x
// Two levels of macros make the version macro expand before it is turned into text: a major
// version of 58 gives "libavutil.so.58".
#define CADENZO_SONAME(name, major) "lib" name ".so." CADENZO_TEXT(major)

struct Loaded {
    FFmpegLibrary functions;
    bool ok = false;
    QString error;
};

// The libraries by the major versions the program was built against: another major version
// has another interface.
Loaded loadLibraries() {
    Loaded loaded;
    struct Library {
        const char* soname;
        void* handle;
    };
    Library avutil{CADENZO_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), nullptr};
    Library swresample{CADENZO_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR), nullptr};
    Library avcodec{CADENZO_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), nullptr};
    Library avformat{CADENZO_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), nullptr};
    // The first library that fails to open stops the loop, and its soname goes into the error.
    // Handles opened before it stay open.
    for (Library* library : {&avutil, &swresample, &avcodec, &avformat}) {
        // Kept loaded for the rest of the run.
        library->handle = ::dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) {
            loaded.error = QStringLiteral("the media framework (FFmpeg) could not be loaded: %1 is missing.")
                               .arg(QString::fromLatin1(library->soname));
            return loaded;
        }
    }
// Casts each symbol to the exact pointer type of the header's declaration. The first missing
// symbol returns an error naming both the library and the function, and `ok` stays false.
#define CADENZO_FFMPEG_RESOLVE(library, name)                                                           \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library.handle, #name));        \
    if (!loaded.functions.name) {                                                                       \
        loaded.error = QStringLiteral("the media framework (FFmpeg) could not be loaded: %1 lacks %2.") \
                           .arg(QString::fromLatin1(library.soname), QStringLiteral(#name));            \
        return loaded;                                                                                  \
    }
    CADENZO_FFMPEG_FUNCTIONS(CADENZO_FFMPEG_RESOLVE)
#undef CADENZO_FFMPEG_RESOLVE
    loaded.ok = true;
    return loaded;
}

}  // namespace

const FFmpegLibrary* FFmpegLibrary::load(QString* error) {
    // C++ makes this static's initialisation thread-safe: concurrent first callers wait for it
    // rather than loading twice.
    static const Loaded loaded = loadLibraries();  // initialised once, whichever thread comes first
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}

const FFmpegLibrary& ffmpeg() {
    QString error;
    if (const FFmpegLibrary* library = FFmpegLibrary::load(&error)) return *library;
    // The stored sentence starts in lower case, and only its first letter is raised here.
    throw MediaError(MediaError::Kind::Open, error.left(1).toUpper() + error.mid(1));
}
