#ifndef TESTSUPPORT_NEARALIASLMREFERENCE_H
#define TESTSUPPORT_NEARALIASLMREFERENCE_H

// R's F for dropping each one-degree-of-freedom term of attain ~ verbal + verbal5 + sex from lm
// on mlmRev's ScotsSec with a near-copy of verbal (testdata/scotssec_near.csv): the Type III
// test of that term (testdata/scotssec_near_lm_r.csv, tools/refgen/glmmfit_scotssec_nearalias.R).

#include "QuotedCsv.h"

#include <map>
#include <string>

namespace aktest {

// term (verbal, verbal5, sex) -> F.
inline std::map<std::string, double> NearAliasLmF() {
    const quotedcsv::CsvTable t = quotedcsv::ReadCsvFile(std::string(AK_TESTDATA_DIR) + "/scotssec_near_lm_r.csv");
    const std::size_t term = static_cast<std::size_t>(t.Column("term"));
    const std::size_t f = static_cast<std::size_t>(t.Column("F"));
    std::map<std::string, double> out;
    for (const quotedcsv::CsvRow& r : t.rows) out[r[term].text] = quotedcsv::ParseNumber(r[f].text);
    return out;
}

} // namespace aktest

#endif
