#ifndef DISCRIMEVAL_DMATRIX_H
#define DISCRIMEVAL_DMATRIX_H

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The small dense matrix of the discriminant model: rows × columns doubles, element (row,
/// column) counted from 0, with plain arithmetic and no error reporting. Every operation trusts
/// its caller about shapes and indices. Results of the arithmetic have the shape of the matrix
/// itself and read their operands over that shape. Mul and Transpose compute into a work area
/// of the matrix's own and copy it over the elements, so the matrix may be one of their
/// operands; once a matrix has its shape they allocate nothing.
class DMatrix {
public:
    /// 0 × 0.
    DMatrix() = default;
    /// rows × cols zeros.
    DMatrix(int rows, int cols);
    /// One row of n columns: the first n values of v.
    DMatrix(int n, const std::vector<double>& v);
    /// rows × cols taken from the nested vector (row by row).
    DMatrix(int rows, int cols, const std::vector<std::vector<double>>& v);
    DMatrix(const DMatrix& other) = default;
    DMatrix& operator=(const DMatrix& other) = default;
    ~DMatrix() = default;

    /// A new shape: the overlapping top-left block of the old elements stays, every other
    /// element is 0.
    void SetSize(int rows, int cols);
    int GetNumRow() const { return fRows; }
    int GetNumCol() const { return fCols; }

    double GetElement(int row, int col) const { return fvElements[Index(row, col)]; }
    void SetElement(int row, int col, double x) { fvElements[Index(row, col)] = x; }
    double GetDiag(int i) const { return GetElement(i, i); }
    void SetDiag(int i, double x) { SetElement(i, i, x); }
    /// Copies row (column) index into out, which holds at least that many entries.
    void GetRow(int index, std::vector<double>& out) const;
    void GetColumn(int index, std::vector<double>& out) const;

    /// Row 0 takes the first GetNumCol() values of v.
    void Set(const std::vector<double>& v);
    /// Every element of this shape is copied from the same place of the argument.
    void Set(const std::vector<std::vector<double>>& v);
    void Set(const DMatrix& a);
    /// Every element of this shape is copied to the same place of out.
    void Get(DMatrix& out) const;
    /// Copies the block rows × cols at (fromRow, fromCol) into dst at (toRow, toCol).
    void CopySubMatrix(int fromRow, int fromCol, int rows, int cols, int toRow, int toCol, DMatrix& dst) const;
    /// Exchanges rows a and b.
    void SwapRows(int a, int b);

    /// this + a; a + b.
    void Add(const DMatrix& a);
    void Add(const DMatrix& a, const DMatrix& b);
    /// this − a; a − b.
    void Sub(const DMatrix& a);
    void Sub(const DMatrix& a, const DMatrix& b);
    /// −this; −a.
    void Negate();
    void Negate(const DMatrix& a);
    /// this · b; a · b. The inner dimension is the column count of the left operand.
    void Mul(const DMatrix& b);
    void Mul(const DMatrix& a, const DMatrix& b);
    /// a · bᵀ, written straight into the elements: neither operand may be this matrix.
    void MulTransposeRight(const DMatrix& a, const DMatrix& b);
    /// aᵀ · b, written straight into the elements: neither operand may be this matrix.
    void MulTransposeLeft(const DMatrix& a, const DMatrix& b);
    /// (b · a)ᵀ = aᵀ · bᵀ.
    void MulTransposeBoth(const DMatrix& a, const DMatrix& b);
    /// The transpose replaces the elements and the counts swap; the second form copies a first.
    void Transpose();
    void Transpose(const DMatrix& a);
    void SetZero();
    /// Zero, then 1 (or s) at (i, i) for i below the smaller count.
    void SetIdentity();
    void SetScale(double s);
    /// I − this.
    void IdentityMinus();
    /// The sum of the diagonal elements; 0 for an empty matrix.
    double Trace() const;
    /// Same counts and every element equal; a not-a-number element makes them unequal.
    bool operator==(const DMatrix& other) const;

    /// The determinant of a square matrix by recursive elimination on column 0 (the first row
    /// with a non-zero element there is the pivot row, exchanged to the top with a change of
    /// sign); 0 when column 0 has no such element or the matrix has no rows.
    double Det() const;
    /// Factors a symmetric matrix in place (square-root-free Cholesky, L·D·Lᵀ, read from the
    /// upper triangle): the multipliers of L below the diagonal and the reciprocal pivots 1/d
    /// on it; the upper triangle keeps its elements. True when every pivot is positive and the
    /// smallest over the largest exceeds 2.22045e-16 (the matrix is positive definite and not
    /// near singular); false otherwise, the factor then stopping at the first pivot that is
    /// not positive.
    bool Symdet();
    /// Solves (L·D·Lᵀ)·x = b for every column of b, with a a factor made by Symdet: this
    /// matrix, of the shape of b, takes the solutions.
    void Symsol(const DMatrix& a, const DMatrix& b);
    /// Adds to the upper triangle (row ≤ column) the sums of squares and cross products about
    /// the mean of the rows of data (provisional means); the matrix is not cleared first.
    /// Returns a copy of the matrix.
    DMatrix SSCP(const DMatrix& data);
    /// Sets the starting values of five statistic rows for each column of data: row 0 the
    /// largest finite double, row 1 its negative, row 2 not-a-number, rows 3 and 4 zero (the
    /// matrix has at least five rows). Reads none of the data. Returns a copy of the matrix.
    DMatrix BasicStats(const DMatrix& data);

    /// "[" then each row as "  [" and its elements separated by tabs, closed by "]" and a line
    /// feed, the last by "] ]"; numbers in the default format of the classic locale.
    std::string ToString() const;
    /// Every row as its elements each followed by three blanks and a line feed, then one more
    /// line feed; the stream's own formatting.
    void Display(std::ostream& out) const;

private:
    int Index(int row, int col) const { return row * fCols + col; }
    // Copies the work area over the elements.
    void TakeWork();

    int fRows = 0;
    int fCols = 0;
    std::vector<double> fvElements; // row-major
    std::vector<double> fvWork;     // same size, the result area of Mul and Transpose
};

} // namespace AkVelmoraScore_820

#endif
