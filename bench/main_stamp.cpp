// Preloaded into the programs that bench_window starts: writes the monotonic time (in
// nanoseconds) at which the program enters main to the file named by ZOBRAK_MAIN_STAMP, so
// that the time spent loading and initialising libraries shows apart from the rest.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

using Main = int (*)(int, char**, char**);
Main programMain = nullptr;

int StampedMain(int argc, char** argv, char** envp) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = std::getenv("ZOBRAK_MAIN_STAMP")) {
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%lld\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(f);
        }
    }
    return programMain(argc, argv, envp);
}

} // namespace

// The C library's start routine calls main; this one hands it a main that stamps first.
extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*rtldFini)(), void* stackEnd) {
    using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
    auto* start = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
    programMain = main;
    return start(StampedMain, argc, argv, init, fini, rtldFini, stackEnd);
}
