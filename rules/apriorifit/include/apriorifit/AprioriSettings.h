#ifndef APRIORIFIT_APRIORISETTINGS_H
#define APRIORIFIT_APRIORISETTINGS_H

#include "assocbase/AssociationSettings.h"

#include <istream>
#include <ostream>

namespace ASSOC_NAMESPACE_800 {

/// The settings of the Apriori builder: the core's settings and the minimum support (0 until set).
class AprioriSettings : public AssociationAlgorithmSettings {
public:
    AprioriSettings() = default;

    void SetSupport(double support) { fSupport = support; }
    double GetSupport() const { return fSupport; }
    void SetSpillToDisk(bool on) { GetDictionarySettings().SetDiskSpill(on); }
    bool GetSpillToDisk() const { return GetDictionarySettings().GetDiskSpill(); }
    void SetSpillFileName(const char* name) { GetDictionarySettings().SetSpillFileName(name); }
    void SetLeaveInMainStoreCount(int n) { GetDictionarySettings().SetLeaveInMainStoreCount(n); }
    void SetMaxInStoreSets(int n) { GetDictionarySettings().SetMaxInStoreSets(n); }

    /// The core's settings, then the first 4 bytes (memory order) of the support. The binary
    /// form keeps only half of the support: the builder saves its own whole.
    int WriteObject(std::ostream& out) const override;
    /// Reads them back into the first half of the support; 0 on a cut stream or lengths a builder
    /// cannot use.
    int ReadObject(std::istream& in) override;
    /// The savexml object "AprioriSettings" (depth 1): the core's settings and the support.
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::istream& in) override;

private:
    double fSupport = 0.0;
};

} // namespace ASSOC_NAMESPACE_800

#endif
