// A host program that embeds the installed suite: fits the Poisson log-linear model
// breaks ~ wool + tension to warpbreaks.csv through the GZLM factory, writes it as a PMML file
// and scores the six wool and tension cells back through the scoring core's model factory, which
// loads the general regression plug-in from the folder of the installed libraries.
//
//   embedded_host <warpbreaks.csv> <model.pmml>
#include "genlinfit/GZLConst.h"      // GZLConst_800: scale types
#include "genlinfit/GZLFactory.h"    // GZLM_NAMESPACE_800: the GZLM builder
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"   // ReVero_820: model effects
#include "pmmlcore/CaseRecord.h"     // AkVelmoraScore_820: the scoring core
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "statbase/core/AkConst.h"   // AkConst: distributions and links
#include "statbase/core/RecordIterator.h"  // AkCommon_820: records, sources, statuses
#include "statbase/variables/AkVarList.h"  // AkXML_820: the variable list

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using AkXML_820::IAkVariable;

// The host's record source: "breaks,wool,tension" lines, reread from the file on every pass
// (the builder makes several). Records hold breaks as a number and wool and tension as the
// codes their variables' encoders give the texts.
class WarpbreaksFile : public AkCommon_820::MultiPassRecordIter {
public:
    WarpbreaksFile(const std::string& path, const AkXML_820::AkVarList& vars)
        : fPath(path), fVars(vars), fRecord(3) { NewPass(); }
    int NewPass() override {
        fIn.close();
        fIn.clear();
        fIn.open(fPath);
        std::string header;
        fReason = std::getline(fIn, header) && header.rfind("breaks,wool,tension", 0) == 0 ? 0 : 3;
        if (fReason == 0) ReadAhead();
        return fReason;
    }
    bool HasMore() const override { return fReason == 0; }
    int GetFailReason() const override { return fReason; }
    AkCommon_820::Record* Next() override {
        if (!HasMore()) return nullptr;
        const std::size_t a = fLine.find(','), b = fLine.find(',', a + 1);
        fRecord[0] = std::stoi(fLine.substr(0, a));
        fRecord[1] = fVars.GetEncoderAt(1)->EncodeConst(fLine.substr(a + 1, b - a - 1));
        fRecord[2] = fVars.GetEncoderAt(2)->EncodeConst(fLine.substr(b + 1));
        ReadAhead();
        return &fRecord;
    }

private:
    void ReadAhead() {
        fReason = std::getline(fIn, fLine) && !fLine.empty() ? 0 : 1;
        if (!fLine.empty() && fLine.back() == '\r') fLine.pop_back();
    }
    std::string fPath;
    const AkXML_820::AkVarList& fVars;
    std::ifstream fIn;
    std::string fLine;
    AkCommon_820::Record fRecord;
    int fReason = 1;
};

// A failure's message and the process's exit status.
int Fail(const char* what, long code) {
    std::fprintf(stderr, "%s (%ld)\n", what, code);
    return 1;
}

// Reads the model back through the scoring core's model factory and scores the six cells.
// The factory throws VlmException, a std::exception whose what() holds the message code and
// text; scoring answers statuses.
int ScoreBack(const char* pmmlPath) {
    using namespace AkVelmoraScore_820;
    try {
        std::ifstream pmmlIn(pmmlPath);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(pmmlIn, {"GeneralRegressionModel"}, "UTF-8"));
        if (!model) return Fail("the document holds no model", 0);
        ScoreResult* result = nullptr;  // reused from record to record, owned here
        for (const char* w : {"A", "B"}) {
            for (const char* t : {"L", "M", "H"}) {
                CaseRecord record;  // owns its values
                record.Add("wool", new StringValue(w));
                record.Add("tension", new StringValue(t));
                const auto status = model->GetScore(&record, result, false);
                if (!status.IsOK()) {
                    delete result;
                    return Fail("scoring failed", status.GetErrorCode());
                }
                std::printf("wool %s, tension %s: mean breaks %.9f\n", w, t, result->GetPrediction()->GetDouble());
            }
        }
        delete result;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the model factory refused the document: %s\n", e.what());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embedded_host <warpbreaks.csv> <model.pmml>\n");
        return 2;
    }
    AkXML_820::AkVarList vars;
    vars.AddContVar("breaks", "breaks", IAkVariable::InputRole);
    vars.AddCatVar("wool", "wool", std::vector<std::string>{"A", "B"}, IAkVariable::InputRole);
    vars.AddCatVar("tension", "tension", std::vector<std::string>{"L", "M", "H"}, IAkVariable::InputRole);
    for (int i : {1, 2}) vars.GetVarAt(i)->SetVariableStorage(IAkVariable::StringStorage);
    WarpbreaksFile records(argv[1], vars);

    // breaks ~ wool + tension: Poisson with log link, scale fixed at 1, two factors of 2 and 3
    // levels (variable indices 1 and 2), one main effect each.
    GZLM_NAMESPACE_800::GZLSettings settings;
    settings.SetDependent(0);
    settings.AddFactor(1, 2);
    settings.AddFactor(2, 3);
    settings.SetDistType(AkConst::DIST_POISSON);
    settings.SetLinkType(AkConst::LINK_LOG);
    settings.SetScaleType(GZLConst_800::SCALE_FIXED);
    const std::vector<int> slots = {1, 2};
    ReVero_820::AkModelEffect wool(2, 0, &slots), tension(2, 0, &slots);
    wool.AddNewFactor(1, false);
    tension.AddNewFactor(2, false);
    settings.AddModelEffect(wool);
    settings.AddModelEffect(tension);

    // Builders throw nothing: they answer statuses, and the factory null for settings that
    // make no model.
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLAlgorithm> fit(
        GZLM_NAMESPACE_800::GZLFactory().CreateAlgorithm(settings, false));
    if (!fit) return Fail("the settings make no model", 0);
    AkCommon_820::AkStatus status = fit->BuildModel(records);
    if (status.IsError()) return Fail("the fit failed", status.GetErrorCode());
    std::ofstream pmmlOut(argv[2]);
    status = fit->ExportPMML(vars, pmmlOut, false, nullptr);
    pmmlOut.close();
    if (status.IsError() || !pmmlOut) return Fail("the PMML document was not written", status.GetErrorCode());
    return ScoreBack(argv[2]);
}
