// Runs the scoring trace in the working directory it is started in and prints what the test
// needs to find the files: "<pid> <thread number>" (the number that prefixes the thread's files).
//
//   scorehub_trace_probe levels      "L<n>" at levels 0 to 5 through logTrace, then "shared" at
//                                    level 1 through logTraceFile without the thread prefix and
//                                    a line with an empty file name
//   scorehub_trace_probe remove      "before"; removes "component.cfg"; "while-removed"; writes
//                                    "loglevel,1" into it again; "after" at level 2 (the level
//                                    read first still holds)
//   scorehub_trace_probe long        a 20,000-byte message through logTraceFile (twice) and
//                                    logTraceData (files "short.log", "file.log", "data.log")
//   scorehub_trace_probe direct      Log_Trace before any level was read, then SetLogLevel and
//                                    Log_Trace again
//   scorehub_trace_probe plant-dir   first makes "log<pid>" a symbolic link to "elsewhere"
//   scorehub_trace_probe plant-file  first makes "log<pid>/<thread>_scoring.log" a symbolic link
//                                    to "../victim.txt"
#include "scorehub/diag/ScoringTrace.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string mode = argv[1];
    const int thread = static_cast<std::int32_t>(static_cast<std::uint32_t>(pthread_self()));
    const std::string logDir = "log" + std::to_string(getpid());
    const std::string threadFile = logDir + "/" + std::to_string(thread) + "_scoring.log";
    if (mode == "plant-dir") {
        if (symlink("elsewhere", logDir.c_str()) != 0) return 3;
    } else if (mode == "plant-file") {
        if (mkdir(logDir.c_str(), 0700) != 0 || symlink("../victim.txt", threadFile.c_str()) != 0) return 3;
    }

    if (mode == "levels") {
        for (int level = 0; level <= 5; ++level) logTrace("scoring.log", level, "L%d", level);
        logTraceFile("shared.log", false, 1, "%s", "shared");
        logTrace("", 0, "%s", "nameless");
    } else if (mode == "remove") {
        logTrace("scoring.log", 1, "%s", "before");
        std::remove("component.cfg");
        logTrace("scoring.log", 1, "%s", "while-removed");
        std::FILE* config = std::fopen("component.cfg", "w");
        if (config == nullptr) return 3;
        std::fputs("loglevel,1\n", config);
        std::fclose(config);
        logTrace("scoring.log", 2, "%s", "after");
    } else if (mode == "long") {
        const std::string text(20000, 'x');
        logTraceFile("short.log", false, 1, "%s", text.c_str());
        logTraceFile("file.log", false, 1, "%s", text.c_str());
        logTraceData("data.log", false, 1, "%s", text.c_str());
    } else if (mode == "direct") {
        Log_Trace("direct.log", false, 1, "unread");
        SetLogLevel();
        Log_Trace("direct.log", false, 1, "read");
    } else {
        logTrace("scoring.log", 1, "Enter:%s", "probe");
        logTrace("scoring.log", 2, "Exit :%s. Ret: %ld", "probe", 0L);
    }
    std::printf("%d %d\n", static_cast<int>(getpid()), thread);
    return 0;
}
