#ifndef GENREGEVAL_TESTS_MLRGOLDENREADER_H
#define GENREGEVAL_TESTS_MLRGOLDENREADER_H

// The multinomial models and the new rows of the R reference file
// (tests/data/genreg_scoring_r.txt, written by tools/refgen/genregeval_scoring.R), as the
// multinomial tests use them: taken from the library's shared reader, with each new row's
// linear predictors, probabilities and prediction gathered per row.

#include "GoldenFits.h"

#include <map>
#include <string>
#include <vector>

namespace mlrgolden {

struct Predictor {
    std::string name;
    bool factor = false;
};

struct Parameter {
    std::string name;
    std::string label; // R's name
};

struct PPCell {
    int parameter = 0;
    std::string predictor;
    double value = 0.0;
};

struct CatBeta {
    std::string category; // the category's text as R wrote it
    int parameter = 0;
    double beta = 0.0;
};

struct Prediction {
    std::vector<double> etas;    // per category row, offset included
    std::string predicted;       // the predicted category's text
    std::vector<double> probs;   // per category row
};

struct Model {
    std::string id;
    std::string target;
    std::vector<std::string> categories; // in parameter-table row order; the reference first
    std::string offsetKind;              // none, variable or fixed
    std::string offsetText;
    std::vector<Predictor> predictors;
    std::vector<Parameter> parameters;
    std::vector<PPCell> ppCells;
    std::vector<CatBeta> catBetas;
    std::map<int, Prediction> rows; // by new row
};

struct Golden {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> newRows;
    std::map<std::string, Model> models; // multinomial models by id

    // The value of a column in a new row.
    double Value(size_t row, const std::string& column) const {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == column) return newRows.at(row).at(i);
        }
        return 0.0;
    }
};

// The multinomial models of the reference file.
inline Golden ReadGolden() {
    const GoldenFits::File& file = GoldenFits::Scoring();
    Golden golden;
    golden.columns = file.columns;
    golden.newRows = file.rows;
    for (const GoldenFits::Model& fit : file.models) {
        if (fit.kind != "multinom") continue;
        Model& model = golden.models[fit.id];
        model.id = fit.id;
        model.target = fit.target;
        model.categories = fit.categories;
        model.offsetKind = fit.offsetKind;
        model.offsetText = fit.offsetValue;
        for (const GoldenFits::Predictor& p : fit.predictors) model.predictors.push_back(Predictor{p.name, p.factor});
        for (const GoldenFits::Parameter& p : fit.parameters) model.parameters.push_back(Parameter{p.name, p.rName});
        for (const GoldenFits::PPCell& c : fit.ppCells) model.ppCells.push_back(PPCell{c.parameter, c.predictor, c.value});
        for (const GoldenFits::CatBeta& b : fit.catBetas) model.catBetas.push_back(CatBeta{b.category, b.parameter, b.value});
        for (const GoldenFits::MlrEta& e : fit.mlrEtas) model.rows[e.row].etas = e.eta;
        for (const GoldenFits::MlrProb& p : fit.mlrProbs) {
            Prediction& row = model.rows[p.row];
            row.predicted = p.predicted;
            row.probs = p.p;
        }
    }
    return golden;
}

} // namespace mlrgolden

#endif
