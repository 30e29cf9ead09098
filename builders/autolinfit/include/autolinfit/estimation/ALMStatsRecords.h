#ifndef AUTOLINFIT_ALMSTATSRECORDS_H
#define AUTOLINFIT_ALMSTATSRECORDS_H

// The statistics records of a candidate model: its analysis of variance, its summary, its
// information criteria and one effect's type III test. Plain records, every value the
// system-missing value until computed; the field order is the order the documents read them.

#include "statbase/core/AkMV.h"

namespace AkALM_820 {

/// The analysis of variance of one model.
struct ALMANOVA {
    double totalSS = AkCommon_820::AkMV::kMissing;       // SST
    double totalDF = AkCommon_820::AkMV::kMissing;
    double residualSS = AkCommon_820::AkMV::kMissing;    // SSE
    double residualDF = AkCommon_820::AkMV::kMissing;
    double regressionSS = AkCommon_820::AkMV::kMissing;  // SSR
    double regressionDF = AkCommon_820::AkMV::kMissing;
    double regressionMS = AkCommon_820::AkMV::kMissing;
    double residualMS = AkCommon_820::AkMV::kMissing;
    double fStatistic = AkCommon_820::AkMV::kMissing;
    double fSignificance = AkCommon_820::AkMV::kMissing;

    /// One labelled line per value between "Start display of ALMANOVA" and "End display of ALMANOVA".
    void Display() const;
};

/// The summary of one model, with its change against the previous model of a sequence.
struct ALMModelSumStats {
    double rSquare = AkCommon_820::AkMV::kMissing;
    double adjRSquare = AkCommon_820::AkMV::kMissing;
    double rSquareChange = AkCommon_820::AkMV::kMissing;
    double fChange = AkCommon_820::AkMV::kMissing;
    double df1 = AkCommon_820::AkMV::kMissing;
    double df2 = AkCommon_820::AkMV::kMissing;
    double fChangeSignificance = AkCommon_820::AkMV::kMissing;
    double ase = AkCommon_820::AkMV::kMissing;          // average squared error on the test records

    void Display() const;
};

/// The information criteria of one model.
struct ALMModelInfoCriteria {
    double aic = AkCommon_820::AkMV::kMissing;
    double sbc = AkCommon_820::AkMV::kMissing;
    double aicc = AkCommon_820::AkMV::kMissing;

    void Display() const;
};

/// The type III test of one effect of the selected model.
struct ALMTypeIIIStats {
    int effectIndex = -1;
    double sumOfSquares = AkCommon_820::AkMV::kMissing;
    double meanSquare = AkCommon_820::AkMV::kMissing;
    double fStatistic = AkCommon_820::AkMV::kMissing;
    double df1 = AkCommon_820::AkMV::kMissing;          // numerator degrees of freedom
    double df2 = AkCommon_820::AkMV::kMissing;          // denominator degrees of freedom
    double significance = AkCommon_820::AkMV::kMissing;

    void Display() const;
};

} // namespace AkALM_820

#endif
