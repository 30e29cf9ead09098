/*
 * Gives access by row number to the scalar columns of packed rows without copying them. The
 * pointers and strides are fetched from the design matrix once, at construction, and an accessor
 * multiplies the row number by the stride, so a stride of 0 reads element 0 for every row.
 */
#ifndef GENLINFIT_SRC_GZLPACKEDSCALARS_H
#define GENLINFIT_SRC_GZLPACKEDSCALARS_H

#include "genlinfit/GZLDesignMatrix.h"

#include <cstddef>

namespace GZLM_NAMESPACE_800 {

// A packed row's scalars where the design matrix keeps them: each column with its stride (0
// for a value kept once for every row).
struct PackedScalars {
    explicit PackedScalars(const GZLDesignMatrix& dm)
        : dependent(dm.GetPackedScalarColumn(GZLDesignMatrix::kPackedDependent, sy)),
          events(dm.GetPackedScalarColumn(GZLDesignMatrix::kPackedEvents, se)),
          trials(dm.GetPackedScalarColumn(GZLDesignMatrix::kPackedTrials, st)),
          frequency(dm.GetPackedScalarColumn(GZLDesignMatrix::kPackedFrequency, sf)),
          omega(dm.GetPackedScalarColumn(GZLDesignMatrix::kPackedOmega, sw)),
          offset(dm.GetPackedScalarColumn(GZLDesignMatrix::kPackedOffset, so)) {}
    double Dependent(std::size_t at) const { return dependent[at * sy]; }
    double Events(std::size_t at) const { return events[at * se]; }
    double Trials(std::size_t at) const { return trials[at * st]; }
    double Frequency(std::size_t at) const { return frequency[at * sf]; }
    double Omega(std::size_t at) const { return omega[at * sw]; }

    // The strides must stay declared ahead of the pointers: members are initialised in declaration
    // order, and the pointer initialisers fill in the strides, which a later default of 0 would
    // wipe out.
    std::size_t sy = 0, se = 0, st = 0, sf = 0, sw = 0, so = 0;
    const double* dependent;
    const double* events;
    const double* trials;
    const double* frequency;
    const double* omega;
    const double* offset;
};

} // namespace GZLM_NAMESPACE_800

#endif
