// A small host program for the association builders: mines the item sets and rules of a file
// of transactions with the Apriori builder (default) or the CARMA builder (constant support
// schedule, then the recounting pass).
//
// Usage:
//   rules_demo <transactions.csv> <support> <confidence> <folder> [--builder apriori|carma]
// The CSV file has a header line, then one transaction a line of positive item codes separated
// by commas. When a file named like the transactions with "_codes.csv" in place of
// "_transactions.csv" exists (header, then "code,text" lines), items are printed by their text.
// The program prints the number of frequent sets of each size and every rule, redundant ones
// included (confidence, then support, descending), and writes the PMML rules document
// "rules.xml" and the lattice document "lattice.xml" into the folder. Exits with 1 when a step fails, saying which on standard error.

#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "carmafit/CarmaAssociationAlgorithm.h"
#include "carmafit/CarmaStatus.h"
#include "carmafit/HostInterfaces.h"

#include "DemoSupport.h"

#include <algorithm>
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
                 "usage: rules_demo <transactions.csv> <support> <confidence> <folder> [--builder apriori|carma]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string builder = "apriori";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--builder" && i + 1 < argc) {
            builder = argv[++i];
        } else {
            positional.push_back(a);
        }
    }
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
    for (const AssociationRule& r : rules) {
        std::printf("%s => %s support %s confidence %s lift %s\n", Text(r.getAntecedent(), codes).c_str(),
                    Text(r.getConsequent(), codes).c_str(), demosupport::Num(r.getSupport()).c_str(),
                    demosupport::Num(r.getConfidence()).c_str(), demosupport::Num(r.getLift()).c_str());
    }

    if (!demosupport::WriteDocument(folder + "/rules.xml", "rules document", mined.rulesDocument)) return 1;
    if (!demosupport::WriteDocument(folder + "/lattice.xml", "lattice document", mined.latticeDocument)) return 1;
    return 0;
}
