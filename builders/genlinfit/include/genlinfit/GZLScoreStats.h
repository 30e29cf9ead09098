#ifndef GENLINFIT_GZLSCORESTATS_H
#define GENLINFIT_GZLSCORESTATS_H

#include "genlinfit/GZLConst.h"

#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The per-record result of scoring a generalized linear model. The caller makes it, hands it to
// the algorithm's Score and reads the requested values; everything not computed is the missing
// value (an empty list for the per-category values). The per-category lists exist once: the
// ordinal (MULTINOMIAL) and nominal (NOMINAL) accessors read and write the same four lists, so
// either family sees what the last multinomial scoring stored.
class GZLScoreStats {
public:
    using Interval = std::pair<double, double>;

    explicit GZLScoreStats(GZLConst_800::ModelType modelType);

    /// Every value missing and the lists empty (their storage is kept).
    void Initialize();
    GZLConst_800::ModelType GetModelType() const { return fModelType; }

    void SetXBPRED(double v) { fXBPRED = v; }
    void SetXBSTDERROR(double v) { fXBSTDERROR = v; }
    void SetMEANPRED(double v) { fMEANPRED = v; }
    void SetCIMEANPRED(const Interval& v) { fCIMEANPRED = v; }
    void SetRESID(double v) { fRESID = v; }
    void SetPEARSONRESID(double v) { fPEARSONRESID = v; }
    void SetCATPRED(double v) { fCATPRED = v; }
    void SetConf1(double v) { fConf1 = v; }
    void SetConf2(double v) { fConf2 = v; }
    void SetRawPropensity(double v) { fRawPropensity = v; }

    /// The six diagnostics of a maximum-likelihood fit: false, nothing stored, for a GEE record.
    bool SetLEVERAGE(double v) { return SetDiagnostic(fLEVERAGE, v); }
    bool SetDEVIANCERESID(double v) { return SetDiagnostic(fDEVIANCERESID, v); }
    bool SetSTDPEARSONRESID(double v) { return SetDiagnostic(fSTDPEARSONRESID, v); }
    bool SetSTDDEVIANCERESID(double v) { return SetDiagnostic(fSTDDEVIANCERESID, v); }
    bool SetLIKELIHOODRESID(double v) { return SetDiagnostic(fLIKELIHOODRESID, v); }
    bool SetCOOK(double v) { return SetDiagnostic(fCOOK, v); }

    // One storage per list for both families.
    void SetXBPREDMULTINOMIAL(const std::vector<double>& v) { fvXBPREDs = v; }
    void SetXBPREDNOMINAL(const std::vector<double>& v) { fvXBPREDs = v; }
    void SetXBSTDERRORMULTINOMIAL(const std::vector<double>& v) { fvXBSTDERRORs = v; }
    void SetXBSTDERRORNOMINAL(const std::vector<double>& v) { fvXBSTDERRORs = v; }
    void SetMEANPREDMULTINOMIAL(const std::vector<double>& v) { fvMEANPREDs = v; }
    void SetMEANPREDNOMINAL(const std::vector<double>& v) { fvMEANPREDs = v; }
    void SetCIMEANPREDMULTINOMIAL(const std::vector<Interval>& v) { fvCIMEANPREDs = v; }
    void SetCIMEANPREDNOMINAL(const std::vector<Interval>& v) { fvCIMEANPREDs = v; }

    double GetXBPRED() const { return fXBPRED; }
    double GetXBSTDERROR() const { return fXBSTDERROR; }
    double GetMEANPRED() const { return fMEANPRED; }
    const Interval& GetCIMEANPRED() const { return fCIMEANPRED; }
    double GetLEVERAGE() const { return fLEVERAGE; }
    double GetRESID() const { return fRESID; }
    double GetPEARSONRESID() const { return fPEARSONRESID; }
    double GetDEVIANCERESID() const { return fDEVIANCERESID; }
    double GetSTDPEARSONRESID() const { return fSTDPEARSONRESID; }
    double GetSTDDEVIANCERESID() const { return fSTDDEVIANCERESID; }
    double GetLIKELIHOODRESID() const { return fLIKELIHOODRESID; }
    double GetCOOK() const { return fCOOK; }
    double GetCATPRED() const { return fCATPRED; }
    double GetConf1() const { return fConf1; }
    double GetConf2() const { return fConf2; }
    double GetRawPropensity() const { return fRawPropensity; }

    const std::vector<double>& GetXBPREDMULTINOMIAL() const { return fvXBPREDs; }
    const std::vector<double>& GetXBPREDNOMINAL() const { return fvXBPREDs; }
    const std::vector<double>& GetXBSTDERRORMULTINOMIAL() const { return fvXBSTDERRORs; }
    const std::vector<double>& GetXBSTDERRORNOMINAL() const { return fvXBSTDERRORs; }
    const std::vector<double>& GetMEANPREDMULTINOMIAL() const { return fvMEANPREDs; }
    const std::vector<double>& GetMEANPREDNOMINAL() const { return fvMEANPREDs; }
    const std::vector<Interval>& GetCIMEANPREDMULTINOMIAL() const { return fvCIMEANPREDs; }
    const std::vector<Interval>& GetCIMEANPREDNOMINAL() const { return fvCIMEANPREDs; }

    /// Every field, labelled, to the diagnostic display stream.
    void Display() const;

private:
    bool SetDiagnostic(double& field, double v) {
        if (fModelType == GZLConst_800::MODEL_GEE)
            return false;
        field = v;
        return true;
    }

    GZLConst_800::ModelType fModelType;
    double fXBPRED;
    double fXBSTDERROR;
    double fMEANPRED;
    Interval fCIMEANPRED;
    double fLEVERAGE;
    double fRESID;
    double fPEARSONRESID;
    double fDEVIANCERESID;
    double fSTDPEARSONRESID;
    double fSTDDEVIANCERESID;
    double fLIKELIHOODRESID;
    double fCOOK;
    std::vector<double> fvXBPREDs;
    std::vector<double> fvXBSTDERRORs;
    std::vector<double> fvMEANPREDs;
    std::vector<Interval> fvCIMEANPREDs;
    double fCATPRED;
    double fConf1;
    double fConf2;
    double fRawPropensity;
};

} // namespace GZLM_NAMESPACE_800

#endif
