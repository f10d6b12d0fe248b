/*
 * Silences the process's standard error while an ErroreStandardMuto lives: the constructor saves
 * descriptor 2 and points it at the null device, and the destructor puts the saved descriptor
 * back.
 */
#include "Piattaforma.h"

#include <cstdio>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define open _open
#define O_WRONLY _O_WRONLY
static const char* const nulla = "NUL";
#else
#include <unistd.h>
static const char* const nulla = "/dev/null";
#endif

namespace Piattaforma {

ErroreStandardMuto::ErroreStandardMuto()
{
    // Flushed first so that text already buffered reaches the real stream and not the null device.
    std::fflush(stderr);
    salvato_ = dup(2);
    const int nul = open(nulla, O_WRONLY);
    if (salvato_ < 0 || nul < 0) {
        if (nul >= 0)
            close(nul);
        return;  // left as it is: only quieter output is lost
    }
    dup2(nul, 2);
    close(nul);
}

ErroreStandardMuto::~ErroreStandardMuto()
{
    // A constructor that could not duplicate or open anything left descriptor 2 untouched, so
    // there is nothing to restore.
    if (salvato_ < 0)
        return;
    std::fflush(stderr);
    dup2(salvato_, 2);
    close(salvato_);
}

}  // namespace Piattaforma
