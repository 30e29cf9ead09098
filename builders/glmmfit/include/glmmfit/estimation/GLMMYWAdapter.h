#ifndef GLMMFIT_GLMMYWADAPTER_H
#define GLMMFIT_GLMMYWADAPTER_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"

#include <vector>

namespace AkGLMM_800 {

/// Pseudo-response and working weight of a record for the linearized fit of a generalized
/// linear mixed model. At the first outer iteration it starts from the observed target; later
/// it linearizes around the current fixed effects and random-effect predictions, which it reads
/// through the references given at construction (the outer loop updates them in place). Three
/// forms: one pseudo-response and weight per record for single-response targets (ComputeNuW),
/// and J = C - 1 pseudo-responses with the category probabilities for nominal (ComputePiNu) and
/// ordinal (ComputeNuPiLambdaDeriv) targets, whose linear predictors come from ComputeEta.
/// The computing operations are const and report through their results.
class GLMMYWAdapter {
public:
    GLMMYWAdapter(const GLMMSettings& settings, const GLMMCovar_800::GLMMDesignMatrix& design,
                  const std::vector<double>& beta, const std::vector<double>& gamma,
                  AkCommon_820::AkWarnings& warnings, bool flag);
    ~GLMMYWAdapter();
    GLMMYWAdapter(const GLMMYWAdapter&) = delete;
    GLMMYWAdapter& operator=(const GLMMYWAdapter&) = delete;

    /// The next outer iteration: later records linearize around the current estimates.
    void IncrementJ();

    /// Pseudo-response nu and working weight w of a single-response record; indices and values
    /// are its expanded sparse row, superSubjectValues its super-subject values.
    AkCommon_820::AkStatus ComputeNuW(const std::vector<int>& indices, const std::vector<double>& values,
                                      const std::vector<int>& superSubjectValues, const double* record, double& nu,
                                      double& w) const;
    /// Linear predictor of category (0 .. C - 2) of a multinomial record; at the first outer
    /// iteration eta is left as it is.
    AkCommon_820::AkStatus ComputeEta(const double* record, const std::vector<int>& indices,
                                      const std::vector<double>& values, const std::vector<int>& superSubjectValues,
                                      int category, double& eta) const;
    /// Category probabilities and pseudo-responses of a nominal record (last category the
    /// reference); eta, pi and nu have C - 1 entries.
    AkCommon_820::AkStatus ComputePiNu(const double* record, const std::vector<double>& eta, std::vector<double>& pi,
                                       std::vector<double>& nu) const;
    /// Derivatives of the link at the cumulative probabilities, category probabilities and
    /// pseudo-responses of an ordinal record; every vector has C - 1 entries.
    AkCommon_820::AkStatus ComputeNuPiLambdaDeriv(const double* record, const std::vector<double>& eta,
                                                  std::vector<double>& derivs, std::vector<double>& pi,
                                                  std::vector<double>& nu) const;

    AkCommon_820::AkStatus GetStatus() const;
    void Display() const;

private:
    // The members are the implementation's to declare.
};

} // namespace AkGLMM_800

#endif
