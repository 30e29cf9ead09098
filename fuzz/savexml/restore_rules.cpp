// The restore of the association and sequence builders' saved states. The first byte picks the
// builder and the form (0 Apriori binary, 1 Apriori savexml, 2 CARMA binary, 3 CARMA savexml,
// 4 sequence binary, 5 sequence savexml, by its value modulo 6); the rest is the state. A state
// that restores is taken on to its lattice over a source with no transactions (the builders'
// pruning and lattice steps over the counts read), asked for its rules and saved again.
#include "apriorifit/AprioriAssociationAlgorithm.h"
#include "carmafit/CarmaAssociationAlgorithm.h"
#include "seqcarmafit/CarmaSequentialAlgorithm.h"

#include "SilenceStreams.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

class NoTransactions : public ASSOC_NAMESPACE_800::MultiPassTransIter {
public:
    bool HasMore() override { return false; }
    ASSOC_NAMESPACE_800::Transaction* Next() override { return nullptr; }
    int NewPass() override { return 0; }
};

class NoCustomers : public SEQUENCE_NAMESPACE_800::SequenceIterator {
public:
    bool HasMore() override { return false; }
    SEQUENCE_NAMESPACE_800::Sequence* Next() override { return nullptr; }
    int NewPass() override { return 0; }
};

// The builder restored from the bytes through a file stream reading them from memory.
template <typename Builder, typename Stream, typename Source>
void RestoreAndGoOn(const std::string& bytes, Source* source) {
    std::stringbuf buffer(bytes, std::ios::in);
    Stream in;
    static_cast<std::ios&>(in).rdbuf(&buffer);
    Builder b(in, source);
    if (!b.GetStatus().IsOK()) return;
    std::ostringstream out;
    if constexpr (std::is_same_v<Builder, ASSOC_NAMESPACE_800::AprioriAssociationAlgorithm>) {
        b.Run(16);
        std::vector<ASSOC_NAMESPACE_800::AssociationRule> rules;
        b.CreateNgetRules(0.1, 0.1, rules);
    } else if constexpr (std::is_same_v<Builder, ASSOC_NAMESPACE_800::CarmaAssociationAlgorithm>) {
        b.RunPhaseII();
        std::vector<ASSOC_NAMESPACE_800::AssociationRule> rules;
        b.CreateNgetRules(0.1, 0.1, rules);
    } else {
        b.RunPhaseII();
        std::vector<SEQUENCE_NAMESPACE_800::SeqAssociationRule> rules;
        b.GetRules(rules, 0.1, 1.0, 0.1, 1.0, 0.0, 1.0, 'C', false);
    }
    b.SaveStateXML(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    savexmlfuzz::SilenceStandardStreams();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    NoTransactions transactions;
    NoCustomers customers;
    switch (data[0] % 6) {
    case 0: RestoreAndGoOn<ASSOC_NAMESPACE_800::AprioriAssociationAlgorithm, std::fstream>(bytes, &transactions); break;
    case 1: RestoreAndGoOn<ASSOC_NAMESPACE_800::AprioriAssociationAlgorithm, std::ifstream>(bytes, &transactions); break;
    case 2: RestoreAndGoOn<ASSOC_NAMESPACE_800::CarmaAssociationAlgorithm, std::fstream>(bytes, &transactions); break;
    case 3: RestoreAndGoOn<ASSOC_NAMESPACE_800::CarmaAssociationAlgorithm, std::ifstream>(bytes, &transactions); break;
    case 4: RestoreAndGoOn<SEQUENCE_NAMESPACE_800::CarmaSequentialAlgorithm, std::fstream>(bytes, &customers); break;
    default: RestoreAndGoOn<SEQUENCE_NAMESPACE_800::CarmaSequentialAlgorithm, std::ifstream>(bytes, &customers); break;
    }
    return 0;
}
