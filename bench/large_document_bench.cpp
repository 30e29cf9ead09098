// Reads large ordinary documents through the model factory and the plug-ins, each in a child
// process of its own: a MiningModel of tree segments of about 2 KB each (1,000 and 10,000
// segments), one TreeModel of 100,000 Nodes in breadth, and a TreeModel over 100,000 DataFields
// (each with an Extension), the forms of fuzz/large_documents.py. The child writes its document
// to a file and reads it from there. Prints for each the document's size, the processor time of
// the reading and how far it raised the resident memory, beside the limits every document must
// meet (read or refused in under 2 s and under ten times its size + 64 MB) as ratios to them (the
// time up to the model's return, without its destruction);
// and the processor time per segment of the larger ensemble over that of the smaller one (about
// 1 for a reading linear in the segments). The larger ensemble and the tree in breadth are read
// again with an empty document type and with one that declares an entity and attributes (an
// identifier among them), which the readings take as they take the documents without one.
//
// Usage: large_document_bench [--write <folder>] [--only <case>]
//   --write keeps the documents in the folder; --only reads the one case (0 to 7) alone.
// Target: every ratio to a limit at most 1 (release preset).

#include "BenchPeers.h"
#include "LargeDocumentForms.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmException.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace AkVelmoraScore_820;

namespace {

// The documents of fuzz/large_documents.py, of the same forms and sizes.

std::string Dist(const char* counts3) {
    // counts3: three counts of a, b and c, as "6,2,1".
    std::string text;
    const char* values = "abc";
    const char* at = counts3;
    for (int v = 0; v < 3; ++v) {
        const char* end = std::strchr(at, ',');
        const std::string count = end != nullptr ? std::string(at, end) : std::string(at);
        text += std::string("<ScoreDistribution value=\"") + values[v] + "\" recordCount=\"" + count + "\"/>";
        at = end != nullptr ? end + 1 : at;
    }
    return text;
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// A MiningModel of n TreeModel segments (majority vote), about 2 KB each.
std::string Ensemble(int n) {
    std::string fields, miningFields;
    for (int i = 0; i < 4; ++i) {
        fields += "<DataField name=\"x" + std::to_string(i) + "\" optype=\"continuous\" dataType=\"double\"/>";
        miningFields += "<MiningField name=\"x" + std::to_string(i) + "\"/>";
    }
    const std::string schema = "<MiningSchema>" + miningFields + "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>";
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\"><DataDictionary numberOfFields=\"5\">" +
                       fields +
                       "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
                       "<Value value=\"c\"/></DataField></DataDictionary><MiningModel functionName=\"classification\">" +
                       schema + "<Segmentation multipleModelMethod=\"majorityVote\">";
    auto leaf = [](const char* score, const std::string& field, const char* op, const std::string& value, const char* counts,
                   int total) {
        return std::string("<Node score=\"") + score + "\" recordCount=\"" + std::to_string(total) +
               "\"><SimplePredicate field=\"" + field + "\" operator=\"" + op + "\" value=\"" + value + "\"/>" + Dist(counts) +
               "</Node>";
    };
    for (int s = 0; s < n; ++s) {
        const double cut = 0.25 + (s % 97) / 200.0;
        auto inner = [&](int f, bool side) {
            const std::string next = "x" + std::to_string((f + 1) % 4);
            return std::string("<Node score=\"") + (side ? "a" : "b") + "\" recordCount=\"20\"><SimplePredicate field=\"x" +
                   std::to_string(f) + "\" operator=\"" + (side ? "lessThan" : "greaterOrEqual") + "\" value=\"" + Fixed(cut) +
                   "\"/><ScoreDistribution value=\"a\" recordCount=\"8\"/><ScoreDistribution value=\"b\" recordCount=\"7\"/>"
                   "<ScoreDistribution value=\"c\" recordCount=\"5\"/>" +
                   leaf("a", next, "lessThan", Fixed(1 - cut), "6,2,1", 9) +
                   leaf("c", next, "greaterOrEqual", Fixed(1 - cut), "2,5,4", 11) + "</Node>";
        };
        text += "<Segment id=\"" + std::to_string(s + 1) +
                "\"><True/><TreeModel functionName=\"classification\" splitCharacteristic=\"binarySplit\">" + schema +
                "<Node score=\"a\" recordCount=\"40\"><True/><ScoreDistribution value=\"a\" recordCount=\"16\"/>"
                "<ScoreDistribution value=\"b\" recordCount=\"14\"/><ScoreDistribution value=\"c\" recordCount=\"10\"/>" +
                inner(s % 4, true) + inner(s % 4, false) + "</Node></TreeModel></Segment>";
    }
    return text + "</Segmentation></MiningModel></PMML>\n";
}

// The document with a document type after its XML declaration.
std::string WithDocumentType(const std::string& text, const char* documentType) {
    const size_t declarationEnd = text.find("?>") + 2;
    return text.substr(0, declarationEnd) + "\n" + documentType + text.substr(declarationEnd);
}

const char kEmptyDocumentType[] = "<!DOCTYPE PMML>";
// Declarations of the forms the suite's tree builders write, an entity and identifiers.
const char kDeclaringDocumentType[] =
    "<!DOCTYPE PMML [<!ENTITY vendor 'Example &amp; Co'><!ATTLIST Segment id ID #IMPLIED>"
    "<!ATTLIST Node x-nodeId CDATA #IMPLIED><!ATTLIST DataField x-storageType (numeric|string|date) #IMPLIED>]>";

std::string EnsembleEmptyType(int n) { return WithDocumentType(Ensemble(n), kEmptyDocumentType); }
std::string EnsembleDeclaringType(int n) { return WithDocumentType(Ensemble(n), kDeclaringDocumentType); }
std::string WideTreeEmptyType(int n) { return WithDocumentType(largedocs::WideTree(n), kEmptyDocumentType); }
std::string WideTreeDeclaringType(int n) { return WithDocumentType(largedocs::WideTree(n), kDeclaringDocumentType); }

struct Case {
    const char* name;
    std::string (*make)(int);
    int size;
    std::vector<std::string> models;
};

struct Figures {
    int built = 0;
    double sizeMB = 0.0;
    double cpuSeconds = 0.0;
    double peakMB = 0.0;
};

// In a child process: writes the document to a file of its own (kept in the folder when one is
// given), frees its text and reads the file through the factory. The figures are the reading's
// processor time and how far the resident memory rose above its level before the reading, sent
// back through a pipe.
Figures ReadInChild(const Case& c, const std::string& folder, int index) {
    Figures figures;
    int channel[2];
    if (pipe(channel) != 0) return figures;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return figures;
    if (child == 0) {
        close(channel[0]);
        Figures measured;
        std::string path = folder.empty() ? std::string() : folder + "/large_document_" + std::to_string(index) + ".xml";
        int fd = -1;
        if (path.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/large_document_XXXXXX";
            fd = mkstemp(&path[0]);
            if (fd >= 0) close(fd);
        }
        {
            std::string document = c.make(c.size);
            measured.sizeMB = static_cast<double>(document.size()) / (1024.0 * 1024.0);
            std::ofstream out(path, std::ios::binary);
            out << document;
        }
        akbench::PeakMemoryProbe probe;
        probe.Start();
        const double start = akbench::CpuSeconds();
        try {
            std::ifstream in(path, std::ios::binary);
            std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, c.models, "UTF-8"));
            // The reading ends with the model handed over; its destruction is not timed.
            measured.cpuSeconds = akbench::CpuSeconds() - start;
            measured.built = model != nullptr ? 1 : 0;
        } catch (const VlmException& e) {
            measured.cpuSeconds = akbench::CpuSeconds() - start;
            std::fprintf(stderr, "%s: refused: %s\n", c.name, e.what());
        }
        measured.peakMB = probe.GrowthMB();
        if (folder.empty()) unlink(path.c_str());
        const ssize_t written = write(channel[1], &measured, sizeof measured);
        std::fflush(nullptr);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(channel[1]);
    if (read(channel[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures = Figures{};
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    int only = -1;
    for (int a = 1; a + 1 < argc; ++a) {
        if (std::string(argv[a]) == "--write") folder = argv[a + 1];
        if (std::string(argv[a]) == "--only") only = std::atoi(argv[a + 1]);
    }
    akbench::PrintMachine();
    const std::vector<std::string> forest = {"MiningModel", "TreeModel"};
    const Case cases[] = {
        {"ensemble of 1,000 tree segments", Ensemble, 1000, forest},
        {"ensemble of 10,000 tree segments", Ensemble, 10000, forest},
        {"tree of 100,000 Nodes in breadth", largedocs::WideTree, 100000, {"TreeModel"}},
        {"tree over 100,000 DataFields", largedocs::ManyFields, 100000, {"TreeModel"}},
        {"ensemble of 10,000 tree segments, empty document type", EnsembleEmptyType, 10000, forest},
        {"ensemble of 10,000 tree segments, declaring document type", EnsembleDeclaringType, 10000, forest},
        {"tree of 100,000 Nodes in breadth, empty document type", WideTreeEmptyType, 100000, {"TreeModel"}},
        {"tree of 100,000 Nodes in breadth, declaring document type", WideTreeDeclaringType, 100000, {"TreeModel"}},
    };
    double perSegment[2] = {0.0, 0.0};
    bool allMet = true;
    int index = 0;
    for (const Case& c : cases) {
        if (only >= 0 && index != only) {
            ++index;
            continue;
        }
        const Figures figures = ReadInChild(c, folder, index);
        const double memoryLimit = 10.0 * figures.sizeMB + 64.0;
        std::printf("%s (%.1f MB): %s, %.2f s processor time, memory +%.0f MB\n", c.name, figures.sizeMB,
                    figures.built != 0 ? "read" : "NOT READ", figures.cpuSeconds, figures.peakMB);
        std::printf("  ratio to the limits: time %.2f (2 s), memory %.2f (%.0f MB)\n", figures.cpuSeconds / 2.0,
                    figures.peakMB / memoryLimit, memoryLimit);
        allMet = allMet && figures.built != 0 && figures.cpuSeconds <= 2.0 && figures.peakMB <= memoryLimit;
        if (index < 2) perSegment[index] = figures.cpuSeconds / c.size;
        ++index;
    }
    if (perSegment[0] > 0.0) {
        std::printf("processor time per segment: %.3f ms at 1,000, %.3f ms at 10,000, ratio %.2f (linear: about 1)\n",
                    1e3 * perSegment[0], 1e3 * perSegment[1], perSegment[1] / perSegment[0]);
    }
    std::printf("every limit met: %s\n", allMet ? "yes" : "no");
    return 0;
}
