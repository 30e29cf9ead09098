#ifndef PMMLCORE_TESTS_HOSTILEINPUTS_H
#define PMMLCORE_TESTS_HOSTILEINPUTS_H

// What hostile documents point at: a local secret file, a listening socket that counts
// connections, entity bombs; and the process's peak memory to see a bomb's cost.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace hostile {

inline constexpr const char* kMarker = "S3CRET-MARKER-7f41";
// Growth of the peak resident size allowed for one hostile parse (both routes). The expanded
// bombs below need gigabytes (10^9 copies of "lol"). A refused bomb costs a parser input buffer
// of about 80 KiB per expansion up to the expansion limit; in the sanitizer build freed blocks
// stay in quarantine instead of being reused, which shows as some 50 to 90 MiB of peak growth.
inline constexpr long kMaxGrowthKiB = 256 * 1024;

// A temporary file holding the marker, removed at the end.
class SecretFile {
public:
    SecretFile() {
        const char* dir = std::getenv("TMPDIR");
        fPath = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/pmmlsecretXXXXXX";
        const int fd = mkstemp(fPath.data());
        EXPECT_GE(fd, 0);
        const std::string text = std::string(kMarker) + "\n";
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~SecretFile() { std::remove(fPath.c_str()); }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

// A socket listening on 127.0.0.1 at a free port; a thread accepts connections, counts them and
// answers each with "404 Not Found", so that a parser that did connect fails instead of waiting.
class Listener {
public:
    Listener() {
        fSocket = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_GE(fSocket, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        EXPECT_EQ(bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fSocket, 16), 0);
        socklen_t length = sizeof address;
        getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] {
            while (!fStop) {
                pollfd p{fSocket, POLLIN, 0};
                if (poll(&p, 1, 20) > 0) {
                    const int client = accept(fSocket, nullptr, nullptr);
                    if (client >= 0) {
                        ++fConnections;
                        // Answer "not found" so that a fetching parser fails at once.
                        timeval wait{1, 0};
                        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
                        char request[4096];
                        (void)!recv(client, request, sizeof request, 0);
                        static const char kNotFound[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
                        (void)!send(client, kNotFound, sizeof kNotFound - 1, MSG_NOSIGNAL);
                        close(client);
                    }
                }
            }
        });
    }
    ~Listener() {
        fStop = true;
        fThread.join();
        close(fSocket);
    }
    std::string Url(const char* file) const { return "http://127.0.0.1:" + std::to_string(fPort) + "/" + file; }
    int Connections() const { return fConnections; }

private:
    int fSocket = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::atomic<int> fConnections{0};
    std::thread fThread;
};

inline long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A DOCTYPE declaring entities l0 ("lol") to l<levels>, each holding fanOut of the one before.
inline std::string Laughs(int levels, int fanOut) {
    std::string d = "<!DOCTYPE PMML [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= levels; ++i) {
        d += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < fanOut; ++j) d += "&l" + std::to_string(i - 1) + ";";
        d += "\">\n";
    }
    return d + "]>";
}

// One hostile document: the DOCTYPE, and the element that uses its entities (or none), which a
// test puts into a document of its own kind.
struct HostileCase {
    const char* name;
    std::string doctype;
    std::string element;
    bool mayParse; // read without the entity is an acceptable answer; else it must be refused
};

// The cases every reader of documents from outside is tried with: external entities to the
// secret file (in content, in an attribute value, as a parameter entity), an external DTD and
// entities over http to the listener, and entity bombs. `inContent` and `inAttribute` wrap an
// entity reference (or markup) as the content or an attribute value of the element that the
// reader copies or keeps; `plain` is that element without entity.
inline std::vector<HostileCase> ExternalReferenceCases(const SecretFile& secret, const Listener& listener,
                                                       const std::function<std::string(const std::string&)>& inContent,
                                                       const std::function<std::string(const std::string&)>& inAttribute,
                                                       const std::string& plain) {
    const std::string file = secret.Path();
    const std::string laughs = Laughs(9, 10);
    return {
        {"general entity to a file URL in content", "<!DOCTYPE PMML [<!ENTITY s SYSTEM \"file://" + file + "\">]>",
         inContent("&s;"), true},
        {"general entity to a bare path in content", "<!DOCTYPE PMML [<!ENTITY s SYSTEM \"" + file + "\">]>",
         inContent("&s;"), true},
        {"external entity in an attribute value", "<!DOCTYPE PMML [<!ENTITY s SYSTEM \"" + file + "\">]>",
         inAttribute("&s;"), false},
        {"parameter entity to a file", "<!DOCTYPE PMML [<!ENTITY % p SYSTEM \"file://" + file + "\"> %p;]>", plain,
         true},
        {"external DTD over http", "<!DOCTYPE PMML SYSTEM \"" + listener.Url("x.dtd") + "\">", plain, true},
        {"public id with an http system id",
         "<!DOCTYPE PMML PUBLIC \"-//X//Y//EN\" \"" + listener.Url("y.dtd") + "\">", plain, true},
        {"parameter entity over http", "<!DOCTYPE PMML [<!ENTITY % p SYSTEM \"" + listener.Url("p.ent") + "\"> %p;]>",
         plain, true},
        {"general entity over http", "<!DOCTYPE PMML [<!ENTITY g SYSTEM \"" + listener.Url("g.ent") + "\">]>",
         inContent("&g;"), true},
        {"billion laughs in content", laughs, inContent("&l9;"), false},
        {"billion laughs in an attribute", laughs, inAttribute("&l9;"), false},
        {"billion laughs deep inside", laughs, inContent("<A><B><C>&l8;</C></B></A>"), false},
    };
}

} // namespace hostile

#endif
