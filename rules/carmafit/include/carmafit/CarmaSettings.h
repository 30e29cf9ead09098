#ifndef CARMAFIT_CARMASETTINGS_H
#define CARMAFIT_CARMASETTINGS_H

#include "assocbase/AssociationSettings.h"
#include "carmafit/HostInterfaces.h"

#include <istream>
#include <ostream>

namespace ASSOC_NAMESPACE_800 {

/// The settings of the CARMA builder: the core's settings, the support schedule (owned) and the
/// chunk capacity and frequencies of the phases. Frequencies below 1 are stored as 1.
class CarmaSettings : public AssociationAlgorithmSettings {
public:
    /// The most chunks a saved ceiling array may ask for.
    static constexpr int kMaxChunkLimit = 1 << 20;

    /// Whether a record's lengths are what a builder can size its buffers by: the transaction
    /// length in 1..2^20 and the set length in 1..1024. A builder made with other lengths is
    /// refused, as a restore of them is.
    static bool ValidLengths(const AssociationAlgorithmSettings& s);

    CarmaSettings() = default;
    ~CarmaSettings() override { delete fpSupportSource; }

    /// Deletes the schedule held (unless it is the one given) and takes the new one.
    void SetSupportSource(SupportSource* source) {
        if (source != fpSupportSource) delete fpSupportSource;
        fpSupportSource = source;
    }
    SupportSource* GetSupportSource() const { return fpSupportSource; }
    /// At least 1 and at most kMaxChunkLimit.
    void SetMaxNumSigmaChunks(int n) { fMaxNumSigmaChunks = n < 1 ? 1 : (n > kMaxChunkLimit ? kMaxChunkLimit : n); }
    int GetMaxNumSigmaChunks() const { return fMaxNumSigmaChunks; }
    void SetReportFreqPhaseI(int n) { fReportFreqPhaseI = AtLeastOne(n); }
    int GetReportFreqPhaseI() const { return fReportFreqPhaseI; }
    void SetReportFreqPhaseII(int n) { fReportFreqPhaseII = AtLeastOne(n); }
    int GetReportFreqPhaseII() const { return fReportFreqPhaseII; }
    void SetRemoveSmallFreq(int n) { fRemoveSmallFreq = AtLeastOne(n); }
    int GetRemoveSmallFreq() const { return fRemoveSmallFreq; }

    /// "CS", the core's settings, the chunk capacity and the three frequencies; flushes. The
    /// number of fields written.
    int WriteObject(std::ostream& out) const override;
    /// Reads the binary form; 0 (after "Error reading CarmaSettings!") on another tag, a cut
    /// stream or a value out of range. The core's IOException passes through.
    int ReadObject(std::istream& in) override;
    /// The savexml object "CarmaSettings" (depth 1).
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::istream& in) override;

private:
    static int AtLeastOne(int n) { return n < 1 ? 1 : n; }

    SupportSource* fpSupportSource = nullptr;
    int fMaxNumSigmaChunks = 1000;
    int fReportFreqPhaseI = 10000;
    int fReportFreqPhaseII = 10000;
    int fRemoveSmallFreq = 500;
};

} // namespace ASSOC_NAMESPACE_800

#endif
