#ifndef GENREGEVAL_PARAMTABLECELL_H
#define GENREGEVAL_PARAMTABLECELL_H

namespace AkVelmoraScore_820 {

/// One cell of a parameter table: a parameter's coefficient for one target category row and
/// the degrees of freedom stated with it.
class ParamTableCell {
public:
    ParamTableCell() = default;
    ParamTableCell(double beta, int df) : fBeta(beta), fDf(df) {}

    double GetBeta() const { return fBeta; }
    int GetDf() const { return fDf; }
    void SetBeta(double beta) { fBeta = beta; }
    void SetDf(int df) { fDf = df; }

private:
    double fBeta = 0.0;
    int fDf = 0;
};

} // namespace AkVelmoraScore_820

#endif
