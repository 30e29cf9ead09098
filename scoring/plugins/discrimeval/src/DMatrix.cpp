/*
 * A dense matrix of doubles, stored row by row, with the arithmetic, determinant and symmetric
 * solver for discriminant models. Most operations write into an existing matrix whose own size
 * steers the loops; operand shapes are not checked, so the caller must size the target first. Mul
 * and Transpose build their cells in the work buffer fvWork and then copy them over, while the
 * other products write straight into the target. Symdet and Symsol belong together: the first
 * factors a matrix in place, the second solves with those factors.
 */
#include "discrimeval/DMatrix.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <locale>
#include <sstream>

namespace AkVelmoraScore_820 {

namespace {

// The ratio of the smallest to the largest pivot below which Symdet calls a matrix near
// singular (the double epsilon).
constexpr double kPivotRatioLimit = 2.22045e-16;

// The number of statistic rows BasicStats starts.
constexpr int kStatisticRows = 5;

// A count of 0 or less gives no cells. The counts are widened before multiplying, because 70000 x
// 70000 does not fit a 32-bit int.
size_t Cells(int rows, int cols) {
    return rows > 0 && cols > 0 ? static_cast<size_t>(rows) * static_cast<size_t>(cols) : 0;
}

} // namespace

DMatrix::DMatrix(int rows, int cols)
    : fRows(rows), fCols(cols), fvElements(Cells(rows, cols), 0.0), fvWork(Cells(rows, cols), 0.0) {}

// Makes a single row of n cells; v must hold at least n values.
DMatrix::DMatrix(int n, const std::vector<double>& v) : DMatrix(1, n) { Set(v); }

DMatrix::DMatrix(int rows, int cols, const std::vector<std::vector<double>>& v) : DMatrix(rows, cols) { Set(v); }

// Keeps the upper left block and fills new cells with 0: going from 2 x 3 to 3 x 2 keeps the first
// two columns and adds a row of zeros. A separate matrix is filled because a cell's place in
// storage depends on the column count.
void DMatrix::SetSize(int rows, int cols) {
    DMatrix resized(rows, cols);
    const int keepRows = std::min(rows, fRows);
    const int keepCols = std::min(cols, fCols);
    for (int i = 0; i < keepRows; ++i) {
        for (int j = 0; j < keepCols; ++j) resized.SetElement(i, j, GetElement(i, j));
    }
    *this = std::move(resized);
}

// The vector is not resized: it must already have an element for each column.
void DMatrix::GetRow(int index, std::vector<double>& out) const {
    for (int j = 0; j < fCols; ++j) out[j] = GetElement(index, j);
}

void DMatrix::GetColumn(int index, std::vector<double>& out) const {
    for (int i = 0; i < fRows; ++i) out[i] = GetElement(i, index);
}

void DMatrix::Set(const std::vector<double>& v) {
    for (int j = 0; j < fCols; ++j) SetElement(0, j, v[j]);
}

void DMatrix::Set(const std::vector<std::vector<double>>& v) {
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) SetElement(i, j, v[i][j]);
    }
}

// Unlike an assignment, this keeps the target's size and copies that many cells, so a must be at
// least as large.
void DMatrix::Set(const DMatrix& a) {
    if (&a == this) return;
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) SetElement(i, j, a.GetElement(i, j));
    }
}

void DMatrix::Get(DMatrix& out) const {
    if (&out == this) return;
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) out.SetElement(i, j, GetElement(i, j));
    }
}

// Both blocks must lie within their matrices. Copying between overlapping blocks of one matrix
// could read cells already overwritten.
void DMatrix::CopySubMatrix(int fromRow, int fromCol, int rows, int cols, int toRow, int toCol, DMatrix& dst) const {
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) dst.SetElement(toRow + i, toCol + j, GetElement(fromRow + i, fromCol + j));
    }
}

void DMatrix::SwapRows(int a, int b) {
    if (a == b) return;
    for (int j = 0; j < fCols; ++j) std::swap(fvElements[Index(a, j)], fvElements[Index(b, j)]);
}

// Passing this matrix as an operand works because each cell depends only on the same cell of the
// operands.
void DMatrix::Add(const DMatrix& a) { Add(*this, a); }

void DMatrix::Add(const DMatrix& a, const DMatrix& b) {
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) SetElement(i, j, a.GetElement(i, j) + b.GetElement(i, j));
    }
}

void DMatrix::Sub(const DMatrix& a) { Sub(*this, a); }

void DMatrix::Sub(const DMatrix& a, const DMatrix& b) {
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) SetElement(i, j, a.GetElement(i, j) - b.GetElement(i, j));
    }
}

void DMatrix::Negate() { Negate(*this); }

void DMatrix::Negate(const DMatrix& a) {
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) SetElement(i, j, -a.GetElement(i, j));
    }
}

void DMatrix::Mul(const DMatrix& b) { Mul(*this, b); }

// The target must already have the rows of a and the columns of b. Since the sums go to fvWork
// first, a or b may be the target itself; writing directly would spoil cells that later sums still
// read.
void DMatrix::Mul(const DMatrix& a, const DMatrix& b) {
    const int inner = a.fCols;
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k) sum += a.GetElement(i, k) * b.GetElement(k, j);
            fvWork[Index(i, j)] = sum;
        }
    }
    TakeWork();
}

// Computes a times b transposed without forming the transpose: the rows (1, 2) and (3, 4) give the
// single cell 11. The cells are written directly, so the target must be neither a nor b.
void DMatrix::MulTransposeRight(const DMatrix& a, const DMatrix& b) {
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < a.fCols; ++k) sum += a.GetElement(i, k) * b.GetElement(j, k);
            SetElement(i, j, sum);
        }
    }
}

// Computes a transposed times b; here too the target must be a separate matrix.
void DMatrix::MulTransposeLeft(const DMatrix& a, const DMatrix& b) {
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) {
            double sum = 0.0;
            for (int k = 0; k < a.fRows; ++k) sum += a.GetElement(k, i) * b.GetElement(k, j);
            SetElement(i, j, sum);
        }
    }
}

// With a of 2 x 3 and b of 4 x 2 the result is 3 x 4. The target is turned to 4 x 3 to receive b
// times a, and Transpose turns it back.
void DMatrix::MulTransposeBoth(const DMatrix& a, const DMatrix& b) {
    // The product b · a has the transposed shape of the result.
    std::swap(fRows, fCols);
    Mul(b, a);
    Transpose();
}

void DMatrix::Transpose() {
    for (int i = 0; i < fRows; ++i) {
        // The old row count is the new column count. In a 2 x 3 matrix the cell (0, 2) goes to
        // position 2 * 2 + 0 = 4, which is (2, 0) of the 3 x 2 result.
        for (int j = 0; j < fCols; ++j) fvWork[static_cast<size_t>(j) * fRows + i] = GetElement(i, j);
    }
    std::swap(fRows, fCols);
    TakeWork();
}

void DMatrix::Transpose(const DMatrix& a) {
    *this = a;
    Transpose();
}

void DMatrix::SetZero() { std::fill(fvElements.begin(), fvElements.end(), 0.0); }

void DMatrix::SetIdentity() { SetScale(1.0); }

void DMatrix::SetScale(double s) {
    SetZero();
    const int n = std::min(fRows, fCols);
    for (int i = 0; i < n; ++i) SetDiag(i, s);
}

void DMatrix::IdentityMinus() {
    Negate();
    const int n = std::min(fRows, fCols);
    for (int i = 0; i < n; ++i) SetDiag(i, GetDiag(i) + 1.0);
}

double DMatrix::Trace() const {
    double sum = 0.0;
    const int n = std::min(fRows, fCols);
    for (int i = 0; i < n; ++i) sum += GetDiag(i);
    return sum;
}

// Exact comparison without a tolerance. A matrix containing a not-a-number is unequal even to
// itself.
bool DMatrix::operator==(const DMatrix& other) const {
    if (fRows != other.fRows || fCols != other.fCols) return false;
    for (size_t k = 0; k < fvElements.size(); ++k) {
        if (!(fvElements[k] == other.fvElements[k])) return false;
    }
    return true;
}

// Expects a square matrix and works on a copy. For rows (0, 2) and (3, 4) the rows are swapped,
// giving sign -1 and pivot 3; the remaining cell is 2 - 0 / 3 * 4 = 2, and the determinant is -3 *
// 2 = -6.
double DMatrix::Det() const {
    if (fRows == 1) return GetElement(0, 0);
    // The elimination of the recursive definition, level by level: each level contributes
    // sign · pivot, and the levels multiply from the innermost outwards, as the recursion does.
    std::vector<double> factors;
    DMatrix a(*this);
    double innermost = 0.0;
    for (;;) {
        const int n = a.fRows;
        if (n == 1) {
            innermost = a.GetElement(0, 0);
            break;
        }
        int pivotRow = -1;
        for (int i = 0; i < n; ++i) {
            if (a.GetElement(i, 0) != 0.0) { // a not-a-number counts as not 0
                pivotRow = i;
                break;
            }
        }
        // A first column of zeros makes the determinant 0, and there would be no pivot to divide
        // by.
        if (pivotRow < 0) return 0.0;
        double sign = 1.0;
        if (pivotRow > 0) {
            a.SwapRows(0, pivotRow);
            sign = -1.0;
        }
        const double pivot = a.GetElement(0, 0);
        factors.push_back(sign * pivot);
        DMatrix minor(n - 1, n - 1);
        for (int j = 1; j < n; ++j) {
            for (int k = 1; k < n; ++k) {
                minor.SetElement(j - 1, k - 1, a.GetElement(j, k) - a.GetElement(j, 0) / pivot * a.GetElement(0, k));
            }
        }
        a = std::move(minor);
    }
    double det = innermost;
    // The test comes before the decrement takes effect in the body, so the unsigned level runs
    // down to 0 and the loop also ends correctly for no factors.
    for (size_t level = factors.size(); level-- > 0;) det = factors[level] * det;
    return det;
}

// Factors a symmetric matrix in place, reading the diagonal and the cells above it. Below the
// diagonal it leaves the multipliers, on the diagonal the reciprocals of the pivots. Rows (4, 2)
// and (2, 3) give pivots 4 and 2, stored as 0.25 and 0.5, and the multiplier 0.5. False means not
// positive definite or near singular; the original diagonal is lost in either case.
bool DMatrix::Symdet() {
    const int n = fRows;
    double smallest = std::numeric_limits<double>::max();
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            double c = GetElement(j, i);
            for (int k = 0; k < j; ++k) c -= GetElement(i, k) * GetElement(j, k);
            SetElement(i, j, c);
        }
        double c = GetElement(i, i);
        // Row i holds unscaled values until here, which the loop above relies on; only now are
        // they multiplied by the reciprocal pivots.
        for (int k = i - 1; k >= 0; --k) {
            const double t = GetElement(i, k);
            const double multiplier = t * GetElement(k, k);
            SetElement(i, k, multiplier);
            c -= t * multiplier;
        }
        // Written as a negation so that a not-a-number pivot is refused as well.
        if (!(c > 0.0)) return false;
        SetElement(i, i, 1.0 / c);
        smallest = std::min(smallest, c);
        largest = std::max(largest, c);
    }
    return n == 0 || smallest / largest > kPivotRatioLimit;
}

// Solves a * X = b for each column of b, with a as Symdet left it, and puts X in this matrix. For
// the factors of rows (4, 2) and (2, 3) and the column (8, 7), the forward pass gives 8 and 3, and
// the backward pass 1.25 and 1.5. b may be this matrix, a may not.
void DMatrix::Symsol(const DMatrix& a, const DMatrix& b) {
    const int n = fRows;
    for (int col = 0; col < fCols; ++col) {
        for (int j = 0; j < n; ++j) {
            double y = b.GetElement(j, col);
            for (int k = 0; k < j; ++k) y -= a.GetElement(j, k) * GetElement(k, col);
            SetElement(j, col, y);
        }
        // Runs from the last row up, since each unknown needs those below it. The multiplication
        // divides by the pivot, which is stored as its reciprocal.
        for (int k = n - 1; k >= 0; --k) {
            double x = GetElement(k, col) * a.GetElement(k, k);
            for (int m = k + 1; m < n; ++m) x -= a.GetElement(m, k) * GetElement(m, col);
            SetElement(k, col, x);
        }
    }
}

// Adds the sums of squares and cross products about the column means to the cells on and above the
// diagonal, in one pass with running means. The cells must start at 0, and data may have no more
// columns than this matrix. The column 1, 3 adds 0 and then (3 - 2) * 2 = 2.
DMatrix DMatrix::SSCP(const DMatrix& data) {
    std::vector<double> mean(static_cast<size_t>(std::max(fCols, 0)), 0.0);
    double weight = 1.0;
    for (int row = 0; row < data.fRows; ++row) {
        for (int j = 0; j < data.fCols; ++j) {
            const double delta = data.GetElement(row, j) - mean[j];
            // The mean moves before the products are added: one factor uses the old mean and the
            // other the new one, which makes the running sum exact in principle.
            mean[j] += delta / weight;
            for (int k = 0; k <= j; ++k) {
                SetElement(k, j, GetElement(k, j) + (data.GetElement(row, k) - mean[k]) * delta);
            }
        }
        weight += 1.0;
    }
    return *this;
}

DMatrix DMatrix::BasicStats(const DMatrix& data) {
    for (int j = 0; j < data.fCols; ++j) {
        SetElement(0, j, std::numeric_limits<double>::max());
        SetElement(1, j, -std::numeric_limits<double>::max());
        SetElement(2, j, std::numeric_limits<double>::quiet_NaN());
        for (int row = 3; row < kStatisticRows; ++row) SetElement(row, j, 0.0);
    }
    return *this;
}

std::string DMatrix::ToString() const {
    std::string text = "[";
    for (int i = 0; i < fRows; ++i) {
        text += "  [";
        for (int j = 0; j < fCols; ++j) {
            if (j > 0) text += "\t";
            std::ostringstream number;
            // The classic locale keeps the decimal point whatever the program's global locale is.
            // Display instead writes with the settings of the stream it is given.
            number.imbue(std::locale::classic());
            number << GetElement(i, j);
            text += number.str();
        }
        text += i + 1 < fRows ? "]\n" : "] ]";
    }
    return text;
}

void DMatrix::Display(std::ostream& out) const {
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) out << GetElement(i, j) << "   ";
        out << "\n";
    }
    out << "\n";
}

// Copies as many cells as the matrix has, so fvWork must be at least as long as fvElements.
void DMatrix::TakeWork() { std::copy(fvWork.begin(), fvWork.begin() + fvElements.size(), fvElements.begin()); }

} // namespace AkVelmoraScore_820
