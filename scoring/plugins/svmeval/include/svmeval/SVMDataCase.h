#ifndef SVMEVAL_SVMDATACASE_H
#define SVMEVAL_SVMDATACASE_H

#include <ostream>
#include <vector>

namespace AkSVM_700 {

/// One vector instance of a model's vector dictionary: a sparse vector as 0-based ascending
/// positions into the input vector with their values (absent positions hold 0). Plain data
/// that the model data fills and the kernels read.
class SVMDataCase {
public:
    /// Target value -1, empty vectors.
    SVMDataCase() = default;

    /// Writes "TVal=<value>," then "(index,value) " per element when the two vectors have equal
    /// length (else each value and a blank), a newline, and flushes.
    void Display(std::ostream& out) const;

    /// Target value of the training case; not used in scoring.
    double TVal = -1.0;
    /// 0-based ascending positions of the non-zero elements.
    std::vector<int> indices;
    /// Values parallel to indices.
    std::vector<double> values;
};

} // namespace AkSVM_700

#endif
