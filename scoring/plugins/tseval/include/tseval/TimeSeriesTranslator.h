/*
 * Declares the reader that walks a PMML DOM tree and fills a scoring model from it. ParseFromTree
 * is the entry. The Get and Create helpers find elements and make the model, the Set helpers work
 * on the model they are given, and the Parse helpers that answer bool fill a structure passed by
 * reference. Two pointers kept in the object outlive a single call, so one object should serve one
 * parse at a time.
 */
#ifndef TSEVAL_TIMESERIESTRANSLATOR_H
#define TSEVAL_TIMESERIESTRANSLATOR_H

#include "tseval/ExponentialSmoothing.h"
#include "tseval/TimeSeries.h"

#include "pmmlcore/PMMLTranslator.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

// Only pointers to these types appear below, so declarations suffice and including this header
// does not pull in their definitions.
class DOMElemUtility;
class ScoreDictVar;
class ScoreModel;
class TimeSeriesModel;

/// Reads a PMML "TimeSeriesModel" in its exponential smoothing form into a TimeSeriesModel.
/// A refused document throws VlmException with one numbered message of the core's table.
class TimeSeriesTranslator : public PMMLTranslator {
public:
    TimeSeriesTranslator() : PMMLTranslator(std::string()) {}
    // Frees neither pointer member: the objects they refer to belong elsewhere and must outlive
    // their use here.
    ~TimeSeriesTranslator() override = default;

    /// A new TimeSeriesModel owned by the caller; null for a null document.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string& encoding) override;
    using PMMLTranslator::ParseFromTree;

    VelmoraTranscoder* GetVelmoraTranscoder(const std::string& encoding);
    static DOMElement* GetRootElement(DOMDocument* document);
    DOMElement* GetTimeSeriesModel(DOMElement* root, DOMElemUtility* utility);
    // TimeSeriesModel cannot be copied, so the reading steps pass the one object along by pointer.
    TimeSeriesModel* CreateTimeSeriesModel(DOMElement* modelElement);
    void SetVerionInfo(DOMElement* root, DOMElemUtility* utility, ScoreModel* model);
    void SetDataDirectionary(DOMElement* root, DOMElemUtility* utility, ScoreModel* model);
    void SetTransformDirectionary(DOMElement* root, DOMElemUtility* utility, ScoreModel* model);
    void SetScoreDictVars(DOMElement* modelElement, DOMElemUtility* utility, TimeSeriesModel* model);
    void ParseMiningFieldToDictVar(DOMElement* field, DOMElemUtility* utility, TimeSeriesModel* model);
    // var points to const, so neither this method nor the next can change the field through it.
    void SetDictVarRole(DOMElement* field, DOMElemUtility* utility, TimeSeriesModel* model, const ScoreDictVar* var);
    void SetDictVarMissValueReplacement(DOMElement* field, DOMElemUtility* utility, ScoreModel* model,
                                        const ScoreDictVar* var);
    void SetTimeSeriesModel(DOMElement* modelElement, DOMElemUtility* utility, TimeSeriesModel* model);
    bool SetTargetScoreDictVar(DOMElement* modelElement, DOMElemUtility* utility, std::string& targetName,
                               ScoreModel* model);
    static bool ValidTargetScoreDictVar(ScoreModel* model);

    bool ParseExponentialSmoothing(DOMElement* element, DOMElemUtility* utility, ExponentialSmoothing& forecaster);
    bool ParseExpLevel(DOMElement* element, DOMElemUtility* utility, ExponentialSmoothing::EXP_LEVEL& level);
    bool ParseExpTrend(DOMElement* element, DOMElemUtility* utility, ExponentialSmoothing::EXP_TREND& trend);
    bool ParseExpSeasonality(DOMElement* element, DOMElemUtility* utility,
                             ExponentialSmoothing::EXP_SEASONALITY& seasonality);
    // Fills a record the caller provides. TimeSeriesModel::AddTimeSeries takes ownership and the
    // model later deletes the record, so one meant for the model must come from new.
    bool ParseTimeSeries(DOMElement* element, DOMElemUtility* utility, TimeSeries& series);
    bool ParseTimeAnchor(DOMElement* element, DOMElemUtility* utility, TimeSeries::TS_TIMEANCHOR& anchor);
    bool ParseTimeCycle(DOMElement* element, DOMElemUtility* utility, TimeSeries::TS_TIMECYCLE& cycle);
    // The exceptions of a time anchor and those held by the series itself share this structure, so
    // one parser can serve both lists.
    bool ParseTimeException(DOMElement* element, DOMElemUtility* utility, TimeSeries::TS_TIMEEXCPTION& exception);
    bool ParseTimeValue(DOMElement* element, DOMElemUtility* utility, TimeSeries::TS_TIMEVALUE& value);
    bool ParseRealArray(DOMElement* element, DOMElemUtility* utility, std::vector<double>& values);
    bool ParseIntArray(DOMElement* element, DOMElemUtility* utility, std::vector<int>& values);

private:
    ScoreDictionary* fpDataDictionary = nullptr;
    const ScoreDictVar* fpOrderField = nullptr;
};

} // namespace AkVelmoraScore_820

#endif
