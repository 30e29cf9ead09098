// The host example: plays the host's component framework around a component peer. The host
// (the fake host of the hostservices stand-in) serves a data model made from a CSV file (the
// numeric columns continuous reals, the text columns nominal strings of the values met), the
// records of the file, a context and the model settings "UseMetaDataRole" false, target
// Sepal.Length, inputs Species and Petal.Width. The peer reads them through the host adapters:
// its settings with the settings factory, its data model into field descriptors, the variable
// list and the roles through the input adapter, and fits the general linear model
// Sepal.Length ~ Species + Petal.Width + Species*Petal.Width on the host's records through the
// peer's record iterator (records with a missing value in a used field are skipped), printing
// its parameter table.
//
// Usage: host_demo <iris.csv>

#include "hostutil/AkPeer.h"
#include "hostutil/AkPeerIterator.h"
#include "hostutil/AkSettingsFactory.h"
#include "hostutil/ContextInfo.h"
#include "hostutil/InputAdapter.h"

#include "hostservices/FakeHost.h"

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegFactory.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/IAkRegComponent.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/variables/AkCatVar.h"

#include "DemoSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using AkCommon_820::AkMV;
using namespace ReVero_820;

namespace {

// Text made safe for an XML attribute.
std::string Escape(const std::string& text) {
    // Each character is copied or replaced once into a new string, so the ampersand of an inserted
    // entity is not escaped again. The apostrophe passes unchanged, which is enough because
    // DataModel puts its attribute values in double quotes.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The host's side: the CSV's cells as the host's records, its columns as the data model.
struct HostFiles {
    // A column's position here is its index in every row and in levels as well.
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<std::string>> levels;  // text columns: the values in order met

    // A plain comma-separated file with a header line; a cell in double quotes loses them.
    static std::vector<std::string> Split(std::string line) {
        // getline strips only the newline, so a file with CRLF line ends leaves a carriage return
        // that would otherwise stick to the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Starting with one empty cell keeps back() valid from the first character on. An empty
        // field survives as an empty cell: "a,,b" gives three cells, the second one empty.
        std::vector<std::string> cells(1);
        for (const char c : line) {
            if (c == ',') cells.emplace_back();
            else cells.back() += c;
        }
        for (std::string& cell : cells)
            if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
        return cells;
    }

    // Returns false when there is no header line or no data row. The types can be settled only
    // after all rows are in, since a single text cell anywhere makes its column nominal.
    bool Read(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        if (!std::getline(in, line)) return false;
        names = Split(line);
        while (std::getline(in, line)) {
            if (line.empty() || line == "\r") continue;
            std::vector<std::string> row = Split(line);
            // Short rows are padded with empty cells, which later count as missing, and surplus
            // cells are dropped. This makes row[c] valid for every header column in the loops
            // below.
            row.resize(names.size());
            rows.push_back(row);
        }
        if (rows.empty()) return false;
        // One list per column, empty at first. A list that stays empty marks the column as
        // numeric, and DataModel relies on that.
        levels.assign(names.size(), {});
        for (size_t c = 0; c < names.size(); ++c) {
            bool numeric = true;
            for (const auto& row : rows) {
                // Empty cells say nothing about the type, so a column of numbers with gaps stays
                // numeric, and so does a column with no values at all.
                if (row[c].empty()) continue;
                char* end = nullptr;
                std::strtod(row[c].c_str(), &end);
                // The whole cell must be consumed: "5.1" leaves end at the terminator, while
                // "5.1cm" leaves it at the "c" and turns the column into text.
                numeric = numeric && end != nullptr && *end == '\0';
            }
            if (numeric) continue;
            // Reached only when some non-empty cell is not a number, so a text column ends with at
            // least one level. The search keeps the first occurrence of each value, in file order.
            for (const auto& row : rows)
                if (!row[c].empty() && std::find(levels[c].begin(), levels[c].end(), row[c]) == levels[c].end())
                    levels[c].push_back(row[c]);
        }
        return true;
    }

    // Needs a successful Read, which sizes levels to match names. A column with levels is written
    // as a nominal string field with its values, any other as a continuous real. Every field, the
    // target included, gets the role "input"; the target is named in kSettings instead.
    std::string DataModel() const {
        std::string text = "<DataModel><RecordCounts UnweightedCount=\"" + std::to_string(rows.size()) + "\"/><Fields>";
        for (size_t c = 0; c < names.size(); ++c) {
            const bool nominal = !levels[c].empty();
            text += "<Field name=\"" + Escape(names[c]) + "\" storage=\"" + (nominal ? "string" : "real") +
                    "\" measure=\"" + (nominal ? "nominal" : "continuous") + "\" role=\"input\">";
            if (nominal) {
                text += "<Values>";
                for (const std::string& level : levels[c]) text += "<Value Value=\"" + Escape(level) + "\"/>";
                text += "</Values>";
            }
            text += "</Field>";
        }
        return text + "</Fields></DataModel>";
    }
};

// The field names must match the CSV header exactly, because Read takes the header cells over as
// the names in the data model.
const char* const kSettings = R"(<ModelSettings>
  <Parameter Name="UseMetaDataRole" Value="false"/>
  <Parameter Name="TargetField" Value="Sepal.Length"/>
  <Parameter Name="InputFieldList"><ListValue><Value Value="Species"/><Value Value="Petal.Width"/></ListValue></Parameter>
</ModelSettings>)";

const char* const kContext = R"(<ContextInformation><Context Name="host_demo">
  <MultithreadingParms MaxCompThreads="1" MemCacheKB="4096"/></Context></ContextInformation>)";

using demosupport::Num;
using demosupport::Sig;

// The component: a general linear model of the target on the inputs the settings name, with
// each categorical input's interaction with each continuous one.
class RegressionPeer : public AkTb_820::AkPeer {
public:
    using AkPeer::AkPeer;

    // Must succeed before Execute, which hands the adapter the fSettings that ProcessParameters
    // fills. The result of the parameter scan becomes the result of this method.
    int Initialize(int* status) override {
        AkTb_820::ContextInfo context;
        int result = GetContextInformation(context, status);
        if (result != 0) return result;
        // What the host's context tells the component: its name and the resources it grants.
        std::printf("Host context \"%s\": at most %lld computing thread(s), a memory cache of %lld KB\n",
                    context.GetContextName().c_str(), static_cast<long long>(context.GetMaxCompThreads()),
                    static_cast<long long>(context.GetMemCacheKB()));
        return ScanParameters(status);
    }

    int ProcessParameters(TbCppHelperV1::XMLDocument& parameters, int* status) override {
        return AkCommon_820::AkSettingsFactory::MakeModelSettings(parameters, fSettings, status);
    }

    // The steps build on each other: parsed data model, record source, adapter, variable list,
    // fit. A step that fails before the fit reports through Fail and ends the run with 1.
    int Execute(int* status) override {
        int result = ParseDataModel(status, true, 1);
        if (result != 0) return Fail("data model", *status);
        TbIterator* source = nullptr;
        if (GetInputIterator(0, &source, status) != 0 || source == nullptr) return Fail("record source", 2);
        // The helper is local, and the peer, the adapter and the iterator in Fit all receive its
        // address, so the fit has to run before this method returns.
        TbCppHelperV1::DataHelper records(source);
        SetDataHelper(&records);
        AkTb_820::InputAdapter adapter(&records, *GetDataModelParsers()[0], true, false, false, false, false);
        adapter.SetAkSettings(fSettings);
        int error = 0;
        if (!adapter.BuildVarlist(&error)) return Fail("variable list", error);
        // The outcome is held back so that EndExecution runs after a failed fit too.
        const bool fitted = Fit(adapter, records);
        EndExecution(status);
        return fitted ? 0 : 1;
    }

private:
    // Reports twice: to the peer's message collection, which main reads with GetErrorDetail, and
    // to standard error. The local status keeps the caller's own from being overwritten. The
    // result is always 1, so Execute can return it directly, while Fit compares it with 0 to get
    // false.
    int Fail(const char* step, int code) {
        int status = 0;
        CollectMsgs(Error, code, {step}, &status);
        std::fprintf(stderr, "%s failed with status %d\n", step, code);
        return 1;
    }

    bool Fit(AkTb_820::InputAdapter& adapter, TbCppHelperV1::DataHelper& records) {
        AkXML_820::AkVarList& vars = adapter.GetVarList();
        const int target = vars.GetTargetVarIndex();
        std::vector<int> factors, covariates;
        std::map<int, std::vector<std::string>> levels;
        for (int i = 0; i < vars.Size(); ++i) {
            // The target and the fields without a role drop out here, so only inputs become
            // factors or covariates.
            if (vars.GetVariableRole(i) != AkXML_820::IAkVariable::InputRole) continue;
            if (dynamic_cast<AkXML_820::AkCatVar*>(vars.GetVarAt(i)) != nullptr) {
                factors.push_back(i);
                // The category texts sit in the field descriptors, not in the variable, so the
                // matching descriptor is found by its index in the variable list. They give the
                // factor's level count and the labels of the table.
                for (const AkTb_820::FieldInfo* field : adapter.GetSelectedFields())
                    if (field->GetIndexInVarList() == i)
                        if (auto* text = dynamic_cast<const AkTb_820::StrFieldInfo*>(field))
                            levels[i] = text->GetCategories();
            } else {
                covariates.push_back(i);
            }
        }
        if (target < 0) return Fail("target", 2) == 0;

        AkRegSettings settings;
        settings.SetDependent(target);
        // Factors come first, then covariates, and every effect gets this same vector along with
        // the two counts. With Species and Petal.Width it holds two indices, and nf and nc are
        // both 1.
        std::vector<int> slots = factors;
        slots.insert(slots.end(), covariates.begin(), covariates.end());
        const int nf = static_cast<int>(factors.size()), nc = static_cast<int>(covariates.size());
        for (int f : factors) settings.AddFactor(f, static_cast<int>(levels[f].size()));
        for (int c : covariates) settings.AddCovariate(c);
        // Main effects are added first, then one interaction for each pair of factor and
        // covariate. One factor and one covariate give 3 effects; two factors and three covariates
        // would give 2 + 3 + 6 = 11.
        for (int f : factors) {
            AkModelEffect effect(nf, nc, &slots);
            effect.AddNewFactor(f, false);
            settings.AddModelEffect(effect);
        }
        for (int c : covariates) {
            AkModelEffect effect(nf, nc, &slots);
            effect.AddCovariate(c);
            settings.AddModelEffect(effect);
        }
        for (int f : factors) {
            for (int c : covariates) {
                AkModelEffect effect(nf, nc, &slots);
                effect.AddNewFactor(f, false);
                effect.AddCovariate(c);
                settings.AddModelEffect(effect);
            }
        }

        // Records missing a value of a field the model uses are skipped; unused fields do not
        // matter.
        AkTb_820::AkPeerIterator iterator(&records, &adapter, true);
        // One flag per selected field, in the order of GetSelectedFields and not of the variable
        // list. It is handed over before the pass begins.
        std::vector<bool> skip;
        for (const AkTb_820::FieldInfo* field : adapter.GetSelectedFields())
            skip.push_back(vars.GetVariableRole(field->GetIndexInVarList()) != AkXML_820::IAkVariable::UndefinedRole);
        iterator.SetSkipMissingVector(skip);
        iterator.NewPass();

        AkRegFactory factory;
        // A null component means the settings were refused; the reason is then taken from the
        // factory's status.
        std::unique_ptr<IAkRegComponent> component(factory.CreateRegAlgorithm(settings));
        if (!component) return Fail("settings check", static_cast<int>(factory.GetStatus().GetErrorCode())) == 0;
        if (!demosupport::Report(component->BuildModel(iterator), "fit")) return false;
        IAkRegOutputStats* stats = nullptr;
        if (!demosupport::Report(component->GetOutputStats(stats), "results") || stats == nullptr) return false;

        const auto& params = stats->GetParameters();
        const auto& b = stats->GetParamEstimates();
        const AkSymMatrix* cov = stats->GetCovarianceMatrix();
        const AkBitSet& kept = stats->GetRedundancyIndicators();
        const double df = stats->GetNDegFreedom();
        // RMSE is sqrt(sum w e^2 / W): the residual variance is RMSE^2 W / df.
        const double rmse = stats->GetModelFitStat(AkConst::AkModelFitStat(0));
        // Example: RMSE 0.5, total weight 150 and 144 residual degrees of freedom give 0.25 * 150
        // / 144 = 0.26. The covariance diagonal is multiplied by this below.
        const double scale = rmse * rmse * stats->GetTotalFreqWeight() / df;
        std::printf("%lld records read from the host, %.0f records used\n", iterator.GetRecordsRead(),
                    stats->GetTotalFreqWeight());
        std::printf("General linear model: %s ~", vars.GetVarAt(target)->GetVariableName().c_str());
        for (size_t s = 0; s < slots.size(); ++s)
            std::printf("%s %s", s == 0 ? "" : " +", vars.GetVarAt(slots[s])->GetVariableName().c_str());
        std::printf(" and their interactions\n");
        std::printf("R-square %s, RMSE %s, residual df %g\n\n",
                    Num(stats->GetModelFitStat(AkConst::AkModelFitStat(1))).c_str(), Num(rmse).c_str(), df);
        std::printf("%-36s %12s %12s %10s %7s\n", "Parameter", "B", "Std. Error", "t", "Sig.");
        // A label joins its parts with "*", factors before covariates, as in
        // "[Species=setosa]*Petal.Width".
        for (size_t j = 0; j < params.size(); ++j) {
            std::string label;
            for (int f = 0; f < params[j].GetNFactors(); ++f) {
                const int var = params[j].GetFactors()[f];
                const int cat = params[j].GetCategories()[f];
                // A variable without stored levels yields an empty list here, and the label then
                // shows the category number instead of a text.
                const auto& lv = levels[var];
                if (!label.empty()) label += "*";
                label += "[" + vars.GetVarAt(var)->GetVariableName() + "=" +
                         (cat >= 0 && cat < static_cast<int>(lv.size()) ? lv[static_cast<size_t>(cat)] : std::to_string(cat)) +
                         "]";
            }
            for (int c = 0; c < params[j].GetNCovariates(); ++c) {
                if (!label.empty()) label += "*";
                label += vars.GetVarAt(params[j].GetCovariates()[c])->GetVariableName();
            }
            // A parameter with neither factor nor covariate is the constant term.
            if (label.empty()) label = "Intercept";
            // A full set of indicators is redundant: a three-level factor with one covariate has 1
            // + 3 + 1 + 3 = 8 parameters, but three separate lines need only 6. The redundant ones
            // are printed as zero, without statistics.
            if (!kept.IsIn(static_cast<int>(j))) {
                std::printf("%-36s %12s %12s %10s %7s\n", label.c_str(), "0 (aliased)", ".", ".", ".");
                continue;
            }
            // Example: a diagonal element of 0.04 and a scale of 0.25 give sqrt(0.01) = 0.1.
            // Without a matrix the error is 0, which makes t and the significance missing instead
            // of dividing by zero.
            const double se = cov ? std::sqrt(cov->GetElem(static_cast<int>(j), static_cast<int>(j)) * scale) : 0.0;
            const double t = se > 0.0 ? b[j] / se : AkMV::Missing();
            // The tail probability of |t| is doubled for a two-sided test, and a missing t is
            // passed on as missing without calling SigT.
            const double p = AkMV::IsMissing(t) ? AkMV::Missing() : 2.0 * AkDistFun::SigT(std::fabs(t), df);
            std::printf("%-36s %12s %12s %10s %7s\n", label.c_str(), Num(b[j]).c_str(), Num(se).c_str(), Num(t).c_str(),
                        Sig(p).c_str());
        }
        return true;
    }

    // Filled by ProcessParameters and read by Execute.
    AkXML_820::AkSettings fSettings;
};

} // namespace

// Exits with 2 for a missing argument, 1 when the file or the peer fails, and 0 once the table is
// printed.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <iris.csv>\n", argv[0]);
        return 2;
    }
    demosupport::PrintTitle("host_demo", {argv[1]},
                            "a general linear model fitted through the host adapters over a fake host");
    // Declared before the host and the peer, so it is destroyed after both.
    HostFiles files;
    if (!files.Read(argv[1])) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    TbCppHelperV1::FakeHost host;
    host.SetContextInformation(kContext);
    host.SetParameters(kSettings);
    host.AddDataModel(files.DataModel());
    host.AddRecordSource(files.rows);

    RegressionPeer peer(host.Context(), host.Host());
    int status = 0;
    // Execute is skipped when Initialize fails.
    if (peer.Initialize(&status) != 0 || peer.Execute(&status) != 0) {
        // What the peer collected, as the host would fetch it.
        unsigned long needed = 0;
        // The first call passes no buffer and only asks for the length; the second fetches the
        // text. The extra, zero-filled character leaves room for a terminator and keeps the buffer
        // non-empty even when the length is 0.
        peer.GetErrorDetail(nullptr, 0, &needed, &status);
        std::vector<char> detail(needed + 1);
        if (peer.GetErrorDetail(detail.data(), detail.size(), &needed, &status) == 0)
            std::fprintf(stderr, "%s\n", detail.data());
        return 1;
    }
    return 0;
}
