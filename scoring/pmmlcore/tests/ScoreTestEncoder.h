/*
 * Counts its live objects through the constructors and the destructor, so a test can compare
 * Live() before and after a holder acts. The encoding calls answer fixed values, and only the tag
 * tells instances apart.
 */
#ifndef PMMLCORE_TESTS_SCORETESTENCODER_H
#define PMMLCORE_TESTS_SCORETESTENCODER_H

// A minimal encoder for ownership tests: it counts live instances, so a test sees whether a
// holder cloned, kept or deleted one.
#include "pmmlcore/ScoreEncoder.h"

namespace AkVelmoraScore_820 {

class CountingEncoder : public ScoreEncoder {
public:
    // The counter is a local static of an inline member, so test files including this header in
    // one program share it.
    static int& Live() {
        static int live = 0;
        return live;
    }
    explicit CountingEncoder(int tag) : fTag(tag) { ++Live(); }
    // Copies must be counted too, since the destructor subtracts for them; otherwise creating and
    // deleting one clone would leave Live() one too low.
    CountingEncoder(const CountingEncoder& other) : ScoreEncoder(other), fTag(other.fTag) { ++Live(); }
    CountingEncoder& operator=(const CountingEncoder&) = delete;
    ~CountingEncoder() override { --Live(); }

    int Tag() const { return fTag; }
    void SetTag(int tag) { fTag = tag; }

    int GetEncoderType() const override { return 3; }
    int GetNumberOfCategories() const override { return 0; }
    int Encode(const std::string&) override { return -1; }
    int Encode(const ScoreValue*) override { return -1; }
    int EncodeConst(const ScoreValue*) const override { return -1; }
    int EncodeConst(const std::string&) const override { return -1; }
    std::string Decode(int) const override { return std::string(); }
    double DecodeNum(int) const override { return 0.0; }
    ScoreEncoder* Clone() const override { return new CountingEncoder(*this); }
    void SetValueLabels(const std::vector<std::string>&) override {}
    void SetValueLabel(int, const std::string&) override {}
    const std::vector<std::string>* GetValueLabels() const override { return nullptr; }
    std::ostream& Display(std::ostream& out) const override { return out; }

private:
    int fTag;
};

} // namespace AkVelmoraScore_820

#endif
