// A small host program for the association builders: mines the item sets and rules of a file
// of transactions with the Apriori builder (default) or the CARMA builder (constant support
// schedule, then the recounting pass).
//
// Usage:
//   rules_demo <transactions.csv> <support> <confidence> <folder> [--builder apriori|carma] [--all]
//   rules_demo --sequences <sequences.csv> <support> <folder> [--all]
// The first line of the output names the program, the file and what the run shows. Every
// listing (the rules, the frequent sequences of one size) shows its first ten entries and how
// many there are; --all prints every entry.
// The CSV file has a header line, then one transaction a line of positive item codes separated
// by commas. When a file named like the transactions with "_codes.csv" in place of
// "_transactions.csv" exists (header, then "code,text" lines), items are printed by their text.
// The program prints the number of frequent sets of each size and the rules, redundant ones
// included (confidence, then support, descending), and writes the PMML rules document
// "rules.xml" and the lattice document "lattice.xml" into the folder. Exits with 1 when a step fails, saying which on standard error.
//
// With --sequences the file holds "customer,time,item" rows (a header first, each customer's
// rows together, in time order); items with one time form an item set. The sequence builder
// mines sequences of up to 4 items (constant support schedule, time statistics on, then the
// recounting pass); the program prints the frequent sequences of each size (by count, then
// text; sets joined by "|") and the rules of confidence 0.5 or more (by confidence, then text),
// and writes the PMML rules document "sequence_rules.xml" and the lattice document
// "sequence_lattice.xml" into the folder.

#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/CarmaStatus.h"
#include "carmafit/HostInterfaces.h"
#include "seqcarmafit/CarmaSequentialAlgorithm.h"

#include "DemoSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace ASSOC_NAMESPACE_800;
using Baskets = std::vector<std::vector<int>>;

class VectorTransaction : public Transaction {
public:
    const std::vector<int>* fpItems = nullptr;
    int GetItem(int index) const override { return (*fpItems)[static_cast<size_t>(index)]; }
    int GetNumItems() const override { return static_cast<int>(fpItems->size()); }
};

// The transactions held in memory, rewound for every pass.
class VectorSource : public MultiPassTransIter {
public:
    explicit VectorSource(const Baskets& baskets) : fBaskets(baskets) {}
    bool HasMore() override { return fNext < fBaskets.size(); }
    Transaction* Next() override {
        if (fNext >= fBaskets.size()) return nullptr;
        fTransaction.fpItems = &fBaskets[fNext++];
        return &fTransaction;
    }
    int NewPass() override {
        fNext = 0;
        return 0;
    }

private:
    const Baskets& fBaskets;
    size_t fNext = 0;
    VectorTransaction fTransaction;
};

bool ReadTransactions(const std::string& path, Baskets& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<int> basket;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) {
            char* end = nullptr;
            const long code = std::strtol(cell.c_str(), &end, 10);
            if (end == cell.c_str() || code < 1 || code > 1000000000) return false;
            basket.push_back(static_cast<int>(code));
        }
        out.push_back(basket);
    }
    return !out.empty();
}

std::map<int, std::string> ReadCodes(const std::string& transactions) {
    std::map<int, std::string> codes;
    const std::string suffix = "_transactions.csv";
    if (transactions.size() < suffix.size() ||
        transactions.compare(transactions.size() - suffix.size(), suffix.size(), suffix) != 0)
        return codes;
    std::ifstream in(transactions.substr(0, transactions.size() - suffix.size()) + "_codes.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        codes[std::atoi(line.substr(0, comma).c_str())] = line.substr(comma + 1);
    }
    return codes;
}

std::string Text(const ItemSet& set, const std::map<int, std::string>& codes) {
    std::string out = "{";
    for (int i = 0; i < set.getSize(); ++i) {
        const int item = set.getItems()[i];
        const auto it = codes.find(item);
        out += (i > 0 ? ", " : "") + (it != codes.end() ? it->second : std::to_string(item));
    }
    return out + "}";
}

std::vector<int> Items(const ItemSet& set) { return std::vector<int>(set.getItems(), set.getItems() + set.getSize()); }

// The result of either builder, reached through the same few calls.
struct Mined {
    std::function<int(int)> setsOfSize;
    std::function<int()> longest;
    std::function<AkCommon_820::AkStatus(std::vector<AssociationRule>&)> rules;
    std::function<AkCommon_820::AkStatus(std::ostream&)> rulesDocument;
    std::function<AkCommon_820::AkStatus(std::ostream&)> latticeDocument;
};

// Every rule of the lattice at the thresholds, redundant ones included (the builders' own rule
// call keeps only the non-redundant ones): the rules the document holds.
AkCommon_820::AkStatus AllRules(SetDictionary* lattice, double support, double confidence,
                                std::vector<AssociationRule>& rules) {
    if (lattice == nullptr) return BuilderStatus::Error(BuilderStatus::kNotAllowed);
    AkCommon_820::AkStatus* s = lattice->CreateNgetRules(support, confidence, rules, nullptr, false);
    const AkCommon_820::AkStatus copy = s != nullptr ? *s : AkCommon_820::AkStatus();
    if (s != nullptr && s != lattice->GetOkStatus()) delete s;
    return copy;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: rules_demo <transactions.csv> <support> <confidence> <folder> [--builder apriori|carma] [--all]\n"
                 "       rules_demo --sequences <sequences.csv> <support> <folder> [--all]\n");
    return 1;
}

namespace seq = SEQUENCE_NAMESPACE_800;

// The customers of a "customer,time,item" file, one Sequence each.
bool ReadCustomers(const std::string& path, std::vector<seq::Sequence>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    std::getline(in, line);
    long lastCustomer = -1;
    double lastTime = 0.0;
    std::vector<std::vector<std::pair<double, std::vector<int>>>> customers;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        long customer = 0, item = 0;
        double time = 0.0;
        char c1 = 0, c2 = 0;
        std::istringstream cells(line);
        if (!(cells >> customer >> c1 >> time >> c2 >> item) || c1 != ',' || c2 != ',' || item < 0 ||
            item > 1000000000 || !std::isfinite(time))
            return false;
        if (customer != lastCustomer) {
            customers.emplace_back();
            lastCustomer = customer;
        } else if (time < lastTime) {
            return false;
        }
        auto& sets = customers.back();
        if (sets.empty() || sets.back().first != time) sets.push_back({time, {}});
        sets.back().second.push_back(static_cast<int>(item));
        lastTime = time;
    }
    for (const auto& sets : customers) {
        seq::Sequence s;
        for (const auto& set : sets) {
            seq::TimedItemSet t(static_cast<int>(set.second.size()), set.first);
            for (int item : set.second) t.AddItem(item);
            s.AddTimedItemSet(&t);
        }
        out.push_back(s);
    }
    return !out.empty();
}

class CustomerSource : public seq::SequenceIterator {
public:
    explicit CustomerSource(std::vector<seq::Sequence>& customers) : fCustomers(customers) {}
    bool HasMore() override { return fNext < fCustomers.size(); }
    seq::Sequence* Next() override { return fNext < fCustomers.size() ? &fCustomers[fNext++] : nullptr; }
    int NewPass() override {
        fNext = 0;
        return 0;
    }

private:
    std::vector<seq::Sequence>& fCustomers;
    size_t fNext = 0;
};

// "1 2|3": items of a set joined by blanks, sets by "|".
std::string SequenceText(const seq::Sequence& s) {
    std::string out;
    for (int i = 0; i < s.Length(); ++i) {
        if (i > 0) out += "|";
        for (const int* it = s[i].Begin(); it != s[i].End(); ++it)
            out += (it != s[i].Begin() ? " " : "") + std::to_string(*it);
    }
    return out;
}

// How many entries of a listing of n are printed: the first ten, or every one with --all.
constexpr std::size_t kListed = 10;

std::size_t Listed(std::size_t n, bool all) { return all ? n : std::min(n, kListed); }

// The line after a listing cut short: how many entries it left out.
void PrintMore(std::size_t n, std::size_t listed, const char* what) {
    if (listed < n) std::printf("  ... %zu more %s (--all lists every one)\n", n - listed, what);
}

int MineSequences(const std::vector<std::string>& positional, bool all) {
    constexpr int kMaxSequenceSize = 4;
    constexpr double kMinConfidence = 0.5;
    if (positional.size() != 3) return Usage();
    const double support = std::strtod(positional[1].c_str(), nullptr);
    if (!(support > 0.0 && support <= 1.0)) return Usage();
    const std::string folder = positional[2];
    std::vector<seq::Sequence> customers;
    if (!ReadCustomers(positional[0], customers)) {
        std::fprintf(stderr, "cannot read the customer sequences of %s\n", positional[0].c_str());
        return 1;
    }
    CustomerSource source(customers);
    seq::ConstantSequenceSupport schedule(support);
    seq::SeqCarmaSettings settings;
    settings.SetMaxSequenceSize(kMaxSequenceSize);
    settings.SetTimeStatistics(true);
    settings.SetSupportSource(&schedule);
    seq::CarmaSequentialAlgorithm builder(settings, &source);
    if (!demosupport::Report(builder.RunPhaseI(1 << 30), "sequence phase I")) return 1;
    if (!demosupport::Report(builder.RunPhaseIIRandom(), "sequence recounting pass")) return 1;
    seq::SequenceDictionary* lattice = builder.GetLattice();
    if (lattice == nullptr) return 1;

    const int n = builder.NumberOfSequences();
    demosupport::PrintTitle("rules_demo", {positional[0]},
                            "sequences mined, the frequent ones and the rules listed, written as PMML");
    std::printf("sequences of %d customers, support %s\n", n, positional[1].c_str());
    for (int size = 1; size <= kMaxSequenceSize; ++size) {
        std::vector<const seq::Sequence*> found;
        if (!demosupport::Report(builder.GetSequencesOfSize(found, size, false), "sequences of one size")) return 1;
        std::vector<std::pair<int, std::string>> rows;
        for (const seq::Sequence* s : found) {
            const seq::SequenceCounter* counter = lattice->getDescriptor(s);
            rows.emplace_back(counter != nullptr ? counter->getCount() : 0, SequenceText(*s));
            delete s;
        }
        if (rows.empty()) continue;
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        std::printf("sequences of size %d: %zu\n", size, rows.size());
        const std::size_t listed = Listed(rows.size(), all);
        for (std::size_t i = 0; i < listed; ++i)
            std::printf("  %s count %d support %s\n", rows[i].second.c_str(), rows[i].first,
                        demosupport::Num(static_cast<double>(rows[i].first) / n).c_str());
        PrintMore(rows.size(), listed, "sequences");
    }

    std::vector<seq::SeqAssociationRule> rules;
    if (!demosupport::Report(builder.GetRules(rules, support, 1.0, kMinConfidence, 1.0, 0.0, 1.0, 'C', false),
                             "sequence rules"))
        return 1;
    auto text = [](const seq::SeqAssociationRule& r) {
        return SequenceText(r.GetAntecedent()) + "=>" + SequenceText(r.GetConsequent());
    };
    std::stable_sort(rules.begin(), rules.end(), [&](const seq::SeqAssociationRule& a, const seq::SeqAssociationRule& b) {
        return a.GetConfidence() != b.GetConfidence() ? a.GetConfidence() > b.GetConfidence() : text(a) < text(b);
    });
    std::printf("rules: %zu\n", rules.size());
    const std::size_t listedRules = Listed(rules.size(), all);
    for (std::size_t i = 0; i < listedRules; ++i) {
        const seq::SeqAssociationRule& r = rules[i];
        std::printf("%s => %s support %s confidence %s cause %s\n", SequenceText(r.GetAntecedent()).c_str(),
                    SequenceText(r.GetConsequent()).c_str(), demosupport::Num(r.GetSupport()).c_str(),
                    demosupport::Num(r.GetConfidence()).c_str(), demosupport::Num(r.GetCause()).c_str());
    }
    PrintMore(rules.size(), listedRules, "rules");

    auto rulesDocument = [&](std::ostream& o) {
        return builder.ExportRulesXML(o, support, 1.0, kMinConfidence, 1.0, 0.0, 1.0, 'C', false);
    };
    auto latticeDocument = [&](std::ostream& o) { return builder.ExportLatticeXML(o); };
    if (!demosupport::WriteDocument(folder + "/sequence_rules.xml", "sequence rules document", rulesDocument)) return 1;
    if (!demosupport::WriteDocument(folder + "/sequence_lattice.xml", "sequence lattice document", latticeDocument))
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string builder = "apriori";
    bool all = false;
    bool sequences = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--all") {
            all = true;
        } else if (a == "--sequences" && i == 1) {
            sequences = true;
        } else if (a == "--builder" && i + 1 < argc) {
            builder = argv[++i];
        } else {
            positional.push_back(a);
        }
    }
    if (sequences) return MineSequences(positional, all);
    if (positional.size() != 4 || (builder != "apriori" && builder != "carma")) return Usage();
    const double support = std::strtod(positional[1].c_str(), nullptr);
    const double confidence = std::strtod(positional[2].c_str(), nullptr);
    if (!(support > 0.0 && support <= 1.0) || !(confidence > 0.0 && confidence <= 1.0)) return Usage();
    const std::string folder = positional[3];

    Baskets baskets;
    if (!ReadTransactions(positional[0], baskets)) {
        std::fprintf(stderr, "cannot read the transactions of %s\n", positional[0].c_str());
        return 1;
    }
    size_t longest = 1;
    for (const auto& b : baskets) longest = std::max(longest, b.size());
    const int maxLength = static_cast<int>(longest);
    const std::map<int, std::string> codes = ReadCodes(positional[0]);
    VectorSource source(baskets);

    AprioriSettings aprioriSettings;
    CarmaSettings carmaSettings;
    std::unique_ptr<AprioriAssociationAlgorithm> apriori;
    std::unique_ptr<CarmaAssociationAlgorithm> carma;
    Mined mined;
    if (builder == "apriori") {
        aprioriSettings.SetMaxLengthSet(maxLength);
        aprioriSettings.SetMaxTranLength(maxLength);
        aprioriSettings.SetSupport(support);
        apriori = std::make_unique<AprioriAssociationAlgorithm>(&aprioriSettings, &source);
        if (!demosupport::Report(apriori->Run(1 << 30), "Apriori")) return 1;
        AprioriAssociationAlgorithm* a = apriori.get();
        mined = {[a](int k) { return a->CountSetsOfSize(k); }, [a] { return a->LongestSet(); },
                 [a, support, confidence](std::vector<AssociationRule>& r) {
                     return AllRules(a->GetLattice(), support, confidence, r);
                 },
                 [a, support, confidence](std::ostream& o) { return a->ExportRulesXML(o, support, confidence, false); },
                 [a](std::ostream& o) { return a->ExportLatticeXML(o); }};
    } else {
        carmaSettings.SetMaxLengthSet(maxLength);
        carmaSettings.SetMaxTranLength(maxLength);
        carmaSettings.SetSupportSource(new ConstantSupport(support));
        carma = std::make_unique<CarmaAssociationAlgorithm>(&carmaSettings, &source);
        if (!demosupport::Report(carma->RunPhaseI(1 << 30), "CARMA phase I")) return 1;
        if (!demosupport::Report(carma->RunPhaseIIrandom(), "CARMA recounting pass")) return 1;
        CarmaAssociationAlgorithm* c = carma.get();
        mined = {[c](int k) { return c->CountSetsOfSize(k); }, [c] { return c->LongestSet(); },
                 [c, support, confidence](std::vector<AssociationRule>& r) {
                     return AllRules(c->GetLattice(), support, confidence, r);
                 },
                 [c, support, confidence](std::ostream& o) { return c->ExportRulesXML(o, support, confidence, false); },
                 [c](std::ostream& o) { return c->ExportLatticeXML(o); }};
    }

    demosupport::PrintTitle("rules_demo", {positional[0]},
                            "association rules mined by the " + builder + " builder, listed and written as PMML");
    std::printf("%s on %zu transactions, support %s, confidence %s\n", builder.c_str(), baskets.size(),
                positional[1].c_str(), positional[2].c_str());
    for (int k = 1; k <= mined.longest(); ++k) std::printf("sets of size %d: %d\n", k, mined.setsOfSize(k));

    std::vector<AssociationRule> rules;
    if (!demosupport::Report(mined.rules(rules), "rule generation")) return 1;
    // Confidence, then support, descending; then antecedent and consequent, shorter first.
    auto key = [](const AssociationRule& r) {
        return std::make_tuple(-r.getConfidence(), -r.getSupport(), r.getAntecedent().getSize(),
                               Items(r.getAntecedent()), r.getConsequent().getSize(), Items(r.getConsequent()));
    };
    std::stable_sort(rules.begin(), rules.end(),
                     [&](const AssociationRule& a, const AssociationRule& b) { return key(a) < key(b); });
    std::printf("rules: %zu\n", rules.size());
    const std::size_t listed = Listed(rules.size(), all);
    for (std::size_t i = 0; i < listed; ++i) {
        const AssociationRule& r = rules[i];
        std::printf("%s => %s support %s confidence %s lift %s\n", Text(r.getAntecedent(), codes).c_str(),
                    Text(r.getConsequent(), codes).c_str(), demosupport::Num(r.getSupport()).c_str(),
                    demosupport::Num(r.getConfidence()).c_str(), demosupport::Num(r.getLift()).c_str());
    }
    PrintMore(rules.size(), listed, "rules");

    if (!demosupport::WriteDocument(folder + "/rules.xml", "rules document", mined.rulesDocument)) return 1;
    if (!demosupport::WriteDocument(folder + "/lattice.xml", "lattice document", mined.latticeDocument)) return 1;
    return 0;
}
