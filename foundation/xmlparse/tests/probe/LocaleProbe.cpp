// Loads the xmlparse library into a fresh process and reports the C library locale and number
// formatting before and after, one "key=value" line each:
//   LocaleProbe <library> [preset-ctype]
// With a preset, LC_CTYPE is set to it before loading, as a host that chose its locale would.
#include <dlfcn.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

int CountEnvironment() {
    int n = 0;
    for (char** e = environ; *e != nullptr; ++e) ++n;
    return n;
}

void Report(const char* stage) {
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    const char* lcAll = std::getenv("LC_ALL");
    std::printf("%s.ctype=%s\n", stage, ctype != nullptr ? ctype : "(null)");
    std::printf("%s.numeric=%s\n", stage, numeric != nullptr ? numeric : "(null)");
    std::printf("%s.number=%.1f\n", stage, 1.5);
    std::printf("%s.env_LC_ALL=%s\n", stage, lcAll != nullptr ? lcAll : "(unset)");
    std::printf("%s.env_count=%d\n", stage, CountEnvironment());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <library> [preset-ctype]\n", argv[0]);
        return 2;
    }
    if (argc > 2 && std::setlocale(LC_CTYPE, argv[2]) == nullptr) {
        std::fprintf(stderr, "cannot set LC_CTYPE to %s\n", argv[2]);
        return 3;
    }
    Report("before");
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
        return 4;
    }
    Report("after");
    std::fflush(stdout);
    return 0;
}
