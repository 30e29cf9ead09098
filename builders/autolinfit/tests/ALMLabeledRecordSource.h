#ifndef AUTOLINFIT_TESTS_ALMLABELEDRECORDSOURCE_H
#define AUTOLINFIT_TESTS_ALMLABELEDRECORDSOURCE_H

// A record source that delivers identifier texts, as a host implements ALMRecordIterator:
// rows held in memory (a VectorRecordSource) with one text per row.

#include "VectorRecordSource.h"

#include "autolinfit/output/ALMRecordIterator.h"

#include <string>
#include <utility>
#include <vector>

namespace almtest {

class LabeledRecordSource : public AkALM_820::ALMRecordIterator {
public:
    LabeledRecordSource(std::vector<std::vector<double>> rows, std::vector<std::string> labels)
        : fRows(std::move(rows)), fvLabels(std::move(labels)) {}

    // Test hooks: the next NewPassWithLabels answers this reason (0 = restart); the passes made
    // with labels.
    void FailLabelsWith(int reason) { fLabelReason = reason; }
    int LabelPassCount() const { return fLabelPasses; }

    bool HasMore() const override { return fRows.HasMore(); }
    AkCommon_820::Record* Next() override { return fRows.Next(); }
    int GetFailReason() const override { return fRows.GetFailReason(); }
    int NewPass() override { return fRows.NewPass(); }

    AkCommon_820::Record* NextWithLabel(const char*& label) override {
        const long at = fRows.Position();
        AkCommon_820::Record* record = fRows.Next();
        label = record != nullptr ? fvLabels[static_cast<size_t>(at)].c_str() : nullptr;
        return record;
    }
    int NewPassWithLabels() override {
        if (fLabelReason != 0) return fLabelReason;
        ++fLabelPasses;
        return fRows.NewPass();
    }

private:
    aktest::VectorRecordSource fRows;
    std::vector<std::string> fvLabels;
    int fLabelReason = 0;
    int fLabelPasses = 0;
};

} // namespace almtest

#endif
