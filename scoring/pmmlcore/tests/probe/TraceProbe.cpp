// Runs the scoring trace in the working directory it is started in and prints what the test
// needs to find the files: "<pid> <level> <main thread id> <worker thread id>".
//
//   pmmlcore_trace_probe lines        four lines at levels 1, 2, 3, 1 and one from a worker thread
//   pmmlcore_trace_probe long         a 200,000-byte text, then "Exit:probe"
//   pmmlcore_trace_probe plant-dir    first makes "log<pid>" a symbolic link to "elsewhere"
//   pmmlcore_trace_probe plant-file   first makes "log<pid>/<tid>_scoring_trace.log" a symbolic
//                                     link to "../victim.txt"
#include "pmmlcore/ScoringLog.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using AkVelmoraScore_820::ScoringLog;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string mode = argv[1];
    const unsigned long self = static_cast<unsigned long>(pthread_self());
    const std::string logDir = "log" + std::to_string(getpid());
    if (mode == "plant-dir") {
        if (symlink("elsewhere", logDir.c_str()) != 0) return 3;
    } else if (mode == "plant-file") {
        const std::string file = logDir + "/" + std::to_string(self) + "_scoring_trace.log";
        if (mkdir(logDir.c_str(), 0700) != 0 || symlink("../victim.txt", file.c_str()) != 0)
            return 3;
    }

    ScoringLog* log = ScoringLog::GetInstance();
    unsigned long worker = 0;
    if (mode == "long") {
        const std::string text(200000, 'x');
        log->TraceText(1, "%s", text.c_str());
    } else {
        log->TraceText(1, "Enter:%s", "probe");
        log->TraceText(2, "Model name is :%s", "TreeModel");
        log->TraceText(3, "Error message : %s", "bad value");
        std::thread thread([&worker, log] {
            worker = static_cast<unsigned long>(pthread_self());
            log->TraceText(1, "Enter:%s", "worker");
        });
        thread.join();
    }
    log->TraceText(1, "Exit:%s", "probe");
    std::printf("%d %d %lu %lu\n", static_cast<int>(getpid()), log->GetLevel(), self, worker);
    return 0;
}
