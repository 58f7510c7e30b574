// Packed triangles, the storage of the square matrix kinds that keep one triangle (upper
// triangular, lower triangular, symmetric), and the object handling those kinds share.
#ifndef ORVANUM_MATRIX_PACKED_TRIANGLE_H
#define ORVANUM_MATRIX_PACKED_TRIANGLE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "foundation/array_kernels.h"
#include "foundation/base_class.h"
#include "foundation/messages.h"
#include "matrix/row_table.h"

// Which triangle is stored: the diagonal and the elements right of it, or left of it.
enum class QorTriangle { upper, lower };

namespace qor_packed_triangle {

// The elements of a triangle of order n >= 0, n(n+1)/2, counted in 64 bits.
long long Elements(int n);
// The doubles of the block of order n >= 1, n(n+1)/2 + 1; -1 when an int cannot count them.
long long BlockSize(int n);

// What every operation returning a packed matrix does: marker constructor of an empty matrix,
// fill, mark.
template <class Matrix, class Fill>
Matrix Temporary(Fill fill) {
  Matrix result('*', 0, 0);
  fill(&result);
  result.MarkTemporary();
  return result;
}

// How a file read ended; `noRoom` has been reported already.
enum class ReadStatus { ok, cantOpen, unreadable, noRoom };

}  // namespace qor_packed_triangle

// One block of n(n+1)/2 + 1 doubles, the triangle packed row after row after element 0 (which
// carries no value and is kept 0), and a table of n + 1 row pointers placed so that element
// (i, j) of the triangle is Row(i)[j], addressed by its true column. Addresses outside the
// triangle lie in a neighbouring row and are never used.
template <QorTriangle shape>
class QorPackedTriangle {
 public:
  static constexpr bool upper = shape == QorTriangle::upper;

  QorPackedTriangle() = default;
  QorPackedTriangle(const QorPackedTriangle &) = delete;
  QorPackedTriangle &operator=(const QorPackedTriangle &) = delete;
  ~QorPackedTriangle() { Release(); }

  int Order() const { return order_; }
  // The doubles of the block; 0 when empty.
  int Size() const { return size_; }
  // Element 0 of the block, the stored elements following at 1 .. size - 1; null when empty.
  double *Block() const { return table_ ? table_[0] : nullptr; }
  // Row i (1 <= i <= order) indexed by true columns FirstColumn(i) .. LastColumn(i).
  double *Row(int i) const { return table_[i]; }
  int FirstColumn(int i) const { return upper ? i : 1; }
  int LastColumn(int i) const { return upper ? order_ : i; }
  // Column j holds the rows FirstRow(j) .. LastRow(j).
  int FirstRow(int j) const { return upper ? 1 : j; }
  int LastRow(int j) const { return upper ? j : order_; }
  bool Stored(int i, int j) const { return upper ? j >= i : j <= i; }

  // Storage for order n, elements not set; n < 1 leaves it empty. A size an int cannot count or
  // storage the heap cannot give is reported ("No room in heap") under the operation, and
  // leaves the storage empty.
  bool Allocate(int n, const char *classText, const char *operation) {
    Release();
    if (n < 1) return true;
    long long size = qor_packed_triangle::BlockSize(n);
    double **table = qor_row_table::NewTable(n, size > 0 ? size : 0, classText, operation);
    if (table == nullptr) return false;
    table[1] = table[0];
    for (int i = 2; i <= n; ++i) table[i] = table[i - 1] + (upper ? n - i + 1 : i - 1);
    table_ = table;
    order_ = n;
    size_ = static_cast<int>(size);
    return true;
  }
  // New storage only when the order differs; the elements are not kept.
  bool Resize(int n, const char *classText, const char *operation) {
    return n == order_ || Allocate(n, classText, operation);
  }
  void Release() {
    qor_row_table::Free(table_);
    table_ = nullptr;
    order_ = size_ = 0;
  }
  // Every element of the block 0.
  void Clear() {
    if (table_) std::fill(table_[0], table_[0] + size_, 0.0);
  }
  // Hands the block over to the caller, who frees it with std::free; the storage is left empty.
  double *Detach() {
    double *block = Block();
    std::free(table_);
    table_ = nullptr;
    order_ = size_ = 0;
    return block;
  }
  void Exchange(QorPackedTriangle *other) {
    std::swap(table_, other->table_);
    std::swap(order_, other->order_);
    std::swap(size_, other->size_);
  }
  // The order of source, then its stored elements.
  bool CopyFrom(const QorPackedTriangle &source, const char *classText, const char *operation) {
    if (!Resize(source.order_, classText, operation)) return false;
    if (size_ > 1) SetStored(source.Block() + 1);
    return true;
  }
  // The stored elements (1 .. size - 1 of the block) from values[0 ..].
  void SetStored(const double *values) {
    if (size_ > 1) std::copy(values, values + size_ - 1, table_[0] + 1);
  }
  // Byte for byte on elements 1 .. size - 1, so that 0 and -0 differ and a NaN equals itself.
  bool SameElements(const QorPackedTriangle &other) const;

  // Files. Text: " rows columns\n", then per row its stored elements as " %22.15le" and a line
  // feed. Binary: rows and columns as 4-byte ints, then the whole block, element 0 first.
  bool WriteText(FILE *file) const;
  bool WriteBinary(FILE *file) const;
  // Read the dimensions, and when they are equal and positive the triangle into this storage,
  // which is left empty on any failure. The dimensions are checked against the file's size
  // before anything is allocated.
  qor_packed_triangle::ReadStatus ReadText(FILE *file, const char *classText, int *rows,
                                           int *columns);
  qor_packed_triangle::ReadStatus ReadBinary(FILE *file, const char *classText, int *rows,
                                             int *columns);

 private:
  qor_packed_triangle::ReadStatus Refuse(qor_packed_triangle::ReadStatus status) {
    Release();
    return status;
  }

  double **table_ = nullptr;
  int order_ = 0;
  int size_ = 0;
};

extern template class QorPackedTriangle<QorTriangle::upper>;
extern template class QorPackedTriangle<QorTriangle::lower>;

class QorSave;

namespace qor_packed_triangle {

// The save stream's form of a packed triangle is its file form.
template <QorTriangle shape>
QorSave &Write(QorSave &save, const QorPackedTriangle<shape> &triangle);

}  // namespace qor_packed_triangle

// The texts that differ between the packed kinds' file errors.
struct QorPackedFileTexts {
  // The text-file constructor's open failure: "Constructor" after "\nFunction: " when set,
  // otherwise "FILE" after "\nConstructor: ".
  bool textConstructorAsFunction;
  // A failed read in a Load names the file.
  bool loadReadNamesFile;
};

// The object handling of a packed matrix class: its order (rows and columns are equal), its
// number from the class's own counters, copying, re-sizing that keeps the number, comparison,
// the element-wise block arithmetic and the two file forms. A class derives from it with
// itself as Derived, and gives `static constexpr const char *className`, `classText` and
// `static constexpr QorPackedFileTexts fileTexts`.
template <class Derived, QorTriangle shape>
class QorPackedMatrix : public QorBaseClass, public QorObjectNumbering<Derived> {
 public:
  using Storage = QorPackedTriangle<shape>;

  // Every constructor gives a new number; unequal dimensions are reported and the order is
  // taken from the rows.
  QorPackedMatrix() { Initialize(0, 0); }
  // Every element 0.
  QorPackedMatrix(int rows, int columns) {
    Initialize(rows, columns);
    storage.Clear();
  }
  // Not cleared: the result of an operation that fills it (callers pass '*').
  QorPackedMatrix(char, int rows, int columns) { Initialize(rows, columns); }
  // The n(n+1)/2 stored elements row after row; fewer values are refused.
  template <
      class... Values,
      std::enable_if_t<(sizeof...(Values) >= 1 && (std::is_arithmetic_v<Values> && ...)), int> = 0>
  QorPackedMatrix(int rows, int columns, Values... values) {
    const double list[] = {static_cast<double>(values)...};
    InitializeFromList(rows, columns, list, static_cast<int>(sizeof...(Values)));
  }
  // The stored elements row after row from values[0].
  QorPackedMatrix(int rows, int columns, const double *values) {
    Initialize(rows, columns);
    storage.SetStored(values);
  }
  // The text and the binary file forms; the char only selects the form.
  explicit QorPackedMatrix(const char *fileName) { InitializeFromFile(fileName, false); }
  QorPackedMatrix(char, const char *fileName) { InitializeFromFile(fileName, true); }
  QorPackedMatrix(const QorPackedMatrix &A) : QorBaseClass(A) {
    Initialize(A.Rows(), A.Rows());
    if (Size() > 1) storage.SetStored(A.storage.Block() + 1);
  }
  // Takes the storage over; the number too when A is a marked temporary.
  QorPackedMatrix(QorPackedMatrix &&A) noexcept : QorBaseClass(A) {
    if (A.temporaryFlag) {
      objectNumber = A.objectNumber;
      this->CountTakenOverObject();
      A.temporaryFlag = 0;
    } else {
      objectNumber = this->NewObjectNumber();
    }
    storage.Exchange(&A.storage);
  }
  ~QorPackedMatrix() { this->CountDestroyedObject(); }

  // Copies; the number stays.
  QorPackedMatrix &operator=(const QorPackedMatrix &B) {
    if (this != &B) storage.CopyFrom(B.storage, Derived::classText, "Initialize");
    return *this;
  }
  QorPackedMatrix &operator=(QorPackedMatrix &&B) noexcept {
    if (this != &B) {
      storage.Release();
      storage.Exchange(&B.storage);
    }
    return *this;
  }

  int Rows() const { return storage.Order(); }
  int Columns() const { return storage.Order(); }
  int Size() const { return storage.Size(); }
  int GetObjectNumber() const { return objectNumber; }
  // Marks the value an operation returns, so that the receiving object takes its number.
  void MarkTemporary() { temporaryFlag = 1; }
  const Storage &Packed() const { return storage; }
  Storage &Packed() { return storage; }
  // Unchecked access for inner loops: row i addressed by its true columns.
  double *operator[](int i) { return storage.Row(i); }
  const double *operator[](int i) const { return storage.Row(i); }

  bool SameObject(const QorPackedMatrix &B) const { return objectNumber == B.objectNumber; }
  // Same object, or the same order and the same bytes in every stored element.
  bool Equals(const QorPackedMatrix &B) const {
    return SameObject(B) || (Rows() == B.Rows() && storage.SameElements(B.storage));
  }

  // The order rows (rows must equal columns), new storage only when it differs; then every
  // element 0 unless noZero. The number and the counters stay.
  void ChangeDimensions(int rows, int columns, char noZero) {
    if (rows != columns) {
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "ChangeDimensions");
      return;
    }
    storage.Resize(rows, Derived::classText, "Initialize");
    if (!noZero) storage.Clear();
  }
  void MakeEmpty() { storage.Release(); }
  void ExchangeStorage(QorPackedMatrix *B) { storage.Exchange(&B->storage); }

  // Element-wise arithmetic on the stored elements; B may be this matrix. The operation names
  // the dimension failure.
  bool OrdersDiffer(const QorPackedMatrix &B, const char *kind, const char *operation) const {
    if (Rows() == B.Rows()) return false;
    Report(QOR_DIMENSION_CHECK_FAILURE, kind, operation);
    return true;
  }
  void Add(const QorPackedMatrix &B) {
    if (SameObject(B))
      ArrayTwice(Size() - 1, First());
    else
      ArraySum(Size() - 1, First(), B.First());
  }
  void Subtract(const QorPackedMatrix &B) {
    if (SameObject(B))
      storage.Clear();
    else
      ArrayDifference(Size() - 1, First(), B.First());
  }
  // this = A - this.
  void SubtractFrom(const QorPackedMatrix &A) {
    if (SameObject(A))
      storage.Clear();
    else
      ArrayDifferenceInSecond(Size() - 1, A.First(), First());
  }
  void Scale(double c) { ArrayProduct(Size() - 1, c, First()); }
  void Divide(double c) { ArrayDivision(Size() - 1, First(), c); }
  // this = A + B, A - B, c A, A / c, -A for operands distinct from this, re-sized to A's order.
  void SumOf(const QorPackedMatrix &A, const QorPackedMatrix &B) {
    if (ResizedTo(A)) ArraySum(Size() - 1, A.First(), B.First(), First());
  }
  void DifferenceOf(const QorPackedMatrix &A, const QorPackedMatrix &B) {
    if (ResizedTo(A)) ArrayDifference(Size() - 1, A.First(), B.First(), First());
  }
  void ProductOf(double c, const QorPackedMatrix &A) {
    if (ResizedTo(A)) ArrayProduct(Size() - 1, c, A.First(), First());
  }
  // A zero divisor is reported by the kernel before anything is re-sized.
  void QuotientOf(const QorPackedMatrix &A, double c) {
    if (c == 0.0 || ResizedTo(A)) ArrayDivision(Size() - 1, A.First(), c, First());
  }
  // A may be this matrix.
  void NegationOf(const QorPackedMatrix &A) {
    if (!SameObject(A) && !ResizedTo(A)) return;
    const double *source = A.First();
    double *target = First();
    for (int k = 0; k < Size() - 1; ++k) target[k] = -source[k];
  }

  // Files; a file that cannot be read whole leaves the matrix as it was.
  void Save(const char *fileName) const { SaveFile(fileName, false); }
  void Save(char, const char *fileName) const { SaveFile(fileName, true); }
  void Load(const char *fileName) { ReadFile(fileName, false, false); }
  void Load(char, const char *fileName) { ReadFile(fileName, true, false); }

 protected:
  // Every constructor starts here: a new number and order rows, elements not set.
  void Initialize(int rows, int columns) {
    objectNumber = this->NewObjectNumber();
    temporaryFlag = 0;
    if (rows < 1 || columns < 1) return;
    if (rows != columns) Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Initialize");
    storage.Allocate(rows, Derived::classText, "Initialize");
  }
  // The stored elements row after row from a list of count values; fewer than the triangle
  // holds are refused and leave the matrix empty.
  void InitializeFromList(int rows, int columns, const double *values, int count) {
    Initialize(rows, columns);
    if (Size() - 1 > count) {
      storage.Release();
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, Derived::className);
      return;
    }
    storage.SetStored(values);
  }
  // The file constructors: a new number, then the file's triangle.
  void InitializeFromFile(const char *fileName, bool binary) {
    Initialize(0, 0);
    ReadFile(fileName, binary, true);
  }
  void Report(QorMessage message, const char *kind, const char *operation) const {
    QorReportError(Derived::classText, message, kind, operation);
  }
  // Element 1 of the block; null when empty.
  double *First() { return storage.Block() ? storage.Block() + 1 : nullptr; }
  const double *First() const { return storage.Block() ? storage.Block() + 1 : nullptr; }

  Storage storage;

 private:
  bool ResizedTo(const QorPackedMatrix &A) {
    return storage.Resize(A.Rows(), Derived::classText, "Initialize") && Rows() == A.Rows();
  }
  void SaveFile(const char *fileName, bool binary) const;
  void ReadFile(const char *fileName, bool binary, bool constructor);
  void ReportRead(qor_packed_triangle::ReadStatus status, const char *fileName, bool constructor,
                  bool binary) const;
  void ReportDimensions(int rows, int columns, bool constructor) const;

  int objectNumber = 0;
  char temporaryFlag = 0;
};

template <class Derived, QorTriangle shape>
void QorPackedMatrix<Derived, shape>::SaveFile(const char *fileName, bool binary) const {
  FILE *file = std::fopen(fileName, binary ? "wb" : "w");
  if (file == nullptr) {
    QorReportFileError(Derived::classText, QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
    return;
  }
  bool written = binary ? storage.WriteBinary(file) : storage.WriteText(file);
  if (std::fclose(file) != 0) written = false;
  if (!written) Report(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
}

template <class Derived, QorTriangle shape>
void QorPackedMatrix<Derived, shape>::ReadFile(const char *fileName, bool binary,
                                               bool constructor) {
  using qor_packed_triangle::ReadStatus;
  FILE *file = std::fopen(fileName, binary ? "rb" : "r");
  Storage content;
  int rows = 0, columns = 0;
  ReadStatus status = ReadStatus::cantOpen;
  if (file) {
    status = binary ? content.ReadBinary(file, Derived::classText, &rows, &columns)
                    : content.ReadText(file, Derived::classText, &rows, &columns);
    std::fclose(file);
  }
  if (status != ReadStatus::ok) {
    ReportRead(status, fileName, constructor, binary);
    return;
  }
  if (constructor ? rows < 1 || columns < 1 || rows != columns : rows != columns) {
    ReportDimensions(rows, columns, constructor);
    return;
  }
  storage.Release();
  storage.Exchange(&content);
}

template <class Derived, QorTriangle shape>
void QorPackedMatrix<Derived, shape>::ReportRead(qor_packed_triangle::ReadStatus status,
                                                 const char *fileName, bool constructor,
                                                 bool binary) const {
  using qor_packed_triangle::ReadStatus;
  const char *kind = constructor ? qorKindConstructor : qorKindFunction;
  const char *operation = constructor ? "FILE" : "Load";
  if (status == ReadStatus::cantOpen) {
    if (constructor && !binary && Derived::fileTexts.textConstructorAsFunction) {
      kind = qorKindFunction;
      operation = "Constructor";
    }
    QorReportFileError(Derived::classText, QOR_CANT_OPEN_FILE, fileName, kind, operation);
  } else if (status == ReadStatus::unreadable) {
    if (constructor || Derived::fileTexts.loadReadNamesFile)
      QorReportFileError(Derived::classText, QOR_CANT_READ_FILE, fileName, kind, operation);
    else
      Report(QOR_CANT_READ_FILE, kind, operation);
  }
}

// A file constructor refuses dimensions below 1 before unequal ones; a Load re-sizes through
// ChangeDimensions, which refuses unequal ones and empties the matrix for equal ones below 1.
template <class Derived, QorTriangle shape>
void QorPackedMatrix<Derived, shape>::ReportDimensions(int rows, int columns,
                                                       bool constructor) const {
  if (!constructor)
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "ChangeDimensions");
  else if (rows < 1 || columns < 1)
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "FILE");
  else
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Initialize");
}

// The save stream writes every packed kind (triangular or symmetric) in its file form.
template <class Derived, QorTriangle shape>
QorSave &operator<<(QorSave &save, const QorPackedMatrix<Derived, shape> &A) {
  return qor_packed_triangle::Write(save, A.Packed());
}

#endif
