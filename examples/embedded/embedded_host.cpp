// A host program that embeds the installed suite: fits the logistic regression am ~ wt + hp
// (transmission manual = 1, against weight and horsepower) to mtcars.csv through the GZLM factory,
// writes it as a PMML file and scores four cars back through the scoring core's model factory,
// which loads the general regression plug-in from the folder of the installed libraries.
//
//   embedded_host <mtcars.csv> <model.pmml>
#include "genlinfit/GZLConst.h"      // GZLConst_800: scale types
#include "genlinfit/GZLFactory.h"    // GZLM_NAMESPACE_800: the GZLM builder
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"   // ReVero_820: model effects
#include "pmmlcore/CaseRecord.h"     // AkVelmoraScore_820: the scoring core
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "statbase/core/AkConst.h"   // AkConst: distributions and links
#include "statbase/core/RecordIterator.h"  // AkCommon_820: records, sources, statuses
#include "statbase/variables/AkVarList.h"  // AkXML_820: the variable list

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using AkXML_820::IAkVariable;

// The host's record source: the lines of R's mtcars as write.csv writes them ("model",mpg,cyl,
// disp,hp,drat,wt,qsec,vs,am,gear,carb), reread from the file on every pass (the builder makes
// several). Records hold am, wt and hp as numbers, in that order.
class MtcarsFile : public AkCommon_820::MultiPassRecordIter {
public:
    explicit MtcarsFile(const std::string& path) : fPath(path), fRecord(3) { NewPass(); }
    int NewPass() override {
        fIn.close();
        fIn.clear();
        fIn.open(fPath);
        std::string header;
        fReason = std::getline(fIn, header) && header.find("\"hp\",\"drat\",\"wt\"") != std::string::npos ? 0 : 3;
        if (fReason == 0) ReadAhead();
        return fReason;
    }
    bool HasMore() const override { return fReason == 0; }
    int GetFailReason() const override { return fReason; }
    AkCommon_820::Record* Next() override {
        if (!HasMore()) return nullptr;
        std::vector<std::string> cells;
        std::istringstream line(fLine);
        for (std::string cell; std::getline(line, cell, ',');) cells.push_back(cell);
        if (cells.size() != 12) {
            fReason = 3;
            return nullptr;
        }
        fRecord[0] = std::stod(cells[9]);  // am
        fRecord[1] = std::stod(cells[6]);  // wt
        fRecord[2] = std::stod(cells[4]);  // hp
        ReadAhead();
        return &fRecord;
    }

private:
    void ReadAhead() {
        fReason = std::getline(fIn, fLine) && !fLine.empty() ? 0 : 1;
        if (!fLine.empty() && fLine.back() == '\r') fLine.pop_back();
    }
    std::string fPath;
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

// Reads the model back through the scoring core's model factory and scores four cars. A field
// that the model reads as a number takes a NumericValue (a StringValue holding "2.62" is refused
// with 90029). The factory throws VlmException, a std::exception whose what() holds the message
// code and text; scoring answers statuses.
int ScoreBack(const char* pmmlPath) {
    using namespace AkVelmoraScore_820;
    struct Car {
        const char* name;
        double wt, hp;
    };
    const Car cars[] = {{"Mazda RX4", 2.62, 110}, {"Hornet 4 Drive", 3.215, 110},
                        {"Maserati Bora", 3.57, 335}, {"Lotus Europa", 1.513, 113}};
    try {
        std::ifstream pmmlIn(pmmlPath);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(pmmlIn, {"GeneralRegressionModel"}, "UTF-8"));
        if (!model) return Fail("the document holds no model", 0);
        ScoreResult* result = nullptr;  // reused from record to record, owned here
        for (const Car& car : cars) {
            CaseRecord record;  // owns its values
            record.Add("wt", new NumericValue(car.wt));
            record.Add("hp", new NumericValue(car.hp));
            const auto status = model->GetScore(&record, result, false);
            if (!status.IsOK()) {
                delete result;
                return Fail("scoring failed", status.GetErrorCode());
            }
            std::printf("%s: probability of a manual transmission %.9f\n", car.name,
                        result->GetPrediction()->GetDouble());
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
        std::fprintf(stderr, "usage: embedded_host <mtcars.csv> <model.pmml>\n");
        return 2;
    }
    AkXML_820::AkVarList vars;
    vars.AddContVar("am", "am", IAkVariable::InputRole);
    vars.AddContVar("wt", "wt", IAkVariable::InputRole);
    vars.AddContVar("hp", "hp", IAkVariable::InputRole);
    MtcarsFile records(argv[1]);

    // am ~ wt + hp: binomial with logit link. A 0/1 response is given as events out of a
    // constant one trial (variable 0). The covariates wt and hp (variable indices 1 and 2) are
    // added once each and enter the model as one main effect each.
    GZLM_NAMESPACE_800::GZLSettings settings;
    settings.SetEventsConstTrials(0, 1.0);
    settings.AddCovariate(1);
    settings.AddCovariate(2);
    settings.SetDistType(AkConst::DIST_BINOMIAL);
    settings.SetLinkType(AkConst::LINK_LOGIT);
    settings.SetScaleType(GZLConst_800::SCALE_FIXED);
    // A GZLM fit has no intercept unless asked for one (unlike R's glm): without this line the
    // fit answers OK and Mazda RX4 scores 0.313 where R gives 0.842.
    settings.SetInterceptUse(true);
    const std::vector<int> slots = {1, 2};
    ReVero_820::AkModelEffect wt(0, 2, &slots), hp(0, 2, &slots);
    wt.AddCovariate(1);
    hp.AddCovariate(2);
    settings.AddModelEffect(wt);
    settings.AddModelEffect(hp);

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
